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

class BallMovement : public Behaviour {
public:
    int randdirection = 0;
    Ref<Rigidbody2D> rb;
    float randx = 0;
    float randy = 0;
    float speed = 0;
    Ref<Rigidbody2D> player1;
    Ref<Rigidbody2D> player2;
    Ref<Player2Scored> left;
    Ref<Player2Scored> right;
    bool leftballmissed = false;
    bool rightballmissed = false;
    Ref<GameManager> gm;
    int i = 0;
    Ref<AudioSource> paddlesound;
    Ref<AudioSource> wallsound;

    void Start() override;
    void Update() override;
    void OnCollisionEnter2D(const Collision2D& c) override;
    Routine WaitForBallThrow();
};

class BallMovementMultiPlayer : public Behaviour {
public:
    int randdirection = 0;
    Ref<Rigidbody2D> rb;
    float randx = 0;
    float randy = 0;
    float speed = 0;
    Ref<Rigidbody2D> player1;
    Ref<Rigidbody2D> player2;
    Ref<MultiPlayerScoreSystem> left;
    Ref<MultiPlayerScoreSystem> right;
    bool leftballmissed = false;
    bool rightballmissed = false;
    Ref<GameManagerMultiPlayer> gm;
    int i = 0;
    Ref<AudioSource> paddlesound;
    Ref<AudioSource> wallsound;

    void Start() override;
    void Update() override;
    void OnCollisionEnter2D(const Collision2D& c) override;
    Routine WaitForBallThrow();
};

}  // namespace rally
