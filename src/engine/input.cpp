/*
 * Turns queued raw events from the mouse, fingers, keys and pads into the state the game reads for
 * one frame. BeginFrame clears the last frame's transitions, then takes events from the front of
 * queue_ through Apply, which hands device events to a handler. A handler returns false when a
 * release has to wait until its press has been seen for a frame; the loop then stops and leaves
 * that event and those behind it queued. From the result BeginFrame works out the touch phases
 * and, last, the pointer. The name tables at the top give keys and pad parts their words in text
 * lines.
 */
#include "engine/input.h"

#include <algorithm>
#include <cmath>

namespace rally {

namespace {

// Indexed by the value of Key, so the names stand in the enum's order: Key::Up is 2, and so is
// "Up" here. A new key needs its name at the matching place and a higher kKeyCount.
constexpr std::array<std::string_view, kKeyCount> kKeyNames{
    "W", "S", "Up", "Down", "Left", "Right", "Return", "Space", "Escape", "P", "Backspace"};
constexpr std::array<std::string_view, kPadAxisCount> kAxisNames{"leftx", "lefty"};
constexpr std::array<std::string_view, kPadButtonCount> kButtonNames{
    "a", "b", "start", "back", "dpup", "dpdown", "dpleft", "dpright"};

// Exact, case-sensitive search whose index becomes the enum value: "dpup" is found at 4 and gives
// PadButton::DpadUp, while "DpUp" gives nullopt.
template <class E, size_t N>
std::optional<E> FromName(const std::array<std::string_view, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

// A stick pushed this far is a player at work, not a pad lying on the desk.
constexpr float kStickInUse = 0.5f;

}  // namespace

// There is no range check, so k must be one of the enumerators; a raw event code has to be checked
// before it is cast and passed here.
std::string_view KeyName(Key k) {
    return kKeyNames[static_cast<size_t>(k)];
}
std::optional<Key> KeyFromName(std::string_view name) {
    return FromName<Key>(kKeyNames, name);
}
std::string_view PadAxisName(PadAxis a) {
    return kAxisNames[static_cast<size_t>(a)];
}
std::optional<PadAxis> PadAxisFromName(std::string_view name) {
    return FromName<PadAxis>(kAxisNames, name);
}
std::string_view PadButtonName(PadButton b) {
    return kButtonNames[static_cast<size_t>(b)];
}
std::optional<PadButton> PadButtonFromName(std::string_view name) {
    return FromName<PadButton>(kButtonNames, name);
}

std::vector<int> Input::connectedPads() const {
    std::vector<int> out;
    for (int i = 0; i < kMaxPads; ++i)
        if (pads_[Index(i)].connected) out.push_back(i);
    return out;
}

// padConnected also checks the number's range, so it has to come before pads_ is indexed: pad -1
// or 7 reads as 0.
float Input::padAxis(int pad, PadAxis a) const {
    return padConnected(pad) ? pads_[Index(pad)].axes[Index(a)] : 0.0f;
}
bool Input::padButton(int pad, PadButton b) const {
    return padConnected(pad) && pads_[Index(pad)].buttons[Index(b)].held;
}
bool Input::padButtonDown(int pad, PadButton b) const {
    return padConnected(pad) && pads_[Index(pad)].buttons[Index(b)].down;
}
bool Input::padButtonUp(int pad, PadButton b) const {
    return padConnected(pad) && pads_[Index(pad)].buttons[Index(b)].up;
}
bool Input::anyPadButtonDown(PadButton b) const {
    for (int i = 0; i < kMaxPads; ++i)
        if (padButtonDown(i, b)) return true;
    return false;
}

bool Input::anyPadButton(PadButton b) const {
    for (int i = 0; i < kMaxPads; ++i)
        if (padButton(i, b)) return true;
    return false;
}

// Releasing a switch that is not held consumes the event without reporting an up. StartFrame
// clears fresh, so a release that had to wait goes through in the next frame.
bool Input::Release(Switch& s) {
    if (!s.held) return true;
    if (s.fresh) return false;
    s.held = false;
    s.up = true;
    return true;
}

// A repeated press of a held switch does not set down again, so key auto-repeat is no new press.
bool Input::Press(Switch& s) {
    if (!s.held) s.down = s.fresh = true;
    s.held = true;
    return s.down;
}

bool Input::ApplyPointer(const Ev& ev, bool& pressedThisFrame) {
    if (ev.kind == EvKind::PointerUp) {
        // The flag is a local of BeginFrame and starts false there, so a release held back here is
        // taken one frame later.
        if (pressedThisFrame) return false;
        mouseHeld_ = false;
        return true;
    }
    if (ev.kind == EvKind::PointerDown) {
        mouseHeld_ = true;
        pressedThisFrame = true;
        lastDevice_ = InputDevice::Mouse;
    }
    mousePos_ = ev.pos;
    mouseSeen_ = true;
    return true;
}

bool Input::ApplyTouch(const Ev& ev) {
    // Touches that are ending are passed over, so an id used again in the frame its touch ended
    // starts a new entry instead of reviving the old one.
    auto it = std::find_if(live_.begin(), live_.end(),
                           [&](const Live& t) { return t.id == ev.id && !t.ending; });
    switch (ev.kind) {
        case EvKind::TouchDown:
            if (it != live_.end()) {
                // A second down for a live finger only moves it; a second entry with the same id
                // would never get its own up.
                it->pos = ev.pos;
            } else {
                live_.push_back(Live{ev.id, ev.pos, ev.pos, true, false, false});
            }
            lastDevice_ = InputDevice::Touch;
            break;
        case EvKind::TouchMove:
            if (it != live_.end()) it->pos = ev.pos;
            break;
        default:  // up or cancelled
            if (it != live_.end()) {
                if (it->isNew) return false;
                it->ending = true;
                it->cancelled = ev.kind == EvKind::TouchCancel;
            }
            break;
    }
    return true;
}

bool Input::ApplyKey(const Ev& ev) {
    // True drops the event. False would keep it at the front of the queue for good, blocking
    // everything behind it.
    if (ev.code < 0 || ev.code >= kKeyCount) return true;
    Switch& k = keys_[static_cast<size_t>(ev.code)];
    if (ev.kind == EvKind::KeyUp) return Release(k);
    lastDevice_ = InputDevice::Keyboard;
    if (Press(k) && static_cast<Key>(ev.code) == Key::Escape) back_ = true;
    return true;
}

bool Input::ApplyPad(const Ev& ev) {
    if (!ValidPad(ev.id)) return true;
    Pad& pad = pads_[Index(ev.id)];
    switch (ev.kind) {
        case EvKind::PadConnect:
            pad.connected = true;
            break;
        case EvKind::PadDisconnect:
            // Wipes the held buttons and axes at once; the game sees no up transition for them.
            pad = Pad{};
            break;
        case EvKind::PadAxis:
            if (pad.connected && ev.code >= 0 && ev.code < kPadAxisCount) {
                const float v = Clamp(ev.value, -1, 1);
                pad.axes[static_cast<size_t>(ev.code)] = v;
                // The value is stored either way, but only a firm push changes the device: -0.6
                // does, 0.2 does not.
                if (std::fabs(v) >= kStickInUse) lastDevice_ = InputDevice::Pad;
            }
            break;
        default: {  // a button
            if (!pad.connected || ev.code < 0 || ev.code >= kPadButtonCount) break;
            Switch& b = pad.buttons[static_cast<size_t>(ev.code)];
            if (ev.kind == EvKind::PadButtonUp) return Release(b);
            lastDevice_ = InputDevice::Pad;
            const auto which = static_cast<PadButton>(ev.code);
            if (Press(b) && (which == PadButton::B || which == PadButton::Back)) back_ = true;
            break;
        }
    }
    return true;
}

bool Input::Apply(const Ev& ev, bool& pressedThisFrame) {
    switch (ev.kind) {
        case EvKind::PointerDown:
        case EvKind::PointerMove:
        case EvKind::PointerUp:
            return ApplyPointer(ev, pressedThisFrame);
        case EvKind::TouchDown:
        case EvKind::TouchMove:
        case EvKind::TouchUp:
        case EvKind::TouchCancel:
            return ApplyTouch(ev);
        case EvKind::Back:
            back_ = true;
            return true;
        case EvKind::Focus:
            focused_ = ev.id != 0;
            // Stays set when the focus returns within the same frame, so the loss is still
            // reported although focused_ is true again.
            if (!focused_) focusWentAway_ = true;
            return true;
        case EvKind::KeyDown:
        case EvKind::KeyUp:
            return ApplyKey(ev);
        case EvKind::PadConnect:
        case EvKind::PadDisconnect:
        case EvKind::PadAxis:
        case EvKind::PadButtonDown:
        case EvKind::PadButtonUp:
            return ApplyPad(ev);
        case EvKind::Text:
            if (PrintableText(ev.code) && typed_.size() < kMaxTyped) {
                typed_ += static_cast<char>(ev.code);
                lastDevice_ = InputDevice::Keyboard;
            }
            return true;
    }
    return true;
}

void Input::BeginFrame() {
    // Touches that ended last frame are gone now; the rest start the frame unmoved.
    std::erase_if(live_, [](const Live& t) { return t.ending; });
    // Must run before the queue is read: the phases below compare each position with the one saved
    // here.
    for (auto& t : live_) {
        t.lastFramePos = t.pos;
        t.isNew = false;
    }
    back_ = false;
    typed_.clear();
    focusWentAway_ = false;
    for (Switch& k : keys_) StartFrame(k);
    for (Pad& p : pads_)
        for (Switch& b : p.buttons) StartFrame(b);
    bool pressedThisFrame = false;

    // Apply queued events; a press released within the same frame waits for the
    // next one, so every press is seen held for at least one frame.
    while (!queue_.empty()) {
        // Stopping, rather than skipping the event, keeps the order of arrival across all devices.
        // With a press and a release queued together, this frame takes the press and the next one
        // the release.
        if (!Apply(queue_.front(), pressedThisFrame)) break;
        queue_.pop_front();
    }

    // The mouse as a touch of its own, phased as a finger would be.
    if (mouseHeld_) {
        // A press taken in this frame counts as Began even if the button was also held at the end
        // of the last one.
        const bool began = !mouseWasHeld_ || pressedThisFrame;
        TouchPhase ph = began                             ? TouchPhase::Began
                        : mousePos_ == mouseLastFramePos_ ? TouchPhase::Stationary
                                                          : TouchPhase::Moved;
        mouseTouch_ = Touch{-1, mousePos_, ph};
    } else if (mouseWasHeld_) {
        mouseTouch_ = Touch{-1, mousePos_, TouchPhase::Ended};
    } else {
        mouseTouch_.reset();
    }
    mouseWasHeld_ = mouseHeld_;
    mouseLastFramePos_ = mousePos_;

    touches_.clear();
    for (auto& t : live_) {
        // The order of the tests matters: a cancelled touch has ending set as well, so cancelled
        // is asked first.
        TouchPhase ph = t.isNew                     ? TouchPhase::Began
                        : t.cancelled               ? TouchPhase::Cancelled
                        : t.ending                  ? TouchPhase::Ended
                        : (t.pos == t.lastFramePos) ? TouchPhase::Stationary
                                                    : TouchPhase::Moved;
        touches_.push_back(Touch{t.id, t.pos, ph});
    }

    // On a touch screen the first touch is the pointer.
    bool wasHeld = pointerHeld_;
    // live_ keeps touches in order of arrival, so the first is the oldest one. The mouse is the
    // pointer only while there are no touches.
    if (!touches_.empty()) {
        pointer_ = touches_[0].position;
        pointerHeld_ =
            touches_[0].phase != TouchPhase::Ended && touches_[0].phase != TouchPhase::Cancelled;
    } else {
        pointer_ = mousePos_;
        pointerHeld_ = mouseHeld_;
    }
    pointerWentDown_ = pointerHeld_ && !wasHeld;
    pointerWentUp_ = !pointerHeld_ && wasHeld;
}

std::vector<std::string> Input::TakeControlPresses() {
    std::vector<std::string> out;
    // The swap leaves controls_ empty, so each press is handed over once.
    out.swap(controls_);
    return out;
}

}  // namespace rally
