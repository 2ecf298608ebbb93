/*
 * Turns SDL events into calls on the engine's Input, dispatching each by type to a handler that
 * answers whether it counted as input. Positions are first converted to drawable pixels with y up.
 * The mapper remembers what is down (fingers, left mouse button, keys, pad buttons, sticks off
 * centre), so a release goes out only for a press it passed on. ReleaseAll empties that same
 * state, after which late releases from the hardware are dropped. Web pastes arrive outside the
 * event queue and are fetched by TakePaste.
 */
#include "engine/sdl/sdl_input.h"

#include <algorithm>
#include <optional>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace rally {

namespace {

#ifdef __EMSCRIPTEN__
// A page reads its clipboard only in a paste event: the text waits here for
// the next frame. Bounded, as any text from outside.
EM_JS(int, rally_take_paste, (char* out, int capacity), {
    if (!globalThis.rallyPaste) {
        // The first call installs the listener and finds no text, so a paste made before it is not
        // seen. A second paste before the next read replaces the first, and reading empties the
        // slot so that text is delivered once.
        globalThis.rallyPaste = {text : ""};
        document.addEventListener(
            "paste", function(ev) {
                const t = ev.clipboardData ? ev.clipboardData.getData("text") : "";
                globalThis.rallyPaste.text = String(t).slice(0, 256);
            });
    }
    const t = globalThis.rallyPaste.text;
    globalThis.rallyPaste.text = "";
    if (!t) return 0;
    return stringToUTF8(t, out, capacity);
});
#endif

// Scales points to pixels, then flips y. With an 800 x 600 window drawn at 1600 x 1200, point
// (100, 50) becomes (200, 1200 - 100) = (200, 1100). The max keeps a window of zero size from
// dividing by zero.
Vec2 FromWindowPoint(int x, int y, const SdlViewSize& v) {
    float sx = static_cast<float>(v.pixelW) / static_cast<float>(std::max(v.windowW, 1));
    float sy = static_cast<float>(v.pixelH) / static_cast<float>(std::max(v.windowH, 1));
    return {static_cast<float>(x) * sx, static_cast<float>(v.pixelH) - static_cast<float>(y) * sy};
}

// SDL gives finger positions as shares of the window with y down, so no window size is needed:
// (0.25, 0.25) at 1600 x 1200 gives (400, 900).
Vec2 FromNormalised(float x, float y, const SdlViewSize& v) {
    return {x * static_cast<float>(v.pixelW), (1 - y) * static_cast<float>(v.pixelH)};
}

// A phone's Back button; Escape is a key of its own that the input reads as back too.
bool IsPhoneBack(const SDL_KeyboardEvent& k) {
    return k.keysym.scancode == SDL_SCANCODE_AC_BACK || k.keysym.sym == SDLK_AC_BACK;
}

// By where the key sits, not what it prints: W and S stay under the left hand
// on every layout.
std::optional<Key> GameKey(const SDL_KeyboardEvent& k) {
    switch (k.keysym.scancode) {
        case SDL_SCANCODE_W:
            return Key::W;
        case SDL_SCANCODE_S:
            return Key::S;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return Key::Return;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_P:
            return Key::P;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        default:
            return std::nullopt;
    }
}

// Buttons without a match give nullopt, which makes HandlePadButton report the event as not input.
std::optional<PadButton> GameButton(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::B;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DpadRight;
        default:
            return std::nullopt;
    }
}

std::optional<PadAxis> GameAxis(Uint8 a) {
    if (a == SDL_CONTROLLER_AXIS_LEFTX) return PadAxis::LeftX;
    if (a == SDL_CONTROLLER_AXIS_LEFTY) return PadAxis::LeftY;
    return std::nullopt;
}

// The range is lopsided: -32768 / 32767 falls just below -1, and the clamp brings it back.
float AxisValue(Sint16 v) {
    return Clamp(static_cast<float>(v) / 32767.0f, -1, 1);
}

}  // namespace

// The mapper owns the opened controllers, so it must be destroyed before SDL's controller
// subsystem shuts down.
SdlInputMapper::~SdlInputMapper() {
    for (OpenPad& p : pads_)
        if (p.controller) SDL_GameControllerClose(p.controller);
}

// The controller check matters: an empty slot holds instance -1, which is also what SDL returns
// for an invalid device, and would otherwise match.
int SdlInputMapper::PadOf(SDL_JoystickID instance) const {
    for (size_t i = 0; i < pads_.size(); ++i)
        if (pads_[i].controller && pads_[i].instance == instance) return static_cast<int>(i);
    return -1;
}

bool SdlInputMapper::AddPad(int deviceIndex, Input& in) {
    if (PadOf(SDL_JoystickGetDeviceInstanceID(deviceIndex)) >= 0) return false;  // told twice
    // The first empty slot is taken, so with pads 0 and 2 connected a new one becomes 1.
    auto free =
        std::find_if(pads_.begin(), pads_.end(), [](const OpenPad& p) { return !p.controller; });
    if (free == pads_.end()) return false;  // more pads than the game has use for
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return false;
    const int n = static_cast<int>(free - pads_.begin());
    *free = OpenPad{c, SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)), {}, {}};
    SDL_GameControllerSetPlayerIndex(c, n);
    in.PadConnect(n);
    return true;
}

int SdlInputMapper::FingerId(SDL_TouchID device, SDL_FingerID finger, bool create) {
    for (const Finger& f : fingers_)
        if (f.device == device && f.finger == finger) return f.id;
    if (!create) return -1;
    // Phones number fingers from 0 and reuse freed numbers; so do we.
    int id = 0;
    // Finds the smallest unused number: with ids 0 and 2 down, the next finger gets 1.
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
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return HandleMouse(ev, in, view);
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            return HandleFinger(ev.tfinger, in, view);
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return HandleKey(ev.key, in);
        case SDL_TEXTINPUT:
            in.Type(ev.text.text);  // other than plain ASCII is left out
            return true;
        case SDL_CONTROLLERDEVICEADDED:
            // Here `which` is a device index, while in the removed, axis and button events it is
            // an instance id; the two are not interchangeable.
            return AddPad(ev.cdevice.which, in);
        case SDL_CONTROLLERDEVICEREMOVED:
            return RemovePad(ev.cdevice.which, in);
        case SDL_CONTROLLERAXISMOTION:
            return HandlePadAxis(ev.caxis, in);
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            return HandlePadButton(ev.cbutton, in);
        default:
            return false;
    }
}

bool SdlInputMapper::HandleMouse(const SDL_Event& ev, Input& in, const SdlViewSize& view) {
    if (ev.type == SDL_MOUSEMOTION) {
        // Touches come as touches; SDL's mouse copies of them would press twice.
        if (ev.motion.which == SDL_TOUCH_MOUSEID) return false;
        in.PointerMove(FromWindowPoint(ev.motion.x, ev.motion.y, view));
        return true;
    }
    if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) return false;
    if (ev.type == SDL_MOUSEBUTTONDOWN) {
        in.PointerDown(FromWindowPoint(ev.button.x, ev.button.y, view));
        mouseHeld_ = true;
        return true;
    }
    // A release with no press on record, such as one after ReleaseAll, is dropped.
    if (!mouseHeld_) return false;
    // The move comes first so that the release happens where the button was let go, even if no
    // motion event reported that spot.
    in.PointerMove(FromWindowPoint(ev.button.x, ev.button.y, view));
    in.PointerUp();
    mouseHeld_ = false;
    return true;
}

bool SdlInputMapper::HandleFinger(const SDL_TouchFingerEvent& t, Input& in,
                                  const SdlViewSize& view) {
    if (t.touchId == SDL_MOUSE_TOUCHID) return false;  // the mouse, already handled
    Vec2 at = FromNormalised(t.x, t.y, view);
    if (t.type == SDL_FINGERUP) {
        // Looked up without creating, so a stray release cannot start a touch.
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

bool SdlInputMapper::HandleKey(const SDL_KeyboardEvent& key, Input& in) {
    // Checked before everything else, so holding a key gives one KeyDown and holding the paste
    // shortcut pastes once.
    if (key.repeat) return false;
    const bool down = key.type == SDL_KEYDOWN;
    if (IsPhoneBack(key)) {
        // Only the press counts, and no held flag is kept, so ReleaseAll has nothing to undo for
        // it.
        if (down) in.BackKey();
        return down;
    }
#ifndef __EMSCRIPTEN__
    // A page pastes through its own paste event (TakePaste).
    if (down && key.keysym.sym == SDLK_v && (key.keysym.mod & (KMOD_CTRL | KMOD_GUI))) {
        if (char* text = SDL_GetClipboardText()) {
            // The view points into SDL's buffer, which may be freed only after Type returns. The
            // cut is in bytes.
            in.Type(std::string_view(text).substr(0, Input::kMaxTyped));
            SDL_free(text);
        }
        return true;
    }
#endif
    std::optional<Key> k = GameKey(key);
    if (!k) return false;
    bool& held = keysHeld_[static_cast<size_t>(*k)];
    if (!down && !held) return false;  // let go already, or pressed elsewhere
    held = down;
    if (down)
        in.KeyDown(*k);
    else
        in.KeyUp(*k);
    return true;
}

void SdlInputMapper::TakePaste(Input& in) {
#ifdef __EMSCRIPTEN__
    // Room for four bytes a character, the longest UTF-8 form, and the closing zero.
    char text[Input::kMaxTyped * 4 + 1];
    // With nothing pasted the buffer is left unwritten, so it must not be read unless the count is
    // above 0.
    if (rally_take_paste(text, static_cast<int>(sizeof text)) > 0) in.Type(text);
#else
    (void)in;
#endif
}

bool SdlInputMapper::RemovePad(SDL_JoystickID instance, Input& in) {
    const int n = PadOf(instance);
    if (n < 0) return false;
    SDL_GameControllerClose(pads_[static_cast<size_t>(n)].controller);
    // Resetting the slot frees its number and drops its held flags without sending releases;
    // PadDisconnect is the only notice Input gets.
    pads_[static_cast<size_t>(n)] = OpenPad{};
    in.PadDisconnect(n);
    return true;
}

bool SdlInputMapper::HandlePadAxis(const SDL_ControllerAxisEvent& axis, Input& in) {
    const int n = PadOf(axis.which);
    std::optional<PadAxis> a = GameAxis(axis.axis);
    if (n < 0 || !a) return false;
    const float v = AxisValue(axis.value);
    // Any value but exactly 0 counts as off centre; there is no dead zone here. ReleaseAll uses
    // the flag to know which axes to send back to 0.
    pads_[static_cast<size_t>(n)].off[static_cast<size_t>(*a)] = v != 0;
    in.PadAxisMove(n, *a, v);
    return true;
}

bool SdlInputMapper::HandlePadButton(const SDL_ControllerButtonEvent& button, Input& in) {
    const int n = PadOf(button.which);
    std::optional<PadButton> b = GameButton(button.button);
    if (n < 0 || !b) return false;
    const bool down = button.type == SDL_CONTROLLERBUTTONDOWN;
    bool& held = pads_[static_cast<size_t>(n)].held[static_cast<size_t>(*b)];
    if (!down && !held) return false;
    held = down;
    in.PadButtonChange(n, *b, down);
    return true;
}

void SdlInputMapper::ReleaseAll(Input& in) {
    for (const Finger& f : fingers_) in.TouchCancel(f.id);
    fingers_.clear();
    if (mouseHeld_) in.PointerUp();
    mouseHeld_ = false;
    // The index is the Key's own value, as HandleKey stored it. Exchange clears each flag as it is
    // read, so a second ReleaseAll sends nothing.
    for (size_t k = 0; k < keysHeld_.size(); ++k)
        if (std::exchange(keysHeld_[k], false)) in.KeyUp(static_cast<Key>(k));
    // Empty slots are walked too, but their flags are all false, so nothing is sent for them.
    for (size_t n = 0; n < pads_.size(); ++n) {
        OpenPad& p = pads_[n];
        for (size_t b = 0; b < p.held.size(); ++b)
            if (std::exchange(p.held[b], false))
                in.PadButtonChange(static_cast<int>(n), static_cast<PadButton>(b), false);
        for (size_t a = 0; a < p.off.size(); ++a)
            if (std::exchange(p.off[a], false))
                in.PadAxisMove(static_cast<int>(n), static_cast<PadAxis>(a), 0);
    }
}

}  // namespace rally
