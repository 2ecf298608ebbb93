/*
 * Turns queued raw events into one frame's stable input state. BeginFrame first retires touches
 * that ended, then applies events in arrival order to the live touches and mouse fields, and last
 * derives phases, pointer and button edges from them. An event it must hold back stays at the
 * front of the queue together with those behind it, so order survives into the next frame. Control
 * presses bypass that queue and are collected separately by TakeControlPresses.
 */
#include "platform/input.h"

#include <algorithm>

namespace rally {

void Input::BeginFrame() {
    // Touches that ended last frame are gone now; the rest start the frame unmoved.
    std::erase_if(live_, [](const Live& t) { return t.ending; });
    for (auto& t : live_) {
        t.lastFramePos = t.pos;
        t.isNew = false;
    }
    back_ = false;
    bool pressedThisFrame = false;

    // Apply queued events; a press released within the same frame waits for the
    // next one, so every press is seen held for at least one frame.
    while (!queue_.empty()) {
        const Ev ev = queue_.front();
        // Ending touches are skipped, so an id that lifts and lands again within one frame gets a
        // second entry instead of reviving the old one.
        auto it = std::find_if(live_.begin(), live_.end(),
                               [&](const Live& t) { return t.id == ev.id && !t.ending; });
        bool stop = false;
        switch (ev.kind) {
            case EvKind::PointerDown:
                mouseHeld_ = true;
                mousePos_ = ev.pos;
                pressedThisFrame = true;
                break;
            case EvKind::PointerMove:
                mousePos_ = ev.pos;
                break;
            case EvKind::PointerUp:
                if (pressedThisFrame) {
                    // Down and up queued together: this frame reads as held, the up stays queued,
                    // and the next frame starts with it.
                    stop = true;
                    break;
                }
                mouseHeld_ = false;
                break;
            case EvKind::TouchDown:
                // A repeated down for a touch still live only moves it; no second Began is
                // reported.
                if (it != live_.end()) {
                    it->pos = ev.pos;
                } else {
                    live_.push_back(Live{ev.id, ev.pos, ev.pos, true, false, false});
                }
                break;
            case EvKind::TouchMove:
                if (it != live_.end()) it->pos = ev.pos;
                break;
            case EvKind::TouchUp:
            case EvKind::TouchCancel:
                if (it != live_.end()) {
                    if (it->isNew) {
                        stop = true;
                        break;
                    }
                    it->ending = true;
                    it->cancelled = ev.kind == EvKind::TouchCancel;
                }
                break;
            case EvKind::Back:
                back_ = true;
                break;
            case EvKind::Focus:
                focused_ = ev.id != 0;
                break;
        }
        if (stop) break;
        queue_.pop_front();
    }

    touches_.clear();
    for (auto& t : live_) {
        // The order of tests matters: a cancelled touch is also marked ending, so Cancelled must
        // be checked before Ended.
        TouchPhase ph = t.isNew                     ? TouchPhase::Began
                        : t.cancelled               ? TouchPhase::Cancelled
                        : t.ending                  ? TouchPhase::Ended
                        : (t.pos == t.lastFramePos) ? TouchPhase::Stationary
                                                    : TouchPhase::Moved;
        touches_.push_back(Touch{t.id, t.pos, ph});
    }

    // On a touch screen the first touch is the pointer.
    bool wasHeld = pointerHeld_;
    // New touches are appended, so index 0 is the oldest one still live.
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
    // Swapping with an empty vector clears the member, so each press is handed out once.
    out.swap(controls_);
    return out;
}

}  // namespace rally
