#pragma once
// The menu's two layouts. The wide one is drawn on a 1280 x 720 canvas and
// serves every screen on which that canvas gets at least a point per
// reference pixel (a desktop window of 1280 x 720 points or more). Smaller
// screens, a phone held sideways above all, get the compact one: a 640 x 360
// canvas on which every control is at least 44 reference pixels across, so
// 44 points or more (about 7 mm on a phone) from 640 x 360 points up.
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"

namespace rally {

class MenuLayout : public Behaviour {
  public:
    enum Which { Wide = 0, Compact = 1 };
    static Which For(const Screen& s);
    static Canvas CanvasOf(Which w);

    // An object's place in each layout; a text's rectangle follows its font size.
    struct Spot {
        Ref<UiRect> rect;
        Ref<Label> text;
        Vec2 offset[2];
        Vec2 size[2];
        float font[2] = {0, 0};
    };
    // Takes the object's present place as its wide one.
    void Add(SceneObject& o, Vec2 compactOffset, Vec2 compactSize);
    void AddText(SceneObject& o, Vec2 compactOffset, float compactFont);

    // Lays the menu out for the screen as it is now.
    void Apply();
    Which current() const { return current_; }
    void OnScreenChanged() override { Apply(); }

  private:
    std::vector<Spot> spots_;
    Which current_ = Wide;
};

}  // namespace rally
