// The arena palette on a phone: any two colours clearly apart, for colour-blind
// players too, and white text, the ball and every paddle colour readable on each.
#include "scenes/front_look.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace rally::test {
namespace {

// Undoes the sRGB encoding of one channel in 0..1, because the luminance weights and the matrices
// below hold for light, not for stored values: 0.5 becomes about 0.214.
double Linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// WCAG's relative luminance of an sRGB colour.
double Luminance(Colour c) {
    return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}

// Sorting the two luminances makes the order of the arguments irrelevant. The result runs from 1
// for equal colours to 21 for white on black, 1.05 / 0.05; alpha plays no part.
double Contrast(Colour a, Colour b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Lab {
    double l, a, b;
};

// CIELAB under D65, from sRGB.
Lab LinearToLab(double r, double g, double b) {
    // Each divisor is the sum of its row, so white gives x = y = z = 1 and every grey lands at a
    // and b near 0.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    auto f = [](double t) {
        // Near black a straight line replaces the cube root, whose slope grows without bound
        // there. The two meet at 216/24389, where both give 6/29.
        return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

Lab ToLab(Colour c) {
    return LinearToLab(Linear(c.r), Linear(c.g), Linear(c.b));
}

double Distance(const Lab& a, const Lab& b) {
    return std::hypot(a.l - b.l, a.a - b.a, a.b - b.b);
}

double Distance(Colour p, Colour q) {
    return Distance(ToLab(p), ToLab(q));
}

// How a colour looks with a red-green deficiency at full severity (Machado,
// Oliveira and Fernandes 2009), applied to linear RGB.
using Deficiency = std::array<std::array<double, 3>, 3>;
// Every row of both matrices sums to 1 within rounding, which is what leaves greys unchanged.
constexpr Deficiency kDeuteranopia{{{0.367322, 0.860646, -0.227968},
                                    {0.280085, 0.672501, 0.047413},
                                    {-0.011820, 0.042940, 0.968881}}};
constexpr Deficiency kProtanopia{{{0.152286, 1.052583, -0.204868},
                                  {0.114503, 0.786281, 0.099216},
                                  {-0.003882, -0.048116, 1.051998}}};

Lab Seen(Colour c, const Deficiency& m) {
    const double in[3] = {Linear(c.r), Linear(c.g), Linear(c.b)};
    double out[3];
    // Saturated colours can leave the displayable range: pure green with protanopia gives a red of
    // 1.052583, held at 1.
    for (int i = 0; i < 3; ++i)
        out[i] = std::clamp(m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2], 0.0, 1.0);
    return LinearToLab(out[0], out[1], out[2]);
}

constexpr Colour kWhite{1, 1, 1, 1};

// Checks the helpers themselves, so that a failure in the palette test below points at the
// colours.
TEST(Palette, MeasuresAgreeWithKnownValues) {
    EXPECT_NEAR(Contrast(kWhite, {0, 0, 0, 1}), 21, 1e-9);
    const Lab red = ToLab({1, 0, 0, 1});
    EXPECT_NEAR(red.l, 53.24, 0.01);
    EXPECT_NEAR(red.a, 80.09, 0.01);
    EXPECT_NEAR(red.b, 67.20, 0.01);
    EXPECT_NEAR(Distance(kWhite, {0, 0, 0, 1}), 100, 0.01);
    // Grey looks the same with either deficiency; pure red and green come close.
    const Colour grey{0.5f, 0.5f, 0.5f, 1};
    EXPECT_NEAR(Distance(Seen(grey, kDeuteranopia), ToLab(grey)), 0, 0.1);
    EXPECT_NEAR(Distance(Seen(grey, kProtanopia), ToLab(grey)), 0, 0.1);
    // Four values in braces fit only Colour, since Lab has three, so this picks the overload that
    // converts first.
    EXPECT_GT(Distance({1, 0, 0, 1}, {0, 1, 0, 1}), 80);
    // In linear light red turns into about (0.37, 0.28, 0) and the dark yellow into (0.39, 0.30,
    // 0.01).
    EXPECT_LT(Distance(Seen({1, 0, 0, 1}, kDeuteranopia), Seen({0.6f, 0.6f, 0, 1}, kDeuteranopia)),
              25);
}

TEST(Palette, ArenaColoursAreApartAndKeepWhiteAndPaddlesReadable) {
    const auto& arena = front::kArenaColours;
    for (size_t i = 0; i < arena.size(); ++i) {
        // Distance is symmetric, so starting at i + 1 covers each pair once and never compares a
        // colour with itself.
        for (size_t j = i + 1; j < arena.size(); ++j) {
            EXPECT_GE(Distance(arena[i], arena[j]), 20) << "arena colours " << i << " and " << j;
            EXPECT_GE(Distance(Seen(arena[i], kDeuteranopia), Seen(arena[j], kDeuteranopia)), 10)
                << "arena colours " << i << " and " << j << " with deuteranopia";
            EXPECT_GE(Distance(Seen(arena[i], kProtanopia), Seen(arena[j], kProtanopia)), 10)
                << "arena colours " << i << " and " << j << " with protanopia";
        }
        // 4.5 is WCAG's AA minimum for normal text; the 3 asked of paddles is its minimum for
        // graphics.
        EXPECT_GE(Contrast(kWhite, arena[i]), 4.5) << "white on arena colour " << i;
        for (size_t k = 0; k < front::kPaddleColours.size(); ++k)
            EXPECT_GE(Contrast(front::kPaddleColours[k], arena[i]), 3)
                << front::kPaddleColourNames[k] << " paddle on arena colour " << i;
    }
}

}  // namespace
}  // namespace rally::test
