// The knockout mode's miss zone, with the ball flown into it by the physics: a
// life lost a miss, five at most.
#include "zones/multiplayer_score_system.h"

#include <gtest/gtest.h>

#include "common/rules.h"
#include "zones/zone_fixture.h"

namespace rally::testing {
namespace {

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
        f.gm->gameover = false;
        f.e.store().Write(kVibrationOffKey, vibrationOff);
        MultiPlayerScoreSystem& zone = *f.left;
        ZoneParts& parts = f.leftParts;

        for (int k = 0; k < rules::kLives; ++k) {
            SCOPED_TRACE("miss " + std::to_string(k + 1));
            f.scaler->shake = false;
            Miss(f, -1, [&] { return zone.ballmissed; });
            EXPECT_EQ(zone.i, k + 1);
            for (int j = 0; j < rules::kLives; ++j) {
                EXPECT_EQ(parts.lives[static_cast<size_t>(j)]->shown(), j > k) << j;
                EXPECT_EQ(parts.cross[static_cast<size_t>(j)]->shown(), j <= k) << j;
            }
            EXPECT_EQ(Sounds(f.e),
                      std::vector<std::string>{k + 1 < rules::kLives ? "miss" : "gameover"});
            EXPECT_EQ(parts.missedbar->triggerCount("missed"), k + 1);
            EXPECT_TRUE(f.scaler->shake);
            EXPECT_EQ(f.ballPosition(), (Vec3{0, 0, 0}));
            EXPECT_EQ(f.rb->linearVelocity(), (Vec2{0, 0}));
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
        EXPECT_EQ(f.rb->linearVelocity(), (Vec2{-15, 0}));  // flies on
        EXPECT_EQ(f.e.routineCount(), 0u);                  // and is not served
        f.run.RunSeconds(kPause + 0.5);
        EXPECT_TRUE(zone.ballmissed);
    }
}

}  // namespace
}  // namespace rally::testing
