#pragma once
// Runs a timer-mode match: set-up from the shared data, countdown, result, exits.
#include "match/game_manager_base.h"

namespace rally {

class PlayerMovement;
class AiMovement;

class GameManager : public GameManagerBase<PlayerMovement, AiMovement> {
  public:
    Ref<Text> time;
    float timer = 5;
    Ref<Text> player1score;
    Ref<Text> player2score;
    Ref<GameObject> equals;
    bool wait = false;

    void Start() override;
    void Update() override;

    Routine GameOver();
};

}  // namespace rally
