#include "paddles/ai_movement.h"

#include <cmath>

#include "common/rules.h"

namespace rally {

namespace {
// Beyond this the ball is in a wall's reach; the paddle waits for it to come back.
constexpr float kGateY = 3.8f;
}  // namespace

template <class GM>
const rules::ComputerSkill& AiMovementBase<GM>::skill() const {
    // Two computers play as NORMAL: the skill is chosen for a person's opponent.
    return rules::SkillOf(gm->compvscomp ? rules::kNormal : gm->difficulty);
}

template <class GM>
void AiMovementBase<GM>::OnStart() {
    Random& r = this->engine().random();
    const rules::ComputerSkill& k = skill();
    const int s = gm->compvscomp ? r.Draw(rules::kDemoSpeedLow, rules::kDemoSpeedHigh)
                                 : r.Draw(k.speedLow, k.speedHigh);
    speed = static_cast<float>(s);
    reaction = k.reaction;
}

template <class GM>
Vec3 AiMovementBase<GM>::SeenBall() {
    const Vec3 now = ball->transform().position();
    if (reaction <= 0) return now;
    clock_ += this->engine().time().frameTime();
    seen_.emplace_back(clock_, now);
    // Keep the newest position at least `reaction` old, and everything after it.
    while (seen_.size() > 1 && seen_[1].first <= clock_ - reaction) seen_.pop_front();
    return seen_.front().second;
}

// Eases the paddle's height towards the ball's; x is the arena fit's.
template <class GM>
void AiMovementBase<GM>::FollowBall(float limit) {
    Transform& t = this->transform();
    Vec3 p = t.position();
    p = {p.x, Clamp(p.y, -limit, limit), 0};
    t.SetPosition(p);

    Vec3 b = SeenBall();
    float k = Clamp(this->engine().time().frameTime() * speed, 0, 1);
    targetpos = p + (b - p) * k;

    // A ball resting at the centre is waiting for its serve: don't chase it.
    if (b.y != 0 && b.x != 0 && b.y > -kGateY && b.y < kGateY) {
        t.SetPosition({p.x, targetpos.y, 0});
    }
}

template class AiMovementBase<TimerFlags>;
template class AiMovementBase<MatchFlags>;

void AiMovement::OnFrame() {
    FollowBall(rules::kTimerComputerLimit);

    // Against a person the computer sharpens up twice as the countdown runs.
    if (gm->compvscomp) return;
    float n = std::trunc(gm->timer);
    if (n == rules::kFirstStepSeconds) {
        speed = skill().firstStepSpeed;
    } else if (n == rules::kSecondStepSeconds) {
        speed = skill().secondStepSpeed;
    }
}

void AiMovementMultiplayer::OnFrame() {
    FollowBall(rules::kPaddleLimit);
}

}  // namespace rally
