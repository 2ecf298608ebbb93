#include "zones/multiplayer_score_system.h"

#include "arena/scaler.h"
#include "ball/ball_movement.h"
#include "common/rules.h"
#include "zones/miss_handling.h"

namespace rally {

void MultiPlayerScoreSystem::OnStart() {
    ballmissed = false;
    i = 0;
}

void MultiPlayerScoreSystem::OnTriggerEntry(Shape& other) {
    if (other.object().tag() != tags::Ball) return;
    ballmissed = true;
    // No life left: the match is over and the menu is on its way.
    // One heart a life.
    const int count = static_cast<int>(lives.size());
    if (i >= count) return;
    lives[static_cast<size_t>(i)]->SetShown(false);
    cross[static_cast<size_t>(i)]->SetShown(true);
    ++i;
    (i < count ? misssound : gameoversound)->Play();
    missedbaranim->Fire("missed");
    scaler->shake = true;
    ResetBallAndServe(*this, *bm);
}

}  // namespace rally
