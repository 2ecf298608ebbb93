// rally: the game. Windowed on SDL2 by default; --headless runs any scene on a
// virtual clock with scripted input and writes what happens to a trace.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "app/options.h"
#include "common/game.h"
#include "common/records.h"
#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "engine/recording.h"
#include "rally_version.h"
#include "scenes/scenes.h"

#ifdef RALLY_WITH_SDL
#include "engine/window_backend.h"
#endif

namespace {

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

// Opens the recording to replay and checks that this program can replay it;
// 0 when it can, or the exit status.
int OpenReplay(const rally::Options& o, rally::RecordingReader& replay) {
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
    return 0;
}

// Sets the engine up as the run begins (the recording's start for a replay,
// the command line's otherwise) and returns that start, as a recording of
// this run begins. `prefPath` is the window's data folder, "" headless.
rally::RecordingHeader StartRun(const rally::Options& o, rally::Engine& engine,
                                const rally::RecordingReader& replay, const std::string& prefPath) {
    rally::RecordingHeader start;
    if (!o.replay.empty()) {
        start = replay.header();
        rally::ApplyRecordingHeader(engine, start);
    } else {
        start.seed = o.seeded ? o.seed : std::random_device{}();
        start.width = o.width;
        start.height = o.height;
        if (o.density > 0) start.density = static_cast<float>(o.density);
        start.scene = o.scene;
        engine.random().Seed(start.seed);
        engine.screen().RequestSize(o.width, o.height);
        engine.screen().RequestDensity(start.density);

        std::string dataDir = o.dataDir;
        if (dataDir.empty()) dataDir = prefPath;
        if (dataDir.empty()) dataDir = rally::DefaultDataDir();
        engine.store().Open(rally::SettingsFile(dataDir));
        start.store = engine.store().values();
        start.files[rally::Records::kFileName] = rally::Records::Values(engine);
    }
    start.version = RALLY_VERSION;
    start.build = BuildName();
    return start;
}

// What the run writes besides the game: the trace and the recording. A file
// that could not be written in full fails the run.
struct RunFiles {
    const rally::Options& o;
    rally::Engine& engine;
    rally::Recorder recorder;

    // Creates the recording, when asked for; false when it cannot be written.
    bool OpenRecording(const rally::RecordingHeader& start) {
        if (o.record.empty()) return true;
        std::string err;
        if (!recorder.Open(o.record, start, err)) {
            std::cerr << "rally: " << err << "\n";
            return false;
        }
        recorder.OnError([](const std::string& e) { std::cerr << "rally: " << e << "\n"; });
        return true;
    }
    // Opens the first scene, then starts recording: the frame that opening a
    // match runs by itself is run by the replay's opening too, so it is not
    // recorded.
    void OpenFirstScene(int firstScene) {
        rally::OpenFirstScene(engine, firstScene);
        if (!o.record.empty()) recorder.Attach(engine);
    }
    // Closes both; the exit status, 1 instead of 0 when either failed.
    int Finish(int rc) {
        if (!o.trace.empty() && !engine.trace().Close()) {
            std::cerr << "rally: cannot write trace " << o.trace << ": " << engine.trace().error()
                      << "\n";
            if (rc == 0) rc = 1;
        }
        // The recorder's failure was told as it came.
        if (!o.record.empty() && !recorder.Close() && rc == 0) rc = 1;
        return rc;
    }
};

// A replay, or the script on the virtual clock for the asked time (70
// seconds without a script, or 5 past its last line); the exit status.
int RunHeadless(const rally::Options& o, rally::Engine& engine, int firstScene,
                rally::RecordingReader& replay, std::vector<rally::ScriptEvent> script,
                RunFiles& files) {
    rally::HeadlessRunner runner(engine, o.fps);
    files.OpenFirstScene(firstScene);
    if (!o.replay.empty()) {
        auto r = runner.Replay(replay, o.frames);
        if (!r.problem.empty())
            std::cerr << "rally: warning: " << o.replay << ": " << r.problem << "; replayed the "
                      << r.frames << " frames before it\n";
        if (r.quit) {
            std::cerr << "rally: the game quit at frame " << r.frames << " of " << o.replay
                      << ", whose run went on: this replay went another way\n";
            return files.Finish(1);
        }
        return files.Finish(0);
    }
    long frames = o.frames;
    if (frames < 0) {
        double secs = o.seconds >= 0 ? o.seconds : (script.empty() ? 70.0 : script.back().t + 5.0);
        frames = static_cast<long>(secs * o.fps + 0.5);
    }
    runner.SetScript(std::move(script));
    runner.RunFrames(frames);
    return files.Finish(0);
}

#ifdef RALLY_WITH_SDL
// Plays in a window, the script fed as real time reaches it; the exit status.
// In the browser the page's loop outlives this call, and so do its locals.
int RunWindowed(const rally::Options& o, const rally::WindowBackend& window, rally::Engine& engine,
                int firstScene, std::vector<rally::ScriptEvent> script, RunFiles& files) {
    rally::WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.fullscreen = o.fullscreen;
    wo.seconds = o.seconds > 0 ? o.seconds : 0;
    wo.frames = o.frames > 0 ? o.frames : 0;
    wo.frameTimes = o.frameTimes;
    rally::ScriptPlayer player;
    if (!script.empty()) {
        player.Set(std::move(script));
        wo.beforeFrame = [&](double t) { player.FeedUntil(engine, t); };
    }
    wo.onQuit = [&] { files.Finish(0); };
    wo.playAgain = [&] { engine.LoadScene(rally::scenes::Menu); };
    return files.Finish(window.run(engine, wo, [&] { files.OpenFirstScene(firstScene); }));
}
#endif

}  // namespace

int main(int argc, char** argv) {
    rally::ParsedOptions parsed =
        rally::ParseOptions(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (parsed.exitCode >= 0) {
        (parsed.exitCode == 0 ? std::cout : std::cerr) << parsed.message;
        return parsed.exitCode;
    }
    const rally::Options& o = parsed.options;
    if (std::string err = rally::CheckFiles(o); !err.empty()) {
        std::cerr << "rally: " << err << "\n";
        return 2;
    }

    std::vector<rally::ScriptEvent> script;
    if (std::string err; !o.script.empty() && !rally::LoadScript(o.script, script, err)) {
        std::cerr << "rally: " << err << "\n";
        return 2;
    }
    rally::RecordingReader replay;
    if (!o.replay.empty())
        if (int rc = OpenReplay(o, replay)) return rc;

    rally::Engine engine;
    engine.trace().SetRecording(false);
    if (!o.trace.empty() && !engine.trace().OpenFile(o.trace)) {
        std::cerr << "rally: cannot write trace " << o.trace << ": " << engine.trace().error()
                  << "\n";
        return 2;
    }

    std::string prefPath;
#ifdef RALLY_WITH_SDL
    const rally::WindowBackend* window = nullptr;
    if (!o.headless) {
        std::string why;
        if (!(window = rally::LoadWindowBackend(why))) {
            std::cerr << "rally: cannot load the window backend: " << why
                      << "\nrally: --headless runs without it\n";
            return 1;
        }
        if (o.replay.empty() && o.dataDir.empty()) prefPath = window->prefPath();
    }
#endif
    const rally::RecordingHeader start = StartRun(o, engine, replay, prefPath);

    rally::RegisterScenes(engine);
    RunFiles files{o, engine, {}};
    if (!files.OpenRecording(start)) return 2;

    if (o.headless) return RunHeadless(o, engine, start.scene, replay, std::move(script), files);
#ifdef RALLY_WITH_SDL
    return RunWindowed(o, *window, engine, start.scene, std::move(script), files);
#else
    std::cerr << "rally: built without a window backend; use --headless\n";
    return 2;
#endif
}
