#include "paddles/ai_movement.h"

#include <cmath>

#include "common/rules.h"
#include "match/game_manager.h"
#include "match/game_manager_multiplayer.h"

namespace rally {

namespace {

// Beyond this the ball is in a wall's reach; the paddle waits for it to come back.
constexpr float kGateY = 3.8f;

float DrawSpeed(Engine& e, bool compvscomp) {
    int s = compvscomp ? e.random().Range(rules::kDemoSpeedLow, rules::kDemoSpeedHigh)
                       : e.random().Range(rules::kComputerSpeedLow, rules::kComputerSpeedHigh);
    return static_cast<float>(s);
}

// Eases the paddle's height towards the ball's; x is the arena fit's.
void FollowBall(Behaviour& self, const GameObject& ball, float speed, float limit,
                Vec3& targetpos) {
    Transform& t = self.transform();
    Vec3 p = t.position();
    p = {p.x, Clamp(p.y, -limit, limit), 0};
    t.SetPosition(p);

    Vec3 b = ball.transform().position();
    float k = Clamp(self.engine().time().deltaTime() * speed, 0, 1);
    targetpos = p + (b - p) * k;

    // A ball resting at the centre is waiting for its serve: don't chase it.
    if (b.y != 0 && b.x != 0 && b.y > -kGateY && b.y < kGateY) {
        t.SetPosition({p.x, targetpos.y, 0});
    }
}

}  // namespace

void AiMovement::Start() {
    speed = DrawSpeed(engine(), gm->compvscomp);
}

void AiMovement::Update() {
    FollowBall(*this, *ball, speed, rules::kTimerComputerLimit, targetpos);

    // Against a person the computer sharpens up twice as the countdown runs.
    if (gm->compvscomp) return;
    float n = std::trunc(gm->timer);
    if (n == rules::kFirstStepSeconds) {
        speed = rules::kFirstStepSpeed;
    } else if (n == rules::kSecondStepSeconds) {
        speed = rules::kSecondStepSpeed;
    }
}

void AiMovementMultiplayer::Start() {
    speed = DrawSpeed(engine(), gm->compvscomp);
}

void AiMovementMultiplayer::Update() {
    FollowBall(*this, *ball, speed, rules::kPaddleLimit, targetpos);
}

}  // namespace rally
