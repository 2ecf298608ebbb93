#include "platform/headless/headless.h"

#include <array>
#include <cmath>
#include <optional>
#include <sstream>

namespace rally {

namespace {
bool ParseNumber(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

bool ParseInt(const std::string& s, int& out) {
    try {
        size_t used = 0;
        long v = std::stol(s, &used);
        if (used != s.size() || v < -1000000 || v > 1000000) return false;
        out = static_cast<int>(v);
        return true;
    } catch (...) {
        return false;
    }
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
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream ls(line);
        std::vector<std::string> tok;
        for (std::string w; ls >> w;) tok.push_back(w);
        if (tok.empty() || tok[0][0] == '#') continue;
        ScriptEvent ev;
        ev.line = n;
        if (!ParseNumber(tok[0], ev.t) || ev.t < 0)
            return fail("time must be a number of seconds >= 0, got '" + tok[0] + "'");
        if (ev.t < last) return fail("time " + tok[0] + " goes back before the line above");
        last = ev.t;
        if (tok.size() < 2) return fail("missing action after the time");
        ev.action = tok[1];
        auto coords = [&](size_t at) {
            double x, y;
            if (!ParseNumber(tok[at], x) || !ParseNumber(tok[at + 1], y)) return false;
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
            auto pos = line.find("control");
            std::string rest = line.substr(pos + 7);
            auto b = rest.find_first_not_of(" \t");
            auto e = rest.find_last_not_of(" \t");
            if (b == std::string::npos)
                return fail("'control' needs the name of a control's object");
            ev.name = rest.substr(b, e - b + 1);
        } else if (a == "key") {
            std::optional<Key> k;
            if (tok.size() != 4 || (tok[2] != "down" && tok[2] != "up") ||
                !(k = KeyFromName(tok[3])))
                return fail("'key' takes down or up and a key: key down|up W|S|Up|Down|Left|"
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
                if (tok.size() != 4) return fail("'pad <n> " + ev.name + "' takes nothing after it");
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
                    return fail("'pad <n> button' takes a button (a, b, start, back, dpup, "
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

void HeadlessRunner::Feed(const ScriptEvent& ev) {
    Input& in = engine_.input();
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
        engine_.screen().RequestSize(static_cast<int>(ev.x), static_cast<int>(ev.y));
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
    }
    else if (ev.action == "touch") {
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

void HeadlessRunner::Step() {
    const double end = static_cast<double>(frames_ + 1) / fps_;
    while (next_ < script_.size() && script_[next_].t <= end + 1e-9) Feed(script_[next_++]);
    engine_.RunFrame(1.0 / fps_);
    ++frames_;
}

HeadlessRunner::ReplayResult HeadlessRunner::Replay(RecordingReader& r, long maxFrames) {
    ReplayResult out;
    RecordedFrame f;
    while (maxFrames < 0 || out.frames < maxFrames) {
        const bool quit = engine_.quitRequested();
        switch (r.NextFrame(f)) {
            case RecordingReader::Next::End:
                out.complete = true;
                return out;
            case RecordingReader::Next::Damaged:
                out.problem = r.problem();
                return out;
            case RecordingReader::Next::Frame:
                // The game quit where the recorded run went on: it went another way.
                out.quit = quit;
                break;
        }
        if (out.quit) return out;
        for (const RecordedInput& in : f.inputs) {
            switch (in.what) {
                case RecordedInput::What::Event:
                    engine_.input().Push(in.ev);
                    break;
                case RecordedInput::What::Control:
                    engine_.input().PressControl(in.name);
                    break;
                case RecordedInput::What::Resize:
                    engine_.screen().RequestSize(in.width, in.height);
                    break;
            }
        }
        engine_.RunFrame(f.realSeconds);
        ++frames_;
        ++out.frames;
    }
    return out;
}

void HeadlessRunner::RunFrames(long n) {
    for (long i = 0; i < n && !engine_.quitRequested(); ++i) Step();
}

void HeadlessRunner::RunSeconds(double seconds) {
    RunFrames(static_cast<long>(std::llround(seconds * fps_)));
}

}  // namespace rally
