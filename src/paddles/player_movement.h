#pragma once
// A person's paddle: follows the pointer (one person) or the touches on its half (two),
// and moves at `keyspeed` while its keys, its pad's stick or d-pad are held.
#include <cstddef>

#include "engine/engine.h"
#include "engine/physics.h"

namespace rally {

// Whether the `i`-th connected pad (lowest number first) drives the paddle of
// `playercontrol` (1 left, 2 right): one person plays with every pad, two
// people with the first pad on the left and the second on the right.
bool PadDrives(size_t i, bool multiplayer, int playercontrol);

class GameManager;
class GameManagerMultiPlayer;

// Fields and handlers common to both modes' classes; GM is the mode's controller.
template <class GM>
class PlayerMovementBase : public Behaviour {
  public:
    Ref<Body> rb;
    float speed = 0;
    bool left = false;
    bool right = false;
    Vec2 startpos{};
    BoxShape* PlayerCollider() const { return playerCollider_.get(); }
    bool wasJustClicked = true;
    bool canMove = false;
    float minx = 0, miny = 0, maxx = 0, maxy = 0;
    Ref<GM> gm;
    int playercontrol = 0;
    bool multiplayer = false;
    // World units a second while a key or the d-pad is held (a stick gives up to this).
    float keyspeed = 0;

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
    // -1 (down) to 1 (up): what the keys and pads that drive this paddle ask for.
    float Steering(const Input& in) const;

    Ref<BoxShape> playerCollider_;
    // Two people: the half where the mouse press began (1 left, 2 right, 0 neither).
    int mouseHalf_ = 0;
};

class PlayerMovement : public PlayerMovementBase<GameManager> {
  public:
    void OnStart() override;
    void OnFrame() override;

  private:
    bool PressTable(bool onLeft, bool onRight) const override;
};

class PlayerMovementMultiPlayer : public PlayerMovementBase<GameManagerMultiPlayer> {
  public:
    void OnStart() override;
    void OnFrame() override;

  private:
    bool PressTable(bool onLeft, bool onRight) const override;
};

}  // namespace rally
