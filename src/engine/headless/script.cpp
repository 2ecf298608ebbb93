#include "engine/headless/script.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/input.h"

namespace rally {

namespace {
bool ParseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return *end == '\0' && std::isfinite(out);
}

bool ParseInt(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out >= -1000000 && out <= 1000000;
}

std::string Trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}
}  // namespace

bool ParseScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    double last = 0;
    std::array<bool, kMaxPads> padOn{};
    out.clear();
    auto fail = [&](const std::string& msg) {
        error = "line " + std::to_string(n) + ": " + msg;
        out.clear();
        return false;
    };
    while (std::getline(in, line)) {
        ++n;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream ls(line);
        std::vector<std::string> tok;
        for (std::string w; ls >> w;) tok.push_back(w);
        if (tok.empty()) continue;
        ScriptEvent ev;
        ev.line = n;
        if (!ParseNumber(tok[0], ev.t) || ev.t < 0 || ev.t > kMaxScriptSeconds)
            return fail("time must be a number of seconds from 0 to 86400, got '" + tok[0] + "'");
        if (ev.t < last) return fail("time " + tok[0] + " goes back before the line above");
        last = ev.t;
        if (tok.size() < 2) return fail("missing action after the time");
        ev.action = tok[1];
        auto coords = [&](size_t at) {
            double x, y;
            if (!ParseNumber(tok[at], x) || !ParseNumber(tok[at + 1], y)) return false;
            if (std::abs(x) > kMaxScriptPixels || std::abs(y) > kMaxScriptPixels) return false;
            ev.x = static_cast<float>(x);
            ev.y = static_cast<float>(y);
            return true;
        };
        const std::string& a = ev.action;
        if (a == "press" || a == "move" || a == "resize") {
            if (tok.size() != 4 || !coords(2))
                return fail("'" + a + "' takes two numbers: " + a + " <x> <y>");
            if (a == "resize" && (ev.x < 1 || ev.y < 1 || ev.x > 16384 || ev.y > 16384 ||
                                  ev.x != std::floor(ev.x) || ev.y != std::floor(ev.y)))
                return fail("'resize' takes a width and height in whole pixels from 1 to 16384");
        } else if (a == "release" || a == "back") {
            if (tok.size() != 2) return fail("'" + a + "' takes nothing after it");
        } else if (a == "touch") {
            if (tok.size() < 4 || !ParseInt(tok[2], ev.id))
                return fail("'touch' needs an id and a phase: touch <id> down|move|up|cancel");
            ev.name = tok[3];
            if (ev.name == "down" || ev.name == "move") {
                if (tok.size() != 6 || !coords(4))
                    return fail("'touch <id> " + ev.name + "' takes two numbers: <x> <y>");
            } else if (ev.name == "up" || ev.name == "cancel") {
                if (tok.size() != 4)
                    return fail("'touch <id> " + ev.name + "' takes nothing after it");
            } else {
                return fail("unknown touch phase '" + ev.name + "' (down, move, up, cancel)");
            }
        } else if (a == "control") {
            // The name is the rest of the line: object names may hold spaces.
            ev.name = Trim(line.substr(line.find("control") + 7));
            if (ev.name.empty()) return fail("'control' needs the name of a control's object");
        } else if (a == "key") {
            std::optional<Key> k;
            if (tok.size() != 4 || (tok[2] != "down" && tok[2] != "up") ||
                !(k = KeyFromName(tok[3])))
                return fail(
                    "'key' takes down or up and a key: key down|up W|S|Up|Down|Left|"
                    "Right|Return|Space|Escape");
            ev.down = tok[2] == "down";
            ev.code = static_cast<int>(*k);
        } else if (a == "pad") {
            if (tok.size() < 4 || !ParseInt(tok[2], ev.id) || ev.id < 0 || ev.id >= kMaxPads)
                return fail("'pad' needs a pad number from 0 to " + std::to_string(kMaxPads - 1) +
                            " and what it does: connect, disconnect, axis or button");
            ev.name = tok[3];
            const size_t pad = static_cast<size_t>(ev.id);
            if (ev.name == "connect" || ev.name == "disconnect") {
                if (tok.size() != 4)
                    return fail("'pad <n> " + ev.name + "' takes nothing after it");
                padOn[pad] = ev.name == "connect";
            } else if (ev.name == "axis") {
                std::optional<PadAxis> ax;
                double v = 0;
                if (tok.size() != 6 || !(ax = PadAxisFromName(tok[4])) || !ParseNumber(tok[5], v) ||
                    v < -1 || v > 1)
                    return fail("'pad <n> axis' takes leftx or lefty and a value from -1 to 1");
                ev.code = static_cast<int>(*ax);
                ev.value = static_cast<float>(v);
            } else if (ev.name == "button") {
                std::optional<PadButton> b;
                if (tok.size() != 6 || !(b = PadButtonFromName(tok[4])) ||
                    (tok[5] != "down" && tok[5] != "up"))
                    return fail(
                        "'pad <n> button' takes a button (a, b, start, back, dpup, "
                        "dpdown, dpleft, dpright) and down or up");
                ev.code = static_cast<int>(*b);
                ev.down = tok[5] == "down";
            } else {
                return fail("unknown pad action '" + ev.name +
                            "' (connect, disconnect, axis, button)");
            }
            if ((ev.name == "axis" || ev.name == "button") && !padOn[pad])
                return fail("pad " + tok[2] + " is not connected: 'pad " + tok[2] +
                            " connect' first");
        } else {
            return fail("unknown action '" + a +
                        "' (press, move, release, touch, back, resize, control, key, pad)");
        }
        out.push_back(std::move(ev));
    }
    return true;
}

bool LoadScript(const std::string& path, std::vector<ScriptEvent>& out, std::string& error) {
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

namespace {
void Feed(Engine& engine, const ScriptEvent& ev) {
    Input& in = engine.input();
    Vec2 p{ev.x, ev.y};
    if (ev.action == "press")
        in.PointerDown(p);
    else if (ev.action == "move")
        in.PointerMove(p);
    else if (ev.action == "release")
        in.PointerUp();
    else if (ev.action == "back")
        in.BackKey();
    else if (ev.action == "resize")
        engine.screen().RequestSize(static_cast<int>(ev.x), static_cast<int>(ev.y));
    else if (ev.action == "control")
        in.PressControl(ev.name);
    else if (ev.action == "key") {
        const auto k = static_cast<Key>(ev.code);
        if (ev.down)
            in.KeyDown(k);
        else
            in.KeyUp(k);
    } else if (ev.action == "pad") {
        if (ev.name == "connect")
            in.PadConnect(ev.id);
        else if (ev.name == "disconnect")
            in.PadDisconnect(ev.id);
        else if (ev.name == "axis")
            in.PadAxisMove(ev.id, static_cast<PadAxis>(ev.code), ev.value);
        else
            in.PadButtonChange(ev.id, static_cast<PadButton>(ev.code), ev.down);
    } else if (ev.action == "touch") {
        if (ev.name == "down")
            in.TouchDown(ev.id, p);
        else if (ev.name == "move")
            in.TouchMove(ev.id, p);
        else if (ev.name == "up")
            in.TouchUp(ev.id);
        else
            in.TouchCancel(ev.id);
    }
}
}  // namespace

void ScriptPlayer::FeedUntil(Engine& e, double t) {
    while (next_ < script_.size() && script_[next_].t <= t + 1e-9) Feed(e, script_[next_++]);
}

}  // namespace rally
