// rally: the game. Windowed on SDL2 by default; --headless runs any scene on a
// virtual clock with scripted input and writes what happens to a trace.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

#include "common/game.h"
#include "platform/engine.h"
#include "platform/headless/headless.h"
#include "platform/recording.h"
#include "rally_version.h"
#include "scenes/scenes.h"

#ifdef RALLY_WITH_SDL
#include "platform/window_backend.h"
#endif

namespace {

constexpr const char* kUsage = R"(usage: rally [options]
  --headless          run without a window or audio device, on a virtual clock
  --fps N             frames a second of the virtual clock (default 60)
  --seconds S         stop after S seconds of game time
  --frames N          stop after N frames
  --seed N            seed the random draws (default: a fresh seed each run)
  --scene N           open build index N first (0 splash, 1 menu, 2 timer match, 3 knockout match)
  --screen WxH        screen (window) size in pixels (default 1280x720)
  --fullscreen        open full screen
  --trace FILE        write what happens as JSON Lines to FILE
  --script FILE       feed the input timeline in FILE (headless only)
  --data-dir DIR      keep the settings file in DIR
  --record FILE       write a recording of the session to FILE, for a replay
  --replay FILE       run a recorded session again, frame for frame (headless only)
  --any-version       replay a recording made by another version of rally anyway
  --help              show this text
)";

struct Options {
    bool headless = false;
    int fps = 60;
    double seconds = -1;
    long frames = -1;
    bool seeded = false;
    unsigned long long seed = 0;
    int scene = 0;
    int width = 1280, height = 720;
    bool fullscreen = false;
    std::string trace, script, dataDir, record, replay;
    bool anyVersion = false;
    std::vector<std::string> set;  // the options given, for the replay's checks
};

[[noreturn]] void UsageError(const std::string& msg) {
    std::cerr << "rally: " << msg << "\n" << kUsage;
    std::exit(2);
}

template <class T>
T Number(const std::string& opt, const std::string& s, T lo, T hi) {
    T v{};
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi)
        UsageError(opt + " takes a number from " + std::to_string(lo) + " to " +
                   std::to_string(hi) + ", got '" + s + "'");
    return v;
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        o.set.push_back(a);
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) UsageError(a + " needs a value");
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else if (a == "--headless")
            o.headless = true;
        else if (a == "--fps")
            o.fps = Number<int>(a, value(), 1, 1000);
        else if (a == "--seconds") {
            std::string s = value();
            char* end = nullptr;
            errno = 0;
            o.seconds = std::strtod(s.c_str(), &end);
            if (s.empty() || *end || errno || !(o.seconds >= 0) || o.seconds > 86400)
                UsageError("--seconds takes a number of seconds from 0 to 86400, got '" + s + "'");
        } else if (a == "--frames")
            o.frames = Number<long>(a, value(), 0, 100000000L);
        else if (a == "--seed") {
            o.seed = Number<unsigned long long>(a, value(), 0, ~0ULL);
            o.seeded = true;
        } else if (a == "--scene")
            o.scene = Number<int>(a, value(), 0, 3);
        else if (a == "--screen") {
            std::string s = value();
            auto x = s.find('x');
            if (x == std::string::npos) UsageError("--screen takes WxH, e.g. 1280x720");
            o.width = Number<int>(a, s.substr(0, x), 1, 16384);
            o.height = Number<int>(a, s.substr(x + 1), 1, 16384);
        } else if (a == "--fullscreen")
            o.fullscreen = true;
        else if (a == "--trace")
            o.trace = value();
        else if (a == "--script")
            o.script = value();
        else if (a == "--data-dir")
            o.dataDir = value();
        else if (a == "--record")
            o.record = value();
        else if (a == "--replay")
            o.replay = value();
        else if (a == "--any-version")
            o.anyVersion = true;
        else
            UsageError("unknown option '" + a + "'");
    }
    if (!o.script.empty() && !o.headless) UsageError("--script needs --headless");
    if (!o.replay.empty()) {
        if (!o.headless) UsageError("--replay needs --headless");
        for (const char* taken :
             {"--script", "--seed", "--scene", "--screen", "--fps", "--seconds", "--fullscreen"})
            if (std::find(o.set.begin(), o.set.end(), taken) != o.set.end())
                UsageError(std::string(taken) + " does not go with --replay: the recording sets it");
    }
    if (o.anyVersion && o.replay.empty()) UsageError("--any-version goes with --replay");
    return o;
}

// Where this build comes from, for a reader of a recording.
std::string BuildName() {
    std::string b;
#if defined(__EMSCRIPTEN__)
    b = "wasm32 emscripten";
#else
#if defined(__linux__)
    b = "linux";
#elif defined(__APPLE__)
    b = "macos";
#elif defined(_WIN32)
    b = "windows";
#else
    b = "unknown";
#endif
#if defined(__x86_64__)
    b += " x86_64";
#elif defined(__aarch64__)
    b += " arm64";
#endif
#endif
#if defined(__clang__)
    b += " clang " __clang_version__;
#elif defined(__GNUC__)
    b += " gcc " __VERSION__;
#endif
    return b;
}

std::string DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/')
        return std::string(x) + "/rally";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/rally";
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    Options o = Parse(argc, argv);

    std::vector<rally::ScriptEvent> script;
    if (!o.script.empty()) {
        std::ifstream f(o.script);
        if (!f) {
            std::cerr << "rally: cannot read script " << o.script << "\n";
            return 2;
        }
        std::stringstream ss;
        ss << f.rdbuf();
        std::string err;
        if (!rally::ParseScript(ss.str(), script, err)) {
            std::cerr << "rally: " << o.script << ": " << err << "\n";
            return 2;
        }
    }

    rally::RecordingReader replay;
    if (!o.replay.empty()) {
        std::string err;
        if (!replay.Open(o.replay, err)) {
            std::cerr << "rally: " << err << "\n";
            return 2;
        }
        const rally::RecordingHeader& h = replay.header();
        if (h.version != RALLY_VERSION && !o.anyVersion) {
            std::cerr << "rally: " << o.replay << " was recorded by rally " << h.version
                      << " and this is rally " << RALLY_VERSION
                      << ": replay it with that version (--any-version tries anyway)\n";
            return 2;
        }
        if (h.scene < 0 || h.scene > 3) {
            std::cerr << "rally: " << o.replay << ": no scene " << h.scene << " to open first\n";
            return 2;
        }
        if (h.version != RALLY_VERSION)
            std::cerr << "rally: warning: replaying a recording of rally " << h.version
                      << " with rally " << RALLY_VERSION << ": it may go another way\n";
    }

    rally::Engine engine;
    engine.trace().SetRecording(false);
    if (!o.trace.empty() && !engine.trace().OpenFile(o.trace)) {
        std::cerr << "rally: cannot write trace " << o.trace << "\n";
        return 2;
    }

#ifdef RALLY_WITH_SDL
    const rally::WindowBackend* window = nullptr;
    if (!o.headless) {
        std::string why;
        if (!(window = rally::LoadWindowBackend(why))) {
            std::cerr << "rally: cannot load the window backend: " << why
                      << "\nrally: --headless runs without it\n";
            return 1;
        }
    }
#endif

    rally::RecordingHeader start;
    if (!o.replay.empty()) {
        start = replay.header();
        rally::ApplyRecordingHeader(engine, start);
    } else {
        start.seed = o.seeded ? o.seed : std::random_device{}();
        start.width = o.width;
        start.height = o.height;
        start.scene = o.scene;
        engine.random().Seed(start.seed);
        engine.screen().RequestSize(o.width, o.height);

        std::string dataDir = o.dataDir;
#ifdef RALLY_WITH_SDL
        if (dataDir.empty() && window) dataDir = window->prefPath();
#endif
        if (dataDir.empty()) dataDir = DefaultDataDir();
        if (!dataDir.empty() && dataDir.back() == '/') dataDir.pop_back();
        engine.store().Open(dataDir.empty() ? "" : dataDir + "/settings.txt");
        start.store = engine.store().values();
    }
    start.version = RALLY_VERSION;
    start.build = BuildName();

    rally::RegisterScenes(engine);

    rally::Recorder recorder;
    if (!o.record.empty()) {
        std::string err;
        if (!recorder.Open(o.record, start, err)) {
            std::cerr << "rally: " << err << "\n";
            return 2;
        }
        recorder.OnError([](const std::string& e) { std::cerr << "rally: " << e << "\n"; });
        recorder.Attach(engine);
    }
    // A recording that could not be written in full fails the run.
    auto finish = [&](int rc) {
        if (!o.record.empty() && !recorder.Close()) {
            std::cerr << "rally: " << recorder.error() << "\n";
            if (rc == 0) rc = 1;
        }
        return rc;
    };

    if (o.headless) {
        rally::HeadlessRunner runner(engine, o.fps);
        rally::OpenFirstScene(engine, start.scene);
        if (!o.replay.empty()) {
            auto r = runner.Replay(replay, o.frames);
            if (!r.problem.empty())
                std::cerr << "rally: warning: " << o.replay << ": " << r.problem << "; replayed the "
                          << r.frames << " frames before it\n";
            if (r.quit) {
                std::cerr << "rally: the game quit at frame " << r.frames << " of " << o.replay
                          << ", whose run went on: this replay went another way\n";
                return finish(1);
            }
            return finish(0);
        }
        runner.SetScript(script);
        long frames = o.frames;
        if (frames < 0) {
            double secs =
                o.seconds >= 0 ? o.seconds : (script.empty() ? 70.0 : script.back().t + 5.0);
            frames = static_cast<long>(secs * o.fps + 0.5);
        }
        runner.RunFrames(frames);
        return finish(0);
    }
#ifdef RALLY_WITH_SDL
    rally::WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.fullscreen = o.fullscreen;
    wo.seconds = o.seconds > 0 ? o.seconds : 0;
    wo.frames = o.frames > 0 ? o.frames : 0;
    return finish(window->run(engine, wo, [&] { rally::OpenFirstScene(engine, start.scene); }));
#else
    std::cerr << "rally: built without a window backend; use --headless\n";
    return 2;
#endif
}
