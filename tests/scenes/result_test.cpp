// The end of a match in words: who won and by how much, set in the frame the result
// mark shows, and the same line on the menu afterwards.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "common/rules.h"
#include "engine/physics.h"
#include "match/game_manager.h"
#include "scenes/match_fixture.h"
#include "zones/multiplayer_score_system.h"

namespace rally::testing {
namespace {

// The frame of the first `event` for `object` with this text (any text when empty), or -1.
long FrameOf(Engine& e, const std::string& event, const std::string& object,
             const std::string& text = "") {
    for (const TraceEvent& ev : e.trace().Find(event))
        if (ev.str("object") == object && (text.empty() || ev.str("text") == text)) return ev.frame;
    return -1;
}

Body& BallBody(Engine& e) {
    return *e.FindByTag(tags::Ball)->Get<Body>();
}

struct ResultCase {
    const char* name;
    int scene;
    Sides sides;
    int left, right;  // timer: the scores; knockout: 1 on the side that loses its fifth life
    const char* mark;
    const char* words;
    const char* score;
    friend void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }
};

class ResultTest : public MatchTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ResultTest, WordsNameTheOutcomeInTheFrameTheMarkShows) {
    const ResultCase& c = GetParam();
    Open(c.scene, c.sides);
    HeadlessRunner r(e, 60);
    ASSERT_TRUE(r.RunUntil([&] { return BallBody(e).linearVelocity().x != 0; }, 2.5));
    if (c.scene == scenes::TimerMatch) {
        auto& gm = *e.FindAll<GameManager>()[0];
        gm.player1score->SetText(std::to_string(c.left));
        gm.player2score->SetText(std::to_string(c.right));
        gm.timer = 0.05f;
    } else {
        // The losing side has lost four lives; the ball is already past its paddle.
        const int end = c.left == 1 ? 0 : 1;
        const float out = end == 0 ? -1.0f : 1.0f;
        Obj(end == 0 ? "Left Goal" : "Right Goal").Get<MultiPlayerScoreSystem>()->i =
            rules::kLives - 1;
        const float paddleX = Pos(end == 0 ? "Player 1" : "Player 2").x;
        Obj("Ball").transform().SetPosition({paddleX + out * 0.5f, 1, 0});
        BallBody(e).SetLinearVelocity({out * 15, 0});
    }
    ASSERT_TRUE(r.RunUntil([&] { return WasShown(c.mark); }, 1)) << c.mark << " never showed";
    const long shown = FrameOf(e, "shown", c.mark);
    EXPECT_EQ(FrameOf(e, "text", "Result", c.words), shown) << LastText("Result", "");
    EXPECT_EQ(FrameOf(e, "text", "Result Score", c.score), shown) << LastText("Result Score", "");
    EXPECT_EQ(FrameOf(e, "shown", "Result Banner"), shown);
    for (const char* other : {"Cross 1", "Cross 2", "Equals"}) {
        EXPECT_EQ(WasShown(other), std::string(other) == c.mark) << other;
    }
    EXPECT_EQ(GameData::registered(e)->lastresult, std::string(c.words) + " - " + c.score);

    // The words stay as they are until the menu opens.
    ASSERT_TRUE(r.RunUntil([&] { return !InMatch(); }, 3.5));
    int resultTexts = 0;
    for (const TraceEvent& ev : e.trace().Find("text")) resultTexts += ev.str("object") == "Result";
    EXPECT_EQ(resultTexts, 1);
}

constexpr Sides kTwo = kTwoPeople;
const ResultCase kResults[] = {
    {"TimerLeftAhead", scenes::TimerMatch, kTwo, 3, 1, "Cross 2", "PLAYER 1 WINS", "P1 3, P2 1"},
    {"TimerRightAhead", scenes::TimerMatch, kTwo, 1, 3, "Cross 1", "PLAYER 2 WINS", "P1 1, P2 3"},
    {"TimerLevel", scenes::TimerMatch, kTwo, 2, 2, "Equals", "DRAW", "P1 2, P2 2"},
    {"TimerPersonLeftWins", scenes::TimerMatch, kPersonLeft, 10, 9, "Cross 2", "YOU WIN",
     "YOU 10, CPU 9"},
    {"TimerPersonRightLoses", scenes::TimerMatch, kPersonRight, 10, 9, "Cross 2", "YOU LOSE",
     "YOU 9, CPU 10"},
    {"TimerPersonLevel", scenes::TimerMatch, kPersonRight, 0, 0, "Equals", "DRAW", "YOU 0, CPU 0"},
    {"TimerComputers", scenes::TimerMatch, kComputers, 4, 7, "Cross 1", "PLAYER 2 WINS",
     "LEFT 4, RIGHT 7"},
    {"KnockoutLeftOut", scenes::KnockoutMatch, kTwo, 1, 0, "Cross 1", "PLAYER 2 WINS",
     "LIVES LEFT: P1 0, P2 5"},
    {"KnockoutRightOut", scenes::KnockoutMatch, kTwo, 0, 1, "Cross 2", "PLAYER 1 WINS",
     "LIVES LEFT: P1 5, P2 0"},
    {"KnockoutPersonLeftOut", scenes::KnockoutMatch, kPersonLeft, 1, 0, "Cross 1", "YOU LOSE",
     "LIVES LEFT: YOU 0, CPU 5"},
    {"KnockoutComputerRightOut", scenes::KnockoutMatch, kPersonLeft, 0, 1, "Cross 2", "YOU WIN",
     "LIVES LEFT: YOU 5, CPU 0"},
    {"KnockoutPersonRightOut", scenes::KnockoutMatch, kPersonRight, 0, 1, "Cross 2", "YOU LOSE",
     "LIVES LEFT: YOU 0, CPU 5"},
};

INSTANTIATE_TEST_SUITE_P(Outcomes, ResultTest, ::testing::ValuesIn(kResults),
                         [](const auto& c) { return std::string(c.param.name); });

// From the real menu into a real match and back: the menu names the last result, and
// keeps it over a match that is left with the back key.
TEST(LastResultOnTheMenu, ShownAfterADecidedMatchForTheRestOfTheRun) {
    Engine e;
    e.random().Seed(3);
    RegisterScenes(e);
    HeadlessRunner r(e, 60);
    e.LoadSceneNow(scenes::Menu);
    r.Step();
    EXPECT_FALSE(e.FindByName("LastResultLabel")->shown());

    auto play = [&](bool finish) {
        e.input().PressControl("StartButton");
        ASSERT_TRUE(r.RunUntil([&] { return e.activeScene() == scenes::TimerMatch; }, 2));
        r.RunSeconds(2.5);
        if (finish) {
            auto& gm = *e.FindAll<GameManager>()[0];
            gm.player1score->SetText("2");
            gm.player2score->SetText("5");
            gm.timer = 0.05f;
        } else {
            e.input().BackKey();
        }
        ASSERT_TRUE(r.RunUntil([&] { return e.activeScene() == scenes::Menu; }, 4));
        r.Step();
    };
    // The defaults: the computer on the left, a person on the right.
    play(true);
    SceneObject* label = e.FindByName("LastResultLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->shownInTree());
    EXPECT_EQ(label->Get<Label>()->text(), "YOU WIN - YOU 5, CPU 2");
    EXPECT_TRUE(e.FindByName("LastResultCaption")->shownInTree());
    play(false);
    EXPECT_TRUE(e.FindByName("LastResultLabel")->shownInTree());
    EXPECT_EQ(e.FindByName("LastResultLabel")->Get<Label>()->text(), "YOU WIN - YOU 5, CPU 2");
}

}  // namespace
}  // namespace rally::testing
