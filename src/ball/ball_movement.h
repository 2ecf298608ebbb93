#pragma once
// The ball: serve after a pause, hold the horizontal speed, answer contacts.
#include "arena/scaler.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/physics.h"

namespace rally {

class Player2Scored;
class MultiPlayerScoreSystem;
class GameManager;
class GameManagerMultiPlayer;

// The fields both modes' balls share; Zone and Controller are the mode's.
template <class Zone, class Controller>
class BallMovementBase : public Behaviour {
  public:
    int randdirection = 0;
    Ref<Body> rb;
    float randx = 0;
    float randy = 0;
    float speed = 0;
    Ref<Body> player1;
    Ref<Body> player2;
    Ref<Zone> left;
    Ref<Zone> right;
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

class BallMovement : public BallMovementBase<Player2Scored, GameManager> {
  public:
    void OnStart() override;
    void OnFrame() override;
    void OnContact(const Contact& c) override;
    Routine WaitForBallThrow();
};

class BallMovementMultiPlayer
    : public BallMovementBase<MultiPlayerScoreSystem, GameManagerMultiPlayer> {
  public:
    void OnStart() override;
    void OnFrame() override;
    void OnContact(const Contact& c) override;
    Routine WaitForBallThrow();
};

}  // namespace rally
