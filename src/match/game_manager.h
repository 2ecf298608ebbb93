#pragma once
// Runs a timer-mode match: set-up from the shared data, countdown, result, exits.
#include "platform/engine.h"
#include "platform/ui.h"

namespace rally {

class PlayerMovement;
class AiMovement;

class GameManager : public Behaviour {
  public:
    Ref<Text> time;
    float timer = 5;
    bool compvscomp = false;
    bool playerleft = false;
    bool playerright = false;
    Ref<PlayerMovement> playermovement1;
    Ref<PlayerMovement> playermovement2;
    Ref<AiMovement> playerai1;
    Ref<AiMovement> playerai2;
    Ref<GameObject> playervsplayerbuttons;
    Ref<Text> player1score;
    Ref<Text> player2score;
    Ref<GameObject> cross1;
    Ref<GameObject> cross2;
    bool gameover = false;
    Ref<GameObject> gamedata;
    Ref<SpriteRenderer> paddle1sprite;
    Ref<SpriteRenderer> paddle2sprite;
    Ref<SpriteRenderer> backgroudsprite;
    Ref<GameObject> equals;
    bool wait = false;
    Ref<GameObject> closeirisgameobject;

    void Awake() override;
    void Start() override;
    void Update() override;

    void GameInit();
    Routine GameOver();
    Routine Menu();
};

}  // namespace rally
