#pragma once
// The windowed game: one SDL window, the engine's frame loop paced by the
// game itself, input fed in and every frame drawn.
#include <functional>
#include <string>

#include "engine/engine.h"

namespace rally {

struct SdlOptions {
    int width = 1280, height = 720;  // window size in points, landscape
    bool fullscreen = false;
    int maxFps = 144;        // frame cap; the display's refresh rate is the other one
    double seconds = 0;      // wall-clock run length; 0 = until closed
    long frames = 0;         // presented frames to run; 0 = no limit
    std::string screenshot;  // BMP of the last frame written when the run ends; "" none
    // Before each frame, with the engine time at its end: a script's input.
    std::function<void(double)> beforeFrame;
    // After each frame is shown: work that may wait for the first frame.
    std::function<void()> afterShown;
    // Where the run ends, the times of every shown frame as text: a line
    // "start_ms work_ms" each, from the run's start and from the frame's
    // start to its present. "" none.
    std::string frameTimes;
    // Called when the game quits in the browser, where RunSdl has long returned.
    std::function<void()> onQuit;
    // In the browser: what the page's PLAY AGAIN does after a quit.
    std::function<void()> playAgain;
};

// Runs the engine in a window until it is closed, the game quits, `seconds`
// pass or `frames` have been presented. Returns 0 then, 1 when no window could be made (or the
// screenshot failed).
int RunSdl(Engine& e, const SdlOptions& o);

// The folder (with a trailing separator) where the game may keep its data;
// "" when the system gives none.
std::string SdlPrefPath();

}  // namespace rally
