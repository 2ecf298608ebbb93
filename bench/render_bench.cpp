// Drawing one frame at 1280 x 720 with the SDL backend on an off-screen
// software renderer: the cost of DrawFrame without a window or a GPU.
// RALLY_RENDER_SHOT=file.bmp also writes the drawn frame, to look at.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_text.h"
#include "platform/ui.h"

namespace rally {
namespace {

GameObject& Sprite(Engine& e, const char* name, Shape s, Vec2 at, Vec2 size, Colour c, int order,
                   GameObject* parent) {
    GameObject& o = e.CreateObject(name);
    o.transform().SetPosition({at.x, at.y, 0});
    o.AddComponent<SpriteRenderer>(s, size, c, order);
    o.SetParent(parent);
    return o;
}

GameObject& Widget(Engine& e, const char* name, Vec2 anchor, Vec2 offset, Vec2 size) {
    GameObject& o = e.CreateObject(name);
    o.AddComponent<RectTransform>(anchor, offset, size);
    return o;
}

// What a match shows: background, walls, centre line, paddles, ball, scores,
// the countdown, lives and the move buttons.
void BuildMatchLike(Engine& e) {
    GameObject& cam = e.CreateObject("Main Camera", "MainCamera");
    cam.transform().SetPosition({0, 0, -10});
    cam.AddComponent<Camera>().SetOrthographicSize(5);
    GameObject& arena = e.CreateObject("Arena");
    Sprite(e, "Background", Shape::Rect, {0, 0}, {40, 12}, {0.08f, 0.12f, 0.22f, 1}, -10, &arena);
    for (int i = 0; i < 12; ++i)
        Sprite(e, "Dash", Shape::RoundRect, {0, -4.4f + 0.8f * static_cast<float>(i)},
               {0.08f, 0.4f}, {1, 1, 1, 0.25f}, -5, &arena);
    Sprite(e, "Centre", Shape::Ring, {0, 0}, {2.4f, 2.4f}, {1, 1, 1, 0.2f}, -5, &arena);
    Sprite(e, "Top", Shape::Rect, {0, 4.85f}, {18, 0.3f}, {0.9f, 0.9f, 0.95f, 1}, 0, &arena);
    Sprite(e, "Bottom", Shape::Rect, {0, -4.85f}, {18, 0.3f}, {0.9f, 0.9f, 0.95f, 1}, 0, &arena);
    Sprite(e, "Player 1", Shape::RoundRect, {-8, 1.2f}, {0.35f, 2}, {0.2f, 0.85f, 0.4f, 1}, 1,
           &arena);
    Sprite(e, "Player 2", Shape::RoundRect, {8, -0.6f}, {0.35f, 2}, {0.95f, 0.35f, 0.6f, 1}, 1,
           &arena);
    Sprite(e, "Ball", Shape::Circle, {2.3f, 0.9f}, {0.4f, 0.4f}, {1, 1, 1, 1}, 2, &arena);

    const struct {
        const char* name;
        Vec2 anchor, offset;
        const char* text;
        float size;
    } labels[] = {{"Score 1", {0.25f, 1}, {0, -70}, "3", 84},
                  {"Score 2", {0.75f, 1}, {0, -70}, "5", 84},
                  {"Timer", {0.5f, 1}, {0, -40}, "42s", 40}};
    for (auto& l : labels)
        Widget(e, l.name, l.anchor, l.offset, {200, 100})
            .AddComponent<Text>(l.text, l.size, Colour{1, 1, 1, 0.9f})
            .SetBold(true);
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 5; ++i) {
            float x = (side ? 1 : -1) * (560 - 44 * static_cast<float>(i));
            Widget(e, "Life", {0.5f, 0}, {x, 36}, {34, 30})
                .AddComponent<Image>(Shape::Heart, Colour{1, 0.3f, 0.35f, i < 3 ? 1.0f : 0.25f});
        }
    for (float y : {-120.0f, 120.0f}) {
        Widget(e, "Move", {0, 0.5f}, {70, y}, {96, 96})
            .AddComponent<Image>(Shape::Circle, Colour{1, 1, 1, 0.12f});
    }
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

void DrawMatchFrame(benchmark::State& state) {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    Engine e;
    e.trace().SetRecording(false);
    e.screen().RequestSize(1280, 720);
    BuildMatchLike(e);
    e.RunFrame(1.0 / 60);
    OffScreen target(1280, 720);
    FontCache fonts;
    for (auto _ : state) {
        DrawFrame(e, target.renderer, fonts);
        benchmark::ClobberMemory();
    }
    if (const char* shot = std::getenv("RALLY_RENDER_SHOT")) SDL_SaveBMP(target.surface, shot);
}
BENCHMARK(DrawMatchFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rally
