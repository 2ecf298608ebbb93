// The zones behind the paddles, with the ball flown into them by the physics:
// goals in the timer mode, lost lives in the knockout mode.
#include <gtest/gtest.h>

#include "ball/match_fixture.h"
#include "common/rules.h"

namespace rally::testing {
namespace {

// Flies the ball, and at the end a foreign box, into the zones and checks what the match shows
// afterwards. Each case builds its own MatchFixture and assigns its setup before Load; one step
// follows, and only then are the time, the gameover flag and the vibration setting given the
// values under test. Miss empties the trace before each flight, so sounds and vibrations belong to
// that flight alone. Trigger counts, labels and lives are kept by the objects and add up from miss
// to miss.
constexpr double kPause = 2.0;

// Flies the ball into the zone at `side` and runs until `entered()` or 1 s.
template <class Mode, class P>
void Miss(MatchFixture<Mode>& f, int side, P&& entered) {
    f.e.trace().Clear();
    f.SendIntoZone(side);
    // Running out of time is not reported here; the callers' checks on the flag show whether the
    // ball got in.
    f.run.RunUntil(entered, 1.0);
}

// ---------------------------------------------------------------------------
// Timer mode

struct GoalCase {
    const char* name;
    int side;  // -1 the zone behind "Player 1", +1 behind "Player 2"
    float timer;
    bool counts, serves;
    int vibrationOff;
};
// The rows sit on both sides of two limits: 0.99 s scores nothing while 1.0 does, and 1.5 scores
// without a serve while 2.0 brings one.
constexpr GoalCase kGoalCases[] = {
    {"right end, plenty of time", +1, 30, true, true, 0},
    {"left end, exactly 2 s left", -1, 2.0f, true, true, 0},
    {"exactly 1 s left: counted, never served", +1, 1.0f, true, false, 0},
    {"between 1 and 2 s left", -1, 1.5f, true, false, 0},
    {"vibration off", -1, 30, true, true, 1},
    {"0.99 s left", +1, 0.99f, false, false, 0},
    {"half a second left", -1, 0.5f, false, false, 0},
};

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
        f.run.Step();
        // Set only after loading and one step, since the first serve has to meet the 1.5 from
        // setup and not, say, 30.
        f.gm->timer = c.timer;
        f.e.store().SetInt(kVibrationOffKey, c.vibrationOff);
        Player2Scored& zone = c.side < 0 ? *f.left : *f.right;
        Player2Scored& other = c.side < 0 ? *f.right : *f.left;
        ZoneParts& parts = c.side < 0 ? f.leftParts : f.rightParts;
        ZoneParts& otherParts = c.side < 0 ? f.rightParts : f.leftParts;
        // A goal that does not count leaves ballmissed clear; without the second condition such a
        // row would run for the full second.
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
        // Both labels end on the same total: p21 goes from 9 to 10, and p22 goes from 0 straight
        // to 10, not to 1.
        EXPECT_EQ(parts.p22->text(), c.counts ? "10" : "0");
        EXPECT_EQ(otherParts.p21->text(), "9");
        const bool buzz = c.counts && c.vibrationOff == 0;
        EXPECT_EQ(Vibrations(f.e), buzz ? std::vector<int>{200} : std::vector<int>{});
        EXPECT_EQ(f.gm->wait, c.serves);
        if (!c.counts) {
            // The ball flies on through the zone.
            EXPECT_EQ(f.rb->velocity(), (Vec2{15.0f * static_cast<float>(c.side), 0}));
            continue;
        }
        EXPECT_EQ(f.ballPosition(), (Vec3{0, 0, 0}));
        EXPECT_EQ(f.rb->velocity(), (Vec2{0, 0}));

        // The ball rests with y at 0, and a serve gives it some other y. With no serve the run
        // ends at 2.2 s, a little beyond the pause.
        f.run.RunUntil([&] { return f.rb->velocity().y != 0; }, kPause + 0.2);
        if (c.serves) {
            // Towards the side that missed: right and up, or left and down.
            EXPECT_EQ(f.rb->velocity().x, 15.0f * static_cast<float>(c.side));
            // Multiplying by side folds both ends into one check: up at +1 and down at -1 both
            // come out positive.
            EXPECT_GT(f.rb->velocity().y * static_cast<float>(c.side), 0);
            EXPECT_FALSE(zone.ballmissed);
            EXPECT_FALSE(other.ballmissed);
            EXPECT_FALSE(f.gm->wait);
        } else {
            EXPECT_EQ(f.ballPosition(), (Vec3{0, 0, 0}));
            EXPECT_EQ(f.rb->velocity(), (Vec2{0, 0}));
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
            // Too little time for a first serve, yet enough for the goal to count, as in the 1.5
            // row above.
            m.gm->timer = 1.5f;
            m.rightParts.p21->SetText(c.before);
        };
        f.Load();
        f.run.Step();
        Miss(f, +1, [&] { return f.right->ballmissed; });
        // A 7 between blanks gives 8, while 2147483647, the largest 32-bit int, stays put since
        // one more would overflow.
        EXPECT_EQ(f.rightParts.p21->text(), c.after);
        EXPECT_EQ(f.rightParts.p22->text(), c.after);
    }
}

// ---------------------------------------------------------------------------
// Knockout mode

// Five lives lost one after another, each served again before the next, then a
// sixth entry that finds no life left.
TEST(KnockoutMissZone, FiveLivesThenNothingButTheFlag) {
    for (int vibrationOff : {0, 1}) {
        SCOPED_TRACE("v=" + std::to_string(vibrationOff));
        MatchFixture<KnockoutMode> f;
        f.setup = [](auto& m) {
            m.gm->gameover = true;  // no first serve
            m.ball->speed = 0;      // serves leave the ball at the centre
        };
        f.Load();
        f.run.Step();
        // Cleared only now: while set it held back the first serve, and from here on misses must
        // count.
        f.gm->gameover = false;
        f.e.store().SetInt(kVibrationOffKey, vibrationOff);
        MultiPlayerScoreSystem& zone = *f.left;
        ZoneParts& parts = f.leftParts;

        for (int k = 0; k < rules::kLives; ++k) {
            SCOPED_TRACE("miss " + std::to_string(k + 1));
            // Lowered by hand, or a true left from the miss before could satisfy the check below.
            f.scaler->shake = false;
            Miss(f, -1, [&] { return zone.ballmissed; });
            EXPECT_EQ(zone.i, k + 1);
            for (int j = 0; j < rules::kLives; ++j) {
                // Lives go from the front: after the second miss, k = 1, lives 0 and 1 are hidden
                // with their crosses shown, and 2 to 4 are still up.
                EXPECT_EQ(parts.lives[static_cast<size_t>(j)]->activeSelf(), j > k) << j;
                EXPECT_EQ(parts.cross[static_cast<size_t>(j)]->activeSelf(), j <= k) << j;
            }
            EXPECT_EQ(Sounds(f.e),
                      std::vector<std::string>{k + 1 < rules::kLives ? "miss" : "gameover"});
            // Not part of the trace that Miss empties, so the count keeps rising over the misses.
            EXPECT_EQ(parts.missedbar->triggerCount("missed"), k + 1);
            EXPECT_TRUE(f.scaler->shake);
            EXPECT_EQ(f.ballPosition(), (Vec3{0, 0, 0}));
            EXPECT_EQ(f.rb->velocity(), (Vec2{0, 0}));
            EXPECT_EQ(Vibrations(f.e), vibrationOff ? std::vector<int>{} : std::vector<int>{200});
            EXPECT_EQ(f.right->i, 0);
            // Its own serve follows 2 s later and clears the flag.
            f.run.RunSeconds(kPause + 0.1);
            EXPECT_FALSE(zone.ballmissed);
        }

        f.scaler->shake = false;
        Miss(f, -1, [&] { return zone.ballmissed; });
        EXPECT_TRUE(zone.ballmissed);
        EXPECT_EQ(zone.i, rules::kLives);
        EXPECT_TRUE(Sounds(f.e).empty());
        EXPECT_TRUE(Vibrations(f.e).empty());
        EXPECT_EQ(parts.missedbar->triggerCount("missed"), rules::kLives);
        EXPECT_FALSE(f.scaler->shake);
        EXPECT_EQ(f.rb->velocity(), (Vec2{-15, 0}));  // flies on
        EXPECT_EQ(f.e.routineCount(), 0u);            // and is not served
        // Half a second longer than a serve's pause, so a serve would have cleared the flag by the
        // end of it.
        f.run.RunSeconds(kPause + 0.5);
        EXPECT_TRUE(zone.ballmissed);
    }
}

// ---------------------------------------------------------------------------
// Both modes: only the ball counts.

template <class Mode>
class ZoneBothModes : public ::testing::Test {};
using Modes = ::testing::Types<TimerMode, KnockoutMode>;
TYPED_TEST_SUITE(ZoneBothModes, Modes);

TYPED_TEST(ZoneBothModes, OtherCollidersIgnored) {
    for (const char* tag : {tags::Player, tags::Wall, "Untagged"}) {
        SCOPED_TRACE(tag);
        MatchFixture<TypeParam> f;
        GameObject* intruder = nullptr;
        f.setup = [&](auto& m) {
            m.gm->gameover = true;  // the ball rests at the centre
            intruder = &m.e.CreateObject("intruder", tag);
            intruder->transform().SetPosition({0, -5, 0});
            intruder->template AddComponent<Rigidbody2D>().SetGravityScale(0);
            intruder->template AddComponent<BoxCollider2D>().SetSize({0.5f, 0.5f});
        };
        f.Load();
        f.run.Step();
        f.gm->gameover = false;
        f.e.trace().Clear();
        // The box starts at x = 0, and at 15 units a second it has the 1 s that follows to cross
        // the zone.
        intruder->GetComponent<Rigidbody2D>()->SetVelocity({15, 0});
        f.run.RunSeconds(1);
        // This has to stop the test: had the box fallen short, the checks for silence below would
        // pass without meaning anything.
        ASSERT_GT(intruder->transform().position().x, kZoneX + 1) << "went through the zone";
        EXPECT_FALSE(f.right->ballmissed);
        EXPECT_TRUE(Sounds(f.e).empty());
        EXPECT_TRUE(Vibrations(f.e).empty());
        EXPECT_EQ(f.rightParts.missedbar->triggerCount("missed"), 0);
        EXPECT_FALSE(f.scaler->shake);
        EXPECT_EQ(f.e.routineCount(), 0u);
        if constexpr (std::is_same_v<TypeParam, KnockoutMode>) {
            EXPECT_EQ(f.right->i, 0);
            EXPECT_TRUE(f.rightParts.lives[0]->activeSelf());
        } else {
            EXPECT_EQ(f.rightParts.p21->text(), "0");
        }
    }
}

}  // namespace
}  // namespace rally::testing
