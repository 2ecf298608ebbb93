#pragma once
// One input as a line of text: the words a script and a recording share, and
// the one place that writes them, reads them and hands them to the engine.
//   press X Y, move X Y, release       the pointer's button 0, screen pixels (y up)
//   touch ID down|move X Y             a finger touches, moves
//   touch ID up|cancel                 it lifts; the system cancels it
//   back                               the back key
//   focus lost|back                    the window loses, regains the focus
//   resize W H                         the screen's new size in whole pixels
//   density D                          screen pixels per point
//   insets L T R B                     the screen's safe-area insets, points from
//                                      its left, top, right and bottom edges
//   control NAME                       a control pressed by its object's name
//                                      (the rest of the line: names may hold spaces)
//   key down|up NAME                   W, S, Up, Down, Left, Right, Return, Space, Escape,
//                                      P, Backspace
//   text CHARS                         characters typed or pasted (printable ASCII
//                                      but the space and #), a recording's one a line
//   pad N connect|disconnect           game pad N (0 to 3) comes or goes
//   pad N axis leftx|lefty V           its left stick, V from -1 to 1 (y down)
//   pad N button NAME down|up          a, b, start, back, dpup, dpdown, dpleft, dpright
// A script puts its time before each line; a recording writes the lines
// before the frame that takes them.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/input.h"
#include "engine/services.h"

namespace rally {

class Engine;

struct InputLine {
    enum class What { Event, Control, Resize, Density, Insets, Text };
    What what = What::Event;
    Input::Ev ev{};             // Event
    std::string name;           // Control; Text: the characters
    int width = 0, height = 0;  // Resize
    float density = 0;          // Density
    SafeInsets insets{};        // Insets

    static InputLine Event(const Input::Ev& e) { return {What::Event, e, {}, 0, 0, 0, {}}; }
    static InputLine Control(std::string objectName) {
        return {What::Control, {}, std::move(objectName), 0, 0, 0, {}};
    }
    static InputLine Resize(int w, int h) { return {What::Resize, {}, {}, w, h, 0, {}}; }
    static InputLine Density(float d) { return {What::Density, {}, {}, 0, 0, d, {}}; }
    static InputLine Insets(const SafeInsets& i) { return {What::Insets, {}, {}, 0, 0, 0, i}; }
    static InputLine Text(std::string chars) {
        return {What::Text, {}, std::move(chars), 0, 0, 0, {}};
    }
};

// A control's name, wherever it is written (a script, a recording, the
// trace): at most this many bytes, none of them a control character (below
// 0x20, or 0x7f), not blank.
inline constexpr std::size_t kMaxControlName = 256;
bool ValidControlName(std::string_view name);

// What a format takes beyond the lines every format shares.
struct InputLineFormat {
    double maxCoordinate;  // farthest a point may be from 0 on either axis, in pixels
    bool focusAndDensity;  // takes the focus and density lines
};

// The line without its end, numbers written so that they read back bit for
// bit; "" for an event that names no key, axis or button the game knows.
std::string InputLineText(const InputLine& in);

// Reads one line (a script's without its time, a recording's as it is); on
// error returns false and sets `error` to what is wrong with it.
bool ParseInputLine(std::string_view text, const InputLineFormat& format, InputLine& out,
                    std::string& error);

// Hands the input to the engine, as a backend would.
void ApplyInputLine(Engine& e, const InputLine& in);

// A finite number that is the whole of `s`, as the lines take them.
bool ParseLineNumber(const std::string& s, double& out);

}  // namespace rally
