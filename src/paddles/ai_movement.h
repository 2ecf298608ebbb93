#pragma once
// The computer's paddle: eases its height towards the ball's.
#include "engine/engine.h"

namespace rally {

class GameManager;
class GameManagerMultiPlayer;

// Fields and steps common to both modes' classes; GM is the mode's controller.
template <class GM>
class AiMovementBase : public Behaviour {
  public:
    Ref<SceneObject> ball;  // its transform is followed
    float speed = 0;
    Vec3 targetpos{};
    Ref<GM> gm;

    // Draws the speed once: quicker against the computer.
    void OnStart() override;

  protected:
    // Held within `limit` of the centre, follows the ball at `speed`.
    void FollowBall(float limit);
};

class AiMovement : public AiMovementBase<GameManager> {
  public:
    void OnFrame() override;
};

class AiMovementMultiplayer : public AiMovementBase<GameManagerMultiPlayer> {
  public:
    void OnFrame() override;
};

}  // namespace rally
