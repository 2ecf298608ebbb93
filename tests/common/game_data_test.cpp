// The shared game data: one object holds the choices for the whole run, whatever
// scenes come and go, and the menu's fresh copy on a later visit removes itself.
#include "common/game_data.h"

#include <gtest/gtest.h>

#include "common/game.h"
#include "engine/engine.h"
#include "engine/headless/headless.h"

namespace rally {
namespace {

constexpr int kElsewhere = scenes::TimerMatch;

void BuildMenuStandIn(Engine& e) {
    e.CreateObject("GameData", tags::GameData).Add<GameData>();
}

int TaggedObjects(Engine& e) {
    int n = 0;
    for (auto& o : e.objects()) n += o->HasTag(tags::GameData) ? 1 : 0;
    return n;
}

TEST(GameData, SurvivesSceneLoadsAndTheMenusFreshCopyRemovesItself) {
    Engine engine;
    HeadlessRunner run{engine};
    engine.RegisterScene(scenes::Menu, "Menu", BuildMenuStandIn);
    engine.RegisterScene(kElsewhere, "Elsewhere", [](Engine&) {});

    engine.LoadSceneNow(scenes::Menu);
    run.Step();
    ASSERT_NE(GameData::registered(engine), nullptr);
    GameData& gd = *GameData::registered(engine);
    EXPECT_FALSE(gd.leftplayer);
    EXPECT_TRUE(gd.compleft);
    EXPECT_TRUE(gd.rightplayer);
    EXPECT_FALSE(gd.compright);
    EXPECT_TRUE(gd.gamemodetimer);
    EXPECT_TRUE(gd.isstart);
    SceneObject* first = engine.FindByTag(tags::GameData);

    // What a menu visit writes.
    gd.gamemodetimer = false;
    gd.leftplayerpressed();
    gd.paddle1color = {0, 1, 0, 1};
    gd.exceptcolor = 2;
    gd.isstart = false;
    gd.colorchange = false;
    engine.LoadScene(kElsewhere);
    run.Step();
    ASSERT_EQ(engine.activeScene(), kElsewhere);
    EXPECT_EQ(engine.FindByTag(tags::GameData), first);

    engine.LoadScene(scenes::Menu);
    run.RunFrames(3);
    ASSERT_EQ(engine.activeScene(), scenes::Menu);
    EXPECT_EQ(TaggedObjects(engine), 1);
    ASSERT_EQ(engine.FindByTag(tags::GameData), first);
    ASSERT_EQ(GameData::registered(engine), &gd);
    EXPECT_FALSE(gd.gamemodetimer);
    EXPECT_TRUE(gd.leftplayer);
    EXPECT_FALSE(gd.compleft);
    EXPECT_EQ(gd.paddle1color, (Colour{0, 1, 0, 1}));
    EXPECT_EQ(gd.exceptcolor, 2);
    EXPECT_FALSE(gd.isstart);
    EXPECT_FALSE(gd.colorchange);
}

// Each engine is a run of its own, even while another one runs in the process.
TEST(GameData, EachEngineHoldsItsOwnRun) {
    Engine first, second;
    HeadlessRunner runFirst{first}, runSecond{second};
    for (Engine* e : {&first, &second}) e->RegisterScene(scenes::Menu, "Menu", BuildMenuStandIn);
    first.LoadSceneNow(scenes::Menu);
    runFirst.Step();
    GameData::registered(first)->isstart = false;

    second.LoadSceneNow(scenes::Menu);
    runSecond.Step();
    GameData* own = GameData::registered(second);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(&own->engine(), &second);
    EXPECT_TRUE(own->isstart);
    EXPECT_EQ(TaggedObjects(second), 1);
}

// The menu's skill and length handlers take only the game's choices; the
// defaults are today's computer, a minute of play and five lives.
TEST(GameData, SkillAndLengthHandlersTakeOnlyTheChoices) {
    GameData fresh;
    EXPECT_EQ(fresh.difficulty, 1);
    EXPECT_EQ(fresh.timerseconds, 60);
    EXPECT_EQ(fresh.knockoutlives, 5);
    struct Case {
        void (GameData::*set)(int);
        int GameData::*field;
        int value;
        int after;  // from the default
    };
    const Case cases[] = {
        {&GameData::SetDifficulty, &GameData::difficulty, 0, 0},
        {&GameData::SetDifficulty, &GameData::difficulty, 2, 2},
        {&GameData::SetDifficulty, &GameData::difficulty, 3, 1},
        {&GameData::SetDifficulty, &GameData::difficulty, -1, 1},
        {&GameData::SetTimerSeconds, &GameData::timerseconds, 30, 30},
        {&GameData::SetTimerSeconds, &GameData::timerseconds, 120, 120},
        {&GameData::SetTimerSeconds, &GameData::timerseconds, 45, 60},
        {&GameData::SetTimerSeconds, &GameData::timerseconds, 0, 60},
        {&GameData::SetKnockoutLives, &GameData::knockoutlives, 3, 3},
        {&GameData::SetKnockoutLives, &GameData::knockoutlives, 7, 7},
        {&GameData::SetKnockoutLives, &GameData::knockoutlives, 4, 5},
        {&GameData::SetKnockoutLives, &GameData::knockoutlives, 100, 5},
    };
    for (const Case& c : cases) {
        GameData gd;
        (gd.*c.set)(c.value);
        EXPECT_EQ(gd.*c.field, c.after) << c.value;
    }
}

}  // namespace
}  // namespace rally
