// The player's choices of skill and length reach a real match through the
// shared data: the computer's speeds and reaction, the countdown's seconds,
// the lives; and the two-person guides read well and step aside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/game_manager.h"
#include "match/game_manager_multiplayer.h"
#include "paddles/ai_movement.h"
#include "scenes/match_common.h"
#include "scenes/match_fixture.h"
#include "zones/multiplayer_score_system.h"

namespace rally {
namespace {

using namespace rally::testing;

class ChoicesTest : public MatchTest {
  protected:
    GameData& Shared() { return *GameData::registered(e); }
    // Opens the scene after `choose` has set the shared data.
    template <class F>
    void OpenWith(int scene, Sides sides, F choose) {
        Open(scene, sides);
        choose(Shared());
        e.LoadSceneNow(scene);  // built again, now with the choices
    }
};

TEST_F(ChoicesTest, TheTimerRunsTheChosenSecondsOfPlayAndDimsWhileItStands) {
    for (int seconds : {30, 60, 120}) {
        SCOPED_TRACE(seconds);
        OpenWith(scenes::TimerMatch, kPersonRight,
                 [&](GameData& gd) { gd.SetTimerSeconds(seconds); });
        HeadlessRunner r(e, 60);
        r.Step();
        auto& gm = *e.FindAll<GameManager>()[0];
        EXPECT_EQ(gm.timer, static_cast<float>(seconds));
        EXPECT_EQ(gm.time->text(), std::to_string(seconds) + "s");
        // The first serve pause: the clock stands, dimmed.
        ASSERT_TRUE(gm.wait);
        const float dim = gm.time->colour().a;
        ASSERT_TRUE(r.RunUntil([&] { return !gm.wait; }, 2.5));
        r.Step();
        EXPECT_LT(gm.timer, static_cast<float>(seconds));
        EXPECT_NEAR(dim, gm.time->colour().a * gm.timedim, 1e-5);
    }
}

TEST_F(ChoicesTest, KnockoutPlaysToTheChosenLives) {
    for (int lives : {3, 5, 7}) {
        SCOPED_TRACE(lives);
        OpenWith(scenes::KnockoutMatch, kTwoPeople,
                 [&](GameData& gd) { gd.SetKnockoutLives(lives); });
        HeadlessRunner r(e, 60);
        r.Step();
        auto& gm = *e.FindAll<GameManagerMultiPlayer>()[0];
        EXPECT_EQ(gm.lives, lives);
        EXPECT_NE(e.FindByName("Player 1 Life " + std::to_string(lives)), nullptr);
        EXPECT_EQ(e.FindByName("Player 1 Life " + std::to_string(lives + 1)), nullptr);
        // Each miss at the left end costs a life; the last one ends the match.
        auto& zone = *Obj("Left Goal").Get<MultiPlayerScoreSystem>();
        const int lastLives = Sounds("lastlife");
        for (int miss = 1; miss <= lives; ++miss) {
            ASSERT_TRUE(
                r.RunUntil([&] { return Obj("Ball").Get<Body>()->linearVelocity().x != 0; }, 2.5))
                << miss;
            Obj("Ball").transform().SetPosition({Pos("Player 1").x - 0.5f, 1, 0});
            Obj("Ball").Get<Body>()->SetLinearVelocity({-15, 0});
            ASSERT_TRUE(r.RunUntil([&] { return zone.i == miss; }, 1)) << miss;
            r.Step();
            EXPECT_EQ(gm.gameover, miss == lives) << miss;
        }
        EXPECT_EQ(Sounds("lastlife") - lastLives, 1);
        EXPECT_TRUE(Obj("Cross 1").shown());
    }
}

// Seven hearts a side still fit each half of a phone held upright, clear of
// each other and of the pause button.
TEST_F(ChoicesTest, SevenLivesFitAnUprightPhone) {
    e.screen().RequestDensity(3);
    Open(scenes::KnockoutMatch, kPersonRight, 1170, 2532);
    Shared().SetKnockoutLives(7);
    e.LoadSceneNow(scenes::KnockoutMatch);
    HeadlessRunner r(e, 60);
    r.Step();
    std::vector<UiRect::ScreenRect> rects{Obj("PauseButton").Get<UiRect>()->screenRect()};
    for (const char* who : {"Player 1", "Player 2"})
        for (int k = 1; k <= 7; ++k) {
            const auto rect =
                Obj(std::string(who) + " Life " + std::to_string(k)).Get<UiRect>()->screenRect();
            const bool left = std::string(who) == "Player 1";
            const float w = static_cast<float>(e.screen().width());
            EXPECT_GE(rect.x, left ? 0 : w / 2) << who << k;
            EXPECT_LE(rect.x + rect.w, left ? w / 2 : w) << who << k;
            for (const auto& o : rects)
                EXPECT_FALSE(rect.x < o.x + o.w && o.x < rect.x + rect.w && rect.y < o.y + o.h &&
                             o.y < rect.y + rect.h)
                    << who << k;
            rects.push_back(rect);
        }
}

TEST_F(ChoicesTest, TheSkillSetsOnlyTheComputersSpeedAndReaction) {
    for (int d = 0; d < rules::kDifficultyCount; ++d) {
        SCOPED_TRACE(d);
        const rules::ComputerSkill& k = rules::kSkills[static_cast<size_t>(d)];
        for (int scene : {scenes::TimerMatch, scenes::KnockoutMatch}) {
            for (int seed = 0; seed < 8; ++seed) {
                e.random().Seed(static_cast<std::uint64_t>(seed));
                OpenWith(scene, kPersonRight, [&](GameData& gd) { gd.SetDifficulty(d); });
                HeadlessRunner r(e, 60);
                r.Step();
                float speed = 0, reaction = -1;
                if (scene == scenes::TimerMatch) {
                    auto& ai = *Obj("Player 1").Get<AiMovement>();
                    speed = ai.speed;
                    reaction = ai.reaction;
                } else {
                    auto& ai = *Obj("Player 1").Get<AiMovementMultiplayer>();
                    speed = ai.speed;
                    reaction = ai.reaction;
                }
                EXPECT_GE(speed, static_cast<float>(k.speedLow));
                EXPECT_LT(speed, static_cast<float>(k.speedHigh));
                EXPECT_EQ(reaction, k.reaction);
            }
        }
    }
    // NORMAL is today's computer, and the ball's rules are the same for all.
    EXPECT_EQ(rules::kSkills[rules::kNormal].speedLow, rules::kComputerSpeedLow);
    EXPECT_EQ(rules::kSkills[rules::kNormal].speedHigh, rules::kComputerSpeedHigh);
    EXPECT_EQ(rules::kSkills[rules::kNormal].firstStepSpeed, rules::kFirstStepSpeed);
    EXPECT_EQ(rules::kSkills[rules::kNormal].secondStepSpeed, rules::kSecondStepSpeed);
    EXPECT_EQ(rules::kSkills[rules::kNormal].catchUpSpeed, rules::kCatchUpSpeed);
    EXPECT_EQ(rules::kSkills[rules::kNormal].reaction, 0);
}

// On every arena colour, with every paddle colour: the guide's words read at
// 4.5:1 while shown, and each side's fade once its own paddle has moved.
TEST_F(ChoicesTest, TwoPersonGuidesReadWellAndFadeOnceTheirSideHasMoved) {
    const Colour arenas[] = {{0.05f, 0.06f, 0.09f, 1}, {0.1f, 0.1f, 0.2f, 1},
                             {0.5f, 0.5f, 0.5f, 1},    {0.9f, 0.9f, 0.85f, 1},
                             {0.1f, 0.4f, 0.2f, 1},    {0.6f, 0.2f, 0.3f, 1}};
    const Colour paddles[] = {
        {0.2f, 0.8f, 0.4f, 1}, {0.3f, 0.5f, 1, 1}, {1, 0.4f, 0.7f, 1}, {0.9f, 0.2f, 0.2f, 1}};
    for (const Colour& arena : arenas)
        for (const Colour& paddle : paddles) {
            OpenWith(scenes::TimerMatch, kTwoPeople, [&](GameData& gd) {
                gd.backgroundcolor = arena;
                gd.paddle1color = paddle;
                gd.paddle2color = paddle;
            });
            HeadlessRunner r(e, 60);
            r.Step();
            const Colour behind = Over(Obj("Player 1 Half").Get<Sprite>()->colour(),
                                       Obj("Background").Get<Sprite>()->colour());
            for (const char* n : {"Player 1 Side", "Player 1 Drag Hint"}) {
                const Colour c = Obj(n).Get<Label>()->colour();
                EXPECT_EQ(c.a, 1) << n;
                EXPECT_GE(ContrastRatio(c, behind), 4.5f) << n;
            }
        }
    // The left person drags; only the left side's words go.

    HeadlessRunner r(e, 60);
    const float w = static_cast<float>(e.screen().width());
    e.input().TouchDown(1, {w * 0.2f, 500});
    r.Step();
    e.input().TouchMove(1, {w * 0.2f, 300});
    r.RunSeconds(tuning::kGuideFadeSeconds + 0.2);
    EXPECT_FALSE(Obj("Player 1 Side").shownInTree());
    EXPECT_FALSE(Obj("Player 1 Drag Hint").shownInTree());
    EXPECT_TRUE(Obj("Player 2 Side").shownInTree());
    EXPECT_TRUE(Obj("Player 2 Drag Hint").shownInTree());
}

}  // namespace
}  // namespace rally
