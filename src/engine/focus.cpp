#include "engine/focus.h"

#include <cmath>
#include <limits>

namespace rally {

int NextFocus(const std::vector<Vec2>& centres, int from, FocusMove move, Vec2 screen) {
    if (from < 0 || from >= static_cast<int>(centres.size())) return from;
    const bool horizontal = move == FocusMove::Left || move == FocusMove::Right;
    const float sign = move == FocusMove::Right || move == FocusMove::Up ? 1.0f : -1.0f;
    const float extent = horizontal ? screen.x : screen.y;
    const Vec2 at = centres[static_cast<size_t>(from)];
    // Less than this apart along the way counts as level with the focus.
    constexpr float kLevel = 1;
    for (bool around : {false, true}) {
        int best = from;
        float bestScore = std::numeric_limits<float>::max();
        for (size_t i = 0; i < centres.size(); ++i) {
            if (static_cast<int>(i) == from) continue;
            const Vec2 d = centres[i] - at;
            float along = sign * (horizontal ? d.x : d.y);
            const float across = std::fabs(horizontal ? d.y : d.x);
            if (around) {
                if (along > kLevel) continue;  // was in reach without wrapping
                along += extent;
            }
            if (along <= kLevel || across > along) continue;
            // Off the line counts double: a control straight ahead wins over a
            // nearer one off to the side.
            const float score = along * along + 4 * across * across;
            if (score < bestScore) {
                bestScore = score;
                best = static_cast<int>(i);
            }
        }
        if (best != from) return best;
    }
    return from;
}

}  // namespace rally
