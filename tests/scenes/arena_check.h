#pragma once
// Whether the ball of the running match is inside its arena: between the
// walls' faces and the bars that front the backstops. Shared by the match
// tests and the soak program.
#include <cmath>
#include <string>

#include "arena/scaler.h"
#include "ball/ball_movement.h"
#include "common/game.h"
#include "engine/engine.h"
#include "scenes/match_tuning.h"

namespace rally::testing {

// "" when inside, when no match is running or before its first layout;
// otherwise where the ball is, or that it had to be brought back (the ball's
// last line of defence found it outside and served it again).
inline std::string BallOutsideArena(Engine& e) {
    auto scalers = e.FindAll<Scaler>();
    if (scalers.empty()) return "";
    SceneObject* b = e.FindByTag(tags::Ball);
    if (!b) return "no ball";
    int back = 0;
    if (auto* m = b->Get<BallMovement>()) back = m->broughtback;
    if (auto* m = b->Get<BallMovementMultiPlayer>()) back = m->broughtback;
    if (back > 0)
        return "the ball was found outside the arena and brought back, frame " +
               std::to_string(e.time().frame());
    const Scaler& s = *scalers.front();
    const float r = tuning::kBallRadius;
    const float slack = 0.02f;  // Box2D's contact slop and time of impact
    const Vec3 p = b->transform().position();
    const float left = s.leftbar->transform().position().x;
    const float right = s.rightbar->transform().position().x;
    if (left >= right) return "";  // loaded in this frame: laid out in the next
    const bool in = p.x - r >= left - slack && p.x + r <= right + slack &&
                    std::fabs(p.y) + r <= tuning::kWallFace + slack;
    if (in) return "";
    return "ball at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") between bars at " +
           std::to_string(left) + " and " + std::to_string(right) + " on a " +
           std::to_string(e.screen().width()) + "x" + std::to_string(e.screen().height()) +
           " screen, frame " + std::to_string(e.time().frame());
}

}  // namespace rally::testing
