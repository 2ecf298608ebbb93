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

    // Raw events from a backend or a script.
    void PointerDown(Vec2 px) { queue_.push_back(Ev{EvKind::PointerDown, 0, px}); }
    void PointerMove(Vec2 px) { queue_.push_back(Ev{EvKind::PointerMove, 0, px}); }
    void PointerUp() { queue_.push_back(Ev{EvKind::PointerUp, 0, {}}); }
    void TouchDown(int id, Vec2 px) { queue_.push_back(Ev{EvKind::TouchDown, id, px}); }
    void TouchMove(int id, Vec2 px) { queue_.push_back(Ev{EvKind::TouchMove, id, px}); }
    void TouchUp(int id) { queue_.push_back(Ev{EvKind::TouchUp, id, {}}); }
    void TouchCancel(int id) { queue_.push_back(Ev{EvKind::TouchCancel, id, {}}); }
    void BackKey() { queue_.push_back(Ev{EvKind::Back, 0, {}}); }
    // Presses a user-interface control by its object's name (tests and scripts).
    void PressControl(std::string objectName) { controls_.push_back(std::move(objectName)); }

    // Engine use: applies queued events and works out this frame's state.
    void BeginFrame();
    // Engine use: controls named since the last frame.
    std::vector<std::string> TakeControlPresses();
    // Pointer-button transitions of this frame, for the user interface.
    bool pointerWentDown() const { return pointerWentDown_; }
    bool pointerWentUp() const { return pointerWentUp_; }

  private:
    enum class EvKind {
        PointerDown,
        PointerMove,
        PointerUp,
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        Back
    };
    struct Ev {
        EvKind kind;
        int id;
        Vec2 pos;
    };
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
};

}  // namespace rally
