#include "frontend/menu_layout.h"

#include <algorithm>

namespace rally {

namespace {
constexpr Vec2 kCompactCanvas{640, 360};
// Beyond this the compact layout stops growing: on a small desktop window it
// stays a comfortable size instead of filling the screen with huge buttons.
constexpr float kCompactMostPoints = 1.5f;
}  // namespace

MenuLayout::Which MenuLayout::For(const Screen& s) {
    const float pointsPerReference =
        std::min(s.widthPoints() / kCanvasWidth, s.heightPoints() / kCanvasHeight);
    return pointsPerReference >= 1 ? Wide : Compact;
}

Canvas MenuLayout::CanvasOf(Which w) {
    Canvas c;
    if (w == Compact) {
        c.size = kCompactCanvas;
        c.maxPoints = kCompactMostPoints;
    }
    return c;
}

void MenuLayout::Add(SceneObject& o, Vec2 compactOffset, Vec2 compactSize) {
    auto* rt = o.Get<UiRect>();
    Spot s;
    s.rect = rt;
    s.offset[Wide] = rt->offset();
    s.size[Wide] = rt->size();
    s.offset[Compact] = compactOffset;
    s.size[Compact] = compactSize;
    spots_.push_back(s);
}

void MenuLayout::AddText(SceneObject& o, Vec2 compactOffset, float compactFont) {
    auto* rt = o.Get<UiRect>();
    Label* t = o.Get<Label>();
    Spot s;
    s.rect = rt;
    s.text = t;
    s.offset[Wide] = rt->offset();
    s.size[Wide] = rt->size();
    s.font[Wide] = t->fontSize();
    s.offset[Compact] = compactOffset;
    s.font[Compact] = compactFont;
    s.size[Compact] = rt->size() * (compactFont / t->fontSize());
    spots_.push_back(s);
}

void MenuLayout::Apply() {
    current_ = For(engine().screen());
    engine().SetCanvas(CanvasOf(current_));
    for (Spot& s : spots_) {
        if (!s.rect) continue;
        s.rect->SetOffset(s.offset[current_]);
        s.rect->SetSize(s.size[current_]);
        if (s.text) s.text->SetFontSize(s.font[current_]);
    }
}

}  // namespace rally
