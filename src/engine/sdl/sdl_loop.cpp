/*
 * Times the frames and decides when the game is held. FrameClock measures the time between ticks
 * and sets when the next frame is due. Lifecycle keeps a flag for each reason to pause, updated
 * from events by Note, and heldSince_ remembers a pause until TakeHeld collects it.
 */
#include "engine/sdl/sdl_loop.h"

#include <algorithm>

namespace rally {

double FrameClock::Tick(double now) {
    double covered = period_;
    if (fresh_) {
        fresh_ = false;
        next_ = now;
    } else {
        // A clock that steps back counts as no time, never as negative time.
        covered = std::max(now - last_, 0.0);
    }
    last_ = now;
    next_ += period_;
    // With a period of 10 ms and a frame due at 20, a tick at 13 leaves the next due at 20, but
    // one at 50 makes it due at 50, at once.
    if (next_ < now) next_ = now;
    return covered;
}

bool Lifecycle::Handle(const SDL_Event& ev) {
    bool lifecycle = Note(ev);
    // Latched after each event, so a pause that starts and ends between two TakeHeld calls is not
    // lost.
    heldSince_ = heldSince_ || paused();
    return lifecycle;
}

void Lifecycle::SetVeiled(bool veiled) {
    veiled_ = veiled;
    heldSince_ = heldSince_ || paused();
}

namespace {

// Controllers being added or removed are not listed, so Admits lets them through during a pause.
bool IsPlayersInput(Uint32 type) {
    switch (type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_JOYAXISMOTION:
        case SDL_JOYBALLMOTION:
        case SDL_JOYHATMOTION:
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool Lifecycle::Admits(const SDL_Event& ev) {
    // Read before Handle, which may end the pause: a press that clears the lost focus is admitted,
    // but not while another reason still holds the game.
    const bool heldBefore = paused();
    Handle(ev);
    return !(heldBefore && paused() && IsPlayersInput(ev.type));
}

bool Lifecycle::TakeHeld() {
    bool held = heldSince_ || paused();
    // If the game is still held, paused() makes the next call true as well.
    heldSince_ = false;
    return held;
}

bool Lifecycle::Note(const SDL_Event& ev) {
    switch (ev.type) {
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focusLost_ = true;
                    return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focusLost_ = false;
                    return true;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    minimised_ = true;
                    return true;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    minimised_ = false;
                    return true;
                default:
                    return false;
            }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_FINGERDOWN:
            // A press on the window means the user is back, even where no window
            // manager hands the focus back (X without one never does).
            focusLost_ = false;
            return false;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            background_ = true;
            return true;
        case SDL_APP_DIDENTERFOREGROUND:
            background_ = false;
            return true;
        default:
            return false;
    }
}

int TargetFps(int displayHz, int maxFps) {
    // An unknown rate counts as 60: with a cap of 30 that gives 30, and a 144 Hz display without a
    // cap gives 144.
    int hz = displayHz > 0 ? displayHz : 60;
    return maxFps > 0 ? std::min(hz, maxFps) : hz;
}

}  // namespace rally
