// Edge coverage: each pixel gets the share of its square that an outline
// covers, and round shapes come out as their true curves at every size.
#include "engine/sdl/sdl_coverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/sdl/sdl_shapes.h"
#include "engine/sdl/true_shapes.h"

namespace rally::sdl {
namespace {

using testing::CircleSpan;
using testing::RoundRectSpan;
using testing::TrueCover;

// Checks a coverage grid against answers found another way: by hand for straight-edged loops, from
// the true-shape helpers and area formulas for round ones. Both tests take the same path: Reset
// sizes the grid, Add takes the outline loops, and At reads back one pixel's share. One grid
// serves every case of a test, so Reset must also clear what the case before left. A loop holds
// its corners, a point inside it and a hole flag; this helper uses the middle of the box as that
// point.
OutlineLoop Box(float x0, float y0, float x1, float y1, bool hole = false) {
    return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, {(x0 + x1) / 2, (y0 + y1) / 2}, hole};
}

TEST(Coverage, StraightEdgesCoverTheirShareOfEachPixel) {
    struct Probe {
        int x, y;
        float cover;
    };
    struct Case {
        const char* what;
        std::vector<OutlineLoop> loops;
        std::vector<Probe> probes;
    };
    // Reversing the corners turns the winding round. The expected shares stay the same, so
    // coverage must not depend on which way a loop is walked.
    OutlineLoop backwards = Box(2.3f, 1.25f, 7.6f, 4);
    std::reverse(backwards.pts.begin(), backwards.pts.end());
    // Shares multiply where two edges cross a pixel. The left side at 2.3 leaves 0.7 of column 2,
    // the top at 1.25 leaves 0.75 of row 1, so the corner pixel (2, 1) gets 0.7 * 0.75 = 0.525.
    // The bottom lies exactly on 4, so row 4 gets nothing.
    const std::vector<Probe> box = {{2, 2, 0.7f}, {3, 2, 1},     {7, 2, 0.6f},         {8, 2, 0},
                                    {1, 2, 0},    {4, 1, 0.75f}, {2, 1, 0.7f * 0.75f}, {4, 4, 0}};
    // The box inside one pixel covers 0.5 * 0.4 = 0.2 of it. The diagonal runs along x + y = 8,
    // which cuts pixels (3, 4) and (7, 0) corner to corner and so halves them.
    const Case cases[] = {
        {"fractional sides", {Box(2.3f, 1.25f, 7.6f, 4)}, box},
        {"walked the other way round", {backwards}, box},
        {"inside one pixel", {Box(3.2f, 2.2f, 3.7f, 2.6f)}, {{3, 2, 0.2f}, {2, 2, 0}, {4, 2, 0}}},
        {"a diagonal",
         {{{{0, 0}, {8, 0}, {0, 8}}, {2, 2}}},
         {{0, 0, 1}, {3, 3, 1}, {3, 4, 0.5f}, {7, 0, 0.5f}, {4, 4, 0}}},
        {"a hole cut out",
         {Box(1, 1, 9, 5), Box(3.5f, 2, 6, 4, true)},
         {{2, 2, 1}, {3, 2, 0.5f}, {4, 3, 0}, {6, 3, 1}, {5, 4, 1}}},
        {"reaching past the grid", {Box(-3, -2, 4.5f, 3)}, {{0, 0, 1}, {4, 1, 0.5f}, {5, 1, 0}}},
    };
    Coverage cov;
    for (const Case& c : cases) {
        cov.Reset(10, 6);
        cov.Add(c.loops);
        for (const Probe& p : c.probes)
            EXPECT_NEAR(cov.At(p.x, p.y), p.cover, 1e-5f)
                << c.what << ", pixel " << p.x << "," << p.y;
    }
}

// Round shapes from their outlines, against the true curves: every pixel at
// its true share, the area and the centre where they belong, and the edge
// fading steadily outwards.
TEST(Coverage, RoundShapesMatchTheirTrueCurvesAtEverySize) {
    struct Case {
        Figure shape;
        float w, h;
        float cx, cy;  // pixels, y down
    } cases[] = {
        {Figure::Circle, 5, 5, 5, 5},
        {Figure::Circle, 40, 40, 30.25f, 29.5f},
        {Figure::Circle, 400, 400, 210.37f, 209.81f},
        {Figure::Circle, 1400, 1400, 710.5f, 709.25f},
        {Figure::RoundRect, 30, 12, 20.5f, 10.75f},
        {Figure::RoundRect, 900, 340, 460.25f, 180.5f},
        {Figure::Ring, 400, 400, 210.37f, 209.81f},
        {Figure::Frame, 200, 80, 110.75f, 50.5f},
    };
    constexpr double kPi = std::numbers::pi;
    Coverage cov;
    std::vector<OutlineLoop> loops;
    for (const Case& c : cases) {
        const std::string what = "shape " + std::to_string(static_cast<int>(c.shape)) + " " +
                                 std::to_string(c.w) + " x " + std::to_string(c.h);
        // The grid is the shape plus the same whole-pixel margin on both sides. For the 40-pixel
        // circle at 30.25 the margin is 10, giving 60 columns for a shape that ends at 50.25.
        const int gw = static_cast<int>(c.w) + 2 * static_cast<int>(c.cx - c.w / 2);
        const int gh = static_cast<int>(c.h) + 2 * static_cast<int>(c.cy - c.h / 2);
        // The true shape: its outline, less the inner one of a ring or a frame.
        const bool round = c.shape == Figure::Circle || c.shape == Figure::Ring;
        const double side = std::min(c.w, c.h), rr = 0.3 * side;  // corners
        // Thickness of the band: 0.12 * 400 = 48 for the ring, 0.04 * 80 = 3.2 for the frame. Zero
        // means a solid shape, and the inner outline is then left out of the sums below.
        const double t = c.shape == Figure::Ring    ? 0.12 * side
                         : c.shape == Figure::Frame ? std::min(std::max(0.04 * side, 2.0), side / 2)
                                                    : 0;
        // Insetting shrinks the corner radius by the same amount as the sides, down to square
        // corners, so the inner outline stays parallel to the outer.
        auto span = [&](double inset) {
            return round ? CircleSpan(c.cx, c.cy, c.w / 2 - inset)
                         : RoundRectSpan(c.cx, c.cy, c.w - 2 * inset, c.h - 2 * inset,
                                         std::max(rr - inset, 0.0));
        };
        auto areaOf = [&](double inset) {
            // A corner of radius k fills only a quarter disc of its k by k square, so the four
            // together lose (4 - pi) * k * k.
            const double w = c.w - 2 * inset, h = c.h - 2 * inset, k = std::max(rr - inset, 0.0);
            return round ? kPi * w * w / 4 : w * h - (4 - kPi) * k * k;
        };
        auto perimeterOf = [&](double inset) {
            // A corner swaps 2k of straight edge for an arc of pi * k / 2, which over four corners
            // shortens the outline by (8 - 2 * pi) * k.
            const double w = c.w - 2 * inset, h = c.h - 2 * inset, k = std::max(rr - inset, 0.0);
            return round ? kPi * w : 2 * (w + h) - (8 - 2 * kPi) * k;
        };
        const auto outer = span(0), inner = span(t);
        auto truth = [&](int x, int y) {
            return TrueCover(outer, x, y) - (t > 0 ? TrueCover(inner, x, y) : 0);
        };
        const double trueArea = areaOf(0) - (t > 0 ? areaOf(t) : 0);
        const double perimeter = perimeterOf(0) + (t > 0 ? perimeterOf(t) : 0);
        cov.Reset(gw, gh);
        // The -1 flips the shape's y to the grid's, and the last two values place its centre.
        ShapeOutline(c.shape, c.w, c.h, Affine{1, 0, 0, -1, c.cx, c.cy}, loops);
        cov.Add(loops);
        double area = 0, mx = 0, my = 0, worst = 0;
        int fractional = 0, rising = 0;
        for (int y = 0; y < gh; ++y) {
            float prev = 0;
            bool wasOutward = false;
            for (int x = 0; x < gw; ++x) {
                const float a = cov.At(x, y);
                area += a;
                // Weighted by pixel centres, hence the 0.5; divided by the area at the end, these
                // sums give the centroid.
                mx += a * (x + 0.5);
                my += a * (y + 0.5);
                if (a > 0 && a < 1) {
                    ++fractional;
                    worst = std::max(worst, std::fabs(a - truth(x, y)));
                }
                // Towards the middle of a row coverage only grows, past it only falls.
                const bool outward = static_cast<float>(x) + 0.5f > c.cx;
                // Solid shapes only, as a hole makes coverage fall and rise again. The first pixel
                // past the centre is skipped because its neighbour belongs to the other half of
                // the row.
                if (t == 0 && outward == wasOutward &&
                    (outward ? a > prev + 1e-4f : a < prev - 1e-4f))
                    ++rising;
                prev = a;
                wasOutward = outward;
            }
        }
        EXPECT_LT(worst, 0.08) << what << ": a pixel's share is off the true curve's";
        // A row through the shape meets a left and a right edge, so about two in-between pixels
        // per row is the least to expect.
        EXPECT_GT(fractional, 2 * c.h) << what << ": the edge has no in-between pixels";
        EXPECT_EQ(rising, 0) << what << ": coverage steps back along a row";
        // The slack grows with the outline's length, as if the whole edge were 0.05 pixel out:
        // about 6.3 pixels of area for the 40-pixel circle.
        EXPECT_NEAR(area, trueArea, 0.05 * perimeter) << what;
        EXPECT_NEAR(mx / area, c.cx, 0.01) << what;
        EXPECT_NEAR(my / area, c.cy, 0.01) << what;
    }
}

}  // namespace
}  // namespace rally::sdl
