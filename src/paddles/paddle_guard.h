#pragma once
// Keeps a paddle's ends from running into the ball. A paddle is driven to the
// height its behaviour wrote at any speed a finger gives it (a flick across the
// court in one frame is some hundreds of units a second), and nothing stops a
// driven body: an end that strikes a ball beside the paddle throws it at up to
// twice the paddle's speed, and one that arrives at a wall with the ball between
// them squeezes it through the wall. So before each frame's physics, for a ball
// beside a paddle and beyond the end that leads its move, the move stops where
// the end stays clear of every place the ball can reach in that frame; the rest
// of the move waits until the ball has gone by. A ball in front of a paddle is
// met by its face, which gives the ball nothing of the paddle's motion.
#include "engine/engine.h"

namespace rally {

class PaddleGuard : public Behaviour {
  public:
    Ref<SceneObject> ball;
    Ref<SceneObject> paddle[2];
    Vec2 paddlesize{};
    float ballradius = 0;
    long held = 0;  // paddle moves shortened so far in this scene

    // After the arena fit has placed the paddles, before physics moves them.
    void Layout() override;

    // Where a paddle moving from centre height `from` to `to` stops for a ball
    // `ahead` units beyond its centre in the direction of the move (never
    // past `to`, never back behind `from`); `reach` is how far the ball may
    // come towards it in the frame, and `halflength` the paddle's half length.
    static float Stop(float from, float to, float ahead, float reach, float halflength,
                      float radius);
};

}  // namespace rally
