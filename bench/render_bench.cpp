// Drawing one frame at 1280 x 720 with the SDL backend on an off-screen
// software renderer: the cost of DrawFrame without a window or a GPU.
// RALLY_RENDER_SHOT=/tmp/shot_ also writes the drawn frames (/tmp/shot_<scene>.bmp).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "common/game.h"
#include "common/game_data.h"
#include "platform/engine.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_text.h"
#include "scenes/scenes.h"

namespace rally {
namespace {

// A scene as it looks after a few seconds of play: the menu with its options
// open, or a computer-against-computer match under way.
void OpenScene(Engine& e, int scene) {
    GameData::ResetRun();
    RegisterScenes(e);
    OpenFirstScene(e, scene);
    if (scene == scenes::Menu) {
        e.RunFrame(1.0 / 60);  // the intro card shows from the first frame on
        e.input().PressControl("IntroButton");
    } else if (GameData* gd = GameData::registered()) {
        gd->compleft = gd->compright = true;
        gd->leftplayer = gd->rightplayer = false;
        e.LoadSceneImmediately(scene);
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

}  // namespace
}  // namespace rally
