// world_rebuild's frames in the browser (world_rebuild_web.sh builds it with
// emscripten and runs it in headless Chromium): microseconds a frame on a
// kept world, on a world built afresh, and of the online match's own frame
// (online/match_frame.h, its world built afresh), in turns (A, B, C, A...),
// each turn timed over enough frames for the page's coarse clock. One line of
// JSON.
#include <chrono>
#include <cstdio>

#include "online/match_frame.h"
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
    double kept = 0, rebuilt = 0, match = 0;
    const rally::MatchSetup setup = rally::MatchSetup::Of(true, 255, 5, {1280, 720, 1}, 5);
    rally::MatchState m = rally::StartMatch(setup);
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
        for (int i = 0; i < kFrames; ++i) {
            // Both paddles follow the ball, a little apart, so rallies are long.
            const auto milli = [&](float off) {
                return static_cast<std::int16_t>((m.ball.y + off) * 1000);
            };
            const rally::Intent left{rally::Intent::Kind::Target, milli(0.3f)};
            const rally::Intent right{rally::Intent::Kind::Target, milli(-0.3f)};
            rally::RunMatchFrame(m, setup, {left, right});
            if (m.over) m = rally::StartMatch(setup);
        }
        auto t3 = Clock::now();
        frame += kFrames;
        kept += Micros(t1 - t0) / kTurns;
        rebuilt += Micros(t2 - t1) / kTurns;
        match += Micros(t3 - t2) / kTurns;
        sink += a.ball->GetPosition().x + s.ball.x + m.ball.x;
    }
    std::printf(
        "{\"keptMicros\": %.2f, \"rebuiltMicros\": %.2f, \"matchMicros\": %.2f, \"sink\": "
        "%.1f}\n",
        kept, rebuilt, match, static_cast<double>(sink));
    return 0;
}
