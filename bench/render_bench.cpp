// Drawing frames at 1280 x 720 with the SDL backend on an off-screen software
// renderer: the cost of DrawFrame without a window or a GPU. DrawSceneFrame
// redraws one still frame (every cache hits); the Animated benchmarks run and
// draw the frames of what moves in real play, caches missing as they would;
// the Patched ones draw the menu as a window that keeps its pixels does.
// RALLY_RENDER_SHOT=/tmp/shot_ also writes the still frames (/tmp/shot_<scene>.bmp).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "common/game.h"
#include "common/game_data.h"
#include "engine/engine.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/sdl/sdl_text.h"
#include "scenes/scenes.h"

namespace rally {
namespace {

// A scene as it looks after a few seconds of play: the menu with its options
// open, or a computer-against-computer match under way.
void OpenScene(Engine& e, int scene) {
    RegisterScenes(e);
    OpenFirstScene(e, scene);
    if (scene == scenes::Menu) {
        e.RunFrame(1.0 / 60);  // the intro card shows from the first frame on
        e.input().PressControl("IntroButton");
    } else if (GameData* gd = GameData::registered(e)) {
        gd->compleft = gd->compright = true;
        gd->leftplayer = gd->rightplayer = false;
        e.LoadSceneNow(scene);
    }
    for (int i = 0; i < 200; ++i) e.RunFrame(1.0 / 60);
}

struct OffScreen {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    OffScreen(int w, int h) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
    }
    ~OffScreen() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

void DrawSceneFrame(benchmark::State& state) {
    const int scene = static_cast<int>(state.range(0));
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    Engine e;
    e.trace().SetRecording(false);
    e.screen().RequestSize(1280, 720);
    OpenScene(e, scene);
    OffScreen target(1280, 720);
    FontCache fonts;
    for (auto _ : state) {
        DrawFrame(e, target.renderer, fonts);
        benchmark::ClobberMemory();
    }
    if (const char* shot = std::getenv("RALLY_RENDER_SHOT"))
        SDL_SaveBMP(target.surface, (std::string(shot) + std::to_string(scene) + ".bmp").c_str());
}
BENCHMARK(DrawSceneFrame)
    ->Arg(scenes::Menu)
    ->Arg(scenes::TimerMatch)
    ->Arg(scenes::KnockoutMatch)
    ->Unit(benchmark::kMillisecond);

// What the caches hold after the run, as counters beside the time.
void CountCaches(benchmark::State& state, FontCache& fonts) {
    state.counters["shapes"] = static_cast<double>(fonts.shapes().size());
    state.counters["shapeKiB"] = static_cast<double>(fonts.shapes().bytes()) / 1024;
    state.counters["texts"] = static_cast<double>(fonts.textureCount());
}

// One frame run and drawn per iteration; `again` restarts the animation every
// `period` frames (untimed).
// The scene at 1280 x 720; with `intro`, the menu's first visit, its title
// card left untouched.
void OpenAt720(Engine& e, int scene, bool intro) {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    e.trace().SetRecording(false);
    e.screen().RequestSize(1280, 720);
    if (intro) {
        RegisterScenes(e);
        OpenFirstScene(e, scenes::Menu);
    } else {
        OpenScene(e, scene);
    }
}

void AnimatedFrames(benchmark::State& state, int scene, int period,
                    const std::function<void(Engine&)>& again, bool intro = false) {
    Engine e;
    OpenAt720(e, scene, intro);
    OffScreen target(1280, 720);
    FontCache fonts;
    long frame = 0;
    for (auto _ : state) {
        if (again && frame++ % period == 0) {
            state.PauseTiming();
            again(e);
            state.ResumeTiming();
        }
        e.RunFrame(1.0 / 60);
        DrawFrame(e, target.renderer, fonts);
        benchmark::ClobberMemory();
    }
    CountCaches(state, fonts);
}

// The intro card: bouncing dots and the fading prompt; then the menu with
// PLAY's pulse.
void AnimatedIntro(benchmark::State& state) {
    AnimatedFrames(state, scenes::Menu, 0, nullptr, true);
}
void AnimatedMenu(benchmark::State& state) {
    AnimatedFrames(state, scenes::Menu, 0, nullptr);
}
// A match's closing iris, over and over.
void AnimatedIrisClosing(benchmark::State& state) {
    AnimatedFrames(state, scenes::TimerMatch, 40, [](Engine& e) {
        SceneObject* iris = e.FindByName("Close Iris");
        iris->SetShown(false);
        iris->SetShown(true);
    });
}
// A goal's score pop and the score label's bump.
void AnimatedScorePop(benchmark::State& state) {
    AnimatedFrames(state, scenes::TimerMatch, 60, [](Engine& e) {
        for (const char* name : {"Player 1 Score Pop", "Player 1 Score"})
            e.FindByName(name)->Get<Animation>()->Fire("score");
    });
}
// As a window that keeps its pixels draws them (a software renderer on the
// window's surface): only the tiles that changed; `pixels` is their area a frame.
void PatchedFrames(benchmark::State& state, bool intro) {
    Engine e;
    OpenAt720(e, scenes::Menu, intro);
    OffScreen target(1280, 720);
    FontCache fonts;
    FrameUpdater updater;
    double pixels = 0;
    for (auto _ : state) {
        e.RunFrame(1.0 / 60);
        for (const SDL_Rect& r : updater.Draw(e, target.renderer, fonts))
            pixels += static_cast<double>(r.w) * r.h;
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = benchmark::Counter(pixels, benchmark::Counter::kAvgIterations);
}
void PatchedIntro(benchmark::State& state) {
    PatchedFrames(state, true);
}
void PatchedMenu(benchmark::State& state) {
    PatchedFrames(state, false);
}

BENCHMARK(AnimatedIntro)->Unit(benchmark::kMillisecond);
BENCHMARK(AnimatedMenu)->Unit(benchmark::kMillisecond);
BENCHMARK(AnimatedIrisClosing)->Unit(benchmark::kMillisecond);
BENCHMARK(AnimatedScorePop)->Unit(benchmark::kMillisecond);
BENCHMARK(PatchedIntro)->Unit(benchmark::kMicrosecond);
BENCHMARK(PatchedMenu)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rally
