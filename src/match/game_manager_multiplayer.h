#pragma once
// Runs a knockout-mode match: five lives a side, the catch-up rule, exits.
#include "platform/engine.h"
#include "platform/ui.h"

namespace rally {

class PlayerMovementMultiPlayer;
class AiMovementMultiplayer;
class MultiPlayerScoreSystem;

class GameManagerMultiPlayer : public Behaviour {
  public:
    bool compvscomp = false;
    bool playerleft = false;
    bool playerright = false;
    Ref<PlayerMovementMultiPlayer> playermovement1;
    Ref<PlayerMovementMultiPlayer> playermovement2;
    Ref<AiMovementMultiplayer> playerai1;
    Ref<AiMovementMultiplayer> playerai2;
    Ref<GameObject> playervsplayerbuttons;
    Ref<GameObject> cross1;
    Ref<GameObject> cross2;
    bool gameover = false;
    Ref<GameObject> gamedata;
    Ref<MultiPlayerScoreSystem> leftpoint;
    Ref<MultiPlayerScoreSystem> rightpoint;
    bool increaseddiff = false;
    Ref<SpriteRenderer> paddle1sprite;
    Ref<SpriteRenderer> paddle2sprite;
    Ref<SpriteRenderer> backgroudsprite;
    Ref<GameObject> closeirisgameobject;

    void Awake() override;
    void Start() override;
    void Update() override;

    void GameInit();
    Routine GameOver();
    Routine Menu();
};

}  // namespace rally
