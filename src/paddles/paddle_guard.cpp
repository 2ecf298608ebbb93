#include "paddles/paddle_guard.h"

#include <algorithm>
#include <cmath>

#include "engine/physics.h"

namespace rally {

namespace {
// Box2D begins a contact a little before two shapes touch (its polygons' skin).
constexpr float kClearance = 0.02f;
}  // namespace

float PaddleGuard::Stop(float from, float to, float ahead, float reach, float halflength,
                        float radius) {
    const float sign = to > from ? 1.0f : -1.0f;
    const float room = std::max(ahead - halflength - radius - reach - kClearance, 0.0f);
    return std::fabs(to - from) <= room ? to : from + sign * room;
}

void PaddleGuard::Layout() {
    Body* ballBody = ball->Get<Body>();
    const Shape* ballShape = ball->Get<CircleShape>();
    if (!ballBody || ballBody->type() != BodyType::Dynamic || !ballShape || !ballShape->enabled())
        return;
    const Vec3 b = ball->transform().position();
    const Vec2 v = ballBody->linearVelocity();
    // This frame's physics runs at most one step more than the frame's time.
    const Time& time = engine().time();
    const float span = std::min(time.frameTime(), time.maxFrameTime()) + time.stepTime();
    const Vec2 half = paddlesize * 0.5f;

    for (const Ref<SceneObject>& p : paddle) {
        Body* body = p ? p->Get<Body>() : nullptr;
        if (!body) continue;
        Transform& t = p->transform();
        const Vec3 to = t.position();
        const float from = body->position().y;
        if (to.y == from) continue;
        // Beside the paddle: within reach of an end rather than the face.
        if (std::fabs(b.x - to.x) >= half.x + ballradius + std::fabs(v.x) * span) continue;
        const float ahead = (b.y - from) * (to.y > from ? 1.0f : -1.0f);
        if (ahead < half.y) continue;  // alongside the face, or behind the move
        const float stop = Stop(from, to.y, ahead, std::fabs(v.y) * span, half.y, ballradius);
        if (stop == to.y) continue;
        t.SetPosition({to.x, stop, to.z});
        ++held;
    }
}

}  // namespace rally
