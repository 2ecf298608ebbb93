// rally: the game. Windowed on SDL2 by default; --headless runs any scene on a
// virtual clock with scripted input and writes what happens to a trace.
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
#include "scenes/scenes.h"

#ifdef RALLY_WITH_SDL
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/sdl_audio.h"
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
    std::string trace, script, dataDir;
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
        else
            UsageError("unknown option '" + a + "'");
    }
    if (!o.script.empty() && !o.headless) UsageError("--script needs --headless");
    return o;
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

    rally::Engine engine;
    engine.trace().SetRecording(false);
    if (!o.trace.empty() && !engine.trace().OpenFile(o.trace)) {
        std::cerr << "rally: cannot write trace " << o.trace << "\n";
        return 2;
    }
    engine.random().Seed(o.seeded ? o.seed : std::random_device{}());
    engine.screen().RequestSize(o.width, o.height);

    std::string dataDir = o.dataDir;
#ifdef RALLY_WITH_SDL
    if (dataDir.empty() && !o.headless) dataDir = rally::SdlPrefPath();
#endif
    if (dataDir.empty()) dataDir = DefaultDataDir();
    if (!dataDir.empty() && dataDir.back() == '/') dataDir.pop_back();
    engine.store().Open(dataDir.empty() ? "" : dataDir + "/settings.txt");

    rally::RegisterScenes(engine);

    if (o.headless) {
        rally::HeadlessRunner runner(engine, o.fps);
        runner.SetScript(script);
        rally::OpenFirstScene(engine, o.scene);
        long frames = o.frames;
        if (frames < 0) {
            double secs =
                o.seconds >= 0 ? o.seconds : (script.empty() ? 70.0 : script.back().t + 5.0);
            frames = static_cast<long>(secs * o.fps + 0.5);
        }
        runner.RunFrames(frames);
        return 0;
    }
#ifdef RALLY_WITH_SDL
    rally::SdlOptions so;
    so.width = o.width;
    so.height = o.height;
    so.fullscreen = o.fullscreen;
    so.seconds = o.seconds > 0 ? o.seconds : 0;
    so.frames = o.frames > 0 ? o.frames : 0;
    rally::SdlDevice device(engine);  // sound, vibration and log lines
    engine.SetDevice(&device);
    rally::OpenFirstScene(engine, o.scene);
    int rc = rally::RunSdl(engine, so);
    engine.SetDevice(nullptr);
    return rc;
#else
    std::cerr << "rally: built without a window backend; use --headless\n";
    return 2;
#endif
}
