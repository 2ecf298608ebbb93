/*
 * Translates SDL mouse, finger and back-key events into Input calls, with positions turned into
 * pixels measured up from the bottom edge. Handle returns true when it passed something on.
 * Between events it remembers which fingers are down and whether the mouse button is held, and
 * ReleaseAll uses that memory to end every open press.
 */
#include "platform/sdl/sdl_input.h"

#include <algorithm>

namespace rally {

namespace {

// Mouse events come in window points, which can differ from pixels. With a 640x360 window of
// 1280x720 pixels, point (100, 50) becomes (200, 620). The max guards against dividing by a
// zero-sized window.
Vec2 FromWindowPoint(int x, int y, const SdlViewSize& v) {
    float sx = static_cast<float>(v.pixelW) / static_cast<float>(std::max(v.windowW, 1));
    float sy = static_cast<float>(v.pixelH) / static_cast<float>(std::max(v.windowH, 1));
    return {static_cast<float>(x) * sx, static_cast<float>(v.pixelH) - static_cast<float>(y) * sy};
}

// SDL gives finger positions from 0 to 1 with y down: (0.25, 0.1) on 1280x720 becomes (320, 648).
Vec2 FromNormalised(float x, float y, const SdlViewSize& v) {
    return {x * static_cast<float>(v.pixelW), (1 - y) * static_cast<float>(v.pixelH)};
}

bool IsBack(const SDL_KeyboardEvent& k) {
    return k.keysym.scancode == SDL_SCANCODE_ESCAPE || k.keysym.scancode == SDL_SCANCODE_AC_BACK ||
           k.keysym.sym == SDLK_AC_BACK;
}

}  // namespace

// Returns -1 for an unknown finger unless `create` is set.
int SdlInputMapper::FingerId(SDL_TouchID device, SDL_FingerID finger, bool create) {
    for (const Finger& f : fingers_)
        if (f.device == device && f.finger == finger) return f.id;
    if (!create) return -1;
    // Phones number fingers from 0 and reuse freed numbers; so do we.
    int id = 0;
    // Picks the lowest free number: with 0 and 1 down, lifting 0 gives the next finger 0 again.
    while (
        std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == id; }))
        ++id;
    fingers_.push_back({device, finger, id});
    return id;
}

void SdlInputMapper::Forget(int id) {
    std::erase_if(fingers_, [&](const Finger& f) { return f.id == id; });
}

bool SdlInputMapper::Handle(const SDL_Event& ev, Input& in, const SdlViewSize& view) {
    switch (ev.type) {
        case SDL_MOUSEMOTION:
            // Touches come as touches; SDL's mouse copies of them would press twice.
            if (ev.motion.which == SDL_TOUCH_MOUSEID) return false;
            in.PointerMove(FromWindowPoint(ev.motion.x, ev.motion.y, view));
            return true;
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT)
                return false;
            in.PointerDown(FromWindowPoint(ev.button.x, ev.button.y, view));
            mouseHeld_ = true;
            return true;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT ||
                !mouseHeld_)
                return false;
            // PointerUp carries no position, so the final one is sent ahead as a move. Finger
            // lifts below do the same.
            in.PointerMove(FromWindowPoint(ev.button.x, ev.button.y, view));
            in.PointerUp();
            mouseHeld_ = false;
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const SDL_TouchFingerEvent& t = ev.tfinger;
            if (t.touchId == SDL_MOUSE_TOUCHID) return false;  // the mouse, already handled
            Vec2 at = FromNormalised(t.x, t.y, view);
            if (ev.type == SDL_FINGERUP) {
                int id = FingerId(t.touchId, t.fingerId, false);
                if (id < 0) return false;  // released by ReleaseAll already
                in.TouchMove(id, at);
                in.TouchUp(id);
                Forget(id);
                return true;
            }
            int known = FingerId(t.touchId, t.fingerId, false);
            if (known >= 0) {
                in.TouchMove(known, at);
            } else {
                // Also a finger that stayed down through a pause: it starts anew.
                in.TouchDown(FingerId(t.touchId, t.fingerId, true), at);
            }
            return true;
        }
        case SDL_KEYDOWN:
            // Holding the key down sends repeats, which must not count as further presses.
            if (ev.key.repeat || !IsBack(ev.key)) return false;
            in.BackKey();
            return true;
        default:
            return false;
    }
}

// Clearing the state here makes Handle ignore the real releases that arrive later, so no press is
// ended twice.
void SdlInputMapper::ReleaseAll(Input& in) {
    for (const Finger& f : fingers_) in.TouchCancel(f.id);
    fingers_.clear();
    if (mouseHeld_) in.PointerUp();
    mouseHeld_ = false;
}

}  // namespace rally
