#pragma once
// What both kinds of zone do once they have taken a miss.
#include "common/game.h"
#include "engine/engine.h"
#include "engine/physics.h"

namespace rally {

inline constexpr int kMissBuzzMs = 200;

// The ball back to the centre at rest, a new serve run on the zone, then the buzz.
template <class Ball>
void ResetBallAndServe(Behaviour& zone, Ball& ball) {
    ball.rb->SetLinearVelocity({0, 0});
    ball.transform().SetPosition({0, 0, 0});
    zone.StartRoutine(ball.WaitForBallThrow());
    VibrateUnlessOff(zone.engine(), kMissBuzzMs);
}

}  // namespace rally
