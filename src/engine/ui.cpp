/*
 * Places UI objects on the screen, sends pointer, key and pad input to controls, and plays the
 * keyframed clips that move and fade them. Boxes come from screenRect, which resolves each object
 * against its parent and adds the look its running clip has set, so press areas and focus follow
 * an animation. Dispatch works in a fixed order: object lists, hover, pointer press and release,
 * focus keys, then presses asked for by name. Handlers run in the middle of that and may change
 * the objects, so lists are refreshed and controls tested again between steps. Setters and presses
 * also emit trace events.
 */
#include "engine/ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/engine.h"
#include "engine/focus.h"
#include "engine/input.h"
#include "engine/text.h"
#include "engine/trace.h"

namespace rally {

namespace {
JsonValue ColourJson(Colour c) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%.4g,%.4g,%.4g,%.4g]", c.r, c.g, c.b, c.a);
    return {buf};
}
}  // namespace

// Works up the parent chain by recursion; a parent without a UiRect leaves the whole UI frame as
// the base. The anchor is a fraction of the base, while offset and size are UI units times the UI
// scale. With a base from 0 to 800, anchor 0.5, offset 10, scale 2 and width 100, the centre is
// 420 and the box runs from 320 to 520.
UiRect::ScreenRect UiRect::screenRect() const {
    float scale = engine().uiScale();
    const Engine::Frame f = engine().uiFrame();
    ScreenRect base{f.x, f.y, f.w, f.h};
    if (SceneObject* p = object().parent())
        if (auto* prt = p->Get<UiRect>()) base = prt->screenRect();
    const AnimatedLook& look = LookOf(object());
    Vec3 ls = transform().scale();
    float cx = base.x + anchor_.x * base.w + (offset_.x + look.offset.x) * scale;
    float cy = base.y + anchor_.y * base.h + (offset_.y + look.offset.y) * scale;
    // A mirrored object has a negative scale; fabs keeps the box's width and height from turning
    // negative with it.
    float w = size_.x * scale * std::fabs(ls.x) * look.scale.x;
    float h = size_.y * scale * std::fabs(ls.y) * look.scale.y;
    return {cx - w / 2, cy - h / 2, w, h};
}

// Where each control and text sits, so outside drivers (the end-to-end tests)
// can press it like a person would and check its size.
void Controls::Announce() {
    auto rect = [](std::vector<std::pair<std::string, JsonValue>>& f, const UiRect::ScreenRect& r) {
        f.emplace_back("x", Json(static_cast<double>(r.x)));
        f.emplace_back("y", Json(static_cast<double>(r.y)));
        f.emplace_back("w", Json(static_cast<double>(r.w)));
        f.emplace_back("h", Json(static_cast<double>(r.h)));
    };
    // Hidden objects are announced as well, with active false. An object with both a Control and a
    // non-empty Label gives two events.
    for (auto& o : objects_) {
        auto* rt = o->Get<UiRect>();
        if (!rt) continue;
        if (auto* b = o->Get<Control>()) {
            std::vector<std::pair<std::string, JsonValue>> f{{"object", Json(o->name())}};
            rect(f, b->pressArea());
            f.emplace_back("active", Json(o->shownInTree()));
            trace_.Emit("control_rect", std::move(f));
        }
        if (auto* t = o->Get<Label>(); t && !t->text().empty()) {
            std::vector<std::pair<std::string, JsonValue>> f{{"object", Json(o->name())}};
            rect(f, t->drawnRect());
            f.emplace_back("size", Json(static_cast<double>(t->screenFontSize())));
            f.emplace_back("active", Json(o->shownInTree()));
            trace_.Emit("text_rect", std::move(f));
        }
    }
}

namespace {

// Null unless the object can be pressed right now. Handlers may hide or destroy objects, so this
// is asked again just before onPress and not remembered from the press.
Control* LiveControl(SceneObject& o) {
    auto* b = o.Get<Control>();
    return b && b->pressable && !o.pendingDestroy() && o.shownInTree() ? b : nullptr;
}

// Shared edges count as covered, so of two controls with equal boxes each covers the other, and
// the order of drawing decides which is reachable.
bool Covers(const UiRect::ScreenRect& outer, const UiRect::ScreenRect& inner) {
    return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.w >= inner.x + inner.w &&
           outer.y + outer.h >= inner.y + inner.h;
}

// The box that stands for a control when the focus moves: its focus frame's, or its own when it
// has no frame or the frame has no UiRect.
UiRect::ScreenRect FocusRect(Control& b) {
    SceneObject* frame = b.focusFrame ? b.focusFrame.get() : &b.object();
    auto* rt = frame->Get<UiRect>();
    if (!rt) rt = b.Get<UiRect>();
    return rt ? rt->screenRect() : UiRect::ScreenRect{0, 0, 0, 0};
}

// Any one of these keeps a press going: with Return and Space both down, letting go of one does
// not yet click.
bool SubmitHeld(const Input& in) {
    return in.keyHeld(Key::Return) || in.keyHeld(Key::Space) || in.anyPadButton(PadButton::A) ||
           in.anyPadButton(PadButton::Start);
}

}  // namespace

void Controls::Refresh() {
    // The lists hold plain pointers and are rebuilt only when version_ has changed, so a change to
    // the objects that leaves version_ alone would go unseen here.
    if (seen_ == version_) return;
    seen_ = version_;
    controls_.clear();
    navigations_.clear();
    for (auto& o : objects_) {
        if (o->Get<Control>()) controls_.push_back(o.get());
        if (o->Get<ControlNavigation>()) navigations_.push_back(o.get());
    }
}

Control* Controls::ControlAt(Vec2 p) const {
    // The control drawn last (on top) takes the press.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        // A control that is hidden or not pressable is passed over, and the press falls through to
        // the one behind it.
        Control* b = LiveControl(**it);
        if (b && b->pressArea().Contains(p)) return b;
    }
    return nullptr;
}

void Controls::Focus(Control* b) {
    // Focusing the same control again emits nothing, so the trace holds only real changes.
    if (b == focus_.get()) return;
    if (Control* old = focus_.get()) old->focused_ = false;
    focus_ = b;
    if (!b) return;
    b->focused_ = true;
    trace_.Emit("focus", {{"object", Json(b->object().name())}});
}

// Shared by pointer and keys. The handler comes last, so it already finds the control marked as
// pressed.
void Controls::PressDown(Control& b) {
    b.pressed_ = true;
    if (SoundSource* s = b.click.get()) s->Play();
    if (b.onDown) b.onDown();
}

void Controls::Dispatch() {
    Refresh();
    ControlNavigation* nav = nullptr;
    // The first shown navigation in object order is the one used. With none, a pointer press
    // leaves the focus where it is and the focus keys do nothing.
    for (SceneObject* o : navigations_)
        if (!o->pendingDestroy() && o->shownInTree()) {
            nav = o->Get<ControlNavigation>();
            break;
        }

    // Hover shows what a click would press; a touch screen hovers nothing.
    Control* hover = nullptr;
    if (in_.mouseSeen() && in_.fingerCount() == 0 && in_.lastDevice() != InputDevice::Touch)
        hover = ControlAt(in_.pointerPosition());
    if (hover != hover_.get()) {
        if (Control* old = hover_.get()) old->hovered_ = false;
        hover_ = hover;
        if (hover) hover->hovered_ = true;
    }

    // Down is handled before up, so a tap that starts and ends within one frame still gets its
    // onDown, onUp and onPress.
    if (in_.pointerWentDown()) {
        if (Control* old = press_.get()) old->pressed_ = false;
        press_ = ControlAt(in_.pointerPosition());
        if (Control* b = press_.get()) {
            if (nav && b->navigable) Focus(b);
            PressDown(*b);
        }
    }
    if (in_.pointerWentUp()) {
        if (Control* b = press_.get()) {
            b->pressed_ = false;
            if (b->onUp) b->onUp();
            // onUp comes even when the pointer has slid off; onPress needs it still inside. The
            // live test follows onUp because that handler may have hidden the control.
            if (b->onPress && b->pressArea().Contains(in_.pointerPosition()) &&
                LiveControl(b->object())) {
                trace_.Emit("control", {{"object", Json(b->object().name())}});
                b->onPress();
            }
        }
        press_ = nullptr;
    }
    if (nav) {
        Refresh();  // a press's handler may have made or removed controls
        Navigate(*nav);
    }
    // These presses skip the hit test, the sound and the pressed look, and call the handlers
    // directly. The lists are refreshed for each name, as the previous one's handlers may have
    // changed the controls.
    for (const std::string& name : in_.TakeControlPresses()) {
        Refresh();
        Control* b = nullptr;
        // A hidden control with the same name does not end the search; the first live one is
        // taken.
        for (SceneObject* o : controls_)
            if (o->name() == name && (b = LiveControl(*o))) break;
        trace_.Emit("control", {{"object", Json(name)}, {"found", Json(b != nullptr)}});
        if (!b) continue;
        if (b->onDown) b->onDown();
        if (b->onUp) b->onUp();
        if (b->onPress) b->onPress();
    }
}

// Fills live_ and liveRects_ index by index, in drawing order. Starting at `first` lets
// FocusInReach look only at the focused control and those above it.
void Controls::FindLive(size_t first) {
    live_.clear();
    liveRects_.clear();
    for (size_t i = first; i < controls_.size(); ++i)
        if (Control* b = LiveControl(*controls_[i])) {
            live_.push_back(b);
            auto* rt = controls_[i]->Get<UiRect>();
            // An empty rect keeps the two lists in step; such a control neither covers others nor
            // can be reached.
            liveRects_.push_back(rt ? std::optional(rt->screenRect()) : std::nullopt);
        }
}

// A control is out of reach when a single later one covers it entirely, so a full-screen control
// shuts off everything drawn before it. Partial overlap does not count, nor do two that only cover
// it together. The covering control need not be navigable itself.
bool Controls::Reaches(size_t i) const {
    if (!live_[i]->navigable || !liveRects_[i]) return false;
    for (size_t j = i + 1; j < live_.size(); ++j)
        if (liveRects_[j] && Covers(*liveRects_[j], *liveRects_[i])) return false;
    return true;
}

bool Controls::FocusInReach() {
    Control* f = focus_.get();
    if (!f) return false;
    size_t k = 0;
    while (k < controls_.size() && controls_[k] != &f->object()) ++k;
    // A focus no longer in the list leaves k at the end, and live_ comes out empty. If it is
    // listed but not live, the front is some later control, hence the comparison with f.
    FindLive(k);
    return !live_.empty() && live_.front() == f && Reaches(0);
}

// reach_ and rects_ share their indexes. Cover is judged by the controls' own boxes, but rects_
// holds the focus boxes that moves are measured between.
void Controls::FindReach() {
    FindLive(0);
    reach_.clear();
    rects_.clear();
    for (size_t i = 0; i < live_.size(); ++i)
        if (Reaches(i)) {
            reach_.push_back(live_[i]);
            rects_.push_back(FocusRect(*live_[i]));
        }
}

void Controls::Navigate(ControlNavigation& nav) {
    const struct {
        Key key;
        PadButton button;
        FocusMove move;
    } moves[] = {{Key::Up, PadButton::DpadUp, FocusMove::Up},
                 {Key::Down, PadButton::DpadDown, FocusMove::Down},
                 {Key::Left, PadButton::DpadLeft, FocusMove::Left},
                 {Key::Right, PadButton::DpadRight, FocusMove::Right}};
    const FocusMove* move = nullptr;
    // No moves while a key holds a control down, so the focus is not steered away before the
    // release. Otherwise the first match in table order wins, one move a frame.
    if (!keyPress_)
        for (const auto& m : moves)
            if (in_.keyWentDown(m.key) || in_.anyPadButtonDown(m.button)) {
                move = &m.move;
                break;
            }
    // The controls in reach are only gathered when the focus moves or has
    // gone out of reach; a still menu only checks the focused control and
    // those drawn after it. Kept from frame to frame, so a frame allocates
    // nothing here.
    if (move || !FocusInReach()) {
        FindReach();
        auto indexOf = [&](Control* b) {
            auto it = std::find(reach_.begin(), reach_.end(), b);
            return it == reach_.end() ? -1 : static_cast<int>(it - reach_.begin());
        };
        // A focus on nothing, or on a control gone out of reach, goes back to the first.
        if (indexOf(focus_.get()) < 0) {
            Control* first = nav.first.get();
            // The navigation's own first choice counts only when it is in reach; after it comes
            // the earliest drawn one, or no focus at all.
            if (indexOf(first) < 0) first = reach_.empty() ? nullptr : reach_.front();
            Focus(first);
        }
        // Looked up again because Focus may just have changed it: pressing Down with nothing
        // focused focuses the first control and then moves on from it in the same frame.
        const int from = indexOf(focus_.get());
        if (move && from >= 0) {
            centres_.clear();
            // One centre for each entry of reach_, so the index NextFocus returns can be used on
            // reach_. A box at 10, 20 of size 100 by 40 gives 60, 40.
            for (const auto& r : rects_) centres_.push_back({r.x + r.w / 2, r.y + r.h / 2});
            const Vec2 screen{static_cast<float>(screen_.width()),
                              static_cast<float>(screen_.height())};
            Focus(reach_[static_cast<size_t>(NextFocus(centres_, from, *move, screen))]);
        }
    }

    // Enter, Space, A or Start press the focused control; letting go clicks it.
    const bool submit = in_.keyWentDown(Key::Return) || in_.keyWentDown(Key::Space) ||
                        in_.anyPadButtonDown(PadButton::A) ||
                        in_.anyPadButtonDown(PadButton::Start);
    if (submit && !keyPress_) {
        if (Control* b = focus_.get()) {
            keyPress_ = b;
            PressDown(*b);
        }
    }
    // Checked in the frame of the press too, so a key already up again by then clicks at once.
    if (Control* b = keyPress_.get(); b && !SubmitHeld(in_)) {
        keyPress_ = nullptr;
        // Stays pressed if the pointer is still holding the same control.
        b->pressed_ = b == press_.get();
        if (b->onUp) b->onUp();
        if (b->onPress && LiveControl(b->object())) {
            trace_.Emit("control", {{"object", Json(b->object().name())}});
            b->onPress();
        }
    }
}

namespace {
// Starts at the parent, so an object is not under itself; pressArea puts in the control's own box
// separately.
bool IsUnder(const SceneObject* o, const SceneObject* ancestor) {
    for (o = o->parent(); o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

bool Draws(const SceneObject& o) {
    // An Image settles it alone; a Label is asked only when the object has no Image.
    if (auto* img = o.Get<Image>()) return img->figure() != Figure::None;
    if (auto* txt = o.Get<Label>()) return !txt->text().empty();
    return false;
}
}  // namespace

// The box around the control's own rect and those of its shown descendants that draw something. An
// own box from 100 to 200 with a caption from 90 to 220 is pressed from 90 to 220. Each call goes
// through all the engine's objects, and a Label counts by its UiRect, not by its text's size.
UiRect::ScreenRect Control::pressArea() const {
    auto* own = Get<UiRect>();
    if (!own) return {0, 0, -1, -1};  // nowhere
    UiRect::ScreenRect r = own->screenRect();
    float x1 = r.x + r.w, y1 = r.y + r.h;
    for (auto& o : engine().objects()) {
        if (o->pendingDestroy() || !o->shownInTree() || !IsUnder(o.get(), &object()) || !Draws(*o))
            continue;
        auto* rt = o->Get<UiRect>();
        if (!rt) continue;
        UiRect::ScreenRect c = rt->screenRect();
        r.x = std::min(r.x, c.x);
        r.y = std::min(r.y, c.y);
        x1 = std::max(x1, c.x + c.w);
        y1 = std::max(y1, c.y + c.h);
    }
    return {r.x, r.y, x1 - r.x, y1 - r.y};
}

int Label::drawnPx() const {
    const float base = fontSize_ * engine().uiScale();
    // Written as a negation so that NaN ends up at 1 as well. The cap is tested before rounding,
    // so a huge size never reaches the conversion to int: 17.6 gives 18, 500 gives kMaxPx.
    if (!(base > 1)) return 1;
    return base < static_cast<float>(text::kMaxPx) ? static_cast<int>(std::lround(base))
                                                   : text::kMaxPx;
}

UiRect::ScreenRect Label::drawnRect() const {
    const auto* rt = Get<UiRect>();
    if (!rt || text_.empty()) return {0, 0, 0, 0};
    const int px = drawnPx();
    const text::Size size = text::Measure(text_, px, bold_);
    // Makes up for the rounding and the cap: a size of 500 is laid out at 400 and stretched by
    // 1.25.
    const float k = fontSize_ * engine().uiScale() / static_cast<float>(px);
    const AnimatedLook& look = LookOf(object());
    const Vec3 ls = rt->scale();
    const float w = static_cast<float>(size.w) * k * std::fabs(ls.x) * look.scale.x;
    const float h = static_cast<float>(size.h) * k * std::fabs(ls.y) * look.scale.y;
    const UiRect::ScreenRect sr = rt->screenRect();
    // In a box from 100 to 300, text 60 wide starts at 170 when centred, 100 at the left and 240
    // at the right. Height is always centred, and text larger than the box spills over.
    float x = sr.x + sr.w / 2 - w / 2;
    if (align_ == TextAlign::Left) x = sr.x;
    if (align_ == TextAlign::Right) x = sr.x + sr.w - w;
    return {x, sr.y + sr.h / 2 - h / 2, w, h};
}

// Neither rounded to whole pixels nor changed by a running clip's scale, unlike drawnRect.
float Label::screenFontSize() const {
    return fontSize_ * engine().uiScale() * std::fabs(transform().scale().y);
}

void Sprite::SetColour(Colour c) {
    // Emits on every call, even for the colour it already has.
    colour_ = c;
    engine().trace().Emit("colour", {{"object", Json(object().name())}, {"colour", ColourJson(c)}});
}

void Image::SetColour(Colour c) {
    colour_ = c;
    engine().trace().Emit("colour", {{"object", Json(object().name())}, {"colour", ColourJson(c)}});
}

void Label::SetText(std::string t) {
    if (t == text_) return;
    text_ = std::move(t);
    // Reads text_, since t has been moved from by now.
    engine().trace().Emit("text", {{"object", Json(object().name())}, {"text", Json(text_)}});
}

void Animation::SetFlag(const std::string& name, bool v) {
    auto it = flags_.find(name);
    // A flag never set before counts as changed even when set to false, so that first call emits
    // and plays the false clip.
    bool changed = it == flags_.end() || it->second != v;
    flags_[name] = v;
    if (!changed) return;
    engine().trace().Emit(
        "anim", {{"object", Json(object().name())}, {"bool", Json(name)}, {"value", Json(v)}});
    auto c = flagClips_.find(name);
    if (c != flagClips_.end()) Play(v ? c->second.first : c->second.second);
}

bool Animation::flag(const std::string& name) const {
    auto it = flags_.find(name);
    return it != flags_.end() && it->second;
}

void Animation::Fire(const std::string& name) {
    // Counted and traced whether or not a clip belongs to the trigger; firing again restarts the
    // clip.
    ++triggers_[name];
    engine().trace().Emit("anim", {{"object", Json(object().name())}, {"trigger", Json(name)}});
    auto c = triggerClips_.find(name);
    if (c != triggerClips_.end()) Play(c->second);
}

int Animation::triggerCount(const std::string& name) const {
    auto it = triggers_.find(name);
    return it == triggers_.end() ? 0 : it->second;
}

void Animation::OnCreate() {
    // The enter clip goes first; OnFrame moves on to the idle one when it ends.
    if (hasEnter_)
        Play(enterClip_);
    else if (hasIdle_)
        Play(idleClip_);
}

void Animation::OnShown() {
    if (hasEnter_) Play(enterClip_);
}

void Animation::Play(const AnimClip& clip) {
    // Keeps a pointer, so the clip must stay at its address while it plays. The start values are
    // applied at once, and properties the new clip has no track for keep what the last one left.
    current_ = &clip;
    clipTime_ = 0;
    Apply(clip, 0);
}

void Animation::OnFrame() {
    if (!current_) return;
    clipTime_ += engine().time().frameTime();
    const AnimClip& clip = *current_;
    // A clip with no length never ends: it holds its last keys until another is played, and does
    // not hide the object or give way to idle.
    if (clip.length <= 0 || clipTime_ < clip.length) {
        Apply(clip, clipTime_);
        return;
    }
    if (clip.loop) {
        // Keeps the overshoot, so the rhythm does not drift: with a length of 0.5, a time of 1.3
        // goes on at 0.3.
        clipTime_ = std::fmod(clipTime_, clip.length);
        Apply(clip, clipTime_);
        return;
    }
    // Lands exactly on the end values, however far the frame overshot.
    Apply(clip, clip.length);
    // Cleared before idle starts, as Play sets it anew. An idle clip that does not loop is not
    // started again, so it stops on its last values.
    current_ = nullptr;
    if (clip.hideAtEnd) object().SetShown(false);
    if (hasIdle_ && &clip != &idleClip_) Play(idleClip_);
}

void Animation::Apply(const AnimClip& clip, float t) {
    for (const AnimTrack& tr : clip.tracks) {
        if (tr.keys.empty()) continue;
        float v = tr.keys.back().v;
        // Keys must be in order of time. Before the first key its value holds, after the last key
        // the last one's. With 0 at time 0 and 1 at 0.2, time 0.05 gives 0.25.
        if (t <= tr.keys.front().t) {
            v = tr.keys.front().v;
        } else {
            for (size_t k = 1; k < tr.keys.size(); ++k) {
                // Two keys at one time make a jump: at that moment the earlier value still holds,
                // and just after it the later one does.
                if (t <= tr.keys[k].t) {
                    const AnimKey& a = tr.keys[k - 1];
                    const AnimKey& b = tr.keys[k];
                    float u = b.t > a.t ? (t - a.t) / (b.t - a.t) : 1;
                    v = a.v + (b.v - a.v) * u;
                    break;
                }
            }
        }
        switch (tr.prop) {
            case AnimProp::ScaleX:
                look_.scale.x = v;
                break;
            case AnimProp::ScaleY:
                look_.scale.y = v;
                break;
            case AnimProp::Scale:
                look_.scale = {v, v};
                break;
            case AnimProp::Alpha:
                look_.alpha = v;
                break;
            case AnimProp::OffsetX:
                look_.offset.x = v;
                break;
            case AnimProp::OffsetY:
                look_.offset.y = v;
                break;
            case AnimProp::Rotation:
                look_.rotation = v;
                break;
            case AnimProp::Reveal:
                look_.reveal = v;
                break;
        }
    }
}

// Objects without an Animation share one neutral look, so callers need no null check.
const AnimatedLook& LookOf(const SceneObject& o) {
    static const AnimatedLook neutral{};
    if (auto* a = o.Get<Animation>()) return a->look();
    return neutral;
}

}  // namespace rally
