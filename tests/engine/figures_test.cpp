// The table of a game's own figures.
#include "engine/figures.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace rally {
namespace {

TEST(Figures, OnlyIdsLeftForTheGameTakeAnOutlineAndALaterOneReplacesIt) {
    // A built-in figure's id is refused, as is the one just below kFirstOwnFigure in the next
    // check, so the range open to games starts exactly at that constant.
    EXPECT_THROW(RegisterFigure(Figure::Circle, [](FigurePen&, float, float) {}),
                 std::invalid_argument);
    EXPECT_THROW(RegisterFigure(Figure{kFirstOwnFigure - 1}, [](FigurePen&, float, float) {}),
                 std::invalid_argument);
    // Some way above the first open id, and the lookup on the next line shows that an id nobody
    // registered gives a null pointer, not an error.
    const Figure own{kFirstOwnFigure + 40};
    EXPECT_EQ(RegisteredFigure(own), nullptr);
    int drawn = 0;
    RegisterFigure(own, [&](FigurePen&, float, float) { drawn = 1; });
    RegisterFigure(own, [&](FigurePen&, float, float) { drawn = 2; });
    ASSERT_NE(RegisteredFigure(own), nullptr);
    struct NoPen : FigurePen {
        void BeginLoop(Vec2, bool) override {}
        void Point(Vec2) override {}
        void RoundRectLoop(Vec2, Vec2, float) override {}
        int Segments(Vec2, float, int lo, int) const override { return lo; }
    } pen;
    (*RegisteredFigure(own))(pen, 1, 1);
    // Still 0 would mean no outline ran, and 1 that the first registration was kept.
    EXPECT_EQ(drawn, 2);
    // The table is the process's: no outline holding this test's `drawn` stays.
    RegisterFigure(own, {});
    EXPECT_EQ(RegisteredFigure(own), nullptr);
}

}  // namespace
}  // namespace rally
