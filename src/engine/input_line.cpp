/*
 * Converts between one line of text and one InputLine, and hands an InputLine to the engine.
 * ParseInputLine splits the text into words, finds the first in kActions and lets that entry's
 * reader check the rest through a shared Reading, which carries the words, the limits and the
 * places for result and error. InputLineText goes the other way, with EventText for raw events,
 * and has to write the very words the readers accept. ApplyInputLine passes events, typed text and
 * control presses to the input, and changes of size, density or insets to the screen as requests.
 */
#include "engine/input_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/engine.h"

namespace rally {

namespace {

using K = Input::EvKind;

// Shortest text that reads back as the same float.
std::string Exact(float v) {
    // Nine significant digits are enough for any finite float to read back unchanged; 0.1f becomes
    // 0.100000001. The longest such text, as in -1.17549435e-38, has 15 characters and fits the
    // buffer.
    char buf[24];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

std::string Point(Vec2 p) {
    return Exact(p.x) + " " + Exact(p.y);
}

// Touch ids and pad numbers.
bool ParseId(const std::string& s, int& out) {
    // The whole word must be a decimal number: from_chars stops at the x of "7x", so p is short of
    // the end and the word is refused. A leading + is refused too, while a minus sign is accepted.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out >= -1000000 && out <= 1000000;
}

// Strips blanks and tabs at both ends and keeps those inside. For "  a b " the first kept index is
// 2 and the last 4, which gives the 3 characters "a b".
std::string_view Trim(std::string_view s) {
    auto b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// One line being read: its words (the action first), its text, and where
// the result or the error goes.
struct Reading {
    // Never empty by the time a reader runs, which action() relies on; ParseInputLine refuses a
    // line without words first.
    std::vector<std::string> w;
    std::string_view text;
    // This and the two below refer to the caller's objects, so a Reading must not outlive the
    // ParseInputLine call that made it.
    const InputLineFormat& format;
    InputLine& out;
    std::string& error;

    const std::string& action() const { return w[0]; }
    // Returns false so that a reader can end with it in one statement. Readers write out only on
    // success, so a refused line leaves the caller's InputLine as it was.
    bool Fail(std::string what) {
        error = std::move(what);
        return false;
    }
    bool Event(K kind, int id = 0, Vec2 p = {}, int code = 0, float value = 0) {
        out = InputLine::Event(Input::Ev{kind, id, p, code, value});
        return true;
    }
    // Words `at` and `at + 1` as a point within the format's reach.
    bool PointAt(size_t at, Vec2& p) const {
        // There is no check that the two words exist; callers compare the word count first. The
        // limit is tested on the doubles, before they are narrowed to float, and p is set only
        // when both numbers pass.
        double x = 0, y = 0;
        if (!ParseLineNumber(w[at], x) || !ParseLineNumber(w[at + 1], y)) return false;
        if (std::abs(x) > format.maxCoordinate || std::abs(y) > format.maxCoordinate) return false;
        p = {static_cast<float>(x), static_cast<float>(y)};
        return true;
    }
};

// Serves both press and move, which differ only in the event they make. The word count is tested
// first because PointAt indexes words 1 and 2.
bool ReadPointer(Reading& r) {
    const std::string& a = r.action();
    Vec2 p{};
    if (r.w.size() != 3 || !r.PointAt(1, p))
        return r.Fail("'" + a + "' takes two numbers: " + a + " <x> <y>");
    return r.Event(a == "press" ? K::PointerDown : K::PointerMove, 0, p);
}

bool ReadBare(Reading& r) {
    if (r.w.size() != 1) return r.Fail("'" + r.action() + "' takes nothing after it");
    return r.Event(r.action() == "release" ? K::PointerUp : K::Back);
}

bool ReadTouch(Reading& r) {
    int id = 0;
    // At least three words are needed before words 1 and 2 can be read; the exact count depends on
    // the phase and is checked in each branch.
    if (r.w.size() < 3 || !ParseId(r.w[1], id))
        return r.Fail("'touch' needs an id and a phase: touch <id> down|move|up|cancel");
    const std::string& phase = r.w[2];
    if (phase == "down" || phase == "move") {
        Vec2 p{};
        if (r.w.size() != 5 || !r.PointAt(3, p))
            return r.Fail("'touch <id> " + phase + "' takes two numbers: <x> <y>");
        return r.Event(phase == "down" ? K::TouchDown : K::TouchMove, id, p);
    }
    if (phase == "up" || phase == "cancel") {
        if (r.w.size() != 3) return r.Fail("'touch <id> " + phase + "' takes nothing after it");
        return r.Event(phase == "up" ? K::TouchUp : K::TouchCancel, id);
    }
    return r.Fail("unknown touch phase '" + phase + "' (down, move, up, cancel)");
}

bool ReadFocus(Reading& r) {
    if (r.w.size() != 2 || (r.w[1] != "lost" && r.w[1] != "back"))
        return r.Fail("'focus' takes lost or back");
    return r.Event(K::Focus, r.w[1] == "back" ? 1 : 0);
}

bool ReadResize(Reading& r) {
    Vec2 p{};
    if (r.w.size() != 3 || !r.PointAt(1, p))
        return r.Fail("'resize' takes two numbers: resize <x> <y>");
    // The floor comparison refuses fractions: 800.5 fails it, while 800 passes. With the range
    // checked as well, the casts to int below lose nothing.
    if (p.x < 1 || p.y < 1 || p.x > 16384 || p.y > 16384 || p.x != std::floor(p.x) ||
        p.y != std::floor(p.y))
        return r.Fail("'resize' takes a width and height in whole pixels from 1 to 16384");
    r.out = InputLine::Resize(static_cast<int>(p.x), static_cast<int>(p.y));
    return true;
}

bool ReadDensity(Reading& r) {
    double d = 0;
    if (r.w.size() != 2 || !ParseLineNumber(r.w[1], d) || d <= 0 || d > 16)
        return r.Fail(
            "'density' takes a number of screen pixels per point, above 0 and at most 16");
    r.out = InputLine::Density(static_cast<float>(d));
    return true;
}

bool ReadInsets(Reading& r) {
    double v[4] = {};
    // A wrong word count makes ok false before the loop, so no missing word is read; inside, the
    // first bad number ends it.
    bool ok = r.w.size() == 5;
    for (size_t k = 0; ok && k < 4; ++k)
        ok = ParseLineNumber(r.w[k + 1], v[k]) && v[k] >= 0 && v[k] <= 16384;
    if (!ok)
        return r.Fail(
            "'insets' takes four numbers of points from 0 to 16384: insets <left> <top> <right> "
            "<bottom>");
    r.out = InputLine::Insets({static_cast<float>(v[0]), static_cast<float>(v[1]),
                               static_cast<float>(v[2]), static_cast<float>(v[3])});
    return true;
}

bool ReadControl(Reading& r) {
    // The name is cut from the raw text, since splitting into words would lose runs of spaces
    // inside it. Only white space can precede the action, so the first "control" found is the
    // action itself, even if the name holds that word too; 7 is its length. "control Play Button"
    // gives "Play Button".
    const std::string_view name = Trim(r.text.substr(r.text.find("control") + 7));
    if (name.empty()) return r.Fail("'control' needs the name of a control's object");
    if (!ValidControlName(name))
        return r.Fail("a control's name is at most " + std::to_string(kMaxControlName) +
                      " bytes with no control characters (CR, NUL, ESC...)");
    r.out = InputLine::Control(std::string(name));
    return true;
}

bool ReadKey(Reading& r) {
    std::optional<Key> k;
    // The lookup is assigned inside the condition and comes last, so once the test is passed k is
    // known to hold a key.
    if (r.w.size() != 3 || (r.w[1] != "down" && r.w[1] != "up") || !(k = KeyFromName(r.w[2])))
        return r.Fail(
            "'key' takes down or up and a key: key down|up W|S|Up|Down|Left|"
            "Right|Return|Space|Escape|P|Backspace");
    return r.Event(r.w[1] == "down" ? K::KeyDown : K::KeyUp, 0, {}, static_cast<int>(*k));
}

bool ReadText(Reading& r) {
    const bool ok = r.w.size() == 2 && r.w[1].size() <= Input::kMaxTyped &&
                    std::all_of(r.w[1].begin(), r.w[1].end(), [](char c) {
                        // The cast makes bytes above 0x7f positive numbers, which PrintableText
                        // then refuses as beyond 0x7e.
                        return Input::PrintableText(static_cast<unsigned char>(c));
                    });
    if (!ok)
        return r.Fail("'text' takes one word of at most " + std::to_string(Input::kMaxTyped) +
                      " printable characters (no space, no #)");
    r.out = InputLine::Text(r.w[1]);
    return true;
}

bool ReadPad(Reading& r) {
    int pad = 0;
    // ParseId allows negative and large numbers for the sake of touch ids, so the pad's own range
    // is checked here.
    if (r.w.size() < 3 || !ParseId(r.w[1], pad) || pad < 0 || pad >= kMaxPads)
        return r.Fail("'pad' needs a pad number from 0 to " + std::to_string(kMaxPads - 1) +
                      " and what it does: connect, disconnect, axis or button");
    const std::string& what = r.w[2];
    if (what == "connect" || what == "disconnect") {
        if (r.w.size() != 3) return r.Fail("'pad <n> " + what + "' takes nothing after it");
        return r.Event(what == "connect" ? K::PadConnect : K::PadDisconnect, pad);
    }
    if (what == "axis") {
        std::optional<PadAxis> ax;
        double v = 0;
        // Out-of-range values are refused here rather than clamped. NaN cannot slip past the two
        // comparisons, because ParseLineNumber accepts finite numbers only.
        if (r.w.size() != 5 || !(ax = PadAxisFromName(r.w[3])) || !ParseLineNumber(r.w[4], v) ||
            v < -1 || v > 1)
            return r.Fail("'pad <n> axis' takes leftx or lefty and a value from -1 to 1");
        return r.Event(K::PadAxis, pad, {}, static_cast<int>(*ax), static_cast<float>(v));
    }
    if (what == "button") {
        std::optional<PadButton> b;
        if (r.w.size() != 5 || !(b = PadButtonFromName(r.w[3])) ||
            (r.w[4] != "down" && r.w[4] != "up"))
            return r.Fail(
                "'pad <n> button' takes a button (a, b, start, back, dpup, "
                "dpdown, dpleft, dpright) and down or up");
        return r.Event(r.w[4] == "down" ? K::PadButtonDown : K::PadButtonUp, pad, {},
                       static_cast<int>(*b));
    }
    return r.Fail("unknown pad action '" + what + "' (connect, disconnect, axis, button)");
}

// Ties an action word to the reader for the rest of its line. Readers that serve two words look at
// action() to tell them apart.
struct Action {
    std::string_view word;
    bool (*read)(Reading&);
    bool focusOrDensity;  // only in formats that take them (focus: every format)
};

// The order here is the order in which an unknown action's error lists the words. The array size
// must grow with a new entry.
constexpr std::array<Action, 13> kActions{{
    {"press", ReadPointer, false},
    {"move", ReadPointer, false},
    {"release", ReadBare, false},
    {"touch", ReadTouch, false},
    {"back", ReadBare, false},
    {"focus", ReadFocus, false},
    {"resize", ReadResize, false},
    {"density", ReadDensity, true},
    {"insets", ReadInsets, false},
    {"control", ReadControl, false},
    {"key", ReadKey, false},
    {"pad", ReadPad, false},
    {"text", ReadText, false},
}};

// Writes the line that the matching reader turns back into the same kind of event. An empty string
// means the event has no line: its code names no key, axis, button or printable character. Those
// codes are checked before the casts because the name functions index their tables unchecked.
std::string EventText(const Input::Ev& ev) {
    const std::string id = std::to_string(ev.id);
    switch (ev.kind) {
        case K::PointerDown:
            return "press " + Point(ev.pos);
        case K::PointerMove:
            return "move " + Point(ev.pos);
        case K::PointerUp:
            return "release";
        case K::TouchDown:
            return "touch " + id + " down " + Point(ev.pos);
        case K::TouchMove:
            return "touch " + id + " move " + Point(ev.pos);
        case K::TouchUp:
            return "touch " + id + " up";
        case K::TouchCancel:
            return "touch " + id + " cancel";
        case K::Back:
            return "back";
        case K::Focus:
            return ev.id ? "focus back" : "focus lost";
        case K::KeyDown:
        case K::KeyUp:
            if (ev.code < 0 || ev.code >= kKeyCount) return "";  // no such key reaches the game
            return std::string(ev.kind == K::KeyDown ? "key down " : "key up ") +
                   std::string(KeyName(static_cast<Key>(ev.code)));
        case K::PadConnect:
            return "pad " + id + " connect";
        case K::PadDisconnect:
            return "pad " + id + " disconnect";
        case K::PadAxis:
            if (ev.code < 0 || ev.code >= kPadAxisCount) return "";
            return "pad " + id + " axis " +
                   std::string(PadAxisName(static_cast<PadAxis>(ev.code))) + " " + Exact(ev.value);
        case K::PadButtonDown:
        case K::PadButtonUp:
            if (ev.code < 0 || ev.code >= kPadButtonCount) return "";
            return "pad " + id + " button " +
                   std::string(PadButtonName(static_cast<PadButton>(ev.code))) +
                   (ev.kind == K::PadButtonDown ? " down" : " up");
        case K::Text:
            if (!Input::PrintableText(ev.code)) return "";
            return "text " + std::string(1, static_cast<char>(ev.code));
    }
    return "";
}

}  // namespace

// The limit counts bytes, not characters. Bytes from 0x80 up are allowed, so UTF-8 names pass;
// without the unsigned cast they could be negative and be taken for control characters.
bool ValidControlName(std::string_view name) {
    if (name.empty() || name.size() > kMaxControlName) return false;
    return std::none_of(name.begin(), name.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c < 0x20 || c == 0x7f;
    });
}

bool ParseLineNumber(const std::string& s, double& out) {
    // Needed because strtod on an empty string stops at the terminator at once, which would look
    // like a fully read 0.
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // Refuses trailing characters as in "12px", and also "inf", "nan" and overflowing numbers such
    // as 1e999, which strtod itself reads. By then out has been written, so it means nothing after
    // a false result.
    return *end == '\0' && std::isfinite(out);
}

std::string InputLineText(const InputLine& in) {
    switch (in.what) {
        case InputLine::What::Event:
            return EventText(in.ev);
        case InputLine::What::Control:
            return "control " + in.name;
        case InputLine::What::Resize:
            return "resize " + std::to_string(in.width) + " " + std::to_string(in.height);
        case InputLine::What::Density:
            return "density " + Exact(in.density);
        case InputLine::What::Insets:
            return "insets " + Exact(in.insets.left) + " " + Exact(in.insets.top) + " " +
                   Exact(in.insets.right) + " " + Exact(in.insets.bottom);
        case InputLine::What::Text:
            return "text " + in.name;
    }
    return "";
}

// On success error is left untouched, so callers have to go by the return value and not by whether
// error is empty.
bool ParseInputLine(std::string_view text, const InputLineFormat& format, InputLine& out,
                    std::string& error) {
    Reading r{{}, text, format, out, error};
    std::istringstream words{std::string(text)};
    for (std::string w; words >> w;) r.w.push_back(std::move(w));
    if (r.w.empty()) return r.Fail("no action");
    std::string known;
    for (const Action& a : kActions) {
        // Skipped before the comparison, so with kScriptLines a density line fails as an unknown
        // action and the word is not offered in the message.
        if (a.focusOrDensity && !format.focusAndDensity) continue;
        if (a.word == r.action()) return a.read(r);
        known += (known.empty() ? "" : ", ") + std::string(a.word);
    }
    return r.Fail("unknown action '" + r.action() + "' (" + known + ")");
}

void ApplyInputLine(Engine& e, const InputLine& in) {
    switch (in.what) {
        case InputLine::What::Event:
            // Only queues the event; the game sees it once BeginFrame has taken it.
            e.input().Push(in.ev);
            break;
        case InputLine::What::Control:
            e.input().PressControl(in.name);
            break;
        case InputLine::What::Resize:
            e.screen().RequestSize(in.width, in.height);
            break;
        case InputLine::What::Density:
            e.screen().RequestDensity(in.density);
            break;
        case InputLine::What::Insets:
            e.screen().RequestSafeInsets(in.insets);
            break;
        case InputLine::What::Text:
            // Type queues one event per character, so "text abc" becomes three events, each
            // counting towards the queue's limit.
            e.input().Type(in.name);
            break;
    }
}

}  // namespace rally
