#pragma once
// The input script of a run: one input a line, each after the engine time
// it comes at, in the words of engine/input_line.h without focus and density:
//   <t> press <x> <y>            pointer button 0 down at screen pixels (y up)
//   <t> move <x> <y>             pointer moves
//   <t> release                  pointer button 0 up
//   <t> touch <id> down <x> <y>  a finger touches
//   <t> touch <id> move <x> <y>  it moves
//   <t> touch <id> up            it lifts
//   <t> touch <id> cancel        the system cancels it
//   <t> back                     the back key (Escape)
//   <t> resize <w> <h>           the screen changes size
//   <t> control <object name>    a user-interface control is pressed (rest of line)
//   <t> key down|up <name>       a key (W, S, Up, Down, Left, Right, Return, Space, Escape, P)
//   <t> focus lost|back          the window loses or regains the focus
//   <t> pad <n> connect|disconnect          game pad n (0 to 3) comes or goes
//   <t> pad <n> axis leftx|lefty <v>        its left stick, v from -1 to 1 (y down)
//   <t> pad <n> button <name> down|up       a, b, start, back, dpup, dpdown, dpleft, dpright
// `#` starts a comment that runs to the end of its line; blank lines are
// ignored. Times are seconds from 0 to kMaxScriptSeconds and never decrease;
// a pad is connected before its axes and buttons are used.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/input_line.h"

namespace rally {

class Engine;

struct ScriptEvent {
    double t = 0;
    InputLine input;
    int line = 0;
};

// The longest run a script can ask for, as for --seconds: one day.
inline constexpr double kMaxScriptSeconds = 86400;
// Screen points and sizes beyond this many pixels are refused.
inline constexpr double kMaxScriptPixels = 1e6;
// A script's inputs: no focus or density lines.
inline constexpr InputLineFormat kScriptLines{kMaxScriptPixels, false};
// Scripts are read up to this size.
inline constexpr std::size_t kMaxScriptBytes = 16u << 20;

// Parses a script; on error returns false and sets `error` to "line N: message".
bool ParseScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error);

// Reads and parses a script file (a regular file of at most kMaxScriptBytes);
// on error returns false and sets `error` to a message naming the file.
bool LoadScript(const std::string& path, std::vector<ScriptEvent>& out, std::string& error);

// Hands a script's events to the engine as engine time reaches them: on the
// headless virtual clock, and in a window, where frames cover real time.
class ScriptPlayer {
  public:
    void Set(std::vector<ScriptEvent> s) {
        script_ = std::move(s);
        next_ = 0;
    }
    // Feeds every event due by `t`, the engine time at the end of the coming frame.
    void FeedUntil(Engine& e, double t);

  private:
    std::vector<ScriptEvent> script_;
    size_t next_ = 0;
};

}  // namespace rally
