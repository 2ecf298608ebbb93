#pragma once
// The windowed game: one SDL window, the engine's frame loop paced by the
// game itself, input fed in and every frame drawn.
#include <string>

#include "platform/engine.h"

namespace rally {

struct SdlOptions {
    int width = 1280, height = 720;  // window size in points, landscape
    bool fullscreen = false;
    int maxFps = 144;        // frame cap; the display's refresh rate is the other one
    double seconds = 0;      // wall-clock run length; 0 = until closed
    long frames = 0;         // presented frames to run; 0 = no limit
    std::string screenshot;  // BMP of the last frame written when the run ends; "" none
};

// Runs the engine in a window until it is closed, the game quits, `seconds`
// pass or `frames` have been presented. Returns 0 then, 1 when no window could be made (or the
// screenshot failed).
int RunSdl(Engine& e, const SdlOptions& o);

// The folder (with a trailing separator) where the game may keep its data;
// "" when the system gives none.
std::string SdlPrefPath();

}  // namespace rally
