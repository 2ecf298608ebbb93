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

    // An object's place in each layout; a text's rectangle follows its font size.
    struct Spot {
        Ref<UiRect> rect;
        Ref<Label> text;
        Vec2 anchor[kLayouts];
        Vec2 offset[kLayouts];
        Vec2 size[kLayouts];
        float font[kLayouts] = {0, 0, 0};
    };
    // Takes the object's present place as its wide one; the upright place is
    // the compact one unless given.
    void Add(SceneObject& o, Vec2 compactOffset, Vec2 compactSize, Vec2 compactAnchor = {-1, -1});
    // A text's rectangle scales with its font unless a size is given.
    void AddText(SceneObject& o, Vec2 compactOffset, float compactFont, Vec2 compactSize = {});
    void AddUpright(SceneObject& o, Vec2 offset, Vec2 size, Vec2 anchor = {0.5f, 0.5f});
    void AddUprightText(SceneObject& o, Vec2 offset, float font, Vec2 size = {});
    // An object that one layout leaves out (it has no room); shown in the others.
    void LeaveOut(SceneObject& o, Which w);

    // Lays the menu out for the screen as it is now.
    void Apply();
    Which current() const { return current_; }
    void OnScreenChanged() override { Apply(); }
    // Run after each layout, for what follows the places (the hearts' row).
    std::function<void()> onApplied;

  private:
    Spot* Find(SceneObject& o);
    void Keep(Spot s);
    std::vector<Spot> spots_;
    std::vector<std::pair<Ref<SceneObject>, Which>> leftOut_;
    Which current_ = Wide;
};

}  // namespace rally
