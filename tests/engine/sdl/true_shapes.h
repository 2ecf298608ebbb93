#pragma once
// The true share of a pixel that a round shape covers, integrated column by
// column: what rasterized edges are checked against.
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace rally::testing {

// Where a convex shape lies along the vertical line at x: [top, bottom] in
// pixels (y down), or top >= bottom where it does not reach.
using Span = std::function<std::pair<double, double>(double x)>;

// The share of pixel (px, py), the square [px, px+1] x [py, py+1], inside the shape.
inline double TrueCover(const Span& span, int px, int py) {
    constexpr int kSteps = 256;
    double sum = 0;
    for (int i = 0; i < kSteps; ++i) {
        auto [top, bottom] = span(px + (i + 0.5) / kSteps);
        sum += std::max(0.0, std::min(bottom, py + 1.0) - std::max(top, py + 0.0));
    }
    return sum / kSteps;
}

inline Span CircleSpan(double cx, double cy, double r) {
    return [=](double x) {
        const double d = r * r - (x - cx) * (x - cx);
        const double h = d > 0 ? std::sqrt(d) : 0;
        return std::pair{cy - h, cy + h};
    };
}

// A w x h rectangle centred on (cx, cy), its corners rounded with radius r.
inline Span RoundRectSpan(double cx, double cy, double w, double h, double r) {
    return [=](double x) {
        const double dx = std::fabs(x - cx) - (w / 2 - r);  // into the corner's arc
        if (dx >= r) return std::pair{cy, cy};
        const double in = dx > 0 ? r - std::sqrt(r * r - dx * dx) : 0;
        return std::pair{cy - h / 2 + in, cy + h / 2 - in};
    };
}

}  // namespace rally::testing
