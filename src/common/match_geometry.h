#pragma once
// The arena's physics as the match scenes build it and the online match's
// frame (online/match_frame.h) steps it: the camera's height, the physics
// step, the ball, the paddles' size and places, the walls and the goal zones.
#include "common/rules.h"
#include "engine/math.h"

namespace rally::tuning {

// Camera.
inline constexpr float kCameraSize = 5;

// Physics step: the engine's default, written here because the serve force
// below is worked out from it.
inline constexpr float kPhysicsStep = 1.0f / 120.0f;

// Ball. A serve adds (randx, randy) x kServeForce for one step, so its
// velocity is randx x kServeForce x step / mass = 1.2 x randx (1.2 to 10.8):
// never the fast speed that the speed rule would leave alone, and the vertical
// part gives lively slopes. Paddle pushes of 15 and 16 then change the velocity
// by about 1 unit/s, the knockout double push by 2, which keeps |vx| below it.
inline constexpr float kBallRadius = 0.2f;
inline constexpr float kBallMass = 0.125f;
inline constexpr float kServeForce = 18;
inline constexpr float kServeVelocityPerUnit = kServeForce * kPhysicsStep / kBallMass;
static_assert(kServeVelocityPerUnit * (rules::kServeDrawHigh - 1) < rules::kFastSpeed);

// Paddles. A person's paddle stops at |y| 3.2, so its end reaches 4.16; the
// walls' faces stand 0.39 beyond that, a little less than the ball is wide, so
// a ball running along a wall cannot slip past a paddle held at its limit:
// every height a ball can travel at meets the paddle. Only a little less: a
// paddle that reaches its limit over a ball in that gap squeezes the ball into
// the wall by the difference (see the wall's face below).
inline constexpr Vec2 kPaddleSize{0.3f, 1.92f};
// Each paddle stands this fraction of the width in from its edge (110 pixels
// of a 1280 desktop window), never less than 44 points (7 mm on a phone, past
// rounded corners and notches), and never so close to its zone that a ball
// could touch the paddle's back and the zone at once (kPlayerInsetWorld).
inline constexpr float kPlayerInsetFraction = 110.0f / 1280.0f;
inline constexpr float kPlayerInsetPoints = 44;

// Walls: the Scaler centres each 1-unit-thick wall kTopHeightOffset inside the
// screen edge; a negative value puts it partly beyond, so the inner faces sit
// at |y| = 4.5 - kTopHeightOffset = 4.55.
inline constexpr float kTopHeightOffset = -0.05f;
inline constexpr float kWallFace = kCameraSize - 0.5f - kTopHeightOffset;
inline constexpr float kPaddleWallGap = kWallFace - (rules::kPaddleLimit + kPaddleSize.y / 2);
static_assert(kPaddleWallGap < 2 * kBallRadius, "a ball along a wall must meet the paddle");
// A ball squeezed there stays within Box2D's contact slop of the wall's face.
static_assert(2 * kBallRadius - kPaddleWallGap <= 0.015f,
              "a paddle must not press the ball into a wall");

// Goal zones: the Scaler's left and right "walls" are the zones' triggers,
// 1 unit thick, centred at the edge + kSideHeightOffset + 0.1: each spans from
// 0.6 beyond its screen edge to 0.4 inside it, behind the paddle.
inline constexpr float kSideHeightOffset = -0.2f;
inline constexpr float kZoneInnerFace = kSideHeightOffset + 0.1f + 0.5f;  // inside the edge
// The paddle's centre at least this far inside its edge: its back a ball's
// width and a little more in front of the zone.
inline constexpr float kPlayerInsetWorld =
    kZoneInnerFace + 2 * kBallRadius + kPaddleSize.x / 2 + 0.05f;

}  // namespace rally::tuning
