#include "match/game_manager_multiplayer.h"

#include "common/rules.h"
#include "paddles/ai_movement.h"
#include "paddles/player_movement.h"
#include "zones/multiplayer_score_system.h"

namespace rally {

void GameManagerMultiPlayer::OnStart() {
    increaseddiff = false;
    GameManagerBase::OnStart();
}

void GameManagerMultiPlayer::OnFrame() {
    // Not gated by gameover: while a count stays at 5 every frame starts one more exit.
    if (leftpoint->i == lives) {
        cross1->SetShown(true);
        gameover = true;
        Decided(lives - leftpoint->i, lives - rightpoint->i, false);
        StartRoutine(GameOver());
    } else if (rightpoint->i == lives) {
        cross2->SetShown(true);
        gameover = true;
        Decided(lives - leftpoint->i, lives - rightpoint->i, false);
        StartRoutine(GameOver());
    }

    // Online the back key is this phone's own: its shell leaves the match.
    if (engine().input().backPressed() && !engine().net().active()) StartRoutine(Menu());

    // Once a match, a computer playing a person and two lives behind gets quicker.
    const int lostleft = leftpoint->i;
    const int lostright = rightpoint->i;
    if (increaseddiff || compvscomp) return;
    const float catchup = rules::SkillOf(difficulty).catchUpSpeed;
    if (lostright - lostleft >= rules::kCatchUpLead && playerleft && !playerright) {
        playerai2->speed += catchup;
        increaseddiff = true;
        engine().log().Log("Increased Diff player 2");
    } else if (lostleft - lostright >= rules::kCatchUpLead && playerright && !playerleft) {
        playerai1->speed += catchup;
        increaseddiff = true;
        engine().log().Log("Increased diff player 1");
    }
}

Routine GameManagerMultiPlayer::GameOver() {
    return LeaveMatch(1.0f, 1.5f);
}

}  // namespace rally
