// The windowed backend's entry point, the one symbol the program looks up.
#include "engine/sdl/sdl_app.h"
#include "engine/sdl/sdl_audio.h"
#include "engine/window_backend.h"

namespace rally {
namespace {

int Run(Engine& e, const WindowOptions& w, const std::function<void()>& openFirstScene) {
    SdlOptions so;
    so.width = w.width;
    so.height = w.height;
    so.fullscreen = w.fullscreen;
    so.seconds = w.seconds;
    so.frames = w.frames;
    so.beforeFrame = w.beforeFrame;
    so.frameTimes = w.frameTimes;
    so.onQuit = w.onQuit;
    so.playAgain = w.playAgain;
    SdlDevice device(e, SdlDevice::Opening::kLater);  // sound, vibration and log lines
    e.SetDevice(&device);
    so.afterShown = [&device] { device.MakeNextClip(); };
    openFirstScene();
    const int rc = RunSdl(e, so);
    e.SetDevice(nullptr);
    return rc;
}

const WindowBackend kBackend{SdlPrefPath, Run};

}  // namespace
}  // namespace rally

extern "C" const rally::WindowBackend* rally_window_backend() {
    return &rally::kBackend;
}
