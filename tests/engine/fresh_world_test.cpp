#include "engine/fresh_world.h"

#include <gtest/gtest.h>

namespace rally {
namespace {

struct Thrown {
    Vec2 at, v;
    std::size_t begun;
};

// A ball thrown at a wall: it bounces back at the same speed, and the touch is told.
Thrown Throw(FreshWorld& w) {
    const int wall = w.AddBox(FreshWorld::Moves::No, {2, 0}, {0.5f, 3});
    const int ball = w.AddCircle({0, 0}, 0.2f, 0.125f, {15, 0}, true);
    for (int i = 0; i < 24; ++i) w.Step(1.0f / 120);
    EXPECT_EQ(w.begun().size(), 1u);
    if (!w.begun().empty()) {
        const auto [a, b] = w.begun()[0];
        EXPECT_TRUE((a == wall && b == ball) || (a == ball && b == wall));
    }
    return {w.position(ball), w.velocity(ball), w.begun().size()};
}

TEST(FreshWorld, ABallBouncesOffAWallAndEveryWorldStartsBare) {
    Thrown first, second, nested;
    {
        FreshWorld w;
        first = Throw(w);
    }
    {
        FreshWorld w;
        second = Throw(w);
        FreshWorld inner;  // two at once: the second lives elsewhere
        nested = Throw(inner);
    }
    EXPECT_NEAR(first.v.x, -15, 0.01f);
    EXPECT_LT(first.at.x, 1.3f);
    for (const Thrown& r : {second, nested}) {
        EXPECT_EQ(r.at, first.at);
        EXPECT_EQ(r.v, first.v);
        EXPECT_EQ(r.begun, first.begun);
    }
}

}  // namespace
}  // namespace rally
