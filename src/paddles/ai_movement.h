#pragma once
// The computer's paddle: eases its height towards the ball's.
#include "platform/engine.h"

namespace rally {

class GameManager;
class GameManagerMultiPlayer;

class AiMovement : public Behaviour {
  public:
    Ref<GameObject> ball;  // its transform is followed
    float speed = 0;
    Vec3 targetpos{};
    Ref<GameManager> gm;

    void Start() override;
    void Update() override;
};

class AiMovementMultiplayer : public Behaviour {
  public:
    Ref<GameObject> ball;
    float speed = 0;
    Vec3 targetpos{};
    Ref<GameManagerMultiPlayer> gm;

    void Start() override;
    void Update() override;
};

}  // namespace rally
