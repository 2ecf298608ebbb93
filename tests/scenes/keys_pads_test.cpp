// Keys, game pads and the mouse in the real match scenes, fed as script lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/rules.h"
#include "engine/physics.h"
#include "scenes/match_fixture.h"

namespace rally::testing {
namespace {

namespace t = tuning;

// Feeds script lines as the headless runner would, at the runner's current time.
void Feed(HeadlessRunner& r, const std::string& lines) {
    std::vector<ScriptEvent> script;
    std::string err;
    ASSERT_TRUE(ParseScript(lines, script, err)) << err;
    for (ScriptEvent& ev : script) ev.t += r.now();
    r.SetScript(script);
}

// ---------------------------------------------------------------------------
// Which paddle each key pair and each pad drives.

struct SteerCase {
    const char* what;
    Sides sides;
    const char* lines;  // times from 0; the paddles are read 0.2 s in
    int left, right;    // the way each paddle goes: 1 up, -1 down, 0 still
};

class SteerTest : public MatchTest, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(SteerTest, EachInputMovesOnlyThePaddlesItDrives) {
    const SteerCase& c = GetParam();
    Open(scenes::KnockoutMatch, c.sides);
    HeadlessRunner r(e, 60);
    r.RunFrames(2);
    const float y0[2] = {Pos("Player 1").y, Pos("Player 2").y};
    Feed(r, c.lines);
    r.RunSeconds(0.2);
    const float dy[2] = {Pos("Player 1").y - y0[0], Pos("Player 2").y - y0[1]};
    const int want[2] = {c.left, c.right};
    for (int s = 0; s < 2; ++s) {
        if (want[s] == 0)
            EXPECT_EQ(dy[s], 0) << "paddle " << s + 1;
        else
            EXPECT_GT(dy[s] * static_cast<float>(want[s]), 1.0f) << "paddle " << s + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, SteerTest,
    ::testing::Values(SteerCase{"TwoW", kTwoPeople, "0 key down W", 1, 0},
                      SteerCase{"TwoS", kTwoPeople, "0 key down S", -1, 0},
                      SteerCase{"TwoUp", kTwoPeople, "0 key down Up", 0, 1},
                      SteerCase{"TwoDown", kTwoPeople, "0 key down Down", 0, -1},
                      SteerCase{"TwoBothOfAPair", kTwoPeople, "0 key down W\n0 key down S", 0, 0},
                      SteerCase{"TwoOneEach", kTwoPeople, "0 key down S\n0 key down Up", -1, 1},
                      SteerCase{"OneLeftArrows", kPersonLeft, "0 key down Up", 1, 0},
                      SteerCase{"OneRightWS", kPersonRight, "0 key down S", 0, -1},
                      SteerCase{"OneOpposingPairs", kPersonRight, "0 key down W\n0 key down Down",
                                0, 0},
                      SteerCase{"OnePadStickLeftOfTwo", kTwoPeople,
                                "0 pad 0 connect\n0 pad 0 axis lefty -1", 1, 0},
                      SteerCase{"OnePadDpadRightPerson", kPersonRight,
                                "0 pad 2 connect\n0 pad 2 button dpdown down", 0, -1},
                      SteerCase{"StickInsideDeadZone", kPersonLeft,
                                "0 pad 0 connect\n0 pad 0 axis lefty 0.2", 0, 0},
                      SteerCase{"SecondPadRight", kTwoPeople,
                                "0 pad 0 connect\n0 pad 1 connect\n0 pad 1 button dpup down", 0, 1},
                      SteerCase{"FirstOfTwoPadsLeft", kTwoPeople,
                                "0 pad 0 connect\n0 pad 1 connect\n0 pad 0 axis lefty 1", -1, 0},
                      SteerCase{"EitherPadOnePerson", kPersonLeft,
                                "0 pad 0 connect\n0 pad 1 connect\n0 pad 1 axis lefty -1", 1, 0},
                      SteerCase{"LeftPadGoneRightTakesLeft", kTwoPeople,
                                "0 pad 0 connect\n0 pad 1 connect\n0 pad 0 disconnect\n"
                                "0 pad 1 button dpup down",
                                1, 0}),
    [](const auto& c) { return std::string(c.param.what); });

// Held keys stop the paddle at its limits, as a drag does.
TEST_F(MatchTest, AHeldKeyStopsThePaddleAtItsLimit) {
    for (int scene : {scenes::TimerMatch, scenes::KnockoutMatch}) {
        Open(scene, kTwoPeople);
        HeadlessRunner r(e, 60);
        Feed(r, "0 key down W\n0 key down Down");
        r.RunSeconds(1.5);
        EXPECT_FLOAT_EQ(Pos("Player 1").y, rules::kPaddleLimit);
        EXPECT_FLOAT_EQ(Pos("Player 2").y, -rules::kPaddleLimit);
        // Released, a paddle stays where it stopped.
        Feed(r, "0 key up W");
        r.RunSeconds(0.3);
        EXPECT_FLOAT_EQ(Pos("Player 1").y, rules::kPaddleLimit);
    }
}

// A pad unplugged mid-move leaves its paddle where it was.
TEST_F(MatchTest, APadUnpluggedMidMoveStopsItsPaddle) {
    Open(scenes::TimerMatch, kPersonLeft);
    HeadlessRunner r(e, 60);
    Feed(r, "0 pad 0 connect\n0 pad 0 axis lefty 1\n0.2 pad 0 disconnect");
    r.RunSeconds(0.25);
    const float stopped = Pos("Player 1").y;
    EXPECT_LT(stopped, -1);
    r.RunSeconds(0.3);
    EXPECT_EQ(Pos("Player 1").y, stopped);
}

// ---------------------------------------------------------------------------
// Two people, one with the mouse: the press moves the paddle of the half
// where it began, even when dragged across the middle.

TEST_F(MatchTest, TheMouseIsOneMoreTouchForTheHalfWhereItsPressBegan) {
    for (int start : {0, 1}) {
        Open(scenes::KnockoutMatch, kTwoPeople);
        HeadlessRunner r(e, 60);
        r.RunFrames(2);
        const float w = static_cast<float>(e.screen().width());
        const float h = static_cast<float>(e.screen().height());
        const char* mine = start == 0 ? "Player 1" : "Player 2";
        const char* other = start == 0 ? "Player 2" : "Player 1";
        e.input().PointerDown({(start == 0 ? 0.3f : 0.7f) * w, 0.6f * h});
        r.RunFrames(2);
        EXPECT_NEAR(Pos(mine).y, ScreenAt(0, 0.6f).y, 1e-4) << mine;
        e.input().PointerMove({(start == 0 ? 0.8f : 0.2f) * w, 0.35f * h});
        r.RunFrames(2);
        EXPECT_NEAR(Pos(mine).y, ScreenAt(0, 0.35f).y, 1e-4) << mine;
        EXPECT_EQ(Pos(other).y, 0) << other;
        // A finger on the other half moves the other paddle meanwhile.
        e.input().TouchDown(3, {(start == 0 ? 0.9f : 0.1f) * w, 0.8f * h});
        r.RunFrames(2);
        EXPECT_NEAR(Pos(other).y, ScreenAt(0, 0.8f).y, 1e-4) << other;
        EXPECT_NEAR(Pos(mine).y, ScreenAt(0, 0.35f).y, 1e-4) << mine;
        e.input().TouchUp(3);
        e.input().PointerUp();
        r.RunFrames(2);
    }
}

// ---------------------------------------------------------------------------
// A person on the keys against the computer: a simple player who steers
// towards where the ball will cross their paddle's line wins the match.

// Where a ball at `p` moving at `v` crosses x = `lineX`, bouncing off the walls.
float Crossing(Vec3 p, Vec2 v, float lineX) {
    if (v.x == 0 || (lineX - p.x) / v.x < 0) return 0;
    const float face = t::kWallFace - t::kBallRadius;
    float y = p.y + v.y * (lineX - p.x) / v.x;
    // Unfold the reflections between the two faces.
    const float span = 2 * face;
    float u = std::fmod(y + face, 2 * span);
    if (u < 0) u += 2 * span;
    return u <= span ? u - face : 3 * face - u;
}

TEST_F(MatchTest, APlayerOnTheKeysBeatsTheComputer) {
    Open(scenes::KnockoutMatch, kPersonLeft);
    HeadlessRunner r(e, 60);
    bool up = false, down = false;
    std::string outside;
    auto set = [&](Key k, bool& held, bool want) {
        if (held == want) return;
        held = want;
        if (want)
            e.input().KeyDown(k);
        else
            e.input().KeyUp(k);
    };
    bool ended = r.RunUntil(
        [&] {
            if (!InMatch()) return true;
            if (outside.empty()) outside = BallOutside();
            SceneObject* ball = e.FindByTag(tags::Ball);
            const Vec3 paddle = Pos("Player 1");
            const Vec2 v = ball->Get<Body>()->linearVelocity();
            const float aim = v.x < 0 ? Crossing(ball->transform().position(), v, paddle.x) : 0;
            set(Key::W, up, paddle.y < aim - 0.2f);
            set(Key::S, down, paddle.y > aim + 0.2f);
            return false;
        },
        900);
    ASSERT_TRUE(ended);
    EXPECT_EQ(outside, "");
    EXPECT_TRUE(WasShown("Cross 2")) << "the computer should have lost";
    EXPECT_FALSE(WasShown("Cross 1"));
}

}  // namespace
}  // namespace rally::testing
