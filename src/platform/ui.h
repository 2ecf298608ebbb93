#pragma once
// What is drawn: world sprites, and user-interface images, text labels and
// controls laid out against the screen; animators that move them.
//
// User-interface layout works in reference pixels of a canvas (1280 x 720
// unless the scene says otherwise) fitted to the screen: scaled by
// min(W / width, H / height), so it fits every landscape screen from 4:3 to
// 21:9, and held between a least and a most number of points per reference
// pixel where the scene asks, so that sizes keep a physical meaning.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/canvas.h"
#include "platform/colour.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/ref.h"

namespace rally {

class Input;
class Screen;
class Trace;

// How a sprite or an image is drawn.
enum class Shape {
    Rect,       // filled rectangle
    RoundRect,  // filled rectangle with rounded corners
    Circle,     // filled disc
    Ring,       // circle outline
    Cross,      // an X
    Equals,     // two bars
    Heart,      // a life icon
    Iris,       // full-screen cover with a round hole whose size the animator drives
    None,       // draws nothing (an anchor for children or a hit area)
    Frame,      // a rounded rectangle's outline
};

// Where a user-interface object sits: an anchor on the screen (0..1 from the
// bottom-left), an offset from it and a size, both in reference pixels.
class RectTransform : public Component {
  public:
    RectTransform() = default;
    RectTransform(Vec2 anchor, Vec2 offset, Vec2 size)
        : anchor_(anchor), offset_(offset), size_(size) {}
    Vec2 anchor() const { return anchor_; }
    Vec2 offset() const { return offset_; }
    Vec2 size() const { return size_; }
    void SetAnchor(Vec2 a) { anchor_ = a; }
    void SetOffset(Vec2 o) { offset_ = o; }
    void SetSize(Vec2 s) { size_ = s; }
    // The local scale of the rectangle (the object's transform scale).
    Vec3 localScale() const { return transform().localScale(); }
    void SetLocalScale(Vec3 s) { transform().SetLocalScale(s); }

    // The rectangle on the screen in pixels (y up), scale and animation applied.
    struct ScreenRect {
        float x, y, w, h;  // bottom-left corner and size
        bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    };
    ScreenRect screenRect() const;

  private:
    Vec2 anchor_{0.5f, 0.5f};
    Vec2 offset_{};
    Vec2 size_{100, 100};
};

// Properties that animators drive, multiplied into what is drawn.
struct AnimatedLook {
    Vec2 scale{1, 1};
    float alpha = 1;
    Vec2 offset{};       // reference pixels for UI, world units for sprites
    float rotation = 0;  // degrees about z
    float reveal = 1;    // 0..1, shape-specific (the iris opening)
};

class SpriteRenderer : public Component {
  public:
    SpriteRenderer() = default;
    SpriteRenderer(Shape shape, Vec2 size, Colour c, int order = 0)
        : shape_(shape), size_(size), colour_(c), order_(order) {}
    Colour color() const { return colour_; }
    void SetColor(Colour c);
    Shape shape() const { return shape_; }
    Vec2 size() const { return size_; }  // world units, before the transform's scale
    void SetSize(Vec2 s) { size_ = s; }
    int sortingOrder() const { return order_; }

  private:
    Shape shape_ = Shape::Rect;
    Vec2 size_{1, 1};
    Colour colour_{1, 1, 1, 1};
    int order_ = 0;
};

class Image : public Component {
  public:
    Image() = default;
    Image(Shape shape, Colour c) : shape_(shape), colour_(c) {}
    Colour color() const { return colour_; }
    void SetColor(Colour c);
    Shape shape() const { return shape_; }
    void SetShape(Shape s) { shape_ = s; }

  private:
    Shape shape_ = Shape::Rect;
    Colour colour_{1, 1, 1, 1};
};

enum class TextAlign { Left, Center, Right };

class Text : public Component {
  public:
    Text() = default;
    Text(std::string text, float fontSize, Colour c, TextAlign align = TextAlign::Center)
        : text_(std::move(text)), fontSize_(fontSize), colour_(c), align_(align) {}
    const std::string& text() const { return text_; }
    void SetText(std::string t);
    float fontSize() const { return fontSize_; }  // reference pixels
    void SetFontSize(float s) { fontSize_ = s; }
    // The font's size on the screen in pixels, the rectangle's scale applied
    // (an animation's pulse is not).
    float screenFontSize() const;
    Colour color() const { return colour_; }
    void SetColor(Colour c) { colour_ = c; }
    TextAlign align() const { return align_; }
    bool bold() const { return bold_; }
    void SetBold(bool b) { bold_ = b; }

  private:
    std::string text_;
    float fontSize_ = 32;
    Colour colour_{1, 1, 1, 1};
    TextAlign align_ = TextAlign::Center;
    bool bold_ = false;
};

// A control: pressed by the pointer over its press area. onClick runs when a
// press that began on it is released on it; onDown and onUp on press and release.
// The press area is the smallest rectangle around its own rectangle and those
// of the active objects under it that draw (a label, a ring, a glow), so a tap
// on anything drawn for a control presses it.
// In a scene with a ControlNavigation, keys and pads move a focus between the
// controls and press the focused one the same way.
class Button : public Component {
  public:
    std::function<void()> onClick;
    std::function<void()> onDown;
    std::function<void()> onUp;
    bool interactable = true;
    // Whether keys and pads can move the focus onto it.
    bool navigable = true;
    // The sound source played when it is pressed down, if any.
    Ref<AudioSource> click;
    // The object whose rectangle shows the focus (and where the focus sits
    // when moving between controls); the control's own when empty.
    Ref<GameObject> focusFrame;

    // What the player sees of it, kept by the controls in the input stage.
    bool focused() const { return focused_; }
    bool hovered() const { return hovered_; }
    bool pressed() const { return pressed_; }

    RectTransform::ScreenRect pressArea() const;

  private:
    friend class Controls;
    bool focused_ = false, hovered_ = false, pressed_ = false;
};

// Marks a scene whose controls keys and pads move between (arrows or d-pad,
// wrapping at the edges) and press (Enter, Space, a pad's A or Start). The
// focus starts on `first`, and goes back to it whenever the focused control
// goes away.
class ControlNavigation : public Component {
  public:
    Ref<Button> first;
    Colour focusColour{1, 1, 1, 1};
};

// The scene's controls as people and outside drivers reach them: the pointer's
// presses, the focus that keys and pads move, and presses by name (scripts, the
// end-to-end tests). The frame calls Dispatch in its input stage, after the input
// has taken the frame's events.
class Controls {
  public:
    using Objects = std::vector<std::unique_ptr<GameObject>>;
    Controls(const Objects& objects, Input& in, const Screen& screen, Trace& trace)
        : objects_(objects), in_(in), screen_(screen), trace_(trace) {}
    void Dispatch();
    // Writes where each control's press area and each text sit (control_rect,
    // text_rect), so outside drivers can press them like a person would.
    void Announce();

  private:
    // The control drawn on top at a screen point, if any.
    Button* ControlAt(Vec2 p) const;
    // Keys and pads: the focus moves, and the focused control is pressed.
    void Navigate(ControlNavigation& nav);
    // live_ and liveRects_: the live controls among the objects from `first`
    // on, in drawing order, with their rectangles.
    void FindLive(size_t first);
    // Whether the focus can reach live_[i]: meant for it, laid out, and not
    // hidden under a live control drawn over the whole of it (a cover's tap area).
    bool Reaches(size_t i) const;
    bool FocusInReach();
    // reach_ and rects_: every control the focus can reach, with its focus rectangle.
    void FindReach();
    void Focus(Button* b);
    // A control goes down: its pressed look, its handler and its click.
    void PressDown(Button& b);

    const Objects& objects_;
    Input& in_;
    const Screen& screen_;
    Trace& trace_;
    Ref<Button> press_;     // by the pointer
    Ref<Button> keyPress_;  // by a key or a pad's button, on the focused control
    Ref<Button> focus_;
    Ref<Button> hover_;
    std::vector<Button*> live_, reach_;
    std::vector<std::optional<RectTransform::ScreenRect>> liveRects_;
    std::vector<RectTransform::ScreenRect> rects_;
    std::vector<Vec2> centres_;
};

// An animation clip: tracks of keyframes over the clip's length.
struct AnimKey {
    float t;
    float v;
};
enum class AnimProp { ScaleX, ScaleY, Scale, Alpha, OffsetX, OffsetY, Rotation, Reveal };
struct AnimTrack {
    AnimProp prop;
    std::vector<AnimKey> keys;  // sorted by time, linear in between
};
struct AnimClip {
    float length = 0;
    bool loop = false;
    std::vector<AnimTrack> tracks;
    // Deactivates the object when the clip ends (for fade-outs).
    bool hideAtEnd = false;
};

// Boolean parameters and triggers addressed by name, driving clips:
//  - a trigger clip plays once when its trigger is set;
//  - a bool has a clip for true and one for false, played when the value changes
//    (and at once when first set);
//  - the enter clip plays when the object becomes active (and at first Awake if active).
// When nothing plays the idle clip loops. Unknown names are kept, and do nothing.
class Animator : public Behaviour {
  public:
    void SetBool(const std::string& name, bool v);
    bool GetBool(const std::string& name) const;
    void SetTrigger(const std::string& name);
    // Number of times a trigger was set (tests read it).
    int triggerCount(const std::string& name) const;

    void AddTriggerClip(const std::string& trigger, AnimClip clip) {
        triggerClips_[trigger] = std::move(clip);
    }
    void AddBoolClips(const std::string& param, AnimClip whenTrue, AnimClip whenFalse) {
        boolClips_[param] = {std::move(whenTrue), std::move(whenFalse)};
    }
    void SetEnterClip(AnimClip clip) {
        enterClip_ = std::move(clip);
        hasEnter_ = true;
    }
    void SetIdleClip(AnimClip clip) {
        idleClip_ = std::move(clip);
        hasIdle_ = true;
    }

    const AnimatedLook& look() const { return look_; }
    // The clip under way, if any (its name: trigger or "param=true/false", "enter", "idle").
    const std::string& playing() const { return playingName_; }

    void Awake() override;
    void Update() override;
    void OnBecameActive() override;

  private:
    void Play(const std::string& name, const AnimClip& clip);
    void Apply(const AnimClip& clip, float t);
    std::map<std::string, bool> bools_;
    std::map<std::string, int> triggers_;
    std::map<std::string, AnimClip> triggerClips_;
    std::map<std::string, std::pair<AnimClip, AnimClip>> boolClips_;
    AnimClip enterClip_, idleClip_;
    bool hasEnter_ = false, hasIdle_ = false;
    const AnimClip* current_ = nullptr;
    std::string playingName_;
    float clipTime_ = 0;
    AnimatedLook look_;
};

// The look an object is drawn with: its animator's, or the neutral one.
const AnimatedLook& LookOf(const GameObject& o);

}  // namespace rally
