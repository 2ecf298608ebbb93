// world_rebuild's frames in the browser (world_rebuild_web.sh builds it with
// emscripten and runs it in headless Chromium): microseconds a frame on a
// kept world and on a world built afresh, in turns (A, B, A, B...), each turn
// timed over enough frames for the page's coarse clock. One line of JSON.
#include <chrono>
#include <cstdio>

#include "world_frames.h"

using namespace world_frames;

namespace {

constexpr int kFrames = 4000, kTurns = 6;

double Micros(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() / kFrames;
}

}  // namespace

int main() {
    using Clock = std::chrono::steady_clock;
    double kept = 0, rebuilt = 0;
    float sink = 0;
    Arena a;
    Build(a, Saved{});
    Saved s;
    int frame = 0;
    for (int turn = 0; turn < kTurns; ++turn) {
        auto t0 = Clock::now();
        for (int i = 0; i < kFrames; ++i) {
            Drive(a, frame + i);
            StepFrame(a);
        }
        auto t1 = Clock::now();
        for (int i = 0; i < kFrames; ++i) s = RebuiltFrame(s, frame + i);
        auto t2 = Clock::now();
        frame += kFrames;
        kept += Micros(t1 - t0) / kTurns;
        rebuilt += Micros(t2 - t1) / kTurns;
        sink += a.ball->GetPosition().x + s.ball.x;
    }
    std::printf("{\"keptMicros\": %.2f, \"rebuiltMicros\": %.2f, \"sink\": %.1f}\n", kept, rebuilt,
                static_cast<double>(sink));
    return 0;
}
