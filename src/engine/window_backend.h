#pragma once
// The windowed backend as the program sees it. Only the backend links SDL and
// its libraries; a native build keeps it in a module beside the program
// (rally_sdl.so) that a windowed run opens, so a headless run loads none of
// them. The browser build links it in.
#include <functional>
#include <string>

#include "engine/engine.h"

namespace rally {

struct WindowOptions {
    int width = 1280, height = 720;  // window size in points, landscape
    bool fullscreen = false;
    double seconds = 0;  // wall-clock run length; 0 = until closed
    long frames = 0;     // presented frames to run; 0 = no limit
    // Before each frame, with the engine time at its end: a script's input.
    std::function<void(double)> beforeFrame;
    // A file for every shown frame's times, for a benchmark; "" none.
    std::string frameTimes;
    // Called when the game quits in the browser, where `run` has long returned.
    std::function<void()> onQuit;
    // In the browser, where a page cannot close: what its PLAY AGAIN does
    // after a quit (opens the menu).
    std::function<void()> playAgain;
};

struct WindowBackend {
    // The folder (with a trailing separator) where the game may keep its data;
    // "" when the system gives none.
    std::string (*prefPath)();
    // Opens the sound device, runs `openFirstScene`, then plays in a window
    // until it is closed, the game quits or the options' limit is reached.
    // The exit status: 0, or 1 when no window could be made.
    int (*run)(Engine& e, const WindowOptions& o, const std::function<void()>& openFirstScene);
};

// The backend, or null with `error` set when it cannot be loaded.
const WindowBackend* LoadWindowBackend(std::string& error);

}  // namespace rally

// The backend's one entry point.
extern "C" const rally::WindowBackend* rally_window_backend();
