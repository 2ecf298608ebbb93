#pragma once
// The menu's three layouts. The wide one is drawn on a 1280 x 720 canvas and
// serves every screen on which that canvas gets at least a point per
// reference pixel (a desktop window of 1280 x 720 points or more). Smaller
// landscape screens, a phone held sideways above all, get the compact one: a
// 640 x 340 canvas on which every control is at least 44 reference pixels
// across, so 44 points or more (about 7 mm on a phone) from 640 x 340 points
// of safe area up. A screen taller than wide gets the upright one, a 350 x
// 720 column with the same sizes. All three keep a margin of kEdgePoints
// inside the screen's safe area (clear of notches and rounded corners).
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"

namespace rally {

class MenuLayout : public Behaviour {
  public:
    enum Which { Wide = 0, Compact = 1, Upright = 2 };
    static constexpr int kLayouts = 3;
    static constexpr float kEdgePoints = 12;
    static Which For(const Screen& s);
    static Canvas CanvasOf(Which w);

    // An object's place in the compact or the upright layout, as a layout
    // table gives it. A text (font > 0) without a size takes its wide size
    // scaled with the font; an anchor of {-1, -1} keeps the object's own.
    struct Place {
        std::string name;
        Vec2 offset{};
        Vec2 size{};
        float font = 0;
        Vec2 anchor{-1, -1};
        bool leftOut = false;  // hidden in this layout: it has no room there
    };
    // Takes a table of places for layout `w` (Compact or Upright; the wide
    // places are the objects' own as built). A compact place serves upright
    // too until an upright table gives one. A name that names no object, or
    // one that this layout was already given, is refused with
    // std::invalid_argument before anything of the table is taken.
    void Plan(Which w, const std::vector<Place>& table);

    // Lays the menu out for the screen as it is now.
    void Apply();
    Which current() const { return current_; }
    void OnScreenChanged() override { Apply(); }
    // Run after each layout, for what follows the places (the hearts' row).
    std::function<void()> onApplied;

  private:
    struct Spot {
        Ref<UiRect> rect;
        Ref<Label> text;
        Vec2 anchor[kLayouts];
        Vec2 offset[kLayouts];
        Vec2 size[kLayouts];
        float font[kLayouts] = {0, 0, 0};
        bool leftOut[kLayouts] = {false, false, false};
        bool given[kLayouts] = {true, false, false};
    };
    Spot& SpotOf(SceneObject& o);
    void Take(Spot& s, Which w, const Place& p);
    std::vector<Spot> spots_;
    Which current_ = Wide;
};

}  // namespace rally
