/*
 * Chooses one of three layouts from the screen's shape and size and moves the menu's objects to
 * the places kept for it. Plan turns tables of names into spots, one per object, and Apply writes
 * the current layout's column of each spot into the object's rect and label. An object's wide
 * place is read from its rect when a table first names it, so it must still stand where it was
 * built at that moment.
 */
#include "frontend/menu_layout.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace rally {

namespace {
constexpr Vec2 kCompactCanvas{640, 340};
constexpr Vec2 kUprightCanvas{350, 720};
// Beyond this the compact layout stops growing: on a small desktop window it
// stays a comfortable size instead of filling the screen with huge buttons.
constexpr float kCompactMostPoints = 1.5f;
}  // namespace

// The tighter direction decides: 1024 x 768 points give min(0.8, 1.07) = 0.8, so Compact. A square
// screen is not Upright.
MenuLayout::Which MenuLayout::For(const Screen& s) {
    if (s.height() > s.width()) return Upright;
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

MenuLayout::Spot& MenuLayout::SpotOf(SceneObject& o) {
    // A spot whose rect has gone is passed over, here and in Apply.
    for (Spot& s : spots_)
        if (s.rect && &s.rect->object() == &o) return s;
    Spot s;
    auto* rt = o.Get<UiRect>();
    s.rect = rt;
    s.text = o.Get<Label>();
    // Every layout starts as a copy of the object's own place, so an object named only in the
    // upright table keeps its wide place in compact.
    for (int w = 0; w < kLayouts; ++w) {
        s.anchor[w] = rt->anchor();
        s.offset[w] = rt->offset();
        s.size[w] = rt->size();
        if (s.text) s.font[w] = s.text->fontSize();
    }
    spots_.push_back(s);
    // Good only until the next push_back, which may move the spots.
    return spots_.back();
}

void MenuLayout::Take(Spot& s, Which w, const Place& p) {
    s.given[w] = true;
    s.leftOut[w] = p.leftOut;
    if (p.anchor.x >= 0) s.anchor[w] = p.anchor;
    s.offset[w] = p.offset;
    // Without a font in the table the earlier one stays, which for upright may be the compact one.
    if (s.text && p.font > 0) s.font[w] = p.font;
    // Needs the font set above: a 200 x 50 text going from font 40 to 20 becomes 100 x 25.
    s.size[w] = p.size.x > 0                 ? p.size
                : s.text && s.font[Wide] > 0 ? s.size[Wide] * (s.font[w] / s.font[Wide])
                                             : s.size[Wide];
}

void MenuLayout::Plan(Which w, const std::vector<Place>& table) {
    if (w == Wide) throw std::invalid_argument("menu layout: the wide places are the objects' own");
    // Checked whole first: a table with a fault changes nothing.
    std::vector<SceneObject*> objects;
    std::set<std::string> names;
    for (const Place& p : table) {
        SceneObject* o = engine().FindByName(p.name);
        if (!o || !o->Get<UiRect>())
            throw std::invalid_argument("menu layout: no interface object named " + p.name);
        if (!names.insert(p.name).second)
            throw std::invalid_argument("menu layout: " + p.name + " placed twice");
        for (const Spot& s : spots_)
            if (s.rect && &s.rect->object() == o && s.given[w])
                throw std::invalid_argument("menu layout: " + p.name + " placed twice");
        objects.push_back(o);
    }
    for (size_t i = 0; i < table.size(); ++i) {
        Spot& s = SpotOf(*objects[i]);
        const bool uprightGiven = s.given[Upright];
        Take(s, w, table[i]);
        if (w == Compact && !uprightGiven) {
            Take(s, Upright, table[i]);
            // Take marked upright as given; clearing that lets a later upright table replace this
            // borrowed place instead of being refused.
            s.given[Upright] = false;
        }
    }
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
        // Objects that no layout leaves out are not touched, so their visibility stays with
        // whoever else sets it.
        if (s.leftOut[Compact] || s.leftOut[Upright])
            s.rect->object().SetShown(!s.leftOut[current_]);
    }
    if (onApplied) onApplied();
}

}  // namespace rally
