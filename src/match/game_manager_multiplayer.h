#pragma once
// Runs a knockout-mode match: five lives a side, the catch-up rule, exits.
#include "match/game_manager_base.h"

namespace rally {

class PlayerMovementMultiPlayer;
class AiMovementMultiplayer;
class MultiPlayerScoreSystem;

class GameManagerMultiPlayer
    : public GameManagerBase<PlayerMovementMultiPlayer, AiMovementMultiplayer> {
  public:
    Ref<MultiPlayerScoreSystem> leftpoint;
    Ref<MultiPlayerScoreSystem> rightpoint;
    bool increaseddiff = false;

    void OnStart() override;
    void OnFrame() override;

    Routine GameOver();
};

}  // namespace rally
