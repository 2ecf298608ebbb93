#include "scenes/figures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rally::figures {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Two round lobes centred at (+-0.5, 0.5) of the box [-1, 1] with radius 0.5,
// and straight sides from their tangent points down to (0, -1).
void HeartOutline(FigurePen& pen, float w, float h) {
    const float r = 0.5f, cy = 0.5f;
    // The right lobe's tangent from the tip: where its side leaves the circle.
    const float dx = -0.5f, dy = -1 - cy;
    const float side = std::atan2(dy, dx) + std::acos(r / std::hypot(dx, dy));
    const float arc = kPi - side;  // from the tangent point over the top to the cusp
    const int n = pen.Segments({w * r, h * r}, arc, 6, 96);
    auto at = [&](float x, float y) { pen.Point({x * w / 2, y * h / 2}); };
    pen.BeginLoop({0, 0});
    at(0, -1);
    for (int i = 0; i <= n; ++i) {
        float t = side + arc * static_cast<float>(i) / static_cast<float>(n);
        at(0.5f + r * std::cos(t), cy + r * std::sin(t));
    }
    for (int i = 1; i <= n; ++i) {  // the left lobe, mirrored, from the cusp on
        float t = arc * static_cast<float>(i) / static_cast<float>(n);
        at(-0.5f + r * std::cos(t), cy + r * std::sin(t));
    }
}

// A plus sign turned by 45 degrees, its tips touching the box's corners.
void CrossOutline(FigurePen& pen, float w, float h) {
    const float t = 0.2f, len = std::numbers::sqrt2_v<float> - t;
    const float plus[12][2] = {{len, -t}, {len, t},   {t, t},   {t, len},   {-t, len}, {-t, t},
                               {-len, t}, {-len, -t}, {-t, -t}, {-t, -len}, {t, -len}, {t, -t}};
    const float k = std::numbers::sqrt2_v<float> / 2;
    pen.BeginLoop({0, 0});
    for (auto& p : plus) pen.Point({(p[0] - p[1]) * k * w / 2, (p[0] + p[1]) * k * h / 2});
}

// Two round bars, one above the other.
void EqualsOutline(FigurePen& pen, float w, float h) {
    const float bh = 0.28f * h, gapMid = 0.24f * h, r = 0.3f * std::min(w, bh);
    pen.RoundRectLoop({0, gapMid}, {w, bh}, r);
    pen.RoundRectLoop({0, -gapMid}, {w, bh}, r);
}

}  // namespace

void Register() {
    RegisterFigure(Heart, HeartOutline);
    RegisterFigure(Cross, CrossOutline);
    RegisterFigure(Equals, EqualsOutline);
}

}  // namespace rally::figures
