#include "arena/physical_fit.h"

#include <algorithm>

namespace rally {

void PhysicalFit::Fit() {
    const Screen& screen = engine().screen();
    const float w = static_cast<float>(screen.width());
    const float h = static_cast<float>(screen.height());
    {
        // The arena's offsets are chosen for the arena's screen: online, the
        // host's, on both peers.
        const bool fixed = scaler->fixedArena();
        const float aw = fixed ? scaler->arenawidth : w;
        const float density = fixed ? scaler->arenadensity : screen.density();
        const float pixelsPerUnit =
            fixed ? scaler->arenaheight / (2 * scaler->arenahalfheight) : 1 / cam->unitsPerPixel();
        scaler->playeroffset =
            std::max({playerfraction * aw, playerpoints * density, playerworld * pixelsPerUnit});
        scaler->baroffset = std::min(barpoints * density, barworld * pixelsPerUnit);
        scaler->missedbaroffset = missedbarpoints * density;
    }

    // The wall's face, in reference pixels from the screen's edge.
    const float scale = engine().uiScale();
    const float faceInset = (h - cam->WorldToScreen({0, wallface, 0}).y) / scale;
    // The items are anchored to the safe area's edges, which a notch or the
    // system's bar moves in: they keep the same distance inside them as inside
    // the screen's edges, so they are never nearer a hidden part.
    for (WallItem& item : wallitems) {
        if (!item.rect) continue;
        Vec2 o = item.rect->offset();
        o.y = item.top ? -(faceInset + item.gap) : faceInset + item.gap;
        item.rect->SetOffset(o);
    }
    // Half a reference pixel short at each end, so rounding never takes it past a face.
    const float between = std::max(h / scale - 2 * faceInset - 1, 0.0f);
    for (auto& span : wallspans)
        if (span) span->SetSize({span->size().x, between});
    const Vec2 half{w / 2 / scale - 2 * halfareamargin, h / scale - 2 * halfareamargin};
    for (auto& area : halfareas)
        if (area)
            area->SetSize({std::min(halfareasize.x, half.x), std::min(halfareasize.y, half.y / 2)});
}

}  // namespace rally
