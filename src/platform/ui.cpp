/*
 * Works out where interface rectangles sit on screen, turns pointer, key, pad and named presses
 * into button callbacks, and plays the animations that shift those rectangles. Dispatch handles
 * the pointer first, then key and pad navigation, then presses by name. Pointer and key presses
 * are tracked apart but share the button's pressed flag and the focus. The Animator writes an
 * AnimatedLook, which layout reads back through LookOf, so a moving button is pressed where it is
 * seen.
 */
#include "platform/ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/engine.h"
#include "platform/focus.h"
#include "platform/input.h"
#include "platform/trace.h"

namespace rally {

namespace {
JsonValue ColourJson(Colour c) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%.4g,%.4g,%.4g,%.4g]", c.r, c.g, c.b, c.a);
    return {buf};
}
}  // namespace

// The parent's rectangle is the base, found by recursion, so a parent's animated move or scale
// carries its children's anchors along but does not scale their size. A parent without a
// RectTransform leaves the whole screen as the base, even if a higher one has a rectangle.
RectTransform::ScreenRect RectTransform::screenRect() const {
    const Screen& s = engine().screen();
    float scale = engine().uiScale();
    ScreenRect base{0, 0, static_cast<float>(s.width()), static_cast<float>(s.height())};
    if (GameObject* p = gameObject().parent())
        if (auto* prt = p->GetComponent<RectTransform>()) base = prt->screenRect();
    const AnimatedLook& look = LookOf(gameObject());
    Vec3 ls = transform().localScale();
    // Anchors are shares of the base and offsets are canvas units: a base 800 wide from 0, anchor
    // 0.5, offset 10 and scale 2 put the centre at 420, and an unscaled size of 100 then runs from
    // 320 to 520.
    float cx = base.x + anchor_.x * base.w + (offset_.x + look.offset.x) * scale;
    float cy = base.y + anchor_.y * base.h + (offset_.y + look.offset.y) * scale;
    float w = size_.x * scale * std::fabs(ls.x) * look.scale.x;
    float h = size_.y * scale * std::fabs(ls.y) * look.scale.y;
    return {cx - w / 2, cy - h / 2, w, h};
}

// Where each control and text sits, so outside drivers (the end-to-end tests)
// can press it like a person would and check its size.
void Controls::Announce() {
    auto rect = [](std::vector<std::pair<std::string, JsonValue>>& f,
                   const RectTransform::ScreenRect& r) {
        f.emplace_back("x", Json(static_cast<double>(r.x)));
        f.emplace_back("y", Json(static_cast<double>(r.y)));
        f.emplace_back("w", Json(static_cast<double>(r.w)));
        f.emplace_back("h", Json(static_cast<double>(r.h)));
    };
    for (auto& o : objects_) {
        auto* rt = o->GetComponent<RectTransform>();
        if (!rt) continue;
        // Inactive controls are announced too, with active set to false. A button reports its
        // press area, which can be larger than its own rectangle.
        if (auto* b = o->GetComponent<Button>()) {
            std::vector<std::pair<std::string, JsonValue>> f{{"object", Json(o->name())}};
            rect(f, b->pressArea());
            f.emplace_back("active", Json(o->activeInHierarchy()));
            trace_.Emit("control_rect", std::move(f));
        }
        if (auto* t = o->GetComponent<Text>(); t && !t->text().empty()) {
            std::vector<std::pair<std::string, JsonValue>> f{{"object", Json(o->name())}};
            rect(f, rt->screenRect());
            f.emplace_back("size", Json(static_cast<double>(t->screenFontSize())));
            f.emplace_back("active", Json(o->activeInHierarchy()));
            trace_.Emit("text_rect", std::move(f));
        }
    }
}

namespace {

// Pointer, keys and named presses share this test of whether a button may be pressed.
Button* ActiveButton(GameObject& o) {
    auto* b = o.GetComponent<Button>();
    return b && b->interactable && !o.pendingDestroy() && o.activeInHierarchy() ? b : nullptr;
}

bool Covers(const RectTransform::ScreenRect& outer, const RectTransform::ScreenRect& inner) {
    return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.w >= inner.x + inner.w &&
           outer.y + outer.h >= inner.y + inner.h;
}

RectTransform::ScreenRect FocusRect(Button& b) {
    GameObject* frame = b.focusFrame ? b.focusFrame.get() : &b.gameObject();
    auto* rt = frame->GetComponent<RectTransform>();
    if (!rt) rt = b.GetComponent<RectTransform>();
    return rt ? rt->screenRect() : RectTransform::ScreenRect{0, 0, 0, 0};
}

bool SubmitHeld(const Input& in) {
    return in.GetKey(Key::Return) || in.GetKey(Key::Space) || in.anyPadButton(PadButton::A) ||
           in.anyPadButton(PadButton::Start);
}

}  // namespace

Button* Controls::ControlAt(Vec2 p) const {
    // The control drawn last (on top) takes the press.
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        // A disabled or hidden button is passed over, so the press can reach a live one beneath
        // it.
        Button* b = ActiveButton(**it);
        if (b && b->pressArea().Contains(p)) return b;
    }
    return nullptr;
}

void Controls::Focus(Button* b) {
    if (b == focus_.get()) return;
    if (Button* old = focus_.get()) old->focused_ = false;
    focus_ = b;
    if (!b) return;
    b->focused_ = true;
    trace_.Emit("focus", {{"object", Json(b->gameObject().name())}});
}

void Controls::PressDown(Button& b) {
    b.pressed_ = true;
    if (AudioSource* s = b.click.get()) s->Play();
    if (b.onDown) b.onDown();
}

void Controls::Dispatch() {
    ControlNavigation* nav = nullptr;
    for (auto& o : objects_) {
        auto* n = o->GetComponent<ControlNavigation>();
        if (n && !o->pendingDestroy() && o->activeInHierarchy()) {
            nav = n;
            break;
        }
    }

    // Hover shows what a click would press; a touch screen hovers nothing.
    Button* hover = nullptr;
    if (in_.mouseSeen() && in_.touchCount() == 0 && in_.lastDevice() != InputDevice::Touch)
        hover = ControlAt(in_.mousePosition());
    if (hover != hover_.get()) {
        if (Button* old = hover_.get()) old->hovered_ = false;
        hover_ = hover;
        if (hover) hover->hovered_ = true;
    }

    if (in_.pointerWentDown()) {
        // A new press before the old one was released drops the old button without onUp or
        // onClick.
        if (Button* old = press_.get()) old->pressed_ = false;
        press_ = ControlAt(in_.mousePosition());
        if (Button* b = press_.get()) {
            if (nav && b->navigable) Focus(b);
            PressDown(*b);
        }
    }
    // Tested after the press rather than instead of it, so a tap that goes down and up within one
    // frame still clicks.
    if (in_.pointerWentUp()) {
        if (Button* b = press_.get()) {
            b->pressed_ = false;
            if (b->onUp) b->onUp();
            // Sliding off the button before letting go gives onUp but no click. The active test
            // comes after onUp, since that callback may have hidden or disabled the button.
            if (b->onClick && b->pressArea().Contains(in_.mousePosition()) &&
                ActiveButton(b->gameObject())) {
                trace_.Emit("control", {{"object", Json(b->gameObject().name())}});
                b->onClick();
            }
        }
        press_ = nullptr;
    }
    // Runs after the pointer, so an arrow key in the same frame starts from a focus the pointer
    // has just set.
    if (nav) Navigate(*nav);
    // A press by name stands for down, up and click at once, without sound, focus or pressed flag.
    // The first live button of that name takes it; if there is none, the event still goes out with
    // found set to false.
    for (const std::string& name : in_.TakeControlPresses()) {
        Button* b = nullptr;
        for (auto& o : objects_)
            if (o->name() == name && (b = ActiveButton(*o))) break;
        trace_.Emit("control", {{"object", Json(name)}, {"found", Json(b != nullptr)}});
        if (!b) continue;
        if (b->onDown) b->onDown();
        if (b->onUp) b->onUp();
        if (b->onClick) b->onClick();
    }
}

// Fills live_ and liveRects_ side by side, in draw order from the given object on. A button
// without a rectangle gets an empty entry so that the indices stay matched.
void Controls::FindLive(size_t first) {
    live_.clear();
    liveRects_.clear();
    for (size_t i = first; i < objects_.size(); ++i)
        if (Button* b = ActiveButton(*objects_[i])) {
            live_.push_back(b);
            auto* rt = objects_[i]->GetComponent<RectTransform>();
            liveRects_.push_back(rt ? std::optional(rt->screenRect()) : std::nullopt);
        }
}

// The index is into the lists FindLive just made. A control is out of reach when a single later
// live button, navigable or not, covers its rectangle fully: one over the whole screen blocks
// those drawn before it, while two halves together do not.
bool Controls::Reaches(size_t i) const {
    if (!live_[i]->navigable || !liveRects_[i]) return false;
    for (size_t j = i + 1; j < live_.size(); ++j)
        if (liveRects_[j] && Covers(*liveRects_[j], *liveRects_[i])) return false;
    return true;
}

// Starting at the focused object is enough, as only later ones can cover it; if it is hidden or
// disabled, it is not first in live_. The lists left behind are partial, so FindReach gathers them
// anew.
bool Controls::FocusInReach() {
    Button* f = focus_.get();
    if (!f) return false;
    size_t k = 0;
    while (k < objects_.size() && objects_[k].get() != &f->gameObject()) ++k;
    FindLive(k);
    return !live_.empty() && live_.front() == f && Reaches(0);
}

// Reach is judged by the button's own rectangle, but the one kept for steering is that of its
// focus frame, if it has one. reach_ and rects_ share their indices.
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
    // Arrows are ignored while a key press is held, so they cannot move the focus off the button
    // being pressed.
    if (!keyPress_)
        for (const auto& m : moves)
            if (in_.GetKeyDown(m.key) || in_.anyPadButtonDown(m.button)) {
                move = &m.move;
                break;
            }
    // The controls in reach are only gathered when the focus moves or has
    // gone out of reach; a still menu only checks the focused control and
    // those drawn after it. Kept from frame to frame, so a frame allocates
    // nothing here.
    if (move || !FocusInReach()) {
        FindReach();
        auto indexOf = [&](Button* b) {
            auto it = std::find(reach_.begin(), reach_.end(), b);
            return it == reach_.end() ? -1 : static_cast<int>(it - reach_.begin());
        };
        // A focus on nothing, or on a control gone out of reach, goes back to the first.
        if (indexOf(focus_.get()) < 0) {
            // The navigation's own first control is preferred; if it is out of reach, the earliest
            // drawn one serves, and with none the focus is cleared.
            Button* first = nav.first.get();
            if (indexOf(first) < 0) first = reach_.empty() ? nullptr : reach_.front();
            Focus(first);
        }
        const int from = indexOf(focus_.get());
        if (move && from >= 0) {
            centres_.clear();
            for (const auto& r : rects_) centres_.push_back({r.x + r.w / 2, r.y + r.h / 2});
            const Vec2 screen{static_cast<float>(screen_.width()),
                              static_cast<float>(screen_.height())};
            // centres_ follows the order of reach_, so the index from NextFocus fits both and must
            // lie within the list.
            Focus(reach_[static_cast<size_t>(NextFocus(centres_, from, *move, screen))]);
        }
    }

    // Enter, Space, A or Start press the focused control; letting go clicks it.
    const bool submit = in_.GetKeyDown(Key::Return) || in_.GetKeyDown(Key::Space) ||
                        in_.anyPadButtonDown(PadButton::A) ||
                        in_.anyPadButtonDown(PadButton::Start);
    if (submit && !keyPress_) {
        if (Button* b = focus_.get()) {
            keyPress_ = b;
            PressDown(*b);
        }
    }
    // A press and release within one frame pass through both blocks. keyPress_ is cleared before
    // the callbacks run, and the pressed flag stays up if the pointer still holds the same button.
    if (Button* b = keyPress_.get(); b && !SubmitHeld(in_)) {
        keyPress_ = nullptr;
        b->pressed_ = b == press_.get();
        if (b->onUp) b->onUp();
        if (b->onClick && ActiveButton(b->gameObject())) {
            trace_.Emit("control", {{"object", Json(b->gameObject().name())}});
            b->onClick();
        }
    }
}

namespace {
bool IsUnder(const GameObject* o, const GameObject* ancestor) {
    for (o = o->parent(); o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

bool Draws(const GameObject& o) {
    if (auto* img = o.GetComponent<Image>()) return img->shape() != Shape::None;
    if (auto* txt = o.GetComponent<Text>()) return !txt->text().empty();
    return false;
}
}  // namespace

// Grows the button's rectangle by its visible descendants that draw something, so a label sticking
// out can be pressed: a button from 100 to 200 with a label from 90 to 230 gives 90 to 230. With a
// rectangle of its own, a call walks the engine's whole object list.
RectTransform::ScreenRect Button::pressArea() const {
    auto* own = GetComponent<RectTransform>();
    if (!own) return {0, 0, -1, -1};  // nowhere
    RectTransform::ScreenRect r = own->screenRect();
    float x1 = r.x + r.w, y1 = r.y + r.h;
    for (auto& o : engine().objects()) {
        if (o->pendingDestroy() || !o->activeInHierarchy() || !IsUnder(o.get(), &gameObject()) ||
            !Draws(*o))
            continue;
        auto* rt = o->GetComponent<RectTransform>();
        if (!rt) continue;
        RectTransform::ScreenRect c = rt->screenRect();
        r.x = std::min(r.x, c.x);
        r.y = std::min(r.y, c.y);
        x1 = std::max(x1, c.x + c.w);
        y1 = std::max(y1, c.y + c.h);
    }
    return {r.x, r.y, x1 - r.x, y1 - r.y};
}

float Text::screenFontSize() const {
    return fontSize_ * engine().uiScale() * std::fabs(transform().localScale().y);
}

void SpriteRenderer::SetColor(Colour c) {
    colour_ = c;
    engine().trace().Emit("colour",
                          {{"object", Json(gameObject().name())}, {"colour", ColourJson(c)}});
}

void Image::SetColor(Colour c) {
    colour_ = c;
    engine().trace().Emit("colour",
                          {{"object", Json(gameObject().name())}, {"colour", ColourJson(c)}});
}

void Text::SetText(std::string t) {
    if (t == text_) return;
    text_ = std::move(t);
    engine().trace().Emit("text", {{"object", Json(gameObject().name())}, {"text", Json(text_)}});
}

void Animator::SetBool(const std::string& name, bool v) {
    auto it = bools_.find(name);
    // A name not set before counts as changed, so a first SetBool to false also plays its clip,
    // although GetBool gave false already.
    bool changed = it == bools_.end() || it->second != v;
    bools_[name] = v;
    if (!changed) return;
    engine().trace().Emit(
        "anim", {{"object", Json(gameObject().name())}, {"bool", Json(name)}, {"value", Json(v)}});
    auto c = boolClips_.find(name);
    if (c != boolClips_.end())
        Play(name + (v ? "=true" : "=false"), v ? c->second.first : c->second.second);
}

bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void Animator::SetTrigger(const std::string& name) {
    ++triggers_[name];
    engine().trace().Emit("anim", {{"object", Json(gameObject().name())}, {"trigger", Json(name)}});
    auto c = triggerClips_.find(name);
    if (c != triggerClips_.end()) Play(name, c->second);
}

int Animator::triggerCount(const std::string& name) const {
    auto it = triggers_.find(name);
    return it == triggers_.end() ? 0 : it->second;
}

void Animator::Awake() {
    if (hasEnter_)
        Play("enter", enterClip_);
    else if (hasIdle_)
        Play("idle", idleClip_);
}

void Animator::OnBecameActive() {
    if (hasEnter_) Play("enter", enterClip_);
}

// Keeps just the clip's address, so the clip must stay in place while it plays. Applying time 0 at
// once shows the first pose without waiting for Update.
void Animator::Play(const std::string& name, const AnimClip& clip) {
    current_ = &clip;
    playingName_ = name;
    clipTime_ = 0;
    Apply(clip, 0);
}

void Animator::Update() {
    if (!current_) return;
    clipTime_ += engine().time().deltaTime();
    const AnimClip& clip = *current_;
    // A clip with no length does not end by itself: it is applied with growing time and holds its
    // last keys until another Play.
    if (clip.length <= 0 || clipTime_ < clip.length) {
        Apply(clip, clipTime_);
        return;
    }
    if (clip.loop) {
        // Keeps the overshoot: length 1 at time 1.05 goes on from 0.05.
        clipTime_ = std::fmod(clipTime_, clip.length);
        Apply(clip, clipTime_);
        return;
    }
    Apply(clip, clip.length);
    current_ = nullptr;
    playingName_.clear();
    if (clip.hideAtEnd) gameObject().SetActive(false);
    // Compared by address, so an idle clip that does not loop is not started again when it ends.
    if (hasIdle_ && &clip != &idleClip_) Play("idle", idleClip_);
}

// Properties without a track keep what an earlier clip left there. Key times must rise; before the
// first key and after the last, their values hold.
void Animator::Apply(const AnimClip& clip, float t) {
    for (const AnimTrack& tr : clip.tracks) {
        if (tr.keys.empty()) continue;
        float v = tr.keys.back().v;
        if (t <= tr.keys.front().t) {
            v = tr.keys.front().v;
        } else {
            // With a value of 1 at time 0 and 2 at time 0.5, time 0.25 gives u = 0.5 and the value
            // 1.5.
            for (size_t k = 1; k < tr.keys.size(); ++k) {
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

// The neutral look is a shared static, so a reference can be returned for objects without an
// Animator.
const AnimatedLook& LookOf(const GameObject& o) {
    static const AnimatedLook neutral{};
    if (auto* a = o.GetComponent<Animator>()) return a->look();
    return neutral;
}

}  // namespace rally
