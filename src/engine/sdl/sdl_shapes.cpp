/*
 * Turns 2D shapes into closed outlines in SDL pixels, and those into triangles with a soft edge,
 * gathered in one vertex and index batch that Flush sends off. FillShape tries the cheaper routes
 * first, the cache or a plain rectangle fill, and builds an outline for FillStar or FillBand only
 * when those decline. Anything drawn straight to the renderer flushes the batch beforehand, so the
 * drawing order holds. A frame starts with Begin; a clear asked for after it waits until the next
 * flush or direct fill. The scratch vectors are shared by the fill methods, so their contents last
 * only until the next fill.
 */
#include "engine/sdl/sdl_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/figures.h"
#include "engine/sdl/sdl_shape_cache.h"

namespace rally::sdl {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Half the width of the fading fringe, in pixels.
constexpr float kFeather = 0.5f;
// Target length of one outline segment, in pixels.
constexpr float kSegment = 2.5f;
// How far a segment's middle may fall inside the true curve, in pixels: well
// under what edge coverage shows, so no facet appears at any size.
constexpr float kSagitta = 0.05f;

// Takes the stricter of two limits, segment length and sagitta, then clamps. A full circle of
// radius 10 gives ceil(62.8 / 2.5) = 26 by length but 32 by sagitta, so 32 is used; above a radius
// of roughly 16 the length limit wins.
int Segments(float radiusPx, float arc, int lo, int hi) {
    int n = static_cast<int>(std::ceil(arc * radiusPx / kSegment));
    // Tiny radii skip the sagitta limit: at zero the division fails, and below 0.025 the argument
    // of acos drops under -1 and yields NaN.
    if (radiusPx > kSagitta) {
        const float step = 2 * std::acos(1 - kSagitta / radiusPx);
        n = std::max(n, static_cast<int>(std::ceil(arc / step)));
    }
    return std::clamp(n, lo, hi);
}

SDL_FPoint Sub(SDL_FPoint p, SDL_FPoint q) {
    return {p.x - q.x, p.y - q.y};
}
SDL_FPoint Along(SDL_FPoint p, SDL_FPoint n, float k) {
    return {p.x + n.x * k, p.y + n.y * k};
}

// Miter directions of a closed loop, pointing out of it, scaled so that moving
// every point by one unit of its direction moves every edge by one unit.
void LoopNormals(const std::vector<SDL_FPoint>& p, std::vector<SDL_FPoint>& out) {
    // Needs a non-empty loop, as the index arithmetic below takes a remainder by n. The callers
    // pass at least three points.
    const size_t n = p.size();
    out.resize(n);
    // Shoelace sum, twice the signed area. Doubles, because large products of pixel coordinates
    // nearly cancel here and only the sign is wanted.
    double area = 0;
    for (size_t i = 0; i < n; ++i) {
        const SDL_FPoint& a = p[i];
        const SDL_FPoint& b = p[(i + 1) % n];
        area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    // A mirroring transform, such as a turn by 180 degrees about y, reverses the way round; this
    // sign keeps the normals pointing outwards either way.
    const float sgn = area >= 0 ? 1.0f : -1.0f;
    auto edgeNormal = [&](size_t i) -> SDL_FPoint {
        SDL_FPoint e = Sub(p[(i + 1) % n], p[i]);
        float len = std::hypot(e.x, e.y);
        // A zero-length edge has no direction. With a zero vector the point takes its direction
        // from its other edge alone, and nothing is divided by zero.
        if (len < 1e-6f) return {0, 0};
        return {sgn * e.y / len, -sgn * e.x / len};
    };
    // Point 0 lies between the last edge and edge 0, so the walk starts with the closing edge.
    SDL_FPoint prev = edgeNormal(n - 1);
    for (size_t i = 0; i < n; ++i) {
        SDL_FPoint next = edgeNormal(i);
        SDL_FPoint m{prev.x + next.x, prev.y + next.y};
        float len = std::hypot(m.x, m.y);
        // The two normals cancel where the outline folds straight back, which leaves no middle
        // direction to normalise.
        if (len < 1e-6f) {
            out[i] = next;
        } else {
            m = {m.x / len, m.y / len};
            // Sharp corners would spike; cap the miter at twice the width.
            float cosHalf = std::max(m.x * next.x + m.y * next.y, 0.5f);
            // At a right angle with normals (1, 0) and (0, 1), m is (0.71, 0.71) and cosHalf 0.71,
            // giving (1, 1): one unit of it shifts both edges by one.
            out[i] = {m.x / cosHalf, m.y / cosHalf};
        }
        prev = next;
    }
}

// Drops points that sit on the previous one, so no edge has zero length.
void Dedupe(std::vector<SDL_FPoint>& p) {
    auto same = [](SDL_FPoint a, SDL_FPoint b) {
        return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f;
    };
    // std::unique compares neighbours only, so the loop after it is needed for a last point that
    // repeats the first.
    p.erase(std::unique(p.begin(), p.end(), same), p.end());
    while (p.size() > 1 && same(p.front(), p.back())) p.pop_back();
}

// The last point does not repeat the first, since loops close by themselves. Two calls with the
// same n and transform pair up point for point, which FillBand relies on.
void Ellipse(const Affine& m, float cx, float cy, float rx, float ry, int n,
             std::vector<SDL_FPoint>& out) {
    out.clear();
    for (int i = 0; i < n; ++i) {
        float t = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
        out.push_back(m(cx + rx * std::cos(t), cy + ry * std::sin(t)));
    }
}

// `segments` per corner, or as many as the corner's size on screen wants (-1).
void RoundRectLoop(const Affine& m, float cx, float cy, float w, float h, float r,
                   std::vector<SDL_FPoint>& out, int segments = -1) {
    out.clear();
    float rPx = m.Extent(2 * r, 2 * r) / 2;
    // Corners this small on screen become sharp. A caller that fixes `segments` is exempt, because
    // its two loops must keep equal point counts.
    if (rPx < 0.75f && segments < 0) r = 0;
    int n = segments >= 0 ? segments : (r > 0 ? Segments(rPx, kPi / 2, 1, 64) : 0);
    const float hx = w / 2 - r, hy = h / 2 - r;
    // Corner centres in the order of the quarter turns: corner k sweeps from k * 90 degrees to the
    // next, so the straight sides arise between the arcs.
    const float corners[4][2] = {{hx, hy}, {-hx, hy}, {-hx, -hy}, {hx, -hy}};
    for (int k = 0; k < 4; ++k) {
        float base = kPi / 2 * static_cast<float>(k);
        // Both ends of the arc are included, so the loop has 4 * (n + 1) points: 4 for sharp
        // corners, 20 for n = 4. With r = 0 and n > 0 the points of a corner coincide.
        for (int i = 0; i <= n; ++i) {
            float t = base + kPi / 2 * (n ? static_cast<float>(i) / static_cast<float>(n) : 0);
            out.push_back(
                m(cx + corners[k][0] + r * std::cos(t), cy + corners[k][1] + r * std::sin(t)));
        }
    }
}

// Draws a registered figure's outline into loops in SDL pixels.
class LoopPen final : public FigurePen {
  public:
    LoopPen(const Affine& m, std::vector<OutlineLoop>& out) : m_(m), out_(out) {}
    void BeginLoop(Vec2 centre, bool hole) override {
        out_.push_back({{}, m_(centre.x, centre.y), hole});
    }
    void Point(Vec2 p) override {
        // Points given before the first BeginLoop have no loop to join and are dropped.
        if (!out_.empty()) out_.back().pts.push_back(m_(p.x, p.y));
    }
    void RoundRectLoop(Vec2 centre, Vec2 size, float radius) override {
        BeginLoop(centre, false);
        // The qualifier reaches the free function; without it the name would find this method.
        sdl::RoundRectLoop(m_, centre.x, centre.y, size.x, size.y, radius, out_.back().pts);
    }
    int Segments(Vec2 box, float arc, int lo, int hi) const override {
        // The longer on-screen axis of `box` serves as the radius itself, not halved.
        return sdl::Segments(m_.Extent(box.x, box.y), arc, lo, hi);
    }

  private:
    // Both references are borrowed, so the transform and the list must outlive the pen.
    const Affine& m_;
    std::vector<OutlineLoop>& out_;
};

}  // namespace

// The inner translation also passes through this matrix, so order matters: Translate(10, 0) *
// Scale(2, 2) takes x = 3 to 16, the reverse order to 26.
Affine Affine::operator*(const Affine& in) const {
    return {a * in.a + b * in.c, a * in.b + b * in.d,        c * in.a + d * in.c,
            c * in.b + d * in.d, a * in.tx + b * in.ty + tx, c * in.tx + d * in.ty + ty};
}

// The matrix columns are where the local axes land, so their scaled lengths hold under rotation
// and mirroring too. Scale(2, 3) on a 10 x 4 box gives max(20, 12) = 20.
float Affine::Extent(float w, float h) const {
    float ex = std::hypot(a * w, c * w);
    float ey = std::hypot(b * h, d * h);
    return std::max(ex, ey);
}

Affine ProjectedRotation(float xDeg, float yDeg, float zDeg) {
    // A turn of 90 degrees about y alone makes the first row nearly zero: the shape is seen edge
    // on and collapses to a line.
    const float k = kPi / 180;
    float cx = std::cos(xDeg * k), sx = std::sin(xDeg * k);
    float cy = std::cos(yDeg * k), sy = std::sin(yDeg * k);
    float cz = std::cos(zDeg * k), sz = std::sin(zDeg * k);
    // Top-left of Ry * Rx * Rz: what a point on the z = 0 plane shows after the turn.
    return {cy * cz + sy * sx * sz, -cy * sz + sy * sx * cz, cx * sz, cx * cz, 0, 0};
}

// The returned index is valid only until Flush or Begin empties the vertices, so no flush may come
// between Add and the Tri that uses it.
int GeometryBatch::Add(SDL_FPoint p, SDL_Color c) {
    vertices_.push_back(SDL_Vertex{p, c, {0, 0}});
    return static_cast<int>(vertices_.size() - 1);
}

void GeometryBatch::Tri(int a, int b, int c) {
    indices_.push_back(a);
    indices_.push_back(b);
    indices_.push_back(c);
}

void GeometryBatch::Quad(int a, int b, int c, int d) {
    Tri(a, b, c);
    Tri(a, c, d);
}

// Pairs the lists index by index and joins the last pair to the first; `clear` must be at least as
// long as `full`.
void GeometryBatch::Fringe(const std::vector<int>& full, const std::vector<int>& clear) {
    const size_t n = full.size();
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        Quad(full[i], clear[i], clear[j], full[j]);
    }
}

void GeometryBatch::FillStar(const std::vector<SDL_FPoint>& pts, SDL_FPoint centre, SDL_Color c,
                             bool inside) {
    if (pts.size() < 3) return;
    LoopNormals(pts, normals_);
    // Same colour with zero alpha, so only the opacity changes across the fringe and the edge does
    // not darken towards black.
    const SDL_Color clear{c.r, c.g, c.b, 0};
    const int mid = Add(centre, c);
    full_.clear();
    clear_.clear();
    // For an edge at x = 10, full colour ends at 9.5 and the fade at 10.5, the centres of pixels 9
    // and 10. One is fully painted and the other not at all, which keeps aligned edges crisp.
    for (size_t i = 0; i < pts.size(); ++i) {
        full_.push_back(Add(Along(pts[i], normals_[i], -kFeather), c));
        clear_.push_back(Add(Along(pts[i], normals_[i], kFeather), clear));
    }
    if (inside)
        for (size_t i = 0; i < pts.size(); ++i) Tri(mid, full_[i], full_[(i + 1) % pts.size()]);
    Fringe(full_, clear_);
}

void GeometryBatch::FillBand(const std::vector<SDL_FPoint>& outer,
                             const std::vector<SDL_FPoint>& inner, SDL_Color c) {
    const size_t n = outer.size();
    // Loops of different lengths cannot be paired, so nothing is drawn.
    if (n < 3 || inner.size() != n) return;
    const SDL_Color clear{c.r, c.g, c.b, 0};
    LoopNormals(outer, normals_);
    full_.clear();
    clear_.clear();
    for (size_t i = 0; i < n; ++i) {
        full_.push_back(Add(Along(outer[i], normals_[i], -kFeather), c));
        clear_.push_back(Add(Along(outer[i], normals_[i], kFeather), clear));
    }
    // Overwrites the outer loop's normals, which is why its vertices are added first.
    LoopNormals(inner, normals_);
    full2_.clear();
    clear2_.clear();
    // Normals of the inner loop point into the band, so the signs are swapped: full colour lies on
    // the plus side and the fade runs into the hole.
    for (size_t i = 0; i < n; ++i) {
        full2_.push_back(Add(Along(inner[i], normals_[i], kFeather), c));
        clear2_.push_back(Add(Along(inner[i], normals_[i], -kFeather), clear));
    }
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        Quad(full2_[i], full_[i], full_[j], full2_[j]);
    }
    Fringe(full_, clear_);
    Fringe(full2_, clear2_);
}

void ShapeOutline(Figure shape, float w, float h, const Affine& m, std::vector<OutlineLoop>& out) {
    out.clear();
    w = std::fabs(w);
    h = std::fabs(h);
    const float ext = m.Extent(w, h);
    // The returned reference holds only until the next call, as push_back may move the loops.
    auto loop = [&](SDL_FPoint centre, bool hole = false) -> std::vector<SDL_FPoint>& {
        out.push_back({{}, centre, hole});
        return out.back().pts;
    };
    switch (shape) {
        case Figure::None:
        case Figure::Cover:  // needs the screen; the renderer calls FillCover
            return;
        case Figure::Rect:
            loop(m(0, 0)) = {m(-w / 2, -h / 2), m(w / 2, -h / 2), m(w / 2, h / 2),
                             m(-w / 2, h / 2)};
            break;
        case Figure::RoundRect:
            RoundRectLoop(m, 0, 0, w, h, 0.3f * std::min(w, h), loop(m(0, 0)));
            break;
        case Figure::Circle:
            Ellipse(m, 0, 0, w / 2, h / 2, Segments(ext / 2, 2 * kPi, 12, 256), loop(m(0, 0)));
            break;
        case Figure::Ring: {
            // Both loops alike, point for point: the band between them is filled.
            const int n = Segments(ext / 2, 2 * kPi, 16, 256);
            // A 100 x 100 ring is 12 thick, leaving a hole of radius 38.
            const float t = 0.12f * std::min(w, h);
            Ellipse(m, 0, 0, w / 2, h / 2, n, loop(m(0, 0)));
            Ellipse(m, 0, 0, w / 2 - t, h / 2 - t, n, loop(m(0, 0), true));
            // Skips the Dedupe below: dropping a point from one loop only would leave unequal
            // lengths, and FillBand would refuse them.
            return;
        }
        case Figure::Frame: {
            // The outline of the RoundRect of the same box, a few pixels thick.
            const float r = 0.3f * std::min(w, h);
            // 4% of the shorter side, at least 2 and at most half that side: 4 for a side of 100,
            // 2 for 30, 1.5 for 3.
            const float t = std::min(std::max(0.04f * std::min(w, h), 2.0f), std::min(w, h) / 2);
            const int n = Segments(m.Extent(2 * r, 2 * r) / 2, kPi / 2, 1, 64);
            RoundRectLoop(m, 0, 0, w, h, r, loop(m(0, 0)), n);
            // The radius shrinks by t as well, so the band stays equally wide round the corners: a
            // 100 x 100 frame has an inner 92 x 92 loop with radius 26. At radius 0 the n + 1
            // coincident points still match the outer ones.
            RoundRectLoop(m, 0, 0, w - 2 * t, h - 2 * t, std::max(r - t, 0.0f), loop(m(0, 0), true),
                          n);
            return;
        }
        default:
            // A figure with no registered outline leaves `out` empty, and so draws nothing.
            if (const FigureOutline* outline = RegisteredFigure(shape)) {
                LoopPen pen(m, out);
                (*outline)(pen, w, h);
            }
            break;
    }
    for (OutlineLoop& l : out) Dedupe(l.pts);
}

void GeometryBatch::FillShape(Figure shape, float w, float h, const Affine& m, SDL_Color c,
                              Uint8 fade, SDL_FPoint rest) {
    w = std::fabs(w);
    h = std::fabs(h);
    if (c.a == 0 || fade == 0 || w <= 0 || h <= 0) return;
    const float ext = m.Extent(w, h);
    if (ext < 0.05f) return;
    SDL_Color faded = c;
    // Rounded division: alpha 200 at fade 128 gives (25600 + 127) / 255 = 100. The product is an
    // int, so it cannot overflow.
    faded.a = static_cast<Uint8>((c.a * fade + 127) / 255);
    if (shape == Figure::Rect &&
        (CachedUprightRect(w, h, m, faded) || FillUprightRect(w, h, m, faded)))
        return;
    // The cache receives the unfaded colour and `fade` apart; only the triangle route below uses
    // the combined alpha.
    if (Cached(shape, w, h, m, c, fade, rest)) return;
    c = faded;
    ShapeOutline(shape, w, h, m, outline_);
    if (outline_.size() == 2 && outline_[1].hole) {
        FillBand(outline_[0].pts, outline_[1].pts, c);
        return;
    }
    for (const OutlineLoop& l : outline_) FillStar(l.pts, l.centre, c);
}

bool GeometryBatch::Cached(Figure shape, float w, float h, const Affine& m, SDL_Color c, Uint8 fade,
                           SDL_FPoint rest) {
    if (!cache_ || !renderer_) return false;
    // Happens even if the cache then declines the shape, which costs an extra draw call but leaves
    // the order intact.
    Flush();  // what came before stays underneath
    return cache_->Draw(renderer_, shape, w, h, m, c, fade, rest);
}

bool GeometryBatch::CachedUprightRect(float w, float h, const Affine& m, SDL_Color c) {
    if (!cache_ || !renderer_ || m.b != 0 || m.c != 0) return false;
    // A negative scale swaps the two corners, hence the min and max that follow.
    SDL_FPoint p = m(-w / 2, -h / 2), q = m(w / 2, h / 2);
    const float x0 = std::min(p.x, q.x), x1 = std::max(p.x, q.x);
    const float y0 = std::min(p.y, q.y), y1 = std::max(p.y, q.y);
    // Skipping the clear under the rectangle works only if it is opaque and nothing is batched: a
    // translucent one would show stale pixels.
    if (clearPending_ && c.a == 255 && empty()) {
        // Only wholly covered pixels are kept. From 10.3 to 20.8 that is 11 to 19, width 9, and
        // the part-covered edge pixels still get cleared. A rectangle too thin to hold a whole
        // pixel gives an empty `keep`, and everything is cleared.
        const SDL_Rect keep{static_cast<int>(std::ceil(x0)), static_cast<int>(std::ceil(y0)),
                            static_cast<int>(std::floor(x1) - std::ceil(x0)),
                            static_cast<int>(std::floor(y1) - std::ceil(y0))};
        ClearNow(&keep);
    }
    Flush();  // what came before stays underneath
    cache_->FillRect(renderer_, x0, y0, x1, y1, c);
    return true;
}

// Only recorded here; Begin cancels a pending clear, so call this after it.
void GeometryBatch::ClearFirst(SDL_Color c) {
    clearPending_ = true;
    clearColour_ = c;
}

void GeometryBatch::ClearNow(const SDL_Rect* keep) {
    if (!clearPending_ || !renderer_) return;
    // Reset first thing, so the Flush that follows an early clear does not wipe the frame again.
    clearPending_ = false;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clearColour_.r, clearColour_.g, clearColour_.b,
                           clearColour_.a);
    int rw = 0, rh = 0;
    SDL_Rect k{};
    if (keep && SDL_GetRendererOutputSize(renderer_, &rw, &rh) == 0) {
        const SDL_Rect all{0, 0, rw, rh};
        // Cutting `keep` to the output stops the strips from getting negative sizes. With 100 x 80
        // and a keep of {10, 20, 30, 40} they are 100 x 20 above and below, 10 x 40 left and 60 x
        // 40 right.
        if (SDL_IntersectRect(keep, &all, &k) == SDL_TRUE) {
            // Only around what the fill is about to cover anyway.
            const SDL_Rect around[4] = {{0, 0, rw, k.y},
                                        {0, k.y + k.h, rw, rh - k.y - k.h},
                                        {0, k.y, k.x, k.h},
                                        {k.x + k.w, k.y, rw - k.x - k.w, k.h}};
            for (const SDL_Rect& a : around)
                if (a.w > 0 && a.h > 0) SDL_RenderFillRect(renderer_, &a);
            return;
        }
    }
    // A clear ignores the clip; a fill keeps to it.
    if (SDL_RenderIsClipEnabled(renderer_))
        SDL_RenderFillRect(renderer_, nullptr);
    else
        SDL_RenderClear(renderer_);
}

// Needs a renderer, which the caller checks. The blend mode stays at NONE afterwards; Flush sets
// its own.
void GeometryBatch::FillOpaque(const SDL_Rect& r, SDL_Color c) {
    Flush();  // what came before stays underneath
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(renderer_, &r);
}

bool GeometryBatch::FillUprightRect(float w, float h, const Affine& m, SDL_Color c) {
    constexpr float kMinArea = 4096;  // small ones stay in the batch
    if (!renderer_ || c.a != 255 || m.b != 0 || m.c != 0) return false;
    SDL_FPoint p = m(-w / 2, -h / 2), q = m(w / 2, h / 2);
    float x0 = std::min(p.x, q.x), x1 = std::max(p.x, q.x);
    float y0 = std::min(p.y, q.y), y1 = std::max(p.y, q.y);
    if ((x1 - x0) * (y1 - y0) < kMinArea) return false;
    // Pixels whose centres lie inside the fringe's full-colour edge.
    int ix0 = static_cast<int>(std::ceil(x0)), ix1 = static_cast<int>(std::floor(x1));
    int iy0 = static_cast<int>(std::ceil(y0)), iy1 = static_cast<int>(std::floor(y1));
    // The batch is flushed inside this call, so the fringe added next is drawn later, over the
    // fill.
    FillOpaque({ix0, iy0, ix1 - ix0, iy1 - iy0}, c);
    // The exact, unrounded corners, so the fringe shades the part-covered pixels that the fill
    // leaves out.
    loop_ = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    FillStar(loop_, m(0, 0), c, false);
    return true;
}

SDL_Rect GeometryBatch::CoverSolid(SDL_FPoint centre, float hole, float cover, SDL_Color c) {
    // The same tests that lead FillCover to its plain fill; keep them in step.
    if (c.a != 255 || hole >= cover || hole >= kFeather) return {0, 0, 0, 0};
    const int r = static_cast<int>(std::ceil(cover));
    return {static_cast<int>(centre.x) - r, static_cast<int>(centre.y) - r, 2 * r, 2 * r};
}

void GeometryBatch::FillCover(SDL_FPoint centre, float hole, float cover, SDL_Color c) {
    if (c.a == 0 || hole >= cover) return;
    hole = std::max(hole, 0.0f);
    // The count follows the hole, whose edge is the one seen. Both loops use it, as FillBand needs
    // equal lengths.
    const int n = Segments(std::max(hole, 1.0f), 2 * kPi, 32, 512);
    // The outer loop's chords must stay beyond the farthest corner.
    const float outer = cover / std::cos(kPi / static_cast<float>(n)) + 2;
    Affine at = Affine::Translate(centre.x, centre.y);
    Ellipse(at, 0, 0, outer, outer, n, loop_);
    // Below this radius the hole's inner fringe would cross its own centre, so it counts as
    // closed.
    if (hole < kFeather) {  // shut
        if (c.a == 255 && renderer_) {
            Flush();
            const SDL_Rect all = CoverSolid(centre, hole, cover, c);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
            SDL_RenderFillRect(renderer_, &all);
        } else {
            FillStar(loop_, centre, c);
        }
        return;
    }
    Ellipse(at, 0, 0, hole, hole, n, loop2_);
    if (c.a == 255 && CoverByRows(centre, hole, cover, c)) {
        // Only the hole's soft edge is left to the triangles.
        LoopNormals(loop2_, normals_);
        const SDL_Color clear{c.r, c.g, c.b, 0};
        // The same offsets as the inner loop in FillBand, so the soft edge looks alike on either
        // route.
        full2_.clear();
        clear2_.clear();
        for (size_t i = 0; i < loop2_.size(); ++i) {
            full2_.push_back(Add(Along(loop2_[i], normals_[i], kFeather), c));
            clear2_.push_back(Add(Along(loop2_[i], normals_[i], -kFeather), clear));
        }
        Fringe(full2_, clear2_);
        return;
    }
    FillBand(loop_, loop2_, c);
}

// The opaque part of a cover that covers the whole screen, as plain fills: for
// every row, what lies beyond the hole's soft edge. Big blended triangles
// cost a software renderer dearly, a row of pixels almost nothing.
bool GeometryBatch::CoverByRows(SDL_FPoint centre, float hole, float cover, SDL_Color c) {
    int rw = 0, rh = 0;
    if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &rw, &rh) != 0) return false;
    // A screen corner beyond `cover` must stay unpainted, which full rows cannot do; returning
    // before the flush leaves the batch for FillBand.
    for (float x : {0.0f, static_cast<float>(rw)})
        for (float y : {0.0f, static_cast<float>(rh)})
            if (std::hypot(x - centre.x, y - centre.y) > cover) return false;
    Flush();  // what came before stays underneath
    // A hair inside the edge's full-colour side, so no pixel falls between
    // the fills and the edge's triangles.
    const float edge = hole + kFeather - 0.05f;
    rows_.clear();
    for (int y = 0; y < rh; ++y) {
        const float dy = static_cast<float>(y) + 0.5f - centre.y;
        // Rows that miss the hole span the full width, and neighbouring ones merge into one taller
        // rectangle to keep the list short.
        if (std::fabs(dy) >= edge) {
            SDL_Rect* last = rows_.empty() ? nullptr : &rows_.back();
            if (last && last->x == 0 && last->w == rw && last->y + last->h == y)
                ++last->h;
            else
                rows_.push_back({0, y, rw, 1});
            continue;
        }
        const float half = std::sqrt(edge * edge - dy * dy);
        // Counts pixels whose centres lie left of the hole. With centre 50 and half 10.2, left is
        // 40, so pixel 39 (centre 39.5) is the last one filled, and right is 60. The clamp handles
        // a hole reaching past the screen.
        const int left = std::clamp(static_cast<int>(std::floor(centre.x - half + 0.5f)), 0, rw);
        const int right = std::clamp(static_cast<int>(std::ceil(centre.x + half - 0.5f)), 0, rw);
        if (left > 0) rows_.push_back({0, y, left, 1});
        if (right < rw) rows_.push_back({right, y, rw - right, 1});
    }
    // The hole's full-colour edge lies outside the screen, so there is nothing to fill. Still a
    // success, or the caller would draw the whole band.
    if (rows_.empty()) return true;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
    SDL_RenderFillRects(renderer_, rows_.data(), static_cast<int>(rows_.size()));
    return true;
}

// Unsent geometry from before is discarded, not drawn.
void GeometryBatch::Begin(SDL_Renderer* r, ShapeCache* cache) {
    renderer_ = r;
    cache_ = cache;
    clearPending_ = false;
    vertices_.clear();
    indices_.clear();
}

void GeometryBatch::Flush() {
    // Runs even with an empty batch, so a frame in which nothing was drawn still gets its clear,
    // and it comes before the triangles so they lie on top.
    ClearNow();
    if (!indices_.empty() && renderer_) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size()));
    }
    // Emptied even without a renderer, so the batch cannot grow without end.
    vertices_.clear();
    indices_.clear();
}

}  // namespace rally::sdl
