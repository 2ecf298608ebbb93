// The pause card in both match scenes, through the real frame loop: every way
// in holds the clock, the physics and the serve; RESUME counts 3-2-1 first;
// MENU and the back key leave.
#include "match/pause_card.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ball/ball_movement.h"
#include "match/game_manager.h"
#include "match/game_manager_multiplayer.h"
#include "scenes/match_fixture.h"

namespace rally {
namespace {

using namespace rally::testing;

struct Way {
    const char* name;
    std::function<void(Engine&)> in;  // what the player (or the system) does
};

const Way kWays[] = {
    {"Button", [](Engine& e) { e.input().PressControl("PauseButton"); }},
    {"KeyP",
     [](Engine& e) {
         e.input().KeyDown(Key::P);
         e.input().KeyUp(Key::P);
     }},
    {"PadStart",
     [](Engine& e) {
         e.input().PadButtonChange(0, PadButton::Start, true);
         e.input().PadButtonChange(0, PadButton::Start, false);
     }},
    // A window that loses the focus and a page sent to the background or veiled
    // all reach the game as a loss of focus, handed over with the return.
    {"FocusLostAndBack",
     [](Engine& e) {
         e.input().Focus(false);
         e.input().Focus(true);
     }},
    {"FocusLostStill", [](Engine& e) { e.input().Focus(false); }},
};

struct PauseCase {
    int scene;
    const Way* way;
};

class PauseTest : public MatchTest, public ::testing::WithParamInterface<PauseCase> {
  protected:
    Body& Ball() { return *Obj("Ball").Get<Body>(); }
    bool CardShown() { return Obj("Pause Card").shownInTree(); }
    float Clock() {
        auto gms = e.FindAll<GameManager>();
        return gms.empty() ? 0 : gms[0]->timer;
    }
};

TEST_P(PauseTest, HoldsEverythingUntilResumeHasCounted) {
    const PauseCase c = GetParam();
    Open(c.scene, kPersonRight);
    e.input().PadConnect(0);
    HeadlessRunner r(e, 60);
    ASSERT_TRUE(r.RunUntil([&] { return Ball().linearVelocity().x != 0; }, 3));
    r.RunSeconds(0.3);
    ASSERT_FALSE(CardShown());
    c.way->in(e);
    r.Step();
    EXPECT_TRUE(CardShown());
    EXPECT_TRUE(e.held());
    EXPECT_FALSE(Obj("PauseButton").shownInTree());

    const Vec3 ball = Pos("Ball");
    const Vec2 v = Ball().linearVelocity();
    const float clock = Clock();
    const float paddle = Pos("Player 1").y;
    const size_t sounds = e.trace().Find("sound").size();
    e.input().Focus(true);
    // Long enough for any serve, shake or exit to have finished.
    r.RunSeconds(5);
    EXPECT_EQ(Pos("Ball").x, ball.x);
    EXPECT_EQ(Pos("Ball").y, ball.y);
    EXPECT_EQ(Ball().linearVelocity().x, v.x);
    EXPECT_EQ(Clock(), clock);
    EXPECT_EQ(Pos("Player 1").y, paddle);
    EXPECT_EQ(e.trace().Find("sound").size(), sounds);
    EXPECT_TRUE(CardShown());

    // RESUME: 3, 2, 1, each for a moment, still held; then play.
    e.input().PressControl("ResumeButton");
    r.Step();
    EXPECT_FALSE(CardShown());
    for (const char* n : {"3", "2", "1"}) {
        ASSERT_TRUE(r.RunUntil([&] { return LastText("Resume Count", "") == n; }, 1)) << n;
        EXPECT_TRUE(Obj("Resume Count").shownInTree());
        EXPECT_TRUE(e.held()) << n;
        EXPECT_EQ(Pos("Ball").x, ball.x) << n;
    }
    ASSERT_TRUE(r.RunUntil([&] { return !e.held(); }, 1));
    EXPECT_FALSE(Obj("Resume Count").shownInTree());
    EXPECT_TRUE(Obj("PauseButton").shownInTree());
    r.Step();
    EXPECT_NE(Pos("Ball").x, ball.x);
    if (c.scene == scenes::TimerMatch) {
        EXPECT_LT(Clock(), clock);
    }
}

TEST_P(PauseTest, TheBackKeyAndMenuLeaveAPausedMatch) {
    const PauseCase c = GetParam();
    for (bool back : {true, false}) {
        SCOPED_TRACE(back ? "back key" : "MENU");
        Open(c.scene, kPersonRight);
        e.input().PadConnect(0);
        HeadlessRunner r(e, 60);
        r.RunSeconds(0.5);
        c.way->in(e);
        r.Step();
        ASSERT_TRUE(CardShown());
        const Vec3 ball = Pos("Ball");
        if (back)
            e.input().BackKey();
        else
            e.input().PressControl("PauseMenuButton");
        r.Step();
        EXPECT_TRUE(Obj("Close Iris").shownInTree());
        EXPECT_FALSE(CardShown());
        // Still held behind the closing iris, then the menu.
        r.RunSeconds(0.3);
        EXPECT_EQ(Pos("Ball").x, ball.x);
        ASSERT_TRUE(r.RunUntil([&] { return e.activeScene() == scenes::Menu; }, 0.5));
        EXPECT_FALSE(e.held());
        EXPECT_FALSE(e.holdsOnFocusLoss());
    }
}

std::vector<PauseCase> AllCases() {
    std::vector<PauseCase> out;
    for (int scene : {scenes::TimerMatch, scenes::KnockoutMatch})
        for (const Way& w : kWays) out.push_back({scene, &w});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Ways, PauseTest, ::testing::ValuesIn(AllCases()), [](const auto& c) {
    return std::string(c.param.scene == scenes::TimerMatch ? "Timer" : "Knockout") +
           c.param.way->name;
});

class PauseEdges : public MatchTest {};

// A pause during the serve pause: the serve still waits its two seconds of play.
TEST_F(PauseEdges, TheServeWaitsItsPauseInPlayNotInRealTime) {
    Open(scenes::TimerMatch, kPersonRight);
    HeadlessRunner r(e, 60);
    r.RunSeconds(1);
    e.input().PressControl("PauseButton");
    r.RunSeconds(3);
    EXPECT_EQ(Obj("Ball").Get<Body>()->linearVelocity().x, 0) << "served while paused";
    e.input().PressControl("ResumeButton");
    r.RunSeconds(3 * tuning::kPauseCountSeconds + 0.1);
    EXPECT_EQ(Obj("Ball").Get<Body>()->linearVelocity().x, 0) << "served before its time";
    ASSERT_TRUE(r.RunUntil([&] { return Obj("Ball").Get<Body>()->linearVelocity().x != 0; }, 1.1));
}

// Pausing again during the count goes back to the card; P on the card resumes.
TEST_F(PauseEdges, APauseDuringTheCountShowsTheCardAgain) {
    Open(scenes::KnockoutMatch, kPersonLeft);
    HeadlessRunner r(e, 60);
    r.RunSeconds(2.5);
    e.input().KeyDown(Key::P);
    e.input().KeyUp(Key::P);
    r.RunSeconds(0.2);
    e.input().KeyDown(Key::P);
    e.input().KeyUp(Key::P);
    r.RunSeconds(0.5);
    EXPECT_EQ(LastText("Resume Count", ""), "3");
    e.input().Focus(false);
    r.Step();
    EXPECT_TRUE(Obj("Pause Card").shownInTree());
    EXPECT_FALSE(Obj("Resume Count").shownInTree());
    r.RunSeconds(3);
    EXPECT_TRUE(e.held()) << "the old count resumed play";
}

// Once the match is decided, nothing pauses it: it goes on to the menu.
TEST_F(PauseEdges, ADecidedMatchNeitherPausesNorHolds) {
    Open(scenes::TimerMatch, kPersonRight);
    HeadlessRunner r(e, 60);
    r.RunSeconds(2.5);
    e.FindAll<GameManager>()[0]->timer = 0.05f;
    r.RunSeconds(0.2);
    EXPECT_FALSE(Obj("PauseButton").shownInTree());
    e.input().Focus(false);
    e.input().KeyDown(Key::P);
    r.Step();
    EXPECT_FALSE(e.held());
    EXPECT_FALSE(Obj("Pause Card").shownInTree());
    ASSERT_TRUE(r.RunUntil([&] { return e.activeScene() == scenes::Menu; }, 3.5));
}

}  // namespace
}  // namespace rally
