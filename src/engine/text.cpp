#include "engine/text.h"

#include <algorithm>
#include <cmath>

namespace rally::text {

namespace {

struct GlyphInfo {
    std::uint32_t code;
    std::uint16_t advance;
    std::int16_t xMin, xMax, yMin;
    std::uint32_t firstPoint;
    std::uint32_t firstEnd;
    std::uint16_t contours;
};
struct KernPair {
    std::uint16_t left, right;
    std::int16_t value;
};
struct FaceData {
    int unitsPerEm, ascender, descender, lineGap;
    const GlyphInfo* glyphs;
    int glyphCount;
    const std::int16_t* points;  // x, y pairs
    const std::uint8_t* onCurve;
    const std::uint16_t* ends;  // each contour's end, past its last point, in the glyph
    const KernPair* kerns;      // sorted by left, right
    int kernCount;
};

#include "rally_glyphs.inc"

const FaceData& FaceOf(bool bold) {
    return bold ? kBold : kRegular;
}

// The glyph of `code`; 0, the box, when the face has none. Entry 0 is the
// box, the rest are sorted by code.
int GlyphOf(const FaceData& f, std::uint32_t code) {
    const GlyphInfo* begin = f.glyphs + 1;
    const GlyphInfo* end = f.glyphs + f.glyphCount;
    const GlyphInfo* it = std::lower_bound(
        begin, end, code, [](const GlyphInfo& g, std::uint32_t c) { return g.code < c; });
    return it != end && it->code == code ? static_cast<int>(it - f.glyphs) : 0;
}

int Kerning(const FaceData& f, int left, int right) {
    const KernPair* end = f.kerns + f.kernCount;
    const KernPair* it = std::lower_bound(
        f.kerns, end, std::make_pair(left, right), [](const KernPair& k, std::pair<int, int> p) {
            return k.left != p.first ? k.left < p.first : k.right < p.second;
        });
    return it != end && it->left == left && it->right == right ? it->value : 0;
}

// The next code point of `s` from `i`; U+FFFD (which no face here has) for
// a byte that does not start a well-formed sequence.
std::uint32_t NextCode(std::string_view s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    int more = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
    if (more < 0) return 0xFFFD;
    std::uint32_t c = b & (0x3Fu >> more);
    for (int k = 0; k < more; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        c = c << 6 | (static_cast<unsigned char>(s[i++]) & 0x3Fu);
    }
    return c;
}

// Font units to 26.6 pixels at `px`, rounded, as FreeType scales them.
long To26(int units, int px, int unitsPerEm) {
    return std::lround(static_cast<double>(units) * px * 64 / unitsPerEm);
}
int Ceil26(long v) {
    return static_cast<int>((v + 63) >> 6);
}

}  // namespace

void LayOut(std::string_view utf8, int px, bool bold, Layout& out) {
    px = std::clamp(px, 1, kMaxPx);
    const FaceData& f = FaceOf(bold);
    out.px = px;
    out.bold = bold;
    out.glyphs.clear();
    const int ascent = Ceil26(To26(f.ascender, px, f.unitsPerEm));
    const int height = Ceil26(To26(f.ascender - f.descender, px, f.unitsPerEm));
    const int lineSkip = Ceil26(To26(f.ascender - f.descender + f.lineGap, px, f.unitsPerEm));
    const double scale = static_cast<double>(px) / f.unitsPerEm;
    // A line is as tall as the face, or as deep as its lowest ink reaches.
    int rowHeight = height, width = 0, lines = 0;
    size_t i = 0;
    while (i <= utf8.size()) {
        // One line: pens at whole pixels, each after the last one's hinted
        // advance and the pair's kerning.
        const size_t lineStart = out.glyphs.size();
        long x = 0, prevAdvance = 0;
        int prev = 0, minX = 0, maxX = 0;
        while (i < utf8.size() && utf8[i] != '\n') {
            const int g = GlyphOf(f, NextCode(utf8, i));
            const GlyphInfo& gi = f.glyphs[g];
            x += prevAdvance;
            if (prev && g) x += To26(Kerning(f, prev, g), px, f.unitsPerEm);
            x = (x + 32) & ~63L;
            prevAdvance = (To26(gi.advance, px, f.unitsPerEm) + 32) & ~63L;
            prev = g;
            const int pen = static_cast<int>(x >> 6);
            if (gi.contours > 0) {
                minX = std::min(minX, pen + static_cast<int>(std::floor(gi.xMin * scale)));
                maxX = std::max(maxX, pen + static_cast<int>(std::ceil(gi.xMax * scale)));
                rowHeight =
                    std::max(rowHeight, ascent - static_cast<int>(std::floor(gi.yMin * scale)));
            }
            out.glyphs.push_back({g, pen, lines * lineSkip + ascent});
        }
        maxX = std::max(maxX, static_cast<int>((x + prevAdvance) >> 6));
        // Ink left of the first pen moves the whole line right.
        for (size_t k = lineStart; k < out.glyphs.size(); ++k) out.glyphs[k].x -= minX;
        width = std::max(width, maxX - minX);
        ++lines;
        ++i;  // past the '\n', or past the end
    }
    out.w = width;
    out.h = rowHeight + lineSkip * (lines - 1);
}

Size Measure(std::string_view utf8, int px, bool bold) {
    thread_local Layout l;
    LayOut(utf8, px, bold, l);
    return {l.w, l.h};
}

namespace {

// Coverage accumulated by signed area, a cell per pixel and one more per row:
// each edge adds what it covers of its cells and passes the rest to the
// right, so a row's running sum is the winding-weighted coverage.
class Accumulator {
  public:
    Accumulator(int w, int h) : w_(w), h_(h), cells_(static_cast<size_t>((w + 2) * h), 0.0f) {}

    void Line(float x0, float y0, float x1, float y1) {
        if (y0 == y1) return;
        float dir = 1;
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
            dir = -1;
        }
        const float wmax = static_cast<float>(w_);
        const float dxdy = (x1 - x0) / (y1 - y0);
        const int rowFrom = std::max(0, static_cast<int>(std::floor(y0)));
        const int rowTo = std::min(h_, static_cast<int>(std::ceil(y1)));
        for (int row = rowFrom; row < rowTo; ++row) {
            const float top = std::max(static_cast<float>(row), y0);
            const float bottom = std::min(static_cast<float>(row + 1), y1);
            if (bottom <= top) continue;
            const float d = (bottom - top) * dir;
            float xa = std::clamp(x0 + (top - y0) * dxdy, 0.0f, wmax);
            float xb = std::clamp(x0 + (bottom - y0) * dxdy, 0.0f, wmax);
            Span(row, std::min(xa, xb), std::max(xa, xb), d);
        }
    }

    void Resolve(std::vector<std::uint8_t>& mask) const {
        mask.assign(static_cast<size_t>(w_ * h_), 0);
        for (int y = 0; y < h_; ++y) {
            float sum = 0;
            const float* row = &cells_[static_cast<size_t>(y * (w_ + 2))];
            std::uint8_t* out = &mask[static_cast<size_t>(y * w_)];
            for (int x = 0; x < w_; ++x) {
                sum += row[x];
                const float a = std::min(1.0f, std::fabs(sum));
                out[x] = static_cast<std::uint8_t>(a * 255 + 0.5f);
            }
        }
    }

  private:
    // An edge crossing a row with height `d` (signed), from xa to xb.
    void Span(int row, float xa, float xb, float d) {
        float* c = &cells_[static_cast<size_t>(row * (w_ + 2))];
        const int ia = static_cast<int>(xa), ib = static_cast<int>(std::ceil(xb));
        if (ib <= ia + 1) {
            // Within one cell: its share by the edge's mean x, the rest on.
            const float mid = (xa + xb) / 2 - static_cast<float>(ia);
            c[ia] += d * (1 - mid);
            c[ia + 1] += d * mid;
            return;
        }
        const float s = 1 / (xb - xa);
        const float fa = xa - static_cast<float>(ia);
        const float a0 = 0.5f * s * (1 - fa) * (1 - fa);
        const float fb = xb - static_cast<float>(ib) + 1;
        const float am = 0.5f * s * fb * fb;
        c[ia] += d * a0;
        if (ib == ia + 2) {
            c[ia + 1] += d * (1 - a0 - am);
        } else {
            const float a1 = s * (1.5f - fa);
            c[ia + 1] += d * (a1 - a0);
            for (int x = ia + 2; x < ib - 1; ++x) c[x] += d * s;
            const float a2 = a1 + static_cast<float>(ib - ia - 3) * s;
            c[ib - 1] += d * (1 - a2 - am);
        }
        c[ib] += d * am;
    }

    int w_, h_;
    std::vector<float> cells_;
};

// One glyph's outline into `acc`: pen at (ox, oy) pixels, y down; quadratic
// pieces cut into chords no more than about a tenth of a pixel off.
void Outline(const FaceData& f, int g, float ox, float oy, float scale, Accumulator& acc) {
    const GlyphInfo& gi = f.glyphs[g];
    const std::int16_t* pts = f.points + 2 * static_cast<size_t>(gi.firstPoint);
    const std::uint8_t* on = f.onCurve + gi.firstPoint;
    auto at = [&](int k) {
        return std::pair<float, float>{ox + static_cast<float>(pts[2 * k]) * scale,
                                       oy - static_cast<float>(pts[2 * k + 1]) * scale};
    };
    int start = 0;
    for (int c = 0; c < gi.contours; ++c) {
        const int end = f.ends[gi.firstEnd + static_cast<size_t>(c)];
        const int n = end - start;
        if (n < 2) {
            start = end;
            continue;
        }
        // A start on the curve: the first on-curve point, or the midpoint of
        // the first two off-curve ones.
        int k0 = 0;
        while (k0 < n && !on[start + k0]) ++k0;
        std::pair<float, float> first;
        if (k0 < n) {
            first = at(start + k0);
        } else {
            auto a = at(start), b = at(start + 1);
            first = {(a.first + b.first) / 2, (a.second + b.second) / 2};
            k0 = 0;
        }
        std::pair<float, float> pen = first;
        bool hasControl = false;
        std::pair<float, float> control;
        auto curveTo = [&](std::pair<float, float> p) {
            if (!hasControl) {
                acc.Line(pen.first, pen.second, p.first, p.second);
            } else {
                const float ddx = pen.first - 2 * control.first + p.first;
                const float ddy = pen.second - 2 * control.second + p.second;
                const float dd = std::sqrt(ddx * ddx + ddy * ddy);
                const int steps =
                    std::clamp(static_cast<int>(std::ceil(std::sqrt(dd * 2.5f))), 1, 32);
                std::pair<float, float> q = pen;
                for (int s = 1; s <= steps; ++s) {
                    const float t = static_cast<float>(s) / static_cast<float>(steps), u = 1 - t;
                    const std::pair<float, float> r{
                        u * u * pen.first + 2 * u * t * control.first + t * t * p.first,
                        u * u * pen.second + 2 * u * t * control.second + t * t * p.second};
                    acc.Line(q.first, q.second, r.first, r.second);
                    q = r;
                }
            }
            pen = p;
            hasControl = false;
        };
        for (int step = 1; step <= n; ++step) {
            const int k = start + (k0 + step) % n;
            const auto p = at(k);
            if (on[k]) {
                curveTo(p);
            } else if (hasControl) {
                curveTo({(control.first + p.first) / 2, (control.second + p.second) / 2});
                control = p;
                hasControl = true;
            } else {
                control = p;
                hasControl = true;
            }
        }
        if (hasControl || pen != first) curveTo(first);
        start = end;
    }
}

}  // namespace

void Fill(const Layout& layout, std::vector<std::uint8_t>& mask) {
    if (layout.w <= 0 || layout.h <= 0) {
        mask.clear();
        return;
    }
    const FaceData& f = FaceOf(layout.bold);
    const float scale = static_cast<float>(layout.px) / static_cast<float>(f.unitsPerEm);
    Accumulator acc(layout.w, layout.h);
    for (const PlacedGlyph& g : layout.glyphs)
        Outline(f, g.glyph, static_cast<float>(g.x), static_cast<float>(g.baseline), scale, acc);
    acc.Resolve(mask);
}

}  // namespace rally::text
