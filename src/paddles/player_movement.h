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
    // Steps both modes share; only the press table differs.
    void StartSteps();
    void FrameSteps();
    // What canMove becomes for a press that begins on the left or right half
    // (neither on the mid-line); may keep the current value.
    virtual bool PressTable(bool onLeft, bool onRight) const = 0;

    Ref<BoxCollider2D> playerCollider_;
};

class PlayerMovement : public PlayerMovementBase<GameManager> {
  public:
    void Start() override;
    void Update() override;

  private:
    bool PressTable(bool onLeft, bool onRight) const override;
};

class PlayerMovementMultiPlayer : public PlayerMovementBase<GameManagerMultiPlayer> {
  public:
    void Start() override;
    void Update() override;

  private:
    bool PressTable(bool onLeft, bool onRight) const override;
};

}  // namespace rally
