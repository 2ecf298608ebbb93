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
// (interleaved: the runs of the three take turns, so the machine's load falls
// on all alike)
#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK(KeptWorld);
BENCHMARK(RebuiltWorld);
BENCHMARK(RollbackOfEight);
