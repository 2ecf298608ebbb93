// The computer's paddle in both modes, through the real frame loop at 60 fps.
#include "paddles/ai_movement.h"

#include <set>

#include "common/rules.h"
#include "paddle_arena.h"

namespace rally::testing {
namespace {

constexpr float kDt = 1.0f / 60;

template <class Mode>
class ComputerPaddle : public ::testing::Test {};
using Modes = ::testing::Types<TimerMode, KnockoutMode>;
TYPED_TEST_SUITE(ComputerPaddle, Modes);

void PlaceBall(SceneObject& ball, float x, float y) {
    ball.transform().SetPosition({x, y, 0});
}

// The right paddle runs the computer; the first frame (ball resting at the
// centre) only starts it, then `speed` is set to a known value.
template <class Mode>
void StartRight(PaddleArena<Mode>& a, float speed) {
    a.computer[1]->SetEnabled(true);
    a.run.Step();
    // The first frame draws a random speed, so the known value has to be set after it or the draw
    // would replace it.
    a.computer[1]->speed = speed;
}

TYPED_TEST(ComputerPaddle, FollowsOnlyABallInPlay) {
    struct Case {
        const char* what;
        float bx, by;
        bool follows;
    };
    // Following needs y strictly between -3.8 and 3.8 and neither coordinate exactly 0. The ball's
    // side doesn't matter: the right paddle also follows at x -3.
    const Case cases[] = {
        {"ball in play above", 3, 2, true},
        {"ball in play below", -3, -2, true},
        {"just inside the top", 3, 3.79f, true},
        {"just inside the bottom", 3, -3.79f, true},
        {"y exactly 0", 3, 0, false},
        {"x exactly 0", 0, 2, false},
        {"at the top gate", 3, 3.8f, false},
        {"at the bottom gate", 3, -3.8f, false},
        {"beyond the top gate", 3, 4.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaddleArena<TypeParam> a(1.0f);
        // With speed 6 the paddle at 1 moves to 1.1 for a ball at 2, since 6/60 of the gap of 1 is
        // 0.1.
        StartRight(a, 6);
        PlaceBall(*a.ball, c.bx, c.by);
        a.run.Step();
        // 6 per second at 60 frames covers a tenth of the gap.
        float eased = 1 + (c.by - 1) * 6 * kDt;
        EXPECT_NEAR(a.Y(1), c.follows ? eased : 1.0f, kTol);
        // The eased height is worked out even when it isn't used: for a ball at 4.5 the target is
        // 1 + 3.5 x 0.1 = 1.35 while the paddle stays at 1.
        EXPECT_NEAR(a.computer[1]->targetpos.y, eased, kTol);
        EXPECT_EQ(a.Pos(1).z, 0);
        EXPECT_NEAR(a.Y(0), 1.0f, kTol);  // the left paddle's computer is off
    }
}

// The order matters: the limit bounds where a follow starts from, not where it ends, so a paddle
// may finish a frame outside the limit.
TYPED_TEST(ComputerPaddle, HeightLimitAppliesBeforeTheFollow) {
    const float lim = TypeParam::kAiLimit;
    for (float sign : {1.0f, -1.0f}) {
        SCOPED_TRACE(sign > 0 ? "top" : "bottom");
        {
            SCOPED_TRACE("outside at start, ball at rest: pulled to the limit");
            PaddleArena<TypeParam> a(5 * sign);
            a.computer[1]->SetEnabled(true);
            a.run.Step();
            // The paddle began at 5 or -5, and a resting ball gives no follow, so this move comes
            // from the limit alone.
            EXPECT_NEAR(a.Y(1), lim * sign, kTol);
            EXPECT_EQ(a.Pos(1).z, 0);
        }
        {
            SCOPED_TRACE("outside at start, ball in play: eased from the limit");
            PaddleArena<TypeParam> a(5 * sign);
            PlaceBall(*a.ball, 3, 2 * sign);
            a.computer[1]->SetEnabled(true);
            a.run.Step();
            // The speed is read after the step because that same frame drew it. A draw of 6 would
            // take the paddle a tenth of the way from the limit to 2.
            float speed = a.computer[1]->speed;
            EXPECT_NEAR(a.Y(1), (lim + (2 - lim) * speed * kDt) * sign, kTol);
        }
        {
            SCOPED_TRACE("a jump past the limit is pulled back next frame");
            PaddleArena<TypeParam> a(0);
            StartRight(a, 100);  // 100 x 1/60 > 1: the paddle takes the ball's height
            PlaceBall(*a.ball, 3, 3.7f * sign);
            a.run.Step();
            EXPECT_NEAR(a.Y(1), 3.7f * sign, kTol);
            // A ball at the centre is not in play, so nothing but the limit can move the paddle in
            // the next frame.
            PlaceBall(*a.ball, 0, 0);
            a.run.Step();
            EXPECT_NEAR(a.Y(1), lim * sign, kTol);
        }
    }
}

TYPED_TEST(ComputerPaddle, SpeedIsDrawnOnceFromTheModesRange) {
    struct Case {
        bool compvscomp;
        std::set<float> range;
    };
    // The speeds are whole numbers held exactly by a float, so the sets can be compared without a
    // tolerance.
    const Case cases[] = {{true, {5, 6, 7, 8, 9}}, {false, {6, 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compvscomp ? "computer against computer" : "against a person");
        std::set<float> seen;
        // Sixty fixed seeds make the result repeatable and give each speed many chances to turn
        // up. The sets must match exactly, so a missing speed fails as surely as an extra one.
        for (int seed = 0; seed < 60; ++seed) {
            PaddleArena<TypeParam> a;
            // The seed must be set before the first frame, which is when the draw happens.
            a.engine.random().Seed(static_cast<std::uint64_t>(seed));
            a.gm->compvscomp = c.compvscomp;
            a.computer[0]->SetEnabled(true);
            a.run.Step();
            float drawn = a.computer[0]->speed;
            seen.insert(drawn);
            a.run.RunFrames(5);
            EXPECT_EQ(a.computer[0]->speed, drawn);  // not drawn again
        }
        EXPECT_EQ(seen, c.range);
    }
}

TEST(ComputerPaddleTimer, SpeedStepsAtFortyAndTwentySeconds) {
    constexpr float kMarker = 6.5f;  // a speed no step or draw produces
    struct Case {
        float timer;
        bool compvscomp;
        float expect;
    };
    constexpr float first = rules::kFirstStepSpeed, second = rules::kSecondStepSpeed;
    // A step holds for a whole second: 40.0 and 40.9 both set the first speed, while 41.0 and
    // 39.99 leave the marker alone. With two computers playing, neither step applies.
    const Case cases[] = {
        {40.9f, false, first},    {40.0f, false, first},  {39.99f, false, kMarker},
        {41.0f, false, kMarker},  {20.0f, false, second}, {20.99f, false, second},
        {19.99f, false, kMarker}, {40.5f, true, kMarker}, {20.5f, true, kMarker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "timer " << c.timer << " cvc " << c.compvscomp);
        PaddleArena<TimerMode> a;  // the ball rests: the steps don't wait for a follow
        a.gm->compvscomp = c.compvscomp;
        // The first frame's draw is over before the marker and the timer are set, so a changed
        // speed can come only from the step under test.
        StartRight(a, kMarker);
        a.gm->timer = c.timer;
        a.run.Step();
        EXPECT_EQ(a.computer[1]->speed, c.expect);
    }
}

}  // namespace
}  // namespace rally::testing
