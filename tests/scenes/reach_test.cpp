// Every ball can be returned: a paddle held at its limit meets a ball at every
// height a ball can travel at, up against either wall, on either side.
#include <gtest/gtest.h>

#include <string>

#include "scenes/match_fixture.h"
#include "zones/multiplayer_score_system.h"

namespace rally {
namespace {

using namespace rally::testing;

// Plays a fresh knockout match for each mix of side, wall, slope and height, waits for the serve,
// then places paddle and ball by hand and lets the physics decide. The run ends at a new paddle
// sound or a lost life, whichever comes first, and the zone's count i tells the two apart. Opening
// scenes, finding objects and counting sounds are left to MatchTest.
class ReachTest : public MatchTest {};

TEST_F(ReachTest, APaddleAtItsLimitMeetsABallAtEveryHeightNearTheWalls) {
    // The highest a ball's centre goes: resting on a wall's face.
    const float top = tuning::kWallFace - tuning::kBallRadius;
    constexpr int kHeights = 33;
    for (Sides sides : {kPersonRight, kPersonLeft})
        for (float wall : {1.0f, -1.0f})
            for (float slope : {0.0f, 0.6f, -0.6f})
                for (int k = 0; k < kHeights; ++k) {
                    // k covers 32 equal steps with both ends included: k = 0 gives 3, k = 16 the
                    // middle and k = 32 top itself; wall = -1 mirrors them.
                    const float h =
                        wall * (3.0f + (top - 3.0f) * static_cast<float>(k) / (kHeights - 1));
                    SCOPED_TRACE(::testing::Message()
                                 << (sides.rightPerson ? "right" : "left") << " paddle, ball at "
                                 << h << ", slope " << slope);
                    Open(scenes::KnockoutMatch, sides);
                    HeadlessRunner r(e, 120);
                    // The serve has to be over first, or it could replace the position and
                    // velocity set below.
                    ASSERT_TRUE(r.RunUntil(
                        [&] { return Obj("Ball").Get<Body>()->linearVelocity().x != 0; }, 3));
                    const char* who = sides.rightPerson ? "Player 2" : "Player 1";
                    const float toward = sides.rightPerson ? 1.0f : -1.0f;
                    SceneObject& paddle = Obj(who);
                    paddle.transform().SetPosition(
                        {paddle.transform().position().x, wall * rules::kPaddleLimit, 0});
                    Obj("Ball").transform().SetPosition(
                        {paddle.transform().position().x - toward * 3.0f, h, 0});
                    Obj("Ball").Get<Body>()->SetLinearVelocity({toward * 15, slope});
                    auto& zone = *Obj(sides.rightPerson ? "Right Goal" : "Left Goal")
                                      .Get<MultiPlayerScoreSystem>();
                    // Kept so that the wait below looks for one more hit than there was before the
                    // ball was placed.
                    const int hits = Sounds("paddle");
                    ASSERT_TRUE(
                        r.RunUntil([&] { return Sounds("paddle") > hits || zone.i > 0; }, 1));
                    EXPECT_EQ(zone.i, 0) << "the ball got past the paddle";
                }
}

}  // namespace
}  // namespace rally
