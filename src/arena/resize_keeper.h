#pragma once
// Keeps play whole through a change of the screen's size. The arena fit moves
// the paddles and bars to the new edges; this behaviour, on the same object
// and after it in the layout stage (before physics sees the new places), then
// - puts the paddles' bodies at their new places at once, rather than sweeping
//   them across the court into the ball;
// - moves the ball to the same place relative to the paddles: a ball in front
//   of a paddle stays in front of it at the same share of the way, a ball
//   beside or behind it keeps its distance from it (or goes in front of it
//   where there is no room behind it for a ball), and no ball is left beyond
//   the bars, where nothing would ever bring it back.
// The ball's velocity is untouched; its height is too (the walls do not move).
#include "arena/scaler.h"
#include "engine/engine.h"

namespace rally {

class ResizeKeeper : public Behaviour {
  public:
    Ref<Scaler> scaler;
    Ref<SceneObject> ball;
    float ballradius = 0;
    // Centre-to-centre distance from a paddle within which a ball counts as
    // beside it: half the paddle's width, the ball's radius and a margin.
    float paddlereach = 0;

    void Layout() override;

    // Where a ball at distance `x` from the centre, on one side, goes when that
    // side's paddle moves from `paddle0` to `paddle1` and its bar from `bar0`
    // to `bar1` (all distances from the centre).
    static float MapAcross(float x, float paddle0, float bar0, float paddle1, float bar1,
                           float reach, float radius);

  private:
    struct Places {
        float paddle[2];
        float bar[2];
        bool operator==(const Places&) const = default;
    };
    Places Current() const;
    bool have_ = false;
    Places last_{};
};

}  // namespace rally
