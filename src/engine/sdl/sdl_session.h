#pragma once
// One run in the window, shared by the two loops that drive it: the desktop's
// own (sdl_app.cpp) and the browser's (sdl_web_loop.cpp).
#include <SDL.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/sdl/sdl_app.h"
#include "engine/sdl/sdl_input.h"
#include "engine/sdl/sdl_loop.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/sdl/sdl_text.h"

namespace rally {

// Owns the window and its renderer, and the video subsystem they live on.
struct SdlWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool video = false;
    bool padsTried = false, pads = false;
    ~SdlWindow() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (pads) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
};

// One run in the window: all that the loop keeps from one frame to the next.
struct SdlSession {
    SdlSession(Engine& engine, const SdlOptions& options) : e(engine), o(options) {}
    // Takes the events so far and, unless the game is held, runs and draws one
    // frame. False once the run is over.
    bool Step();
    // Draws the frame that just ran and shows it.
    void Show();
    // Until the next frame is due or, while held, until an event comes.
    void Wait();
    // The screenshot, if asked for: the exit status.
    int Finish();

    // Step's parts. Polls every event so far: false once the run is to end.
    bool TakeEvents();
    void OnWindowEvent(const SDL_WindowEvent& we);
    // Holds the game while it is paused (true: no frame runs) or resumes it.
    bool HoldOrResume();
    // Runs one frame and shows it: false once the run is over.
    bool RunAndShowFrame(double began);

    Engine& e;
    const SdlOptions o;
    SdlWindow w;
    FontCache fonts;  // after the window: its textures go before the renderer
    SdlInputMapper mapper;
    Lifecycle life;
    FrameClock clock{1.0 / 60};
    SdlViewSize view;
    FrameUpdater updater;
    bool patches = false;  // draw and send only what changed
    double start = 0;
    bool held = false, wasPaused = false, redraw = false;
    long presented = 0;
    // Per shown frame, when they are kept: its start after `start` and its
    // work, in seconds, and the moment its present returned on the steady
    // clock, for timing from outside (a benchmark's spawn to first present).
    struct FrameTime {
        double start;
        float work;
        double shown;
    };
    std::vector<FrameTime> frameLog;
};

// Runs the session until it is over: its exit status. The browser's loop
// returns at once and lets the page run it.
int RunSessionLoop(std::unique_ptr<SdlSession> s);

}  // namespace rally
