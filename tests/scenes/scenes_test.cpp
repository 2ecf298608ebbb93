// Opening a match scene first (--scene 2 or 3), then leaving it: the menu comes back as
// it does after that mode was started from it.
#include "scenes/scenes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/game.h"
#include "common/game_data.h"
#include "engine/engine.h"
#include "engine/headless/headless.h"

namespace rally::testing {
namespace {

// Opens each match scene as the first one, leaves it with the back key and compares the menu that
// follows with the mode just left. The match has to be active before the key is pressed, and the
// menu gets one step of its own before its objects are read. The mode flag in GameData and the
// marks shown on the menu must agree.
TEST(FirstScene, LeavingAMatchOpenedFirstShowsItsModeAndNoIntro) {
    struct Case {
        int scene;
        bool timer;
        std::vector<std::string> shown, hidden;
    };
    const Case cases[] = {
        {scenes::TimerMatch,
         true,
         {"TimerModeHighlight", "LeftTimerBadge"},
         {"KnockoutModeHighlight", "LeftKnockoutBadge"}},
        {scenes::KnockoutMatch,
         false,
         {"KnockoutModeHighlight", "LeftKnockoutBadge"},
         {"TimerModeHighlight", "LeftTimerBadge"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // A new engine for each case, so no mode or start flag is left over from the one before.
        Engine e;
        HeadlessRunner run{e};
        RegisterScenes(e);
        OpenFirstScene(e, c.scene);
        run.Step();
        ASSERT_EQ(e.activeScene(), c.scene);

        e.input().BackKey();
        ASSERT_TRUE(run.RunUntil([&] { return e.activeScene() == scenes::Menu; }, 2));
        run.Step();

        const GameData& gd = *GameData::registered(e);
        EXPECT_EQ(gd.gamemodetimer, c.timer);
        EXPECT_FALSE(gd.isstart);
        EXPECT_FALSE(e.FindByName("IntroLogo")->shownInTree());
        for (const auto& n : c.shown) EXPECT_TRUE(e.FindByName(n)->shownInTree()) << n;
        for (const auto& n : c.hidden) EXPECT_FALSE(e.FindByName(n)->shownInTree()) << n;
    }
}

}  // namespace
}  // namespace rally::testing
