#include "engine/sdl/sdl_coverage.h"

#include <algorithm>
#include <cmath>

namespace rally::sdl {

void Coverage::Reset(int w, int h) {
    w_ = std::max(w, 0);
    h_ = std::max(h, 0);
    summed_ = false;
    // The spare cell at the end of each row takes what the last pixel passes on, so Edge can write
    // to cell + 1 there.
    cells_.assign(static_cast<size_t>(w_ + 1) * static_cast<size_t>(h_), 0.0f);
}

void Coverage::Add(const std::vector<OutlineLoop>& loops) {
    summed_ = false;
    for (const OutlineLoop& l : loops) {
        const size_t n = l.pts.size();
        if (n < 3) continue;
        // A hole is walked the other way round, so its winding cancels the outer loop's.
        for (size_t i = 0; i < n; ++i) {
            const SDL_FPoint& p = l.pts[i];
            const SDL_FPoint& q = l.pts[(i + 1) % n];
            if (l.hole)
                Edge(q, p);
            else
                Edge(p, q);
        }
    }
}

// Each piece of edge inside one pixel's square adds its height (signed by the
// edge's direction) to everything right of it: to its own pixel the part of the
// square right of the piece, the rest to the next pixel, whose running sum then
// carries it along the row.
void Coverage::Edge(SDL_FPoint a, SDL_FPoint b) {
    // A level edge has no height to add, and would divide by zero below.
    if (a.y == b.y) return;
    // The direction is taken before the swap, which loses it.
    const float dir = b.y > a.y ? 1.0f : -1.0f;
    if (a.y > b.y) std::swap(a, b);
    const float dxdy = (b.x - a.x) / (b.y - a.y);
    const float top = std::max(a.y, 0.0f), bottom = std::min(b.y, static_cast<float>(h_));
    const auto row0 = static_cast<int>(std::floor(top));
    const auto stride = static_cast<size_t>(w_ + 1);
    const float right = static_cast<float>(w_);
    for (int row = row0; static_cast<float>(row) < bottom; ++row) {
        const float y0 = std::max(top, static_cast<float>(row));
        const float y1 = std::min(bottom, static_cast<float>(row + 1));
        if (y1 <= y0) continue;
        const float x0 = a.x + (y0 - a.y) * dxdy, x1 = a.x + (y1 - a.y) * dxdy;
        float* cells = &cells_[static_cast<size_t>(row) * stride];
        auto piece = [&](float xs, float xe, float dy) {
            // Left of the grid a piece counts at column 0 and still fills the row; right of it
            // everything lands in the spare cell. A piece of height 1 from x 2 to 2.5 has its
            // middle at 2.25: cell 2 gets 0.75 and cell 3 gets 0.25, so the sum reaches 1 from
            // pixel 3 on.
            const float mid = std::clamp((xs + xe) / 2, 0.0f, right);
            const int cell = std::min(static_cast<int>(mid), w_ - 1);
            const float within = std::clamp(mid - static_cast<float>(cell), 0.0f, 1.0f);
            const float d = dir * dy;
            cells[cell] += d * (1 - within);
            cells[cell + 1] += d * within;
        };
        const float lo = std::min(x0, x1), hi = std::max(x0, x1);
        const float first = std::floor(lo) + 1;
        if (first >= hi) {
            piece(x0, x1, y1 - y0);
            continue;
        }
        // Split where the piece crosses pixel columns, in order from x0 to x1.
        const float span = x1 - x0;
        float prevT = 0, prevX = x0;
        // From x 1.5 to 3.25 the columns crossed are 2 and 3, so steps is 2 and the loop adds
        // three pieces, the last ending at x1.
        const int steps = static_cast<int>(std::ceil(hi) - first);
        for (int k = 0; k <= steps; ++k) {
            float t = 1, x = x1;
            if (k < steps) {
                const float edge = x1 > x0 ? first + static_cast<float>(k)
                                           : std::ceil(hi) - 1 - static_cast<float>(k);
                t = (edge - x0) / span;
                x = edge;
            }
            piece(prevX, x, (t - prevT) * (y1 - y0));
            prevT = t;
            prevX = x;
        }
    }
}

void Coverage::Accumulate() {
    if (summed_) return;
    const auto stride = static_cast<size_t>(w_ + 1);
    for (int y = 0; y < h_; ++y) {
        float* cells = &cells_[static_cast<size_t>(y) * stride];
        float sum = 0;
        for (int x = 0; x < w_; ++x) {
            sum += cells[x];
            // The sign depends only on which way the outline runs, so it is dropped. Only the
            // stored value is capped, as the sum has to carry on unchanged.
            cells[x] = std::min(std::fabs(sum), 1.0f);
        }
    }
    summed_ = true;
}

float Coverage::At(int x, int y) {
    Accumulate();
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
    return cells_[static_cast<size_t>(y) * static_cast<size_t>(w_ + 1) + static_cast<size_t>(x)];
}

void Coverage::Paint(SDL_Surface* s, SDL_Color c) {
    Accumulate();
    if (!s || s->w < w_ || s->h < h_) return;
    const Uint32 rgb = SDL_MapRGBA(s->format, c.r, c.g, c.b, 0);
    const Uint32 amask = s->format->Amask;
    const int ashift = s->format->Ashift;
    const auto stride = static_cast<size_t>(w_ + 1);
    for (int y = 0; y < h_; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        const float* cells = &cells_[static_cast<size_t>(y) * stride];
        for (int x = 0; x < w_; ++x) {
            // Rounded as std::lround would, at a fraction of its cost: the
            // cell is never negative, and a float plus a half is exact in a
            // double (not a number gives 0).
            const double v = static_cast<double>(cells[x] * static_cast<float>(c.a)) + 0.5;
            const Uint32 a = v >= 1 ? static_cast<Uint32>(v) : 0;
            row[x] = (rgb & ~amask) | ((a << ashift) & amask);
        }
    }
}

}  // namespace rally::sdl
