/*
 * Drives the engine without a screen, either from a timed script or from a recording. Both ways
 * queue a frame's input first and then call RunFrame, which uses it. Step goes at a fixed rate,
 * while Replay takes each frame's duration from the recording.
 */
#include "platform/headless/headless.h"

#include <cmath>

namespace rally {

// Unknown actions are ignored. For a pad, any name other than connect, disconnect and axis is a
// button change; for a touch, any name other than down, move and up is a cancel.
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
    // Worked out from the frame count, so rounding does not add up. At 60 frames a second the
    // first frame takes events up to 0.0167, and one at 0.02 waits for the second. The script must
    // be in time order, as feeding stops at the first later event.
    const double end = static_cast<double>(frames_ + 1) / fps_;
    while (next_ < script_.size() && script_[next_].t <= end + 1e-9) Feed(script_[next_++]);
    engine_.RunFrame(1.0 / fps_);
    ++frames_;
}

// A negative `maxFrames` means no limit. Reaching the limit returns with neither `complete` nor
// `problem` set.
HeadlessRunner::ReplayResult HeadlessRunner::Replay(RecordingReader& r, long maxFrames) {
    ReplayResult out;
    RecordedFrame f;
    while (maxFrames < 0 || out.frames < maxFrames) {
        // Read before the next frame is fetched: a quit followed by the end of the recording still
        // counts as complete.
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
    // Stops early once the game asks to quit, so fewer than n frames may run.
    for (long i = 0; i < n && !engine_.quitRequested(); ++i) Step();
}

void HeadlessRunner::RunSeconds(double seconds) {
    // Rounds to whole frames: 0.99 seconds at 60 a second is 59.4, so 59.
    RunFrames(static_cast<long>(std::llround(seconds * fps_)));
}

}  // namespace rally
