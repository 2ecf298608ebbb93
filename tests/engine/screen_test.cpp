// The screen's size, the range of sizes a game supports, and its safe area.
#include <gtest/gtest.h>

#include <limits>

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

// The safe area takes what is set from the next frame on, refuses what cannot
// be an inset, and the interface is laid out in what is left less the
// canvas's own edge gap.
TEST(SafeArea, InsetsAreHeldToTheScreenAndFrameTheInterface) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        SafeInsets asked, kept;
        float edge;           // the canvas's gap, points
        Engine::Frame frame;  // pixels, at density 2 on 1600 x 800
    } cases[] = {
        {{}, {}, 0, {0, 0, 1600, 800}},
        {{47, 0, 47, 21}, {47, 0, 47, 21}, 0, {94, 42, 1412, 758}},
        {{47, 0, 47, 21}, {47, 0, 47, 21}, 12, {118, 66, 1364, 710}},
        {{-5, nan, 1e9f, 10}, {0, 0, 800.0f / 3, 10}, 0, {0, 20, 1600 - 1600.0f / 3, 780}},
    };
    for (const Case& c : cases) {
        Engine e;
        e.RegisterScene(0, "empty", [](Engine&) {});
        e.LoadSceneNow(0);
        e.screen().RequestSize(1600, 800);
        e.screen().RequestDensity(2);
        e.RunFrame(0.01);
        e.screen().RequestSafeInsets(c.asked);
        EXPECT_EQ(e.screen().safeInsets(), SafeInsets{}) << "before the next frame";
        e.RunFrame(0.01);
        Canvas canvas;
        canvas.edgePoints = c.edge;
        e.SetCanvas(canvas);
        const SafeInsets& k = e.screen().safeInsets();
        EXPECT_FLOAT_EQ(k.left, c.kept.left);
        EXPECT_FLOAT_EQ(k.top, c.kept.top);
        EXPECT_FLOAT_EQ(k.right, c.kept.right);
        EXPECT_FLOAT_EQ(k.bottom, c.kept.bottom);
        const Engine::Frame f = e.uiFrame();
        EXPECT_FLOAT_EQ(f.x, c.frame.x);
        EXPECT_FLOAT_EQ(f.y, c.frame.y);
        EXPECT_FLOAT_EQ(f.w, c.frame.w);
        EXPECT_FLOAT_EQ(f.h, c.frame.h);
        // Said in the trace when it changes, and only then.
        EXPECT_EQ(e.trace().Find("safe_area").size(), c.kept == SafeInsets{} ? 0u : 1u);
    }
}

}  // namespace
}  // namespace rally
