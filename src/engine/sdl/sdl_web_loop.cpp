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

SdlSession* pageSession = nullptr;

// A page must never block: the browser calls one step a display frame, and
// RunSdl does not come back (the session lives on in the page).
void BrowserFrame(void* session) {
    auto* s = static_cast<SdlSession*>(session);
    if (s->Step()) return;
    if (s->e.quitRequested() && s->o.playAgain) {
        // A page cannot close itself: it holds the game and offers to play again.
        emscripten_pause_main_loop();
        EM_ASM(if (Module.onQuit) Module.onQuit(true););
        return;
    }
    emscripten_cancel_main_loop();
    pageSession = nullptr;
    if (s->o.onQuit) s->o.onQuit();
    delete s;
    EM_ASM(if (Module.onQuit) Module.onQuit(false););
}

}  // namespace

int RunSessionLoop(std::unique_ptr<SdlSession> s) {
    static PageVibrator vibrator;
    s->e.vibrator().SetDevice(&vibrator);
    AttachWebNet(s->e);
    pageSession = s.get();
    emscripten_set_main_loop_arg(BrowserFrame, s.release(), 0, 1);
    return 0;
}

}  // namespace rally

// The page's PLAY AGAIN after a quit: the game goes on at its menu.
extern "C" EMSCRIPTEN_KEEPALIVE void rally_play_again() {
    rally::SdlSession* s = rally::pageSession;
    if (!s || !s->e.quitRequested()) return;
    s->e.CancelQuit();
    s->clock.Restart();  // the time on the card is not the game's
    s->o.playAgain();
    emscripten_resume_main_loop();
}
#endif
