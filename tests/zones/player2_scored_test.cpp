// The timer mode's goal zone, with the ball flown into it by the physics: a goal
// by the time left, the score labels' arithmetic.
#include "zones/player2_scored.h"

#include <gtest/gtest.h>

#include "zones/zone_fixture.h"

namespace rally::testing {
namespace {

// One goal and what it must lead to. counts says whether the miss is scored, serves whether a new
// ball follows; a goal can count without a serve, but no case here has a serve without a count.
struct GoalCase {
    const char* name;
    int side;  // -1 the zone behind "Player 1", +1 behind "Player 2"
    float timer;
    bool counts, serves;
    int vibrationOff;
};
// The cases sit on both sides of two limits: 1.0 s still counts while 0.99 s does not, and exactly
// kServePause still serves while 1.5 s does not.
constexpr GoalCase kGoalCases[] = {
    {"right end, plenty of time", +1, 30, true, true, 0},
    {"left end, exactly a serve's pause left", -1, rules::kServePause, true, true, 0},
    {"exactly 1 s left: counted, never served", +1, 1.0f, true, false, 0},
    {"between 1 and 2 s left", -1, 1.5f, true, false, 0},
    {"vibration off", -1, 30, true, true, 1},
    {"0.99 s left", +1, 0.99f, false, false, 0},
    {"half a second left", -1, 0.5f, false, false, 0},
};

// Each case gets a fresh match, so labels, trigger counts and flags start anew.
TEST(TimerGoalZone, GoalsByTimeLeft) {
    for (const GoalCase& c : kGoalCases) {
        SCOPED_TRACE(c.name);
        MatchFixture<TimerMode> f;
        f.setup = [](auto& m) {
            m.gm->timer = 1.5f;  // the ball's own first serve gives up
            m.leftParts.p21->SetText("9");
            m.rightParts.p21->SetText("9");
        };
        f.Load();
        // This step runs while the timer is still 1.5; the case's own time goes in only
        // afterwards, so that a long one such as 30 s does not let the first serve go ahead.
        f.run.Step();
        f.gm->timer = c.timer;
        f.e.store().Write(kVibrationOffKey, c.vibrationOff);
        Player2Scored& zone = c.side < 0 ? *f.left : *f.right;
        Player2Scored& other = c.side < 0 ? *f.right : *f.left;
        ZoneParts& parts = c.side < 0 ? f.leftParts : f.rightParts;
        ZoneParts& otherParts = c.side < 0 ? f.rightParts : f.leftParts;
        // A goal that does not count never sets ballmissed, so the run also stops once the ball is
        // more than one unit past the zone.
        Miss(f, c.side,
             [&] { return zone.ballmissed || std::abs(f.ballPosition().x) > kZoneX + 1; });

        const int n = c.counts ? 1 : 0;
        EXPECT_EQ(zone.ballmissed, c.counts);
        EXPECT_EQ(Sounds(f.e),
                  c.counts ? std::vector<std::string>{"miss"} : std::vector<std::string>{});
        EXPECT_EQ(parts.missedbar->triggerCount("missed"), n);
        EXPECT_EQ(parts.score1->triggerCount("score"), n);
        EXPECT_EQ(parts.score2->triggerCount("score"), n);
        EXPECT_EQ(otherParts.missedbar->triggerCount("missed"), 0);
        EXPECT_EQ(f.scaler->shake, c.counts);
        EXPECT_EQ(parts.p21->text(), c.counts ? "10" : "9");
        // Only p21 was preset to 9, yet p22 must read 10 as well: it shows p21's new total, not a
        // count of its own.
        EXPECT_EQ(parts.p22->text(), c.counts ? "10" : "0");
        EXPECT_EQ(otherParts.p21->text(), "9");
        const bool buzz = c.counts && c.vibrationOff == 0;
        EXPECT_EQ(Vibrations(f.e), buzz ? std::vector<int>{200} : std::vector<int>{});
        EXPECT_EQ(f.gm->wait, c.serves);
        if (!c.counts) {
            // The ball flies on through the zone.
            EXPECT_EQ(f.rb->linearVelocity(),
                      (Vec2{rules::kHeldSpeed * static_cast<float>(c.side), 0}));
            continue;
        }
        EXPECT_EQ(f.ballPosition(), (Vec3{0, 0, 0}));
        EXPECT_EQ(f.rb->linearVelocity(), (Vec2{0, 0}));

        // The ball rests at the centre until served, so a vertical speed marks the serve. The
        // result is not checked, because cases without a serve are meant to run out the time.
        f.run.RunUntil([&] { return f.rb->linearVelocity().y != 0; }, kPause + 0.2);
        if (c.serves) {
            // Towards the side that missed: right and up, or left and down.
            EXPECT_EQ(f.rb->linearVelocity().x, rules::kHeldSpeed * static_cast<float>(c.side));
            // Multiplying by the side lets one check cover both ends: y must be positive for +1
            // and negative for -1.
            EXPECT_GT(f.rb->linearVelocity().y * static_cast<float>(c.side), 0);
            EXPECT_FALSE(zone.ballmissed);
            EXPECT_FALSE(other.ballmissed);
            EXPECT_FALSE(f.gm->wait);
        } else {
            EXPECT_EQ(f.ballPosition(), (Vec3{0, 0, 0}));
            EXPECT_EQ(f.rb->linearVelocity(), (Vec2{0, 0}));
            EXPECT_TRUE(zone.ballmissed);
        }
    }
}

TEST(TimerGoalZone, LabelArithmetic) {
    struct Case {
        const char* before;
        const char* after;
    };
    // A label without a whole number counts from 0 rather than failing.
    for (Case c : {Case{"9", "10"}, Case{"0", "1"}, Case{" 7 ", "8"}, Case{"abc", "1"},
                   Case{"", "1"}, Case{"2147483647", "2147483647"}}) {
        SCOPED_TRACE(c.before);
        MatchFixture<TimerMode> f;
        f.setup = [&](auto& m) {
            // With 1.5 s left the goal still counts but no serve follows.
            m.gm->timer = 1.5f;
            m.rightParts.p21->SetText(c.before);
        };
        f.Load();
        f.run.Step();
        Miss(f, +1, [&] { return f.right->ballmissed; });
        EXPECT_EQ(f.rightParts.p21->text(), c.after);
        EXPECT_EQ(f.rightParts.p22->text(), c.after);
    }
}

}  // namespace
}  // namespace rally::testing
