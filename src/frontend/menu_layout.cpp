/*
 * Keeps a table of spots, one per object, with an anchor, offset, size and font for each layout,
 * and copies the column that suits the present screen into the live rectangles. Add and AddText
 * read the wide column from where the object stands, so they have to run before Apply first moves
 * it. The upright calls come after them and overwrite the upright column alone.
 */
#include "frontend/menu_layout.h"

#include <algorithm>

namespace rally {

namespace {
constexpr Vec2 kCompactCanvas{640, 340};
constexpr Vec2 kUprightCanvas{350, 720};
// Beyond this the compact layout stops growing: on a small desktop window it
// stays a comfortable size instead of filling the screen with huge buttons.
constexpr float kCompactMostPoints = 1.5f;
}  // namespace

MenuLayout::Which MenuLayout::For(const Screen& s) {
    if (s.height() > s.width()) return Upright;
    // The tighter direction decides: 1000 x 720 points on the 1280 x 720 canvas gives min(0.78, 1)
    // = 0.78, so Compact. A square screen is not upright and is judged here too.
    const float pointsPerReference =
        std::min(s.widthPoints() / kCanvasWidth, s.heightPoints() / kCanvasHeight);
    return pointsPerReference >= 1 ? Wide : Compact;
}

Canvas MenuLayout::CanvasOf(Which w) {
    Canvas c;
    c.edgePoints = kEdgePoints;
    if (w != Wide) {
        c.size = w == Compact ? kCompactCanvas : kUprightCanvas;
        c.maxPoints = kCompactMostPoints;
    }
    return c;
}

void MenuLayout::Add(SceneObject& o, Vec2 compactOffset, Vec2 compactSize, Vec2 compactAnchor) {
    auto* rt = o.Get<UiRect>();
    Spot s;
    s.rect = rt;
    for (Vec2& a : s.anchor) a = rt->anchor();
    // A negative x means no anchor was given. A given one goes to the compact layout only; the
    // upright one keeps the object's own.
    if (compactAnchor.x >= 0) s.anchor[Compact] = compactAnchor;
    s.offset[Wide] = rt->offset();
    s.size[Wide] = rt->size();
    s.offset[Compact] = s.offset[Upright] = compactOffset;
    s.size[Compact] = s.size[Upright] = compactSize;
    Keep(s);
}

void MenuLayout::AddText(SceneObject& o, Vec2 compactOffset, float compactFont, Vec2 compactSize) {
    auto* rt = o.Get<UiRect>();
    Label* t = o.Get<Label>();
    Spot s;
    s.rect = rt;
    s.text = t;
    for (Vec2& a : s.anchor) a = rt->anchor();
    s.offset[Wide] = rt->offset();
    s.size[Wide] = rt->size();
    s.font[Wide] = t->fontSize();
    s.offset[Compact] = s.offset[Upright] = compactOffset;
    s.font[Compact] = s.font[Upright] = compactFont;
    // Without a size the rectangle shrinks with the font: 400 x 60 at font 40 becomes 200 x 30 at
    // font 20.
    s.size[Compact] = s.size[Upright] =
        compactSize.x > 0 ? compactSize : rt->size() * (compactFont / t->fontSize());
    Keep(s);
}

// A second place given for an object replaces the first (its wide place kept).
void MenuLayout::Keep(Spot s) {
    // The upright column is replaced as well, so AddUpright has to follow the last Add for an
    // object.
    if (Spot* old = Find(s.rect->object())) {
        s.offset[Wide] = old->offset[Wide];
        s.size[Wide] = old->size[Wide];
        s.font[Wide] = old->font[Wide];
        s.anchor[Wide] = old->anchor[Wide];
        *old = s;
        return;
    }
    spots_.push_back(s);
}

MenuLayout::Spot* MenuLayout::Find(SceneObject& o) {
    for (Spot& s : spots_)
        if (s.rect && &s.rect->object() == &o) return &s;
    return nullptr;
}

void MenuLayout::AddUpright(SceneObject& o, Vec2 offset, Vec2 size, Vec2 anchor) {
    // An object not listed yet enters with its present place as its compact one too, after which
    // Find cannot come back empty.
    if (!Find(o)) Add(o, o.Get<UiRect>()->offset(), o.Get<UiRect>()->size());
    Spot& s = *Find(o);
    s.anchor[Upright] = anchor;
    s.offset[Upright] = offset;
    s.size[Upright] = size;
}

void MenuLayout::AddUprightText(SceneObject& o, Vec2 offset, float font, Vec2 size) {
    if (!Find(o)) AddText(o, o.Get<UiRect>()->offset(), o.Get<Label>()->fontSize());
    Spot& s = *Find(o);
    s.offset[Upright] = offset;
    s.font[Upright] = font;
    // Scaled from the wide size and font, not from the compact ones.
    s.size[Upright] = size.x > 0 ? size : s.size[Wide] * (font / s.font[Wide]);
}

void MenuLayout::LeaveOut(SceneObject& o, Which w) {
    leftOut_.emplace_back(&o, w);
}

void MenuLayout::Apply() {
    current_ = For(engine().screen());
    engine().SetCanvas(CanvasOf(current_));
    for (Spot& s : spots_) {
        if (!s.rect) continue;
        s.rect->SetAnchor(s.anchor[current_]);
        s.rect->SetOffset(s.offset[current_]);
        s.rect->SetSize(s.size[current_]);
        if (s.text) s.text->SetFontSize(s.font[current_]);
    }
    // Two passes, because an object left out of two layouts has two entries: in a single pass the
    // entry for the other layout could show it again. Every listed object is shown here first, so
    // hiding one elsewhere lasts only until the next Apply.
    for (auto& [o, w] : leftOut_)
        if (o) o->SetShown(true);
    for (auto& [o, w] : leftOut_)
        if (o && w == current_) o->SetShown(false);
    if (onApplied) onApplied();
}

}  // namespace rally
