#pragma once
// The headless backend: a virtual clock at a fixed frame rate that runs as fast
// as the machine allows, scripted input, no window and no audio device. Sounds,
// vibrations and log lines land in the engine's trace only.
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/recording.h"

namespace rally {

// One line of an input script: at engine time `t` (seconds), do `action`.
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
//   <t> key down|up <name>       a key (W, S, Up, Down, Left, Right, Return, Space, Escape)
//   <t> pad <n> connect|disconnect          game pad n (0 to 3) comes or goes
//   <t> pad <n> axis leftx|lefty <v>        its left stick, v from -1 to 1 (y down)
//   <t> pad <n> button <name> down|up       a, b, start, back, dpup, dpdown, dpleft, dpright
// Blank lines and lines starting with # are ignored. Times must not decrease.
struct ScriptEvent {
    double t = 0;
    std::string action;
    int id = 0;
    float x = 0, y = 0;
    std::string name;
    int code = 0;  // the key, the pad's axis or button
    float value = 0;
    bool down = false;
    int line = 0;
};

// Parses a script; on error returns false and sets `error` to "line N: message".
bool ParseScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error);

class HeadlessRunner {
  public:
    explicit HeadlessRunner(Engine& e, int fps = 60) : engine_(e), fps_(fps) {}
    void SetScript(std::vector<ScriptEvent> s) {
        script_ = std::move(s);
        next_ = 0;
    }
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
        long frames = 0;       // frames run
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
    void Feed(const ScriptEvent& ev);
    Engine& engine_;
    int fps_;
    long frames_ = 0;
    std::vector<ScriptEvent> script_;
    size_t next_ = 0;
};

}  // namespace rally
