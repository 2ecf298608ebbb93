#include "match/game_manager.h"

#include <string>

#include "common/score_label.h"
#include "paddles/ai_movement.h"
#include "paddles/player_movement.h"

namespace rally {

void GameManager::OnStart() {
    wait = false;
    clock_ = time->colour();
    GameManagerBase::OnStart();
}

void GameManager::OnFrame() {
    if (timer > 0 && !wait) {
        timer -= engine().time().frameTime();
        time->SetText(std::to_string(static_cast<int>(timer)) + "s");
        time->SetColour(clock_);
    } else if (timer > 0) {
        // Serve pause: the clock holds still, and looks it.
        time->SetColour({clock_.r, clock_.g, clock_.b, clock_.a * timedim});
    } else {
        time->SetColour(clock_);
        // Not gated by gameover: every frame until the menu loads shows the mark again
        // and starts one more exit; the first exit to finish wins.
        timer = 0;
        time->SetText("0s");
        const int left = ScoreOf(*player1score);
        const int right = ScoreOf(*player2score);
        SceneObject& mark = left > right ? *cross2 : left < right ? *cross1 : *equals;
        mark.SetShown(true);
        gameover = true;
        Decided(left, right, true);
        StartRoutine(GameOver());
    }
    // Online the back key is this phone's own: its shell leaves the match.
    if (engine().input().backPressed() && !engine().net().active()) StartRoutine(Menu());
}

Routine GameManager::GameOver() {
    return LeaveMatch(1.5f, 1.5f);
}

}  // namespace rally
