#pragma once
// Chooses the arena fit's pixel offsets from the screen's size and density,
// when the match is built and whenever the screen changes, and keeps the
// labels and icons that sit by the top and bottom walls inside them.
//
//   playeroffset = the largest of: `playerfraction` of the screen's width;
//                  `playerpoints` points; the pixels of `playerworld` world
//                  units (which keep the paddle's back clear of its zone).
//   baroffset    = `barpoints` points, at most the pixels of `barworld`.
//   missedbaroffset = `missedbarpoints` points.
#include <vector>

#include "arena/scaler.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace rally {

class PhysicalFit : public Behaviour {
  public:
    Ref<Scaler> scaler;
    Ref<Camera> cam;
    float playerfraction = 0;
    float playerpoints = 0;
    float playerworld = 0;
    float barpoints = 0;
    float barworld = 0;
    float missedbarpoints = 0;
    float wallface = 0;  // world y of the top wall's face; the bottom one mirrors it

    // A label or icon held a gap (reference pixels) inside the top or the
    // bottom wall's face; its anchor is that screen edge.
    struct WallItem {
        Ref<UiRect> rect;
        bool top = true;
        float gap = 0;
    };
    std::vector<WallItem> wallitems;
    // Icons centred on the screen that reach from one wall's face to the other.
    std::vector<Ref<UiRect>> wallspans;
    // Areas that each take one half of the screen: kept inside their half.
    std::vector<Ref<UiRect>> halfareas;
    Vec2 halfareasize{};  // reference pixels, the most they take
    float halfareamargin = 0;

    void Fit();
    void OnScreenChanged() override { Fit(); }
};

}  // namespace rally
