#pragma once
// Runs a timer-mode match: set-up from the shared data, countdown, result, exits.
#include "match/game_manager_base.h"

namespace rally {

class PlayerMovement;
class AiMovement;

class GameManager : public GameManagerBase<PlayerMovement, AiMovement, TimerFlags> {
  public:
    Ref<Label> time;
    Ref<Label> player1score;
    Ref<Label> player2score;
    Ref<SceneObject> equals;
    // How strongly the clock shows while it stands (a serve pause): dimmer, so
    // a player sees that it counts only the seconds of play.
    float timedim = 0.4f;

    void OnStart() override;
    void OnFrame() override;

    Routine GameOver();

  private:
    Colour clock_{};  // the clock's colour while it runs
};

}  // namespace rally
