#include "match/game_manager_base.h"

#include "common/game.h"
#include "common/game_data.h"
#include "paddles/ai_movement.h"
#include "paddles/player_movement.h"
#include "platform/audio.h"
#include "platform/physics.h"

namespace rally {

template <class Person, class Computer>
void GameManagerBase<Person, Computer>::FindGameData() {
    if (!gamedata) gamedata = engine().FindWithTag(tags::GameData);
}

template <class Person, class Computer>
void GameManagerBase<Person, Computer>::Awake() {
    FindGameData();
}

template <class Person, class Computer>
void GameManagerBase<Person, Computer>::Start() {
    FindGameData();
    gameover = false;
    GameInit();
}

template <class Person, class Computer>
void GameManagerBase<Person, Computer>::GameInit() {
    const GameData& gd = *gamedata->template GetComponent<GameData>();
    paddle1sprite->SetColor(gd.paddle1color);
    paddle2sprite->SetColor(gd.paddle2color);
    backgroudsprite->SetColor(gd.backgroundcolor);

    playerleft = gd.leftplayer;
    playerright = gd.rightplayer;
    if (gd.compleft && gd.compright) compvscomp = true;

    if (playerleft) playermovement1->SetEnabled(true);
    if (playerright) playermovement2->SetEnabled(true);
    if (compvscomp) {
        playerai1->SetEnabled(true);
        playerai2->SetEnabled(true);
    }

    auto& rightbody = *playermovement2->template GetComponent<Rigidbody2D>();
    if (playerleft && playerright) {
        rightbody.SetDrag(8);
        playervsplayerbuttons->SetActive(true);
        playermovement1->SetEnabled(true);
        playermovement2->SetEnabled(true);
    } else if (playerleft) {
        playermovement1->SetEnabled(true);
        playerai2->SetEnabled(true);
        rightbody.SetDrag(0);
    } else if (playerright) {
        playermovement2->SetEnabled(true);
        playerai1->SetEnabled(true);
        rightbody.SetDrag(8);
    }
}

template <class Person, class Computer>
Routine GameManagerBase<Person, Computer>::Menu() {
    return LeaveMatch(0, 0.5f);
}

template <class Person, class Computer>
Routine GameManagerBase<Person, Computer>::LeaveMatch(float before, float after) {
    if (before > 0) co_await WaitForSecondsRealtime{before};
    gamedata->template GetComponent<AudioSource>()->Play();
    closeirisgameobject->SetActive(true);
    co_await WaitForSecondsRealtime{after};
    engine().LoadScene(scenes::Menu);
}

template class GameManagerBase<PlayerMovement, AiMovement>;
template class GameManagerBase<PlayerMovementMultiPlayer, AiMovementMultiplayer>;

}  // namespace rally
