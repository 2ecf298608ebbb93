#pragma once
// Input as the game reads it, frame by frame. Backends (and test scripts) feed
// raw events at any time; they take effect in the input stage of the next frame.
//
// Screen points are pixels with x growing right and y growing UP from the
// bottom edge. Touch phases are worked out here the way a phone reports them:
// Began on the first frame of a touch, Moved when it moved since the last
// frame, Stationary when it did not, Ended or Cancelled on its last frame.
// On a touch screen the first touch also counts as the pointer (button 0).
//
// Keys and game pads are read the same way: held now, went down in this
// frame, went up in this frame. A press and its release that arrive within one
// frame are seen over two frames, so no press is ever missed.
#include <array>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/math.h"

namespace rally {

struct SafeInsets;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int finger = 0;
    Vec2 position{};
    TouchPhase phase = TouchPhase::Began;
};

// The keys the game reads, named as SDL names them.
enum class Key { W, S, Up, Down, Left, Right, Return, Space, Escape, P, Backspace };
inline constexpr int kKeyCount = 11;
std::string_view KeyName(Key k);
std::optional<Key> KeyFromName(std::string_view name);

// A game pad's parts, named as SDL's game-controller API names them. The left
// stick's axes run from -1 to 1, y growing downwards as SDL has it.
enum class PadAxis { LeftX, LeftY };
inline constexpr int kPadAxisCount = 2;
enum class PadButton { A, B, Start, Back, DpadUp, DpadDown, DpadLeft, DpadRight };
inline constexpr int kPadButtonCount = 8;
std::string_view PadAxisName(PadAxis a);
std::optional<PadAxis> PadAxisFromName(std::string_view name);
std::string_view PadButtonName(PadButton b);
std::optional<PadButton> PadButtonFromName(std::string_view name);
// Pads are numbered from 0, in the order they were connected (a freed number
// goes to the next pad).
inline constexpr int kMaxPads = 4;

// What the player last used: the hints and the menu's look follow it.
enum class InputDevice { None, Touch, Mouse, Keyboard, Pad };

class Input {
  public:
    // Game-facing state for the current frame.
    int fingerCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int i) const { return touches_.at(static_cast<size_t>(i)); }
    // The pointer's button (the first touch on a touch screen): held, and its
    // transitions in this frame.
    bool pointerHeld() const { return pointerHeld_; }
    bool pointerWentDown() const { return pointerWentDown_; }
    bool pointerWentUp() const { return pointerWentUp_; }
    Vec2 pointerPosition() const { return pointer_; }
    // The back key (Escape, a phone's Back button, a pad's B or Back) went
    // down in this frame.
    bool backPressed() const { return back_; }
    // The mouse button as one more touch, apart from the fingers: present from
    // the frame it goes down (Began) to the frame it goes up (Ended).
    std::optional<Touch> mouseTouch() const { return mouseTouch_; }

    // The characters typed or pasted that this frame took, in order: printable
    // ASCII but for the space and '#' (which the script and recording lines
    // keep for themselves), at most kMaxTyped a frame.
    const std::string& typed() const { return typed_; }
    static constexpr std::size_t kMaxTyped = 256;

    bool keyHeld(Key k) const { return keys_[Index(k)].held; }
    bool keyWentDown(Key k) const { return keys_[Index(k)].down; }
    bool keyWentUp(Key k) const { return keys_[Index(k)].up; }

    bool padConnected(int pad) const { return ValidPad(pad) && pads_[Index(pad)].connected; }
    // The connected pads' numbers, lowest first.
    std::vector<int> connectedPads() const;
    // 0 for a pad that is not connected.
    float padAxis(int pad, PadAxis a) const;
    bool padButton(int pad, PadButton b) const;
    bool padButtonDown(int pad, PadButton b) const;
    bool padButtonUp(int pad, PadButton b) const;
    // A button went down on any pad in this frame; is held on any pad.
    bool anyPadButtonDown(PadButton b) const;
    bool anyPadButton(PadButton b) const;
    // The mouse has been moved or pressed since the start (so it points somewhere).
    bool mouseSeen() const { return mouseSeen_; }

    InputDevice lastDevice() const { return lastDevice_; }

    // The window has the focus (set by a backend; true until told otherwise).
    bool hasFocus() const { return focused_; }
    // The focus went away since the last frame, and may be back already: a
    // backend that held the game hands over the loss and the return together.
    bool focusWentAway() const { return focusWentAway_; }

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
        Focus,    // id 1: the focus came back; 0: it went
        KeyDown,  // code: the Key
        KeyUp,
        PadConnect,  // id: the pad
        PadDisconnect,
        PadAxis,        // code: the PadAxis, value: -1 to 1
        PadButtonDown,  // code: the PadButton
        PadButtonUp,
        Text,  // code: one printable ASCII character, typed or pasted
    };
    // Plain data, so that a session can be written down and fed again.
    struct Ev {
        EvKind kind;
        int id;
        Vec2 pos;
        int code = 0;
        float value = 0;
    };
    // Sees everything a run takes from outside, as it is handed over: raw
    // events, control presses and changes of the screen's size or density, then the start of each
    // frame that takes them with its real time step (the session recorder).
    class Tap {
      public:
        virtual ~Tap() = default;
        virtual void OnEvent(const Ev& ev) = 0;
        virtual void OnControl(const std::string& objectName) = 0;
        virtual void OnResize(int width, int height) = 0;
        virtual void OnDensity(float pixelsPerPoint) = 0;
        virtual void OnSafeInsets(const SafeInsets& insets) = 0;
        virtual void OnFrame(long frame, double realSeconds) = 0;
    };

    // Events waiting for a frame: a press released within one frame waits
    // for the next, so a flood of them would wait ever longer. Beyond this
    // many an event is dropped (after the tap has seen it, so that a replay
    // drops it too) and counted.
    static constexpr std::size_t kMaxWaiting = 4096;

    // Raw events from a backend or a script.
    void Push(const Ev& ev) {
        if (tap_) tap_->OnEvent(ev);
        if (queue_.size() >= kMaxWaiting) {
            ++dropped_;
            return;
        }
        queue_.push_back(ev);
    }
    // Engine use: the events dropped since it was last asked.
    long TakeDropped() { return std::exchange(dropped_, 0); }
    void PointerDown(Vec2 px) { Push(Ev{EvKind::PointerDown, 0, px}); }
    void PointerMove(Vec2 px) { Push(Ev{EvKind::PointerMove, 0, px}); }
    void PointerUp() { Push(Ev{EvKind::PointerUp, 0, {}}); }
    void TouchDown(int id, Vec2 px) { Push(Ev{EvKind::TouchDown, id, px}); }
    void TouchMove(int id, Vec2 px) { Push(Ev{EvKind::TouchMove, id, px}); }
    void TouchUp(int id) { Push(Ev{EvKind::TouchUp, id, {}}); }
    void TouchCancel(int id) { Push(Ev{EvKind::TouchCancel, id, {}}); }
    void BackKey() { Push(Ev{EvKind::Back, 0, {}}); }
    void Focus(bool gained) { Push(Ev{EvKind::Focus, gained ? 1 : 0, {}}); }
    void KeyDown(Key k) { Push(Ev{EvKind::KeyDown, 0, {}, static_cast<int>(k)}); }
    void KeyUp(Key k) { Push(Ev{EvKind::KeyUp, 0, {}, static_cast<int>(k)}); }
    // Text typed or pasted: one event a character; anything else than
    // PrintableText is left out.
    void Type(std::string_view text) {
        for (char c : text)
            if (PrintableText(c)) Push(Ev{EvKind::Text, 0, {}, static_cast<unsigned char>(c)});
    }
    static bool PrintableText(int c) { return c > 0x20 && c <= 0x7e && c != '#'; }
    void PadConnect(int pad) { Push(Ev{EvKind::PadConnect, pad, {}}); }
    void PadDisconnect(int pad) { Push(Ev{EvKind::PadDisconnect, pad, {}}); }
    // `value` from -1 to 1.
    void PadAxisMove(int pad, PadAxis a, float value) {
        Push(Ev{EvKind::PadAxis, pad, {}, static_cast<int>(a), value});
    }
    void PadButtonChange(int pad, PadButton b, bool down) {
        Push(Ev{down ? EvKind::PadButtonDown : EvKind::PadButtonUp, pad, {}, static_cast<int>(b)});
    }
    // Presses a user-interface control by its object's name (tests and scripts).
    void PressControl(std::string objectName) {
        if (tap_) tap_->OnControl(objectName);
        controls_.push_back(std::move(objectName));
    }

    // Engine use: applies queued events and works out this frame's state.
    void BeginFrame();
    // Engine use: controls named since the last frame.
    std::vector<std::string> TakeControlPresses();
    void SetTap(Tap* t) { tap_ = t; }
    Tap* tap() const { return tap_; }

  private:
    // A key or a button: held, and its transitions in this frame.
    struct Switch {
        bool held = false, down = false, up = false;
        // Went down in this frame: a release must wait for the next one.
        bool fresh = false;
    };
    struct Pad {
        bool connected = false;
        std::array<float, kPadAxisCount> axes{};
        std::array<Switch, kPadButtonCount> buttons{};
    };
    template <class E>
    static size_t Index(E e) {
        return static_cast<size_t>(e);
    }
    static bool ValidPad(int pad) { return pad >= 0 && pad < kMaxPads; }
    // Applies one queued event; false when it must wait for the next frame.
    bool Apply(const Ev& ev, bool& pressedThisFrame);
    bool ApplyPointer(const Ev& ev, bool& pressedThisFrame);
    bool ApplyTouch(const Ev& ev);
    bool ApplyKey(const Ev& ev);
    bool ApplyPad(const Ev& ev);
    // Holds the switch down; true when it went down in this frame.
    static bool Press(Switch& s);
    static void StartFrame(Switch& s) { s.down = s.up = s.fresh = false; }
    // False when the switch went down in this frame (the release waits).
    static bool Release(Switch& s);
    struct Live {
        int id;
        Vec2 pos;
        Vec2 lastFramePos;
        bool isNew;
        bool ending;
        bool cancelled;
    };
    std::deque<Ev> queue_;
    long dropped_ = 0;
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
    std::string typed_;
    bool focused_ = true;
    bool focusWentAway_ = false;
    Tap* tap_ = nullptr;
    std::array<Switch, kKeyCount> keys_{};
    std::array<Pad, kMaxPads> pads_{};
    InputDevice lastDevice_ = InputDevice::None;
    std::optional<Touch> mouseTouch_;
    bool mouseWasHeld_ = false;
    bool mouseSeen_ = false;
    Vec2 mouseLastFramePos_{};
};

}  // namespace rally
