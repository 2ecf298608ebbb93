#pragma once
// A physics world built for one frame from places and speeds, stepped, read
// and thrown away. It carries no history from frame to frame (no warm starts,
// contact list or broad-phase tree), so a frame run twice from the same start
// is the same computation: what a rollback needs of the physics. Bodies are
// numbered in the order they are added.
#include <utility>
#include <vector>

#include "engine/math.h"

namespace rally {

class FreshWorld {
  public:
    FreshWorld();
    ~FreshWorld();
    FreshWorld(const FreshWorld&) = delete;
    FreshWorld& operator=(const FreshWorld&) = delete;

    enum class Moves { No, Driven };  // static, or kinematic at its velocity
    // A box of half sizes `half`, bouncy and without friction.
    int AddBox(Moves moves, Vec2 at, Vec2 half, Vec2 velocity = {});
    // A dynamic circle of this mass; a bullet sweeps its path against all.
    int AddCircle(Vec2 at, float radius, float mass, Vec2 velocity, bool bullet);

    void Step(float h);
    Vec2 position(int body) const;
    Vec2 velocity(int body) const;
    // Pairs of bodies whose touching began in the steps so far, in order.
    const std::vector<std::pair<int, int>>& begun() const;

    struct Impl;  // Box2D's, in fresh_world.cpp

  private:
    Impl* impl_ = nullptr;
    bool kept_ = false;  // built in the thread's kept buffer
};

}  // namespace rally
