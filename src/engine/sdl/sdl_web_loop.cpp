// The browser's main loop: the page calls one step a display frame.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <memory>

#include "engine/sdl/sdl_session.h"
#include "engine/sdl/sdl_web_net.h"

namespace rally {
namespace {

// A phone's browser vibrates through the page: SDL has no haptic device there.
class PageVibrator : public Device {
  public:
    void Vibrate(int milliseconds) override {
        if (milliseconds > 0) EM_ASM(if (navigator.vibrate) navigator.vibrate($0), milliseconds);
    }
};

// A page must never block: the browser calls one step a display frame, and
// RunSdl does not come back (the session lives on in the page).
void BrowserFrame(void* session) {
    auto* s = static_cast<SdlSession*>(session);
    if (s->Step()) return;
    emscripten_cancel_main_loop();
    if (s->o.onQuit) s->o.onQuit();
    delete s;
    // A page cannot close itself; it tells the player instead.
    EM_ASM(if (Module.onQuit) Module.onQuit(););
}

}  // namespace

int RunSessionLoop(std::unique_ptr<SdlSession> s) {
    static PageVibrator vibrator;
    s->e.vibrator().SetDevice(&vibrator);
    AttachWebNet(s->e);
    emscripten_set_main_loop_arg(BrowserFrame, s.release(), 0, 1);
    return 0;
}

}  // namespace rally
#endif
