/*
 * Turns the text of an input script into timed events and hands them to the engine when due.
 * LoadScript reads the file and gives its text to ParseScript, which goes line by line, carrying
 * the last time and the connected pads along, and stops at the first bad line. ScriptPlayer walks
 * the resulting list once from front to back, so it relies on the times never decreasing.
 */
#include "engine/headless/script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <sstream>
#include <string_view>

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/input.h"

namespace rally {

namespace {

// Where a script stands while it is read: the lines before decide what the next may do.
struct ScriptReading {
    double last = 0;  // the time of the line above
    std::array<bool, kMaxPads> padOn{};
};

// The line without its comment and its line end.
std::string_view Content(std::string& line) {
    // The view returned points into `line`, which has to outlive it. A '#' cuts the line wherever
    // it stands, even inside a control's name.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

bool Blank(std::string_view s) {
    // isspace is undefined for negative values other than EOF, hence the cast.
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// A pad's axes and buttons wait for its connect line; "" or what is wrong.
std::string PadCheck(const InputLine& in, ScriptReading& at) {
    if (in.what != InputLine::What::Event) return "";
    const Input::Ev& ev = in.ev;
    const std::string pad = std::to_string(ev.id);
    switch (ev.kind) {
        case Input::EvKind::PadConnect:
        case Input::EvKind::PadDisconnect:
            at.padOn[static_cast<size_t>(ev.id)] = ev.kind == Input::EvKind::PadConnect;
            return "";
        case Input::EvKind::PadAxis:
        case Input::EvKind::PadButtonDown:
        case Input::EvKind::PadButtonUp:
            if (at.padOn[static_cast<size_t>(ev.id)]) return "";
            return "pad " + pad + " is not connected: 'pad " + pad + " connect' first";
        default:
            return "";
    }
}

// Reads one line that is not blank; "" or what is wrong with it.
std::string ParseScriptLine(std::string_view line, ScriptReading& at, ScriptEvent& ev) {
    std::istringstream words{std::string(line)};
    std::string time;
    words >> time;
    if (!ParseLineNumber(time, ev.t) || ev.t < 0 || ev.t > kMaxScriptSeconds)
        return "time must be a number of seconds from 0 to 86400, got '" + time + "'";
    // Equal times pass, so several inputs can share a moment and keep their order.
    if (ev.t < at.last) return "time " + time + " goes back before the line above";
    at.last = ev.t;
    // Only white space precedes the time, so its first match is the word itself: "1.5 press 10 20"
    // leaves " press 10 20".
    const std::string_view input = line.substr(line.find(time) + time.size());
    if (Blank(input)) return "missing action after the time";
    std::string error;
    if (!ParseInputLine(input, kScriptLines, ev.input, error)) return error;
    return PadCheck(ev.input, at);
}

}  // namespace

bool ParseScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error) {
    std::istringstream in(text);
    ScriptReading at;
    out.clear();
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank and comment lines count too, so the number matches an editor's.
        ++n;
        const std::string_view content = Content(line);
        if (Blank(content)) continue;
        ScriptEvent ev;
        ev.line = n;
        if (std::string why = ParseScriptLine(content, at, ev); !why.empty()) {
            error = "line " + std::to_string(n) + ": " + why;
            out.clear();
            return false;
        }
        out.push_back(std::move(ev));
    }
    return true;
}

bool LoadScript(const std::string& path, std::vector<ScriptEvent>& out, std::string& error) {
    // A failed read leaves `out` as it was, while a failed parse empties it.
    FileRead f = ReadRegularFile(path, kMaxScriptBytes);
    if (!f.ok()) {
        error = "cannot read script " + path + ": " + f.reason(kMaxScriptBytes);
        return false;
    }
    std::string err;
    if (!ParseScript(f.text, out, err)) {
        error = path + ": " + err;
        return false;
    }
    return true;
}

void ScriptPlayer::FeedUntil(Engine& e, double t) {
    // The margin takes up rounding in `t`. At 60 frames a second an event at 0.5 goes in just
    // before the 30th frame, as 30 / 60 = 0.5.
    while (next_ < script_.size() && script_[next_].t <= t + 1e-9)
        ApplyInputLine(e, script_[next_++].input);
}

}  // namespace rally
