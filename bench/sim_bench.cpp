// Simulated frames of the match scenes and the menu (physics, behaviours,
// routines, controls; no drawing), and scene loads.
#include <benchmark/benchmark.h>

#include "common/game.h"
#include "common/game_data.h"
#include "engine/engine.h"
#include "match/game_manager.h"
#include "scenes/scenes.h"

namespace rally {
namespace {

// A computer-against-computer match that never runs out of time.
void OpenEndlessMatch(Engine& e, int scene) {
    RegisterScenes(e);
    OpenFirstScene(e, scene);
    if (GameData* gd = GameData::registered(e)) {
        gd->compleft = gd->compright = true;
        gd->leftplayer = gd->rightplayer = false;
    }
    e.LoadSceneNow(scene);
    for (auto* gm : e.FindAll<GameManager>()) gm->timer = 1e9f;
}

void MatchFrame(benchmark::State& state) {
    const int scene = static_cast<int>(state.range(0));
    Engine e;
    e.trace().SetRecording(false);
    OpenEndlessMatch(e, scene);
    for (int i = 0; i < 240; ++i) e.RunFrame(1.0 / 60);
    for (auto _ : state) {
        e.RunFrame(1.0 / 60);
        if (e.activeScene() != scene) {  // a knockout match ended: start another
            state.PauseTiming();
            OpenEndlessMatch(e, scene);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(MatchFrame)
    ->Arg(scenes::TimerMatch)
    ->Arg(scenes::KnockoutMatch)
    ->Unit(benchmark::kMicrosecond);

// The menu as it opens on a run's first visit: its pulses, the title card's
// bouncing balls, the keyboard focus on PLAY; left alone (0), or with a mouse
// resting over it, so that every frame finds the control under the pointer (1).
void MenuFrame(benchmark::State& state) {
    Engine e;
    e.trace().SetRecording(false);
    RegisterScenes(e);
    OpenFirstScene(e, scenes::Menu);
    if (state.range(0)) e.input().PointerMove({640, 300});
    for (int i = 0; i < 240; ++i) e.RunFrame(1.0 / 60);
    for (auto _ : state) e.RunFrame(1.0 / 60);
}
BENCHMARK(MenuFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void LoadScene(benchmark::State& state) {
    const int scene = static_cast<int>(state.range(0));
    Engine e;
    e.trace().SetRecording(false);
    RegisterScenes(e);
    OpenFirstScene(e, scenes::TimerMatch);
    for (auto _ : state) e.LoadSceneNow(scene);
}
BENCHMARK(LoadScene)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rally
