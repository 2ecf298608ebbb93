#include "platform/ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine.h"

namespace rally {

namespace {
JsonValue ColourJson(Colour c) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%.4g,%.4g,%.4g,%.4g]", c.r, c.g, c.b, c.a);
    return {buf};
}
}  // namespace

float RectTransform::CanvasScale(int screenW, int screenH) {
    return std::min(static_cast<float>(screenW) / kCanvasWidth,
                    static_cast<float>(screenH) / kCanvasHeight);
}

RectTransform::ScreenRect RectTransform::screenRect() const {
    const Screen& s = engine().screen();
    float scale = CanvasScale(s.width(), s.height());
    ScreenRect base{0, 0, static_cast<float>(s.width()), static_cast<float>(s.height())};
    if (GameObject* p = gameObject().parent())
        if (auto* prt = p->GetComponent<RectTransform>()) base = prt->screenRect();
    const AnimatedLook& look = LookOf(gameObject());
    Vec3 ls = transform().localScale();
    float cx = base.x + anchor_.x * base.w + (offset_.x + look.offset.x) * scale;
    float cy = base.y + anchor_.y * base.h + (offset_.y + look.offset.y) * scale;
    float w = size_.x * scale * std::fabs(ls.x) * look.scale.x;
    float h = size_.y * scale * std::fabs(ls.y) * look.scale.y;
    return {cx - w / 2, cy - h / 2, w, h};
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
    if (clip.length <= 0 || clipTime_ < clip.length) {
        Apply(clip, clipTime_);
        return;
    }
    if (clip.loop) {
        clipTime_ = std::fmod(clipTime_, clip.length);
        Apply(clip, clipTime_);
        return;
    }
    Apply(clip, clip.length);
    current_ = nullptr;
    playingName_.clear();
    if (clip.hideAtEnd) gameObject().SetActive(false);
    if (hasIdle_ && &clip != &idleClip_) Play("idle", idleClip_);
}

void Animator::Apply(const AnimClip& clip, float t) {
    for (const AnimTrack& tr : clip.tracks) {
        if (tr.keys.empty()) continue;
        float v = tr.keys.back().v;
        if (t <= tr.keys.front().t) {
            v = tr.keys.front().v;
        } else {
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

const AnimatedLook& LookOf(const GameObject& o) {
    static const AnimatedLook neutral{};
    if (auto* a = o.GetComponent<Animator>()) return a->look();
    return neutral;
}

}  // namespace rally
