#pragma once
// What is drawn: world sprites, and user-interface images, text labels and
// controls laid out against the screen; animations that move them.
//
// User-interface layout works in reference pixels of a canvas (1280 x 720
// unless the scene says otherwise) fitted to the screen: scaled by
// min(W / width, H / height), so it fits every landscape screen from 4:3 to
// 21:9, and held between a least and a most number of points per reference
// pixel where the scene asks, so that sizes keep a physical meaning.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/canvas.h"
#include "engine/colour.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace rally {

class Input;
class Screen;
class Trace;

// How a sprite or an image is drawn: one of the engine's figures, or one a
// game registered (engine/figures.h).
enum class Figure : std::uint8_t {
    Rect,       // filled rectangle
    RoundRect,  // filled rectangle with rounded corners
    Circle,     // filled disc
    Ring,       // circle outline
    Cover,      // the whole screen but a round hole at its centre, sized by the animation's
                // reveal (1: half the screen's diagonal)
    None,       // draws nothing (an anchor for children or a hit area)
    Frame,      // a rounded rectangle's outline
};

// Where a user-interface object sits: an anchor on the screen (0..1 from the
// bottom-left), an offset from it and a size, both in reference pixels.
class UiRect : public Component {
  public:
    UiRect() = default;
    UiRect(Vec2 anchor, Vec2 offset, Vec2 size) : anchor_(anchor), offset_(offset), size_(size) {}
    Vec2 anchor() const { return anchor_; }
    Vec2 offset() const { return offset_; }
    Vec2 size() const { return size_; }
    void SetAnchor(Vec2 a) { anchor_ = a; }
    void SetOffset(Vec2 o) { offset_ = o; }
    void SetSize(Vec2 s) { size_ = s; }
    // The local scale of the rectangle (the object's transform scale).
    Vec3 scale() const { return transform().scale(); }
    void SetScale(Vec3 s) { transform().SetScale(s); }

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

// Properties that animations drive, multiplied into what is drawn.
struct AnimatedLook {
    Vec2 scale{1, 1};
    float alpha = 1;
    Vec2 offset{};       // reference pixels for UI, world units for sprites
    float rotation = 0;  // degrees about z
    float reveal = 1;    // 0..1, shape-specific (how far a cover's hole is open)
};

class Sprite : public Component {
  public:
    Sprite() = default;
    Sprite(Figure shape, Vec2 size, Colour c, int order = 0)
        : shape_(shape), size_(size), colour_(c), order_(order) {}
    Colour colour() const { return colour_; }
    void SetColour(Colour c);
    Figure figure() const { return shape_; }
    Vec2 size() const { return size_; }  // world units, before the transform's scale
    void SetSize(Vec2 s) { size_ = s; }
    int order() const { return order_; }

  private:
    Figure shape_ = Figure::Rect;
    Vec2 size_{1, 1};
    Colour colour_{1, 1, 1, 1};
    int order_ = 0;
};

class Image : public Component {
  public:
    Image() = default;
    Image(Figure shape, Colour c) : shape_(shape), colour_(c) {}
    Colour colour() const { return colour_; }
    void SetColour(Colour c);
    Figure figure() const { return shape_; }
    void SetFigure(Figure s) { shape_ = s; }

  private:
    Figure shape_ = Figure::Rect;
    Colour colour_{1, 1, 1, 1};
};

enum class TextAlign { Left, Center, Right };

class Label : public Component {
  public:
    Label() = default;
    Label(std::string text, float fontSize, Colour c, TextAlign align = TextAlign::Center)
        : text_(std::move(text)), fontSize_(fontSize), colour_(c), align_(align) {}
    const std::string& text() const { return text_; }
    void SetText(std::string t);
    float fontSize() const { return fontSize_; }  // reference pixels
    void SetFontSize(float s) { fontSize_ = s; }
    // The font's size on the screen in pixels, the rectangle's scale applied
    // (an animation's pulse is not).
    float screenFontSize() const;
    Colour colour() const { return colour_; }
    void SetColour(Colour c) { colour_ = c; }
    TextAlign align() const { return align_; }
    bool bold() const { return bold_; }
    void SetBold(bool b) { bold_ = b; }
    // Where the text is drawn on the screen (y up), on every backend: its
    // box laid out at `drawnPx()` pixels, stretched to the font's size and by
    // the rectangle's and the animation's scale, placed in the rectangle by
    // the alignment and centred on it upright. Empty without a rectangle.
    UiRect::ScreenRect drawnRect() const;
    // The whole pixels the text is laid out at: the font's size on the
    // canvas, without the rectangle's scale, which stretches it.
    int drawnPx() const;

  private:
    std::string text_;
    float fontSize_ = 32;
    Colour colour_{1, 1, 1, 1};
    TextAlign align_ = TextAlign::Center;
    bool bold_ = false;
};

// A control: pressed by the pointer over its press area. onPress runs when a
// press that began on it is released on it; onDown and onUp on press and release.
// The press area is the smallest rectangle around its own rectangle and those
// of the shown objects under it that draw (a label, a ring, a glow), so a tap
// on anything drawn for a control presses it.
// In a scene with a ControlNavigation, keys and pads move a focus between the
// controls and press the focused one the same way.
class Control : public Component {
  public:
    std::function<void()> onPress;
    std::function<void()> onDown;
    std::function<void()> onUp;
    bool pressable = true;
    // Whether keys and pads can move the focus onto it.
    bool navigable = true;
    // The sound source played when it is pressed down, if any.
    Ref<SoundSource> click;
    // The object whose rectangle shows the focus (and where the focus sits
    // when moving between controls); the control's own when empty.
    Ref<SceneObject> focusFrame;

    // What the player sees of it, kept by the controls in the input stage.
    bool focused() const { return focused_; }
    bool hovered() const { return hovered_; }
    bool pressed() const { return pressed_; }

    UiRect::ScreenRect pressArea() const;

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
    Ref<Control> first;
    Colour focusColour{1, 1, 1, 1};
};

// The scene's controls as people and outside drivers reach them: the pointer's
// presses, the focus that keys and pads move, and presses by name (scripts, the
// end-to-end tests). The frame calls Dispatch in its input stage, after the input
// has taken the frame's events.
class Controls {
  public:
    using Objects = std::vector<std::unique_ptr<SceneObject>>;
    // `version` counts the changes to the objects and their components
    // (Engine::NoteObjectsChanged).
    Controls(const Objects& objects, const std::uint64_t& version, Input& in, const Screen& screen,
             Trace& trace)
        : objects_(objects), version_(version), in_(in), screen_(screen), trace_(trace) {}
    void Dispatch();
    // Writes where each control's press area and each text sit (control_rect,
    // text_rect), so outside drivers can press them like a person would.
    void Announce();

  private:
    // The objects with a control, in drawing order, and those with a
    // navigation: made again after the objects or their components change.
    void Refresh();
    // The control drawn on top at a screen point, if any.
    Control* ControlAt(Vec2 p) const;
    // Keys and pads: the focus moves, and the focused control is pressed.
    void Navigate(ControlNavigation& nav);
    // live_ and liveRects_: the live controls among controls_ from `first`
    // on, in drawing order, with their rectangles.
    void FindLive(size_t first);
    // Whether the focus can reach live_[i]: meant for it, laid out, and not
    // hidden under a live control drawn over the whole of it (a cover's tap area).
    bool Reaches(size_t i) const;
    bool FocusInReach();
    // reach_ and rects_: every control the focus can reach, with its focus rectangle.
    void FindReach();
    void Focus(Control* b);
    // A control goes down: its pressed look, its handler and its click.
    void PressDown(Control& b);

    const Objects& objects_;
    const std::uint64_t& version_;
    std::uint64_t seen_ = 0;
    std::vector<SceneObject*> controls_, navigations_;
    Input& in_;
    const Screen& screen_;
    Trace& trace_;
    Ref<Control> press_;     // by the pointer
    Ref<Control> keyPress_;  // by a key or a pad's button, on the focused control
    Ref<Control> focus_;
    Ref<Control> hover_;
    std::vector<Control*> live_, reach_;
    std::vector<std::optional<UiRect::ScreenRect>> liveRects_;
    std::vector<UiRect::ScreenRect> rects_;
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
    // Hides the object when the clip ends (for fade-outs).
    bool hideAtEnd = false;
};

// Boolean parameters and triggers addressed by name, driving clips:
//  - a trigger clip plays once when its trigger is set;
//  - a bool has a clip for true and one for false, played when the value changes
//    (and at once when first set);
//  - the enter clip plays when the object is shown again (and at its first OnCreate).
// When nothing plays the idle clip loops. Unknown names are kept, and do nothing.
class Animation : public Behaviour {
  public:
    void SetFlag(const std::string& name, bool v);
    bool flag(const std::string& name) const;
    void Fire(const std::string& name);
    // Number of times a trigger was set (tests read it).
    int triggerCount(const std::string& name) const;

    void AddTriggerClip(const std::string& trigger, AnimClip clip) {
        triggerClips_[trigger] = std::move(clip);
    }
    void AddFlagClips(const std::string& param, AnimClip whenTrue, AnimClip whenFalse) {
        flagClips_[param] = {std::move(whenTrue), std::move(whenFalse)};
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

    void OnCreate() override;
    void OnFrame() override;
    void OnShown() override;

  private:
    void Play(const AnimClip& clip);
    void Apply(const AnimClip& clip, float t);
    std::map<std::string, bool> flags_;
    std::map<std::string, int> triggers_;
    std::map<std::string, AnimClip> triggerClips_;
    std::map<std::string, std::pair<AnimClip, AnimClip>> flagClips_;
    AnimClip enterClip_, idleClip_;
    bool hasEnter_ = false, hasIdle_ = false;
    const AnimClip* current_ = nullptr;
    float clipTime_ = 0;
    AnimatedLook look_;
};

// The look an object is drawn with: its animation's, or the neutral one.
const AnimatedLook& LookOf(const SceneObject& o);

}  // namespace rally
