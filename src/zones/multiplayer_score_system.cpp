#include "zones/multiplayer_score_system.h"

#include "arena/scaler.h"
#include "ball/ball_movement.h"
#include "common/rules.h"
#include "zones/miss_handling.h"

namespace rally {

void MultiPlayerScoreSystem::Start() {
    ballmissed = false;
    i = 0;
}

void MultiPlayerScoreSystem::OnTriggerEnter2D(Collider2D& other) {
    if (other.gameObject().tag() != tags::Ball) return;
    ballmissed = true;
    // No life left: the match is over and the menu is on its way.
    if (i >= rules::kLives) return;
    lives[static_cast<size_t>(i)]->SetActive(false);
    cross[static_cast<size_t>(i)]->SetActive(true);
    ++i;
    (i < rules::kLives ? misssound : gameoversound)->Play();
    missedbaranim->SetTrigger("missed");
    scaler->shake = true;
    ResetBallAndServe(*this, *bm);
}

}  // namespace rally
