#pragma once
// Input as the game reads it, frame by frame. Backends (and test scripts) feed
// raw events at any time; they take effect in the input stage of the next frame.
//
// Screen points are pixels with x growing right and y growing UP from the
// bottom edge. Touch phases are worked out here the way a phone reports them:
// Began on the first frame of a touch, Moved when it moved since the last
// frame, Stationary when it did not, Ended or Cancelled on its last frame.
// On a touch screen the first touch also counts as the pointer (button 0).
#include <deque>
#include <string>
#include <variant>
#include <vector>

#include "platform/math.h"

namespace rally {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int fingerId = 0;
    Vec2 position{};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
  public:
    // Game-facing state for the current frame.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int i) const { return touches_.at(static_cast<size_t>(i)); }
    bool GetMouseButton(int button) const { return button == 0 && pointerHeld_; }
    bool GetMouseButtonDown(int button) const { return button == 0 && pointerWentDown_; }
    bool GetMouseButtonUp(int button) const { return button == 0 && pointerWentUp_; }
    Vec2 mousePosition() const { return pointer_; }
    // The back key (Escape, or a phone's Back button) went down in this frame.
    bool backPressed() const { return back_; }

    // The window has the focus (set by a backend; true until told otherwise).
    bool hasFocus() const { return focused_; }

    // One raw event as a backend or a script hands it over.
    enum class EvKind {
        PointerDown,
        PointerMove,
        PointerUp,
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        Back,
        Focus,  // id 1: the focus came back; 0: it went
    };
    struct Ev {
        EvKind kind;
        int id;
        Vec2 pos;
    };
    // Sees everything a run takes from outside, as it is handed over: raw
    // events, control presses and resize requests, then the start of each frame
    // that takes them with its real time step (the session recorder).
    class Tap {
      public:
        virtual ~Tap() = default;
        virtual void OnEvent(const Ev& ev) = 0;
        virtual void OnControl(const std::string& objectName) = 0;
        virtual void OnResize(int width, int height) = 0;
        virtual void OnFrame(long frame, double realSeconds) = 0;
    };

    // Raw events from a backend or a script.
    void Push(const Ev& ev) {
        if (tap_) tap_->OnEvent(ev);
        queue_.push_back(ev);
    }
    void PointerDown(Vec2 px) { Push(Ev{EvKind::PointerDown, 0, px}); }
    void PointerMove(Vec2 px) { Push(Ev{EvKind::PointerMove, 0, px}); }
    void PointerUp() { Push(Ev{EvKind::PointerUp, 0, {}}); }
    void TouchDown(int id, Vec2 px) { Push(Ev{EvKind::TouchDown, id, px}); }
    void TouchMove(int id, Vec2 px) { Push(Ev{EvKind::TouchMove, id, px}); }
    void TouchUp(int id) { Push(Ev{EvKind::TouchUp, id, {}}); }
    void TouchCancel(int id) { Push(Ev{EvKind::TouchCancel, id, {}}); }
    void BackKey() { Push(Ev{EvKind::Back, 0, {}}); }
    void Focus(bool gained) { Push(Ev{EvKind::Focus, gained ? 1 : 0, {}}); }
    // Presses a user-interface control by its object's name (tests and scripts).
    void PressControl(std::string objectName) {
        if (tap_) tap_->OnControl(objectName);
        controls_.push_back(std::move(objectName));
    }

    // Engine use: applies queued events and works out this frame's state.
    void BeginFrame();
    // Engine use: controls named since the last frame.
    std::vector<std::string> TakeControlPresses();
    // Pointer-button transitions of this frame, for the user interface.
    bool pointerWentDown() const { return pointerWentDown_; }
    bool pointerWentUp() const { return pointerWentUp_; }
    void SetTap(Tap* t) { tap_ = t; }
    Tap* tap() const { return tap_; }

  private:
    struct Live {
        int id;
        Vec2 pos;
        Vec2 lastFramePos;
        bool isNew;
        bool ending;
        bool cancelled;
    };
    std::deque<Ev> queue_;
    std::vector<std::string> controls_;
    std::vector<Live> live_;
    std::vector<Touch> touches_;
    bool mouseHeld_ = false;
    Vec2 mousePos_{};
    Vec2 pointer_{};
    bool pointerHeld_ = false;
    bool pointerWentDown_ = false;
    bool pointerWentUp_ = false;
    bool back_ = false;
    bool focused_ = true;
    Tap* tap_ = nullptr;
};

}  // namespace rally
