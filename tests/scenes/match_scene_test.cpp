// Both match scenes, whole, through the real frame loop.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "arena/scaler.h"
#include "ball/ball_movement.h"
#include "common/rules.h"
#include "engine/physics.h"
#include "match/game_manager.h"
#include "paddles/player_movement.h"
#include "scenes/match_fixture.h"
#include "zones/multiplayer_score_system.h"

namespace rally::testing {
namespace {

namespace t = tuning;

const char* SceneName(int scene) {
    return scene == scenes::TimerMatch ? "Timer" : "Knockout";
}

Body& BallBody(Engine& e) {
    return *e.FindByTag(tags::Ball)->Get<Body>();
}

// Runs until the ball has been served (it moves), at most `seconds`.
bool RunToServe(HeadlessRunner& r, Engine& e, double seconds) {
    return r.RunUntil([&] { return BallBody(e).linearVelocity().x != 0; }, seconds);
}

// ---------------------------------------------------------------------------
// Serves.

class ServeTest : public MatchTest, public ::testing::WithParamInterface<int> {};

TEST_P(ServeTest, FirstServeWaitsTwoSecondsWithTheCountdownHeldThenGoesDiagonally) {
    const int scene = GetParam();
    Open(scene, kPersonRight);
    HeadlessRunner r(e, 60);
    r.RunSeconds(1.9);
    EXPECT_EQ(Pos("Ball"), (Vec3{0, 0, 0}));
    if (scene == scenes::TimerMatch) {
        // The serve pause began after the controller's start step, so it held.
        EXPECT_FLOAT_EQ(e.FindAll<GameManager>()[0]->timer, t::kMatchSeconds);
        EXPECT_EQ(LastText("Time", "60s"), "60s");
    }
    ASSERT_TRUE(RunToServe(r, e, 0.5));
    r.Step();  // the speed rule's first frame
    Vec2 v = BallBody(e).linearVelocity();
    EXPECT_FLOAT_EQ(std::fabs(v.x), 15);
    EXPECT_EQ(v.x > 0, v.y > 0) << "rightward serves go up, leftward ones down";
    EXPECT_GE(std::fabs(v.y), 0.99f * t::kServeVelocityPerUnit);
    EXPECT_LE(std::fabs(v.y), 9.01f * t::kServeVelocityPerUnit);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ServeTest,
                         ::testing::Values(scenes::TimerMatch, scenes::KnockoutMatch),
                         [](const auto& c) { return std::string(SceneName(c.param)); });

// ---------------------------------------------------------------------------
// A miss at either end: the score or the lives change, the feedback plays,
// and the next serve goes towards the side that missed.

struct MissCase {
    int scene;
    int end;  // 0: past "Player 1" on the left, 1: past "Player 2"
};

class MissTest : public MatchTest, public ::testing::WithParamInterface<MissCase> {};

TEST_P(MissTest, CountsAndServesTowardsTheSideThatMissed) {
    const auto [scene, end] = GetParam();
    const float out = end == 0 ? -1.0f : 1.0f;
    // Two people who never move: their paddles stand still at the centre line.
    Open(scene, kTwoPeople);
    HeadlessRunner r(e, 60);
    ASSERT_TRUE(RunToServe(r, e, 2.5));
    // Send the ball flat above the still paddle.
    Obj("Ball").transform().SetPosition({out * 3, 3, 0});
    BallBody(e).SetLinearVelocity({out * 15, 0});
    const std::string missedBar = end == 0 ? "Left Missed Bar" : "Right Missed Bar";
    ASSERT_TRUE(r.RunUntil([&] { return Sounds(t::kMissClip) == 1; }, 2)) << BallOutside();

    EXPECT_EQ(Pos("Ball"), (Vec3{0, 0, 0}));
    EXPECT_EQ(Obj(missedBar).Get<Animation>()->triggerCount("missed"), 1);
    if (scene == scenes::TimerMatch) {
        const std::string scorer = end == 0 ? "Player 2" : "Player 1";
        const std::string other = end == 0 ? "Player 1" : "Player 2";
        EXPECT_EQ(Obj(scorer + " Score").Get<Label>()->text(), "1");
        EXPECT_EQ(Obj(scorer + " Score Pop").Get<Label>()->text(), "1");
        EXPECT_EQ(Obj(other + " Score").Get<Label>()->text(), "0");
        EXPECT_EQ(Obj(scorer + " Score Pop").Get<Animation>()->triggerCount("score"), 1);
    } else {
        const std::string loser = end == 0 ? "Player 1" : "Player 2";
        const std::string other = end == 0 ? "Player 2" : "Player 1";
        EXPECT_FALSE(Obj(loser + " Life 1").shown());
        EXPECT_TRUE(Obj(loser + " Lost Life 1").shown());
        EXPECT_TRUE(Obj(loser + " Life 2").shown());
        EXPECT_TRUE(Obj(other + " Life 1").shown());
        auto& zone = *Obj(end == 0 ? "Left Goal" : "Right Goal").Get<MultiPlayerScoreSystem>();
        EXPECT_EQ(zone.i, 1);
    }

    // The arena tilts for a moment, then stands straight again.
    float tilt = 0;
    r.RunUntil(
        [&] {
            Vec3 a = Obj("Arena").transform().angles();
            EXPECT_EQ(a.x, 0);
            EXPECT_EQ(a.z, 0);
            tilt = std::max(tilt, std::fabs(a.y));
            return false;
        },
        0.25);
    EXPECT_GT(tilt, 0);
    EXPECT_LE(tilt, 0.2f);
    r.RunSeconds(0.5);
    EXPECT_EQ(Obj("Arena").transform().angles(), (Vec3{0, 0, 0}));

    ASSERT_TRUE(RunToServe(r, e, 2.5));
    r.Step();
    Vec2 v = BallBody(e).linearVelocity();
    EXPECT_EQ(v.x > 0, end == 1);
    EXPECT_EQ(v.y > 0, end == 1);
}

// In the last second of a timer match, or once a side has lost its fifth life,
// the zone lets the ball through: the backstop behind it sends it back, silently.
TEST_P(MissTest, ABallTheZoneLetsThroughBouncesBackSilently) {
    const auto [scene, end] = GetParam();
    const float out = end == 0 ? -1.0f : 1.0f;
    Open(scene, kTwoPeople);
    HeadlessRunner r(e, 60);
    ASSERT_TRUE(RunToServe(r, e, 2.5));
    if (scene == scenes::TimerMatch)
        e.FindAll<GameManager>()[0]->timer = 0.95f;
    else
        Obj(end == 0 ? "Left Goal" : "Right Goal").Get<MultiPlayerScoreSystem>()->i = rules::kLives;
    Obj("Ball").transform().SetPosition({out * 5, 3, 0});
    BallBody(e).SetLinearVelocity({out * 15, 0});
    const int wallSounds = Sounds(t::kWallClip);
    std::string outside;
    bool back = r.RunUntil(
        [&] {
            if (outside.empty()) outside = BallOutside();
            return BallBody(e).linearVelocity().x * out < 0;
        },
        0.8);
    EXPECT_TRUE(back) << "the ball never turned back; " << BallOutside();
    EXPECT_EQ(outside, "");
    EXPECT_NE(Pos("Ball").x, 0) << "caught and reset by the zone";
    EXPECT_EQ(Sounds(t::kMissClip), 0);
    EXPECT_EQ(Sounds(t::kWallClip), wallSounds);
    r.RunUntil(
        [&] {
            if (outside.empty() && InMatch()) outside = BallOutside();
            return !InMatch();
        },
        4);
    EXPECT_EQ(outside, "");
}

INSTANTIATE_TEST_SUITE_P(
    Ends, MissTest,
    ::testing::Values(MissCase{scenes::TimerMatch, 0}, MissCase{scenes::TimerMatch, 1},
                      MissCase{scenes::KnockoutMatch, 0}, MissCase{scenes::KnockoutMatch, 1}),
    [](const auto& c) {
        return std::string(SceneName(c.param.scene)) + (c.param.end == 0 ? "Left" : "Right");
    });

// ---------------------------------------------------------------------------
// A ball that meets a wall at a grazing angle still bounces off it: one that
// stuck would slide along the wall above the reach of every paddle.

struct GrazeCase {
    int scene;
    float vy;  // towards the wall, units/s
};

class GrazeTest : public MatchTest, public ::testing::WithParamInterface<GrazeCase> {};

TEST_P(GrazeTest, BallBouncesOffAWallAtAShallowAngle) {
    const auto [scene, vy] = GetParam();
    const float up = vy > 0 ? 1.0f : -1.0f;
    Open(scene, kTwoPeople);
    HeadlessRunner r(e, 60);
    ASSERT_TRUE(RunToServe(r, e, 2.5));
    // Just short of the wall's face, far from either paddle.
    Obj("Ball").transform().SetPosition({-4, up * (t::kWallFace - t::kBallRadius - 0.05f), 0});
    BallBody(e).SetLinearVelocity({rules::kHeldSpeed, vy});
    const int wallSounds = Sounds(t::kWallClip);
    ASSERT_TRUE(r.RunUntil([&] { return Sounds(t::kWallClip) > wallSounds; }, 0.5))
        << BallOutside();
    r.Step();
    EXPECT_NEAR(BallBody(e).linearVelocity().y, -vy, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Angles, GrazeTest,
                         ::testing::Values(GrazeCase{scenes::TimerMatch, 0.27f},
                                           GrazeCase{scenes::TimerMatch, -0.6f},
                                           GrazeCase{scenes::KnockoutMatch, 0.9f},
                                           GrazeCase{scenes::KnockoutMatch, -3}),
                         [](const auto& c) {
                             return std::string(SceneName(c.param.scene)) +
                                    (c.param.vy > 0 ? "Top" : "Bottom") +
                                    std::to_string(static_cast<int>(std::fabs(c.param.vy) * 100));
                         });

// ---------------------------------------------------------------------------
// Computer against computer, to the end and back to the menu, at several frame
// rates, checking every frame that the ball is inside the arena. Midway the
// screen widens to 21:9 and narrows back, while the ball is near the centre.

struct FlowCase {
    int scene;
    int fps;
};

class ComputerMatchTest : public MatchTest, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(ComputerMatchTest, PlaysToTheEndWithTheBallAlwaysInsideAndReturnsToTheMenu) {
    const auto [scene, fps] = GetParam();
    Open(scene, kComputers);
    HeadlessRunner r(e, fps);
    const double maxSeconds = scene == scenes::TimerMatch ? 200 : 1500;
    std::string outside;
    int resizes = 0;
    const int sizes[3][2] = {{2520, 1080}, {1280, 720}, {1600, 720}};
    bool ended = r.RunUntil(
        [&] {
            if (!InMatch()) return true;
            if (outside.empty()) outside = BallOutside();
            // Resize at 20 s, 40 s and 60 s of play, once the ball is near the centre.
            if (resizes < 3 && r.now() > 20.0 * (resizes + 1) && std::fabs(Pos("Ball").x) < 3) {
                e.screen().RequestSize(sizes[resizes][0], sizes[resizes][1]);
                ++resizes;
            }
            return false;
        },
        maxSeconds);
    ASSERT_TRUE(ended) << "the match did not end in " << maxSeconds << " s";
    EXPECT_EQ(outside, "");
    EXPECT_EQ(e.activeScene(), scenes::Menu);
    EXPECT_TRUE(WasShown("Close Iris"));

    if (scene == scenes::TimerMatch) {
        const int left = std::stoi(LastText("Player 1 Score"));
        const int right = std::stoi(LastText("Player 2 Score"));
        EXPECT_EQ(LastText("Time", ""), "0s");
        EXPECT_EQ(WasShown("Cross 1"), left < right);
        EXPECT_EQ(WasShown("Cross 2"), left > right);
        EXPECT_EQ(WasShown("Equals"), left == right);
    } else {
        // Exactly one side lost all five lives, and it got the cross.
        const bool leftOut = WasShown("Player 1 Lost Life 5");
        const bool rightOut = WasShown("Player 2 Lost Life 5");
        EXPECT_NE(leftOut, rightOut);
        EXPECT_EQ(WasShown("Cross 1"), leftOut);
        EXPECT_EQ(WasShown("Cross 2"), rightOut);
        EXPECT_FALSE(WasShown("Equals"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    FrameRates, ComputerMatchTest,
    ::testing::Values(FlowCase{scenes::TimerMatch, 30}, FlowCase{scenes::TimerMatch, 60},
                      FlowCase{scenes::TimerMatch, 144}, FlowCase{scenes::KnockoutMatch, 30},
                      FlowCase{scenes::KnockoutMatch, 60}, FlowCase{scenes::KnockoutMatch, 144}),
    [](const auto& c) {
        return std::string(SceneName(c.param.scene)) + std::to_string(c.param.fps) + "fps";
    });

// ---------------------------------------------------------------------------
// A person against the computer in a knockout match: one who follows the ball
// with the pointer on their half wins, one who never touches the screen loses.

struct PersonCase {
    Sides sides;
    bool plays;
};

class PersonMatchTest : public MatchTest, public ::testing::WithParamInterface<PersonCase> {};

TEST_P(PersonMatchTest, FollowingTheBallWinsAndStandingStillLoses) {
    const Sides sides = GetParam().sides;
    const bool plays = GetParam().plays;
    const bool personLeft = sides.leftPerson;
    Open(scenes::KnockoutMatch, sides);
    HeadlessRunner r(e, 60);
    bool pressed = false;
    std::string outside;
    bool ended = r.RunUntil(
        [&] {
            if (!InMatch()) return true;
            if (outside.empty()) outside = BallOutside();
            if (!plays) return false;
            Vec2 px = PixelsOf(Pos("Ball"));
            px.x = (personLeft ? 0.2f : 0.8f) * static_cast<float>(e.screen().width());
            if (!pressed)
                e.input().PointerDown(px);
            else
                e.input().PointerMove(px);
            pressed = true;
            return false;
        },
        1500);
    ASSERT_TRUE(ended);
    EXPECT_EQ(outside, "");
    const bool personLost = WasShown(personLeft ? "Cross 1" : "Cross 2");
    const bool computerLost = WasShown(personLeft ? "Cross 2" : "Cross 1");
    EXPECT_EQ(personLost, !plays);
    EXPECT_EQ(computerLost, plays);
}

INSTANTIATE_TEST_SUITE_P(Sides, PersonMatchTest,
                         ::testing::Values(PersonCase{kPersonRight, true},
                                           PersonCase{kPersonRight, false},
                                           PersonCase{kPersonLeft, true},
                                           PersonCase{kPersonLeft, false}),
                         [](const auto& c) {
                             return std::string(c.param.sides.leftPerson ? "Left" : "Right") +
                                    (c.param.plays ? "Follows" : "StandsStill");
                         });

// ---------------------------------------------------------------------------
// Two people on one phone: each touch moves only the paddle on its own half;
// the on-screen guide shows, and its up and down regions only record presses.

class TwoPeopleTest : public MatchTest, public ::testing::WithParamInterface<int> {};

TEST_P(TwoPeopleTest, EachTouchMovesOnlyThePaddleOnItsHalf) {
    Open(GetParam(), kTwoPeople);
    HeadlessRunner r(e, 60);
    r.Step();
    EXPECT_TRUE(Obj("Two Player Controls").shownInTree());
    EXPECT_EQ(Obj("Player 1").Get<Sprite>()->colour(), kLeftColour);
    EXPECT_EQ(Obj("Player 2").Get<Sprite>()->colour(), kRightColour);
    EXPECT_EQ(Obj("Background").Get<Sprite>()->colour(), kArenaColour);

    const float w = static_cast<float>(e.screen().width());
    const float h = static_cast<float>(e.screen().height());
    // Left finger down high on the left half, then dragged low.
    e.input().TouchDown(1, {0.2f * w, 0.7f * h});
    r.RunFrames(3);
    e.input().TouchMove(1, {0.3f * w, 0.35f * h});
    r.RunFrames(3);
    EXPECT_NEAR(Pos("Player 1").y, ScreenAt(0, 0.35f).y, 1e-4);
    EXPECT_EQ(Pos("Player 2").y, 0);
    // Right finger on the right half while the left one holds still.
    e.input().TouchDown(2, {0.9f * w, 0.4f * h});
    r.RunFrames(3);
    e.input().TouchMove(2, {0.7f * w, 0.85f * h});
    r.RunFrames(3);
    EXPECT_NEAR(Pos("Player 2").y, rules::kPaddleLimit, 1e-4);  // above the limit: held at it
    EXPECT_NEAR(Pos("Player 1").y, ScreenAt(0, 0.35f).y, 1e-4);
    e.input().TouchUp(1);
    e.input().TouchUp(2);
    r.RunFrames(2);

    // The guide's up region records the press; the press itself moves the
    // paddle as a touch on that half would, and the other paddle not at all.
    auto upHeld = [&] {
        SceneObject& p = Obj("Player 1");
        if (auto* timer = p.Get<PlayerMovement>()) return timer->left;
        return p.Get<PlayerMovementMultiPlayer>()->left;
    };
    const float right = Pos("Player 2").y;
    e.input().PointerDown({0.25f * w, 0.9f * h});
    r.Step();
    EXPECT_TRUE(upHeld());
    e.input().PointerUp();
    r.RunFrames(2);
    EXPECT_FALSE(upHeld());
    EXPECT_NEAR(Pos("Player 1").y, rules::kPaddleLimit, 1e-4);
    EXPECT_EQ(Pos("Player 2").y, right);
}

INSTANTIATE_TEST_SUITE_P(Scenes, TwoPeopleTest,
                         ::testing::Values(scenes::TimerMatch, scenes::KnockoutMatch),
                         [](const auto& c) { return std::string(SceneName(c.param)); });

// ---------------------------------------------------------------------------
// The layout on desktops and phones, held sideways and upright, and across a
// change between two screens of the same density.

struct ScreenCase {
    int w, h;
    int otherW, otherH;
    float density;
};

class LayoutTest : public MatchTest, public ::testing::WithParamInterface<ScreenCase> {
  protected:
    // Paddles, zones and backstops in their order from each screen edge, the
    // paddles' distance from the edges, every label and icon on the screen and
    // between the walls, the controls and texts big enough to use and read.
    void ExpectLaidOut() {
        const float upp = Cam().unitsPerPixel();
        const float edge = ScreenAt(1, 0).x;
        const float density = e.screen().density();
        const float inset = (edge - Pos("Player 2").x) / upp;  // pixels
        EXPECT_GE(inset, 44 * density - 0.01f) << "closer to the edge than 7 mm";
        EXPECT_GE(inset, t::kPlayerInsetFraction * static_cast<float>(e.screen().width()) - 0.01f);
        EXPECT_NEAR(Pos("Player 1").x, -Pos("Player 2").x, 1e-3);
        for (int s = 0; s < 2; ++s) {
            const float sign = s == 0 ? -1.0f : 1.0f;
            const char* side = s == 0 ? "Left" : "Right";
            auto* zone = Obj(std::string(side) + " Goal").Get<BoxShape>();
            const float zoneInner = sign * (zone->offset().x - sign * zone->size().x / 2);
            const float paddleFace =
                sign * Pos(s == 0 ? "Player 1" : "Player 2").x - t::kPaddleSize.x / 2;
            const float backstopFace = sign * Pos(std::string(side) + " Bar").x;
            // Out from the centre: the paddle's face (a ball on it never touches
            // the zone), the zone's inner edge, the backstop's face, the screen
            // edge, the zone's outer edge.
            EXPECT_LT(paddleFace + 0.05f, zoneInner) << side;
            // And its back a ball's width and more in front of the zone.
            const float paddleBack = paddleFace + t::kPaddleSize.x;
            EXPECT_GT(zoneInner - paddleBack, 2 * t::kBallRadius)
                << side << ": a ball can touch the paddle's back and the zone at once";
            EXPECT_LT(zoneInner + 0.1f, backstopFace) << side;
            EXPECT_LT(backstopFace, edge) << side;
            EXPECT_GT(sign * zone->offset().x + zone->size().x / 2, edge) << side;
        }
        auto* top = Obj("Top Wall").Get<BoxShape>();
        EXPECT_NEAR(top->offset().y - top->size().y / 2, t::kWallFace, 1e-4);
        EXPECT_GE(top->size().x, 2 * edge);

        const float topFace = PixelsOf({0, t::kWallFace, 0}).y;
        const float bottomFace = PixelsOf({0, -t::kWallFace, 0}).y;
        std::vector<std::pair<std::string, UiRect::ScreenRect>> controls;
        for (auto* rt : e.FindAll<UiRect>()) {
            const std::string& name = rt->object().name();
            if (name == "Close Iris" || name == "Pause Card") continue;  // the whole screen
            auto rect = rt->screenRect();
            EXPECT_GE(rect.x, 0) << name;
            EXPECT_LE(rect.x + rect.w, e.screen().width()) << name;
            const auto* img = rt->Get<Image>();
            if (rt->Get<Label>() || (img && img->figure() != Figure::None)) {
                EXPECT_GE(rect.y, bottomFace) << name << " below the bottom wall";
                EXPECT_LE(rect.y + rect.h, topFace) << name << " above the top wall";
            }
            if (auto* text = rt->Get<Label>()) {
                EXPECT_GE(text->screenFontSize(), 12 * density - 0.01f) << name;
            }
            if (auto* b = rt->Get<Control>()) {
                auto a = b->pressArea();
                EXPECT_GE(std::min(a.w, a.h), 44 * density) << name;
                // The pause card's own sit over a shade that takes every other tap.
                bool onCard = false;
                for (SceneObject* o = rt->object().parent(); o; o = o->parent())
                    onCard = onCard || o->name() == "Pause Card";
                if (!onCard) controls.emplace_back(name, a);
            }
        }
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j) {
                const auto& a = controls[i].second;
                const auto& b = controls[j].second;
                EXPECT_FALSE(a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
                             b.y < a.y + a.h)
                    << controls[i].first << " overlaps " << controls[j].first;
            }
    }
};

TEST_P(LayoutTest, FitsTheScreenAndFollowsAResize) {
    const auto c = GetParam();
    for (int scene : {scenes::TimerMatch, scenes::KnockoutMatch}) {
        SCOPED_TRACE(SceneName(scene));
        e.screen().RequestDensity(c.density);
        Open(scene, kTwoPeople, c.w, c.h);
        HeadlessRunner r(e, 60);
        r.Step();
        {
            SCOPED_TRACE("first screen");
            ExpectLaidOut();
        }
        e.screen().RequestSize(c.otherW, c.otherH);
        r.Step();
        {
            SCOPED_TRACE("after the resize");
            ExpectLaidOut();
        }
    }
}

TEST_P(LayoutTest, ABallInFrontOfAPaddleStaysInFrontOfItThroughAResize) {
    const auto c = GetParam();
    Open(scenes::TimerMatch, kTwoPeople, c.w, c.h);
    HeadlessRunner r(e, 60);
    ASSERT_TRUE(RunToServe(r, e, 2.5));
    // At rest, nine tenths of the way from the centre to the left paddle's face.
    const float reach = t::kPaddleSize.x / 2 + t::kBallRadius + t::kPaddleReachMargin;
    const float x = 0.9f * (Pos("Player 1").x + reach);
    Obj("Ball").transform().SetPosition({x, 2.5f, 0});
    BallBody(e).SetLinearVelocity({0, 0});
    r.Step();
    e.screen().RequestSize(c.otherW, c.otherH);
    r.Step();
    EXPECT_EQ(BallOutside(), "");
    EXPECT_NEAR(Pos("Ball").x, 0.9f * (Pos("Player 1").x + reach), 1e-3);
    EXPECT_EQ(Pos("Ball").y, 2.5f);
    r.RunSeconds(1);
    EXPECT_EQ(LastText("Player 2 Score"), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Screens, LayoutTest,
    ::testing::Values(ScreenCase{1920, 1080, 2520, 1080, 1}, ScreenCase{3200, 1440, 1280, 720, 1},
                      ScreenCase{1280, 720, 1024, 768, 1}, ScreenCase{2532, 1170, 1170, 2532, 3},
                      ScreenCase{2001, 1125, 1125, 2001, 3},
                      ScreenCase{2400, 1080, 1080, 2400, 2.625f},
                      ScreenCase{2560, 1440, 1440, 2560, 2},
                      // The corners of the supported range.
                      ScreenCase{480, 240, 480, 1200, 1}, ScreenCase{12800, 3200, 1440, 3200, 1},
                      ScreenCase{960, 240, 1080, 2400, 1}),
    [](const auto& c) {
        return std::to_string(c.param.w) + "x" + std::to_string(c.param.h) + "at" +
               std::to_string(static_cast<int>(c.param.density * 1000));
    });

// ---------------------------------------------------------------------------
// Resizes at any moment: the screen flips between 1280x720 and another size
// every few frames, wherever the ball is, through a whole computer match. The
// ball never leaves the arena, the match ends and the menu comes back. Sizes
// outside the supported range are taken to its nearest size.

struct ResizeCase {
    int scene;
    int w, h;
};

// A notched phone, held sideways or upright: the match's labels stay 12 points
// inside the safe area, as they stay inside the screen's edges without one.
TEST_F(MatchTest, LabelsStayTwelvePointsInsideTheSafeArea) {
    struct Case {
        int w, h;
        SafeInsets safe;
    } cases[] = {{2532, 1170, {47, 0, 47, 21}}, {1170, 2532, {0, 47, 0, 34}}};
    for (const Case& c : cases)
        for (int scene : {scenes::TimerMatch, scenes::KnockoutMatch}) {
            SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " " << SceneName(scene));
            e.screen().RequestDensity(3);
            e.screen().RequestSafeInsets(c.safe);
            Open(scene, kTwoPeople, c.w, c.h);
            HeadlessRunner r(e, 60);
            r.Step();
            for (auto& o : e.objects()) {
                auto* text = o->Get<Label>();
                // The big faint score over each half is a backdrop, its box wider than its digits.
                if (!text || text->text().empty() || !o->shownInTree() ||
                    o->name().ends_with("Score Pop"))
                    continue;
                const UiRect::ScreenRect rect = o->Get<UiRect>()->screenRect();
                const float d = 3, edge = 12 * d - 0.01f;
                EXPECT_GE(rect.x - c.safe.left * d, edge) << o->name();
                EXPECT_GE(static_cast<float>(c.w) - rect.x - rect.w - c.safe.right * d, edge)
                    << o->name();
                EXPECT_GE(rect.y - c.safe.bottom * d, edge) << o->name();
                EXPECT_GE(static_cast<float>(c.h) - rect.y - rect.h - c.safe.top * d, edge)
                    << o->name();
            }
        }
}

class ResizeTest : public MatchTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeTest, TheBallStaysInsideAndTheMatchEnds) {
    const auto c = GetParam();
    Open(c.scene, kComputers);
    HeadlessRunner r(e, 60);
    std::string outside;
    bool outOfRange = false;
    e.SetFrameEndHook([&] {
        if (outside.empty()) outside = BallOutside();
        outOfRange =
            outOfRange || !t::kSupportedScreen.Contains(e.screen().width(), e.screen().height());
    });
    long frame = 0;
    bool ended = r.RunUntil(
        [&] {
            if (!InMatch()) return true;
            if (++frame % 7 == 0) {
                const bool other = frame % 14 == 0;
                e.screen().RequestSize(other ? c.w : 1280, other ? c.h : 720);
            }
            return false;
        },
        // The clock stands through serves, and a narrow upright arena misses
        // often: its minute of play can take a few minutes.
        c.scene == scenes::TimerMatch ? 600 : 1500);
    e.SetFrameEndHook({});
    EXPECT_TRUE(ended) << "the match did not end";
    EXPECT_EQ(outside, "");
    EXPECT_FALSE(outOfRange);
    EXPECT_EQ(e.activeScene(), scenes::Menu);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizeTest,
                         ::testing::Values(ResizeCase{scenes::KnockoutMatch, 1080, 2400},
                                           ResizeCase{scenes::KnockoutMatch, 640, 360},
                                           ResizeCase{scenes::KnockoutMatch, 1, 1},
                                           ResizeCase{scenes::KnockoutMatch, 1000, 100},
                                           ResizeCase{scenes::KnockoutMatch, 100, 1000},
                                           ResizeCase{scenes::KnockoutMatch, 1080, 16384},
                                           ResizeCase{scenes::KnockoutMatch, 16384, 1080},
                                           ResizeCase{scenes::TimerMatch, 1080, 2400},
                                           ResizeCase{scenes::TimerMatch, 40, 30}),
                         [](const auto& c) {
                             return std::string(SceneName(c.param.scene)) +
                                    std::to_string(c.param.w) + "x" + std::to_string(c.param.h);
                         });

// A phone held upright, sideways and notched: a side's two-figure score pop
// and the hints, as drawn (the trace's text boxes), stay 12 points inside the
// safe area.
TEST_F(MatchTest, ScorePopsAndHintsAsDrawnStayClearOfTheEdges) {
    struct Screen {
        int w, h;
        SafeInsets safe;
    };
    const Screen screens[] = {
        {1170, 2532, {}}, {2532, 1170, {}}, {2001, 1125, {}}, {2532, 1170, {47, 0, 47, 21}}};
    for (const Screen& sc : screens) {
        SCOPED_TRACE(::testing::Message() << sc.w << "x" << sc.h);
        e.screen().RequestDensity(3);
        e.screen().RequestSafeInsets(sc.safe);
        Open(scenes::TimerMatch, kPersonRight, sc.w, sc.h);
        e.RunFrame(1.0 / 60);
        for (const char* pop : {"Player 1 Score Pop", "Player 2 Score Pop"})
            Obj(pop).Get<Label>()->SetText("88");
        e.AnnounceAtFrameEnd();
        e.RunFrame(1.0 / 60);
        std::map<std::string, TraceEvent> last;
        for (const TraceEvent& ev : e.trace().Find("text_rect")) last[ev.str("object")] = ev;
        const float edge = 12 * 3 - 0.01f;
        // The pause card's panel hides the ball behind it.
        EXPECT_EQ(Obj("Pause Panel").Get<Image>()->colour().a, 1.0f);
        for (const char* name : {"Player 1 Score Pop", "Player 2 Score Pop", "Player 2 Move Hint",
                                 "Player 1 Drag Hint", "Player 2 Drag Hint"}) {
            ASSERT_TRUE(last.count(name)) << name;
            const TraceEvent& ev = last[name];
            const float x = std::stof(ev.field("x")), y = std::stof(ev.field("y")),
                        w = std::stof(ev.field("w")), h = std::stof(ev.field("h"));
            EXPECT_TRUE(x >= sc.safe.left * 3 + edge && y >= sc.safe.bottom * 3 + edge &&
                        x + w <= static_cast<float>(sc.w) - sc.safe.right * 3 - edge &&
                        y + h <= static_cast<float>(sc.h) - sc.safe.top * 3 - edge)
                << name << " drawn at " << x << ", " << y << ", " << w << " x " << h;
        }
    }
}

}  // namespace
}  // namespace rally::testing
