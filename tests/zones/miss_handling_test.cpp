// What both modes' zones share: only the ball counts as a miss.
#include "zones/miss_handling.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "common/game.h"
#include "zones/zone_fixture.h"

namespace rally::testing {
namespace {

// Sends a box with a tag other than the ball's through the right-hand zone in both modes and
// checks that none of a miss's effects follow. Setting gameover during loading keeps the ball
// still, and the flag is cleared before the box moves. The box has to come out beyond the zone, or
// the checks that nothing happened would prove nothing.
template <class Mode>
class ZoneBothModes : public ::testing::Test {};
using Modes = ::testing::Types<TimerMode, KnockoutMode>;
TYPED_TEST_SUITE(ZoneBothModes, Modes);

TYPED_TEST(ZoneBothModes, OtherShapesIgnored) {
    for (const char* tag : {tags::Player, tags::Wall, ""}) {
        SCOPED_TRACE(tag);
        MatchFixture<TypeParam> f;
        SceneObject* intruder = nullptr;
        f.setup = [&](auto& m) {
            m.gm->gameover = true;  // the ball rests at the centre
            intruder = &m.e.CreateObject("intruder", tag);
            intruder->transform().SetPosition({0, -5, 0});
            // Without gravity the box keeps its height of -5, clear of the ball at the centre.
            intruder->template Add<Body>().SetGravityScale(0);
            intruder->template Add<BoxShape>().SetSize({0.5f, 0.5f});
        };
        f.Load();
        f.run.Step();
        f.gm->gameover = false;
        f.e.trace().Clear();
        intruder->Get<Body>()->SetLinearVelocity({15, 0});
        f.run.RunSeconds(1);
        ASSERT_GT(intruder->transform().position().x, kZoneX + 1) << "went through the zone";
        EXPECT_FALSE(f.right->ballmissed);
        EXPECT_TRUE(Sounds(f.e).empty());
        EXPECT_TRUE(Vibrations(f.e).empty());
        EXPECT_EQ(f.rightParts.missedbar->triggerCount("missed"), 0);
        EXPECT_FALSE(f.scaler->shake);
        EXPECT_EQ(f.e.routineCount(), 0u);
        // Only the branch for the mode at hand is instantiated, so the timer mode's zone needs no
        // i.
        if constexpr (std::is_same_v<TypeParam, KnockoutMode>) {
            EXPECT_EQ(f.right->i, 0);
            EXPECT_TRUE(f.rightParts.lives[0]->shown());
        } else {
            EXPECT_EQ(f.rightParts.p21->text(), "0");
        }
    }
}

}  // namespace
}  // namespace rally::testing
