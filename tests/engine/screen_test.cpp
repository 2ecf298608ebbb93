// The screen's size and the range of sizes a game supports.
#include <gtest/gtest.h>

#include "engine/engine.h"

namespace rally {
namespace {

constexpr ScreenRange kRange{480, 240, 12800, 3200, 0.45, 4.0};

TEST(ScreenRange, SizesOutsideGoToTheNearestSizeInside) {
    struct Case {
        int w, h;
        int nw, nh;
    } cases[] = {
        {1280, 720, 1280, 720},  // inside: kept
        {480, 240, 480, 240},    // a corner
        {1, 1, 480, 240},        // below both minimums
        {40, 30, 480, 240},
        {1000, 100, 1000, 250},     // too low, then too wide: the height gives way
        {20000, 240, 12800, 3200},  // too wide and too low: the width alone cannot
        {100, 1000, 480, 1000},     // too narrow: the width minimum is enough
        {1080, 16384, 1440, 3200},  // too tall: the height maximum, then the width
        {1000, 3000, 1350, 3000},   // too narrow: the width gives way
        {16384, 1080, 12800, 3200},
    };
    for (const Case& c : cases) {
        auto [w, h] = kRange.Nearest(c.w, c.h);
        EXPECT_TRUE(kRange.Contains(w, h)) << c.w << "x" << c.h << " -> " << w << "x" << h;
        EXPECT_EQ(w, c.nw) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.nh) << c.w << "x" << c.h;
    }
}

TEST(Screen, AResizeOutsideTheRangeIsTakenToItsNearestSizeWithOneLogLine) {
    Engine e;
    e.screen().SetSupportedRange(kRange);
    e.screen().RequestSize(40, 30);
    e.RunFrame(0);
    EXPECT_EQ(e.screen().width(), 480);
    EXPECT_EQ(e.screen().height(), 240);
    ASSERT_EQ(e.log().lines().size(), 1u);
    EXPECT_EQ(e.log().lines()[0], "screen 40x30 is outside the supported range; using 480x240");
    auto resizes = e.trace().Find("resize");
    ASSERT_EQ(resizes.size(), 1u);
    EXPECT_EQ(resizes[0].field("width"), "480");
    e.screen().RequestSize(800, 600);
    e.RunFrame(0);
    EXPECT_EQ(e.screen().width(), 800);
    EXPECT_EQ(e.log().lines().size(), 1u);
}

}  // namespace
}  // namespace rally
