// The ball in both modes, through the real frame loop and physics: the serve
// after its pause, the held horizontal speed, contacts with paddles and walls.
#include "ball/ball_movement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ball/match_fixture.h"
#include "common/rules.h"

namespace rally::testing {
namespace {

constexpr double kPause = rules::kServePause;

// Holds no state: each case builds its own MatchFixture, so no engine, flag or random draw carries
// over from one case to the next.
template <class Mode>
class BallBothModes : public ::testing::Test {};
using Modes = ::testing::Types<TimerMode, KnockoutMode>;
TYPED_TEST_SUITE(BallBothModes, Modes);

// Lets the controller allow a serve in either mode.
template <class Mode>
void AllowServe(MatchFixture<Mode>& f) {
    f.gm->gameover = false;
    // The branch is discarded for the knockout mode, so its controller needs no timer field. The
    // fixture keeps the controller disabled, so the 60 stays as set here.
    if constexpr (std::is_same_v<Mode, TimerMode>) f.gm->timer = 60;
}

// ---------------------------------------------------------------------------
// Serve

struct ServeCase {
    const char* name;
    bool leftMissed, rightMissed;
    int towards;  // -1 left and down, +1 right and up, 0 by the direction draw
};
constexpr ServeCase kServeCases[] = {
    {"after a miss on the left", true, false, -1},
    {"after a miss on the right", false, true, +1},
    {"no miss", false, false, 0},
    {"both flags up", true, true, 0},
};

// Eight seeds per case: where a flag decides, each seed must give the same direction; where none
// or both are up, the draws must decide.
TYPED_TEST(BallBothModes, ServeGoesTowardsTheSideThatMissed) {
    for (const ServeCase& c : kServeCases) {
        std::set<int> draws;
        for (std::uint64_t seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            MatchFixture<TypeParam> f;
            f.setup = [](auto& m) {
                AllowServe(m);
                m.ball->speed = 3;
            };
            f.Load(seed);
            f.run.Step();  // the ball's own first run begins its pause
            // Raised only after the first frame, because OnStart of either zone clears ballmissed
            // and would wipe out flags set in setup.
            f.left->ballmissed = c.leftMissed;
            f.right->ballmissed = c.rightMissed;
            // Waits on y because the serve's push shows there: randy is at least 1 and speed is 3,
            // so the push is never zero.
            ASSERT_TRUE(
                f.run.RunUntil([&] { return f.rb->linearVelocity().y != 0; }, kPause + 0.2));

            // A draw of 1 means left and down, 0 right and up. With randy 4 and a draw of 1, the
            // force is -1 * 4 * 3 = -12, held for one physics step.
            const int dir = c.towards != 0 ? c.towards : (f.ball->randdirection == 1 ? -1 : +1);
            draws.insert(f.ball->randdirection);
            const Vec2 v = f.rb->linearVelocity();
            // Held from the next frame.
            EXPECT_EQ(v.x, rules::kHeldSpeed * static_cast<float>(dir));
            EXPECT_NEAR(v.y, VelocityFrom(f.e, static_cast<float>(dir) * f.ball->randy * 3), 1e-4);
            // The serve takes both flags down whichever was up, so an old miss cannot steer a
            // later serve.
            EXPECT_FALSE(f.left->ballmissed);
            EXPECT_FALSE(f.right->ballmissed);
        }
        // Both values must turn up among the eight seeds, or the direction was not really drawn.
        if (c.towards == 0) {
            EXPECT_EQ(draws, (std::set<int>{0, 1})) << c.name;
        }
    }
}

// One serve per frame for ten seconds, each drawing anew.
TYPED_TEST(BallBothModes, ServeDrawsStayInTheirRanges) {
    MatchFixture<TypeParam> f;
    f.setup = [](auto& m) {
        AllowServe(m);
        m.ball->speed = 0;
    };
    f.Load();
    std::set<int> directions;
    std::set<float> xs, ys;
    // Each routine waits out the pause of 2 s, or 120 frames. The 130 frames after the last start
    // let the final serves come through.
    for (int k = 0; k < 600 + 130; ++k) {
        if (k < 600) f.ball->StartRoutine(f.ball->WaitForBallThrow());
        f.run.Step();
        // Until the first serve the fields hold their starting values, which are no draws and must
        // stay out of the sets.
        if (f.run.now() <= kPause + 0.05) continue;  // nothing served yet
        directions.insert(f.ball->randdirection);
        xs.insert(f.ball->randx);
        ys.insert(f.ball->randy);
    }
    // Comparing whole sets catches a value out of range as well as one never drawn. With even
    // draws, 600 of them leave practically no chance of missing one of nine.
    EXPECT_EQ(directions, (std::set<int>{0, 1}));
    const std::set<float> oneToNine{1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(xs, oneToNine);
    EXPECT_EQ(ys, oneToNine);
}

TYPED_TEST(BallBothModes, ServeEnablesTheShape) {
    MatchFixture<TypeParam> f;
    f.setup = [](auto& m) {
        AllowServe(m);
        // Starts disabled so that the serve has something to change. The checks then stand 0.1 s
        // before and 0.1 s after the end of the pause.
        m.circle->SetEnabled(false);
    };
    f.Load();
    f.run.RunSeconds(kPause - 0.1);
    EXPECT_FALSE(f.circle->enabled());
    f.run.RunSeconds(0.2);
    EXPECT_TRUE(f.circle->enabled());
}

TYPED_TEST(BallBothModes, NoServeOnceTheMatchIsOver) {
    MatchFixture<TypeParam> f;
    f.setup = [](auto& m) {
        AllowServe(m);
        // Has to follow AllowServe, which sets gameover to false.
        m.gm->gameover = true;
        m.circle->SetEnabled(false);
    };
    f.Load();
    f.run.Step();
    // No routine is left waiting after the first frame, so the serve is refused at the start and
    // not merely at the end of the pause.
    EXPECT_EQ(f.e.routineCount(), 0u);
    f.run.RunSeconds(kPause + 1);
    EXPECT_EQ(f.rb->linearVelocity(), (Vec2{0, 0}));
    EXPECT_FALSE(f.circle->enabled());
}

// Timer mode: the serve needs 2 s on the clock, and the countdown is held while
// the ball waits.
TEST(BallTimerServe, PausesOnlyWithTwoSecondsLeft) {
    struct Case {
        float timer;
        bool serves;
    };
    // The limit itself still serves: 2 s does, 1.999 s does not.
    for (Case c : {Case{rules::kServePause - 0.1f, false}, Case{rules::kServePause, true},
                   Case{rules::kServePause - 0.001f, false}}) {
        SCOPED_TRACE(c.timer);
        MatchFixture<TimerMode> f;
        f.setup = [&](auto& m) {
            m.gm->timer = c.timer;
            // Off the centre, so that a refused serve can be seen to leave the ball where it was.
            m.ballObject->transform().SetPosition({0.5f, -1, 0});
        };
        f.Load();
        bool waitSeenWhileResting = false, waitSeenAfter = false;
        while (f.run.now() < kPause + 1) {
            f.run.Step();
            const bool resting = f.rb->linearVelocity() == Vec2{0, 0};
            (resting ? waitSeenWhileResting : waitSeenAfter) |= f.gm->wait;
            // The last 0.02 s before the serve is left out, since the frame in which the pause
            // ends is not pinned down exactly.
            if (c.serves && f.run.now() < kPause - 0.02) {
                ASSERT_TRUE(f.gm->wait);
            }
        }
        EXPECT_EQ(waitSeenWhileResting, c.serves);
        EXPECT_FALSE(waitSeenAfter);
        EXPECT_FALSE(f.gm->wait);
        if (c.serves) {
            EXPECT_NE(f.rb->linearVelocity().x, 0);
        } else {
            EXPECT_EQ(f.rb->linearVelocity(), (Vec2{0, 0}));
            EXPECT_EQ(f.ballPosition(), (Vec3{0.5f, -1, 0}));
        }
    }
}

// Timer mode: once the time is up the ball stops where it is, for good.
TEST(BallTimerFreeze, BodyTurnsStaticWhenTimeIsUp) {
    // A clock that has run past zero has to stop the ball just as one at exactly zero does.
    for (float timeUp : {0.0f, -0.25f}) {
        MatchFixture<TimerMode> f;
        f.setup = [](auto& m) { m.gm->timer = 1.5f; };  // no serve
        f.Load();
        f.Launch({5, 3});
        f.run.RunFrames(3);
        f.gm->timer = timeUp;
        f.run.Step();
        const Vec3 stopped = f.ballPosition();
        EXPECT_EQ(f.rb->type(), BodyType::Static);
        f.gm->timer = 10;  // nothing turns it back
        f.run.RunFrames(30);
        EXPECT_EQ(f.ballPosition(), stopped);
        EXPECT_EQ(f.rb->type(), BodyType::Static);
    }
}

// ---------------------------------------------------------------------------
// Held horizontal speed

TYPED_TEST(BallBothModes, HorizontalSpeedHeldAtFifteen) {
    struct Case {
        Vec2 v;
        float expectX;
    };
    constexpr float held = rules::kHeldSpeed, fast = rules::kFastSpeed;
    // Any speed below fast other than zero becomes 15 with its sign kept, so -0.01 gives -15. Zero
    // stays zero, and fast or more is left alone, as 25 is. The vertical part never changes.
    const Case cases[] = {
        {{fast - 0.01f, 2}, held},  {{fast, 2}, fast}, {{-fast, -1}, -fast},
        {{-0.01f, 0}, -held},       {{0, 4}, 0},       {{0.5f, -3}, held},
        {{0.01f - fast, 1}, -held}, {{25, 0}, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.v.x) + ", " + std::to_string(c.v.y));
        MatchFixture<TypeParam> f;
        f.setup = [](auto& m) { m.gm->gameover = true; };
        f.Load();
        f.run.Step();
        f.rb->SetLinearVelocity(c.v);
        // One frame at 25 covers about 0.42 units, far short of the paddles at 3, so no contact
        // disturbs the result.
        f.run.Step();
        EXPECT_EQ(f.rb->linearVelocity(), (Vec2{c.expectX, c.v.y}));
    }
}

// ---------------------------------------------------------------------------
// Contacts

// Fires the ball at the paddle at `side` and waits until the push has shown.
template <class Mode>
void HitPaddle(MatchFixture<Mode>& f, int side) {
    f.run.Step();
    // Clears what the first frame recorded, so that only a sound from this contact can end the
    // wait.
    f.e.trace().Clear();
    f.Launch({rules::kHeldSpeed * static_cast<float>(side), 0});
    // The ball's centre meets the paddle at 3 - 0.15 - 0.25 = 2.6, about 0.17 s away at 15. A
    // failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(f.run.RunUntil([&] { return !Sounds(f.e).empty(); }, 1.0));
    f.run.RunFrames(2);  // the force is applied in the next physics step
}

struct PushCase {
    const char* name;
    bool playerleft, playerright;
    Vec2 paddleVy;  // vertical velocities of "Player 1" and "Player 2"
    int touched;    // -1 "Player 1", +1 "Player 2"
    int push;       // +1 up, -1 down, 0 by the coin, 2 none
};
constexpr PushCase kPushCases[] = {
    {"left person moving up, ball on the computer's paddle", true, false, {2, -3}, +1, +1},
    {"left person moving down", true, false, {-0.51f, 3}, -1, -1},
    {"right person moving up, ball on the computer's paddle", false, true, {-3, 0.51f}, -1, +1},
    {"right person moving down", false, true, {0, -2}, +1, -1},
    {"left person at exactly 0.5", true, false, {0.5f, 3}, +1, 0},
    {"left person at exactly -0.5", true, false, {-0.5f, 9}, -1, 0},
    {"right person still", false, true, {3, 0}, +1, 0},
    {"two people", true, true, {3, 3}, +1, 2},
};

TYPED_TEST(BallBothModes, PaddleContactPushedByThePersonsPaddle) {
    for (const PushCase& c : kPushCases) {
        std::set<int> coins;
        for (std::uint64_t seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            MatchFixture<TypeParam> f;
            f.setup = [&](auto& m) {
                m.gm->gameover = true;  // no serve in the way
                m.gm->playerleft = c.playerleft;
                m.gm->playerright = c.playerright;
            };
            f.Load(seed);
            // Set before the launch, so the paddles travel while the ball is on its way. At 3 a
            // touched paddle moves about 0.6 units by then, less than its half height of 1, and is
            // still hit.
            f.paddleBodies[0]->SetLinearVelocity({0, c.paddleVy.x});
            f.paddleBodies[1]->SetLinearVelocity({0, c.paddleVy.y});
            HitPaddle(f, c.touched);

            coins.insert(f.ball->i);
            // A coin of 0 pushes up, anything else down; a push of 2 is settled below with an
            // expected velocity of zero.
            int sign = c.push != 0 ? c.push : (f.ball->i == 0 ? +1 : -1);
            const float expect =
                c.push == 2 ? 0 : VelocityFrom(f.e, rules::kHeldSpeed * static_cast<float>(sign));
            EXPECT_NEAR(f.rb->linearVelocity().y, expect, 1e-4);
            EXPECT_EQ(Sounds(f.e), std::vector<std::string>{"paddle"});
            EXPECT_EQ(Vibrations(f.e), std::vector<int>{100});
            EXPECT_TRUE(f.e.log().lines().empty());
            if (c.push != 0) break;  // the coin does not matter
        }
        if (c.push == 0) {
            EXPECT_EQ(coins, (std::set<int>{0, 1})) << c.name;
        }
    }
}

// Computer against computer: a second coin, log lines, and in the knockout mode
// a second push of the same sign.
TYPED_TEST(BallBothModes, ComputerAgainstComputerContact) {
    const bool knockout = std::is_same_v<TypeParam, KnockoutMode>;
    for (int touched : {-1, +1}) {
        std::set<int> coins;
        for (std::uint64_t seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE("paddle " + std::to_string(touched) + ", seed " + std::to_string(seed));
            MatchFixture<TypeParam> f;
            f.setup = [](auto& m) {
                m.gm->gameover = true;
                m.gm->compvscomp = true;
            };
            f.Load(seed);
            f.paddleBodies[0]->SetLinearVelocity({0, 3});  // no person: paddle motion plays no part
            HitPaddle(f, touched);

            const int i = f.ball->i;
            coins.insert(i);
            std::vector<std::string> lines{"1"};
            // The second line appears only for the left paddle and tells which way the coin fell.
            if (touched < 0) lines.push_back(i == 0 ? "2" : "3");
            EXPECT_EQ(f.e.log().lines(), lines);
            // The pushes add up within one physics step: 16 in the timer mode and 15 more in the
            // knockout mode, so i of 1 gives -16 or -31.
            const float total = (knockout ? 31.0f : 16.0f) * (i == 0 ? 1.0f : -1.0f);
            EXPECT_NEAR(f.rb->linearVelocity().y, VelocityFrom(f.e, total), 1e-4);
        }
        EXPECT_EQ(coins, (std::set<int>{0, 1}));
    }
}

// Sounds and buzzes by what the ball ran into, with vibration on and off.
TYPED_TEST(BallBothModes, ContactSoundsAndVibration) {
    struct Case {
        const char* tag;
        int vibrationOff;
        std::vector<std::string> sounds;
        std::vector<int> buzzes;
    };
    const Case cases[] = {
        {tags::Wall, 0, {"wall"}, {50}},
        {tags::Wall, 1, {"wall"}, {}},
        {tags::Player, 0, {"paddle"}, {100}},
        {tags::Player, 1, {"paddle"}, {}},
        {"", 0, {}, {}},
        {tags::Ball, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " v=" + std::to_string(c.vibrationOff));
        MatchFixture<TypeParam> f;
        f.setup = [&](auto& m) {
            m.gm->gameover = true;
            auto& block = m.e.CreateObject("block", c.tag);
            // The lower face is at 1.75, so the ball's centre turns back at 1.5, after about 0.15
            // s at 10. That leaves most of the half second for the rebound.
            block.transform().SetPosition({0, 2, 0});
            block.template Add<BoxShape>().SetSize({4, 0.5f});
        };
        f.Load();
        // The key stores vibration as off: 1 silences the buzz, 0 lets it through. The sounds are
        // the same either way.
        f.e.store().Write(kVibrationOffKey, c.vibrationOff);
        f.run.Step();
        f.e.trace().Clear();
        f.Launch({0, 10});  // straight up into the block
        f.run.RunSeconds(0.5);
        EXPECT_EQ(Sounds(f.e), c.sounds);
        EXPECT_EQ(Vibrations(f.e), c.buzzes);
        // Proves that the ball did reach the block, so an empty list of sounds means a silent
        // contact and not a missed one.
        EXPECT_TRUE(f.rb->linearVelocity().y < 0) << "rebounds off the block";
    }
}

// ---------------------------------------------------------------------------
// A ball found outside the arena

// Walls whose faces stand at |y| 4 and bars at |x| 5, for the ball to be
// measured against; triggers, so that nothing pushes it on the way out.
template <class Mode>
void WallUp(MatchFixture<Mode>& m) {
    auto wall = [&](const char* name, float y) {
        auto& box = m.e.CreateObject(name, tags::Wall).template Add<BoxShape>();
        box.SetSize({40, 1});
        box.SetOffset({0, y});
        box.MakeTrigger(true);
        return &box;
    };
    // One unit thick and centred at 4.5, so the inner face is at 4. The bars carry no shape and
    // count by position alone.
    m.scaler->topwall = wall("top", 4.5f);
    m.scaler->bottomwall = wall("bottom", -4.5f);
    m.scaler->leftbar = &m.e.CreateObject("left bar");
    m.scaler->leftbar->transform().SetPosition({-5, 0, 0});
    m.scaler->rightbar = &m.e.CreateObject("right bar");
    m.scaler->rightbar->transform().SetPosition({5, 0, 0});
    // The fixture leaves arena unset. Call this from setup, which runs once the ball and the
    // scaler exist.
    m.ball->arena = m.scaler;
}

TYPED_TEST(BallBothModes, ABallOutsideTheArenaIsServedAgainFromTheCentre) {
    struct Case {
        Vec2 at;
        bool out;
    };
    // The ball's centre is what counts: at 3.95 its edge reaches 4.2, past the wall's face, yet it
    // is still inside.
    const Case cases[] = {
        {{1, 4.1f}, true}, {{-2, -7}, true},    {{-5.2f, 0}, true},
        {{5.1f, 1}, true}, {{1, 3.95f}, false}, {{4.9f, -3.9f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.y));
        MatchFixture<TypeParam> f;
        f.setup = [](auto& m) {
            AllowServe(m);
            WallUp(m);
        };
        f.Load();
        f.run.RunSeconds(kPause + 0.1);  // the first serve is on its way
        f.e.trace().Clear();
        f.ballObject->transform().SetPosition({c.at.x, c.at.y, 0});
        // Not zero, so that the later check for rest means something, and slow: a frame at 0.1
        // moves the ball under 0.002, well within the 0.01 allowed for the reported place.
        f.rb->SetLinearVelocity({0.1f, 0});
        f.run.Step();
        const auto back = f.e.trace().Find("ball_back");
        if (!c.out) {
            EXPECT_TRUE(back.empty());
            EXPECT_NE(f.ballPosition(), (Vec3{0, 0, 0}));
            continue;
        }
        // Must be fatal, since the next lines index the first event.
        ASSERT_EQ(back.size(), 1u);
        EXPECT_NEAR(std::stof(back[0].field("x")), c.at.x, 0.01f);
        EXPECT_NEAR(std::stof(back[0].field("y")), c.at.y, 0.01f);
        ASSERT_EQ(f.e.trace().Find("log").size(), 1u);
        EXPECT_NE(f.e.trace().Find("log")[0].str("line").find("out of the arena"),
                  std::string::npos);
        EXPECT_EQ(f.ballPosition(), (Vec3{0, 0, 0}));
        EXPECT_EQ(f.rb->linearVelocity(), (Vec2{0, 0}));
        // Served again after the pause, as after a miss.
        f.run.RunSeconds(kPause - 0.1);
        EXPECT_EQ(f.rb->linearVelocity(), (Vec2{0, 0}));
        f.run.RunSeconds(0.2);
        EXPECT_NE(f.rb->linearVelocity(), (Vec2{0, 0}));
        // Still a single event: the new serve has carried the ball at most about 1.5 units by now,
        // so nothing sends it back again.
        EXPECT_EQ(f.e.trace().Find("ball_back").size(), 1u);
    }
}

}  // namespace
}  // namespace rally::testing
