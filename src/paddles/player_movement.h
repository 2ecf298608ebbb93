#pragma once
// A person's paddle: follows the pointer (one person) or the touches on its half (two).
#include "platform/engine.h"
#include "platform/physics.h"

namespace rally {

class GameManager;
class GameManagerMultiPlayer;

// Fields and handlers common to both modes' classes; GM is the mode's controller.
template <class GM>
class PlayerMovementBase : public Behaviour {
public:
    Ref<Rigidbody2D> rb;
    float speed = 0;
    bool left = false;
    bool right = false;
    Vec2 startpos{};
    BoxCollider2D* PlayerCollider() const { return playerCollider_.get(); }
    bool wasJustClicked = true;
    bool canMove = false;
    float minx = 0, miny = 0, maxx = 0, maxy = 0;
    Ref<GM> gm;
    int playercontrol = 0;
    bool multiplayer = false;

    void MoveUpButtonDown() { left = true; }
    void MoveUpButtonUp() { left = false; }
    void MoveDownButtonDown() { right = true; }
    void MoveDownButtonUp() { right = false; }

protected:
    Ref<BoxCollider2D> playerCollider_;
};

class PlayerMovement : public PlayerMovementBase<GameManager> {
public:
    void Start() override;
    void Update() override;
};

class PlayerMovementMultiPlayer : public PlayerMovementBase<GameManagerMultiPlayer> {
public:
    void Start() override;
    void Update() override;
};

}  // namespace rally
