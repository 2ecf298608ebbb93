#include "app/options.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>

namespace rally {

namespace {

constexpr const char* kUsage = R"(usage: rally [options]
  --headless          run without a window or audio device, on a virtual clock
  --fps N             frames a second of the virtual clock (default 60)
  --seconds S         stop after S seconds of game time
  --frames N          stop after N frames
  --seed N            seed the random draws (default: a fresh seed each run)
  --scene N           open build index N first (0 splash, 1 menu, 2 timer match, 3 knockout match)
  --screen WxH        screen (window) size in pixels (default 1280x720)
  --density D         pixels per point of the headless screen, 0.5 to 8 (default 1; a
                      phone is 2 to 4); a window takes its own
  --fullscreen        open full screen
  --trace FILE        write what happens as JSON Lines to FILE
  --script FILE       feed the input timeline in FILE
  --frame-times FILE  write every shown frame's start and drawing time (in a window)
  --data-dir DIR      keep the settings file in DIR
  --record FILE       write a recording of the session to FILE, for a replay
  --replay FILE       run a recorded session again, frame for frame (headless only)
  --any-version       replay a recording made by another version of rally anyway
  --help              show this text
)";

// The browser build cannot catch exceptions: errors travel as values.
template <class T>
bool Number(const std::string& opt, const std::string& s, T lo, T hi, T& out, std::string& err) {
    T v{};
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) {
        err = opt + " takes a number from " + std::to_string(lo) + " to " + std::to_string(hi) +
              ", got '" + s + "'";
        return false;
    }
    out = v;
    return true;
}

// Returns "" or what is wrong with the command line.
std::string Parse(const std::vector<std::string>& args, Options& o, bool& help) {
    std::string err;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        o.set.push_back(a);
        const bool takesValue = a == "--fps" || a == "--seconds" || a == "--frames" ||
                                a == "--seed" || a == "--scene" || a == "--screen" ||
                                a == "--density" || a == "--trace" || a == "--script" ||
                                a == "--data-dir" || a == "--record" || a == "--replay" ||
                                a == "--frame-times";
        if (takesValue && i + 1 >= args.size()) return a + " needs a value";
        const std::string& v = takesValue ? args[++i] : a;
        bool ok = true;
        if (a == "--help" || a == "-h") {
            help = true;
            return "";
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fps") {
            ok = Number(a, v, 1, 1000, o.fps, err);
        } else if (a == "--seconds") {
            char* end = nullptr;
            errno = 0;
            o.seconds = std::strtod(v.c_str(), &end);
            if (v.empty() || *end || errno || !(o.seconds >= 0) || o.seconds > 86400)
                return "--seconds takes a number of seconds from 0 to 86400, got '" + v + "'";
        } else if (a == "--frames") {
            ok = Number(a, v, 0L, 100000000L, o.frames, err);
        } else if (a == "--seed") {
            ok = Number(a, v, 0ULL, ~0ULL, o.seed, err);
            o.seeded = true;
        } else if (a == "--scene") {
            ok = Number(a, v, 0, 3, o.scene, err);
        } else if (a == "--screen") {
            auto x = v.find('x');
            if (x == std::string::npos) return "--screen takes WxH, e.g. 1280x720";
            ok = Number(a, v.substr(0, x), 1, 16384, o.width, err) &&
                 Number(a, v.substr(x + 1), 1, 16384, o.height, err);
        } else if (a == "--density") {
            char* end = nullptr;
            errno = 0;
            o.density = std::strtod(v.c_str(), &end);
            if (v.empty() || *end || errno || !(o.density >= 0.5) || o.density > 8)
                return "--density takes a number of pixels per point from 0.5 to 8, got '" + v +
                       "'";
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--trace") {
            o.trace = v;
        } else if (a == "--script") {
            o.script = v;
        } else if (a == "--frame-times") {
            o.frameTimes = v;
        } else if (a == "--data-dir") {
            o.dataDir = v;
        } else if (a == "--record") {
            o.record = v;
        } else if (a == "--replay") {
            o.replay = v;
        } else if (a == "--any-version") {
            o.anyVersion = true;
        } else {
            return "unknown option '" + a + "'";
        }
        if (!ok) return err;
    }
    if (!o.frameTimes.empty() && o.headless) return "--frame-times needs a window";
    if (!o.replay.empty()) {
        if (!o.headless) return "--replay needs --headless";
        for (const char* taken : {"--script", "--seed", "--scene", "--screen", "--density", "--fps",
                                  "--seconds", "--fullscreen"})
            if (std::find(o.set.begin(), o.set.end(), taken) != o.set.end())
                return std::string(taken) + " does not go with --replay: the recording sets it";
    }
    if (o.anyVersion && o.replay.empty()) return "--any-version goes with --replay";
    if (o.density > 0 && !o.headless) return "--density needs --headless";
    return "";
}

}  // namespace

const char* UsageText() {
    return kUsage;
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    ParsedOptions r;
    bool help = false;
    if (std::string err = Parse(args, r.options, help); !err.empty()) {
        r.exitCode = 2;
        r.message = "rally: " + err + "\n" + kUsage;
        return r;
    }
    if (help) {
        r.exitCode = 0;
        r.message = kUsage;
    }
    return r;
}

std::string DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/')
        return std::string(x) + "/rally";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/rally";
    return "";
}

std::string SettingsFile(std::string dir) {
    if (dir.empty()) return "";
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir + (dir == "/" ? "" : "/") + "settings.txt";
}

}  // namespace rally
