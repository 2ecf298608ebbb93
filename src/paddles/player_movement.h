#pragma once
// A person's paddle: follows the pointer (one person) or the touches on its half (two),
// and moves at `keyspeed` while its keys, its pad's stick or d-pad are held.
#include <cstddef>

#include "common/match_flags.h"
#include "engine/engine.h"
#include "engine/net/net_play.h"
#include "engine/physics.h"

namespace rally {

// Whether the `i`-th connected pad (lowest number first) drives the paddle of
// `playercontrol` (1 left, 2 right): one person plays with every pad, two
// people with the first pad on the left and the second on the right.
bool PadDrives(size_t i, bool multiplayer, int playercontrol);

// Online, the one person at this phone: what they ask of their paddle, in
// world units through the main camera. A finger or a held pointer anywhere
// is a height to go to; otherwise keys and pads give a speed of up to
// `keyspeed`; otherwise nothing.
Intent PersonIntent(Engine& e, float keyspeed);

// Fields and handlers common to both modes' classes; GM is what the paddle sees
// of the mode's controller.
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
    // Steps both modes share; only the press table differs. Online (the
    // engine's net play active) the paddle follows its side's intent alone:
    // the local touches and keys reach it only through that.
    void StartSteps();
    void FrameSteps();
    void OnlineSteps(const Intent& in);
    // What canMove becomes for a press that begins on the left or right half
    // (neither on the mid-line); may keep the current value.
    virtual bool PressTable(bool onLeft, bool onRight) const = 0;
    // -1 (down) to 1 (up): what the keys and pads that drive this paddle ask for.
    float Steering(const Input& in) const;

    Ref<BoxShape> playerCollider_;
    // Two people: the half where the mouse press began (1 left, 2 right, 0 neither).
    int mouseHalf_ = 0;
};

class PlayerMovement : public PlayerMovementBase<TimerFlags> {
  public:
    void OnStart() override;
    void OnFrame() override;

  private:
    bool PressTable(bool onLeft, bool onRight) const override;
};

class PlayerMovementMultiPlayer : public PlayerMovementBase<MatchFlags> {
  public:
    void OnStart() override;
    void OnFrame() override;

  private:
    bool PressTable(bool onLeft, bool onRight) const override;
};

}  // namespace rally
