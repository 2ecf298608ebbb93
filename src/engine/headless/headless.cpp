#include "engine/headless/headless.h"

#include <cmath>
#include <string>

namespace rally {

void HeadlessRunner::Step() {
    script_.FeedUntil(engine_, static_cast<double>(frames_ + 1) / fps_);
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
        for (const NetLine& n : f.net) {
            NetPlay& net = engine_.net();
            if (n.what == NetLine::What::Lobby && !net.lobby()) net.SetLobby(&NetLobby::StandIn());
            if (n.what == NetLine::What::Start) net.Start(n.start);
            if (n.what == NetLine::What::End) net.End(n.end);
            if (n.what == NetLine::What::Intent) net.SetIntent(n.side, n.intent);
        }
        for (const InputLine& in : f.inputs) ApplyInputLine(engine_, in);
        const long next = engine_.time().frame() + 1;
        // Recordings made before the opening's own frame was left out hold
        // that frame too: this replay's opening has run it already, and its
        // inputs go to the frame after it.
        if (out.frames == 0 && f.number < next) continue;
        if (f.number != next) {
            out.problem = "the recording's frame " + std::to_string(f.number) +
                          " comes where this replay runs frame " + std::to_string(next);
            return out;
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
