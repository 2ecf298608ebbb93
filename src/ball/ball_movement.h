#pragma once
// The ball: serve after a pause, hold the horizontal speed, answer contacts.
#include "arena/scaler.h"
#include "common/match_flags.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/physics.h"

namespace rally {

// The fields both modes' balls share; Controller is what the ball sees of the
// mode's controller.
template <class Controller>
class BallMovementBase : public Behaviour {
  public:
    int randdirection = 0;
    Ref<Body> rb;
    float randx = 0;
    float randy = 0;
    float speed = 0;
    Ref<Body> player1;
    Ref<Body> player2;
    // The zones behind "Player 1" and "Player 2": the mode's Player2Scored or
    // MultiPlayerScoreSystem, of which the ball needs only the miss flag.
    Ref<ZoneFlags> left;
    Ref<ZoneFlags> right;
    bool leftballmissed = false;
    bool rightballmissed = false;
    Ref<Controller> gm;
    int i = 0;
    Ref<SoundSource> paddlesound;
    Ref<SoundSource> wallsound;
    // Paddle hits since the last serve; the controller keeps the match's longest.
    int rally = 0;
    // The arena the ball must stay in: a ball found beyond a wall's face or a
    // bar is served again from the centre, as after a miss that nobody scores.
    Ref<Scaler> arena;
    int broughtback = 0;  // times that happened in this scene
};

class BallMovement : public BallMovementBase<TimerFlags> {
  public:
    void OnStart() override;
    void OnFrame() override;
    void OnContact(const Contact& c) override;
    Routine WaitForBallThrow();
};

class BallMovementMultiPlayer : public BallMovementBase<MatchFlags> {
  public:
    void OnStart() override;
    void OnFrame() override;
    void OnContact(const Contact& c) override;
    Routine WaitForBallThrow();
};

}  // namespace rally
