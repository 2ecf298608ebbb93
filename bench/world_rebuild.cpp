// What a frame of a match costs when its physics world is built afresh from a
// small saved state (the ball, two paddles, two walls, two trigger zones) and
// stepped once, against stepping one world kept for the whole match
// (world_frames.h). The browser's figures: world_rebuild_web.sh.
//
// A world built afresh holds no history (no warm starts, contacts or tree
// from earlier frames), so a frame run again after a rollback is the same
// computation as the frame run once: what rollback needs of the physics.
//
//   world_rebuild --benchmark_enable_random_interleaving=true --benchmark_repetitions=6
//
// (interleaved: the runs of the five take turns, so the machine's load falls
// on all alike)
#include <benchmark/benchmark.h>

#include "online/match_frame.h"
#include "world_frames.h"

namespace {

using namespace world_frames;

void KeptWorld(benchmark::State& state) {
    Arena a;
    Build(a, Saved{});
    int frame = 0;
    for (auto _ : state) {
        Drive(a, frame++);
        StepFrame(a);
        benchmark::DoNotOptimize(a.ball->GetPosition());
    }
    state.SetItemsProcessed(state.iterations());
}

void RebuiltWorld(benchmark::State& state) {
    Saved s;
    int frame = 0;
    for (auto _ : state) {
        s = RebuiltFrame(s, frame++);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}

// Eight frames run again after a rollback, each on a world of its own.
void RollbackOfEight(benchmark::State& state) {
    Saved s;
    int frame = 0;
    for (auto _ : state) {
        Saved t = s;
        for (int i = 0; i < 8; ++i) t = RebuiltFrame(t, frame + i);
        ++frame;
        s = t;
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * 8);
}

// The online match's frame, both paddles following the ball a little apart
// so that rallies are long; and 8 of them again, as after a rollback.
void MatchFrames(benchmark::State& state, int again) {
    const rally::MatchSetup setup = rally::MatchSetup::Of(true, 255, 5, {1280, 720, 1}, 5);
    rally::MatchState m = rally::StartMatch(setup);
    auto frame = [&](rally::MatchState& s) {
        const auto milli = [&](float off) {
            return static_cast<std::int16_t>((s.ball.y + off) * 1000);
        };
        rally::RunMatchFrame(s, setup,
                             {rally::Intent{rally::Intent::Kind::Target, milli(0.3f)},
                              rally::Intent{rally::Intent::Kind::Target, milli(-0.3f)}});
        if (s.over) s = rally::StartMatch(setup);
    };
    for (auto _ : state) {
        rally::MatchState t = m;
        for (int i = 0; i < again; ++i) frame(t);
        frame(m);
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(state.iterations() * (again + 1));
}

void MatchFrame(benchmark::State& state) {
    MatchFrames(state, 0);
}

void MatchRollbackOfEight(benchmark::State& state) {
    MatchFrames(state, 8);
}

}  // namespace

BENCHMARK(KeptWorld);
BENCHMARK(RebuiltWorld);
BENCHMARK(RollbackOfEight);
BENCHMARK(MatchFrame);
BENCHMARK(MatchRollbackOfEight);
