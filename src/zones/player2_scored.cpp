/*
 * Turns a ball's entry into the zone into a point: the miss effects fire, the score kept as label
 * text goes up by one, and ResetBallAndServe starts the next serve.
 */
#include "zones/player2_scored.h"

#include <climits>
#include <string>

#include "arena/scaler.h"
#include "ball/ball_movement.h"
#include "common/score_label.h"
#include "zones/miss_handling.h"

namespace rally {

namespace {

// In the last second the ball flies on uncounted.
constexpr float kLastCountedSecond = 1.0f;

}  // namespace

void Player2Scored::OnStart() {
    ballmissed = false;
}

void Player2Scored::OnTriggerEntry(Shape& other) {
    if (other.object().tag() != tags::Ball) return;
    if (bm->gm->timer < kLastCountedSecond) return;
    misssound->Play();
    ballmissed = true;
    missedbaranim->Fire("missed");
    scoreanim1->Fire("score");
    scoreanim2->Fire("score");
    scaler->shake = true;
    const int score = ScoreOf(*p21);
    // At INT_MAX the score stays put, since adding one would overflow a signed int.
    p21->SetText(std::to_string(score == INT_MAX ? score : score + 1));
    p22->SetText(p21->text());
    ResetBallAndServe(*this, *bm);
}

}  // namespace rally
