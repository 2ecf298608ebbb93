#pragma once
// The computer's paddle: eases its height towards the ball's.
#include <deque>
#include <utility>

#include "common/match_flags.h"
#include "common/rules.h"
#include "engine/engine.h"

namespace rally {

// Fields and steps common to both modes' classes; GM is what the paddle sees
// of the mode's controller.
template <class GM>
class AiMovementBase : public Behaviour {
  public:
    Ref<SceneObject> ball;  // its transform is followed
    float speed = 0;
    Vec3 targetpos{};
    Ref<GM> gm;
    // Seconds late the paddle sees the ball: the skill's, set at the start.
    float reaction = 0;

    // Draws the speed once, by the controller's skill: quicker against the computer.
    void OnStart() override;

  protected:
    // Held within `limit` of the centre, follows the ball at `speed`.
    void FollowBall(float limit);
    const rules::ComputerSkill& skill() const;

  private:
    // Where the ball was as `reaction` seconds ago; now when there is no lag.
    Vec3 SeenBall();
    float clock_ = 0;                          // frame time summed while it runs
    std::deque<std::pair<float, Vec3>> seen_;  // the ball's recent positions
};

class AiMovement : public AiMovementBase<TimerFlags> {
  public:
    void OnFrame() override;
};

class AiMovementMultiplayer : public AiMovementBase<MatchFlags> {
  public:
    void OnFrame() override;
};

}  // namespace rally
