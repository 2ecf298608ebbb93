// Where a resize puts the ball: the same place relative to the paddles and bars.
#include "arena/resize_keeper.h"

#include <gtest/gtest.h>

namespace rally {
namespace {

TEST(ResizeKeeper, TheBallKeepsItsPlaceAgainstThePaddleAndBar) {
    // Distances from the centre on one side; the paddle's reach 0.4, the ball's radius 0.2.
    struct Case {
        const char* where;
        float x, paddle0, bar0, paddle1, bar1;
        float to;
    } cases[] = {
        {"in front: the same share of the way", 2.3f, 5, 6.5f, 2, 3, 0.8f},
        {"at the centre", 0, 5, 6.5f, 2, 3, 0},
        {"beside: the same distance from it", 5.1f, 5, 6.5f, 2, 3, 2.1f},
        {"behind: the same share of the room", 6.0f, 5, 6.5f, 2, 3, 2.4f + 0.6f * 0.4f / 0.9f},
        {"beyond the bar: back inside it", 7.0f, 5, 6.5f, 2, 3, 2.8f},
        {"behind, with no room for it there: in front", 6.0f, 5, 6.5f, 2, 2.5f, 1.6f},
        {"beside, with no room behind: in front", 5.1f, 5, 6.5f, 2, 2.5f, 1.6f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ResizeKeeper::MapAcross(c.x, c.paddle0, c.bar0, c.paddle1, c.bar1, 0.4f, 0.2f),
                    c.to, 1e-4)
            << c.where;
}

}  // namespace
}  // namespace rally
