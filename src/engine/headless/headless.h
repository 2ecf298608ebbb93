#pragma once
// The headless backend: a virtual clock at a fixed frame rate that runs as fast
// as the machine allows, scripted input, no window and no audio device. Sounds,
// vibrations and log lines land in the engine's trace only.
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/headless/script.h"
#include "engine/recording.h"

namespace rally {

class HeadlessRunner {
  public:
    explicit HeadlessRunner(Engine& e, int fps = 60) : engine_(e), fps_(fps) {}
    void SetScript(std::vector<ScriptEvent> s) { script_.Set(std::move(s)); }
    // Runs one frame of 1/fps seconds, feeding script events that are due.
    void Step();
    void RunFrames(long n);
    // Runs until engine time has advanced by `seconds` (or the game quits).
    void RunSeconds(double seconds);
    // Runs until `pred()` is true or `maxSeconds` pass; returns pred().
    template <class P>
    bool RunUntil(P&& pred, double maxSeconds) {
        long frames = static_cast<long>(maxSeconds * fps_ + 0.5);
        for (long i = 0; i < frames && !pred() && !engine_.quitRequested(); ++i) Step();
        return pred();
    }
    // How a replay went.
    struct ReplayResult {
        long frames = 0;        // frames run
        bool complete = false;  // up to the recording's end line
        bool quit = false;      // the game quit before the recording ended
        std::string problem;    // where the recording is damaged, if it is
    };
    // Runs the recording's frames, each with its real time step and the inputs
    // handed over before it, until its end, its damage, `maxFrames` (< 0: no
    // limit) or the game quits.
    ReplayResult Replay(RecordingReader& r, long maxFrames = -1);
    int fps() const { return fps_; }
    long frames() const { return frames_; }
    // Engine time after the frames run so far, exact in frame units.
    double now() const { return static_cast<double>(frames_) / fps_; }

  private:
    Engine& engine_;
    int fps_;
    long frames_ = 0;
    ScriptPlayer script_;
};

}  // namespace rally
