#pragma once
// Runs a knockout-mode match: a few lives a side (five unless chosen), the
// catch-up rule, exits.
#include "common/rules.h"
#include "match/game_manager_base.h"

namespace rally {

class PlayerMovementMultiPlayer;
class AiMovementMultiplayer;
class MultiPlayerScoreSystem;

class GameManagerMultiPlayer
    : public GameManagerBase<PlayerMovementMultiPlayer, AiMovementMultiplayer, MatchFlags> {
  public:
    Ref<MultiPlayerScoreSystem> leftpoint;
    Ref<MultiPlayerScoreSystem> rightpoint;
    bool increaseddiff = false;
    // Lives a side (the scene sets the chosen count): losing the last loses the match.
    int lives = rules::kLives;

    void OnStart() override;
    void OnFrame() override;

    Routine GameOver();
};

}  // namespace rally
