#pragma once
// The ball: serve after a pause, hold the horizontal speed, answer contacts.
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"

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
    Ref<Rigidbody2D> rb;
    float randx = 0;
    float randy = 0;
    float speed = 0;
    Ref<Rigidbody2D> player1;
    Ref<Rigidbody2D> player2;
    Ref<Zone> left;
    Ref<Zone> right;
    bool leftballmissed = false;
    bool rightballmissed = false;
    Ref<Controller> gm;
    int i = 0;
    Ref<AudioSource> paddlesound;
    Ref<AudioSource> wallsound;
};

class BallMovement : public BallMovementBase<Player2Scored, GameManager> {
  public:
    void Start() override;
    void Update() override;
    void OnCollisionEnter2D(const Collision2D& c) override;
    Routine WaitForBallThrow();
};

class BallMovementMultiPlayer
    : public BallMovementBase<MultiPlayerScoreSystem, GameManagerMultiPlayer> {
  public:
    void Start() override;
    void Update() override;
    void OnCollisionEnter2D(const Collision2D& c) override;
    Routine WaitForBallThrow();
};

}  // namespace rally
