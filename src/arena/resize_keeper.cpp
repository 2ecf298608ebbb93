/*
 * Compares the paddles' and bars' distances from the centre with those kept from the previous
 * layout pass and, when they differ, moves the paddles' bodies and the ball to suit. The first
 * pass only stores the places, since there is nothing yet to map from. Both sides use positive
 * distances, so one mapping serves left and right.
 */
#include "arena/resize_keeper.h"

#include <algorithm>
#include <cmath>

#include "engine/physics.h"

namespace rally {

float ResizeKeeper::MapAcross(float x, float paddle0, float bar0, float paddle1, float bar1,
                              float reach, float radius) {
    const float edge1 = bar1 - radius;  // the farthest a ball's centre gets
    // No room between the paddle and the bar (a tall screen): a ball there
    // would be squeezed into the bar, so it goes in front of the paddle.
    if (edge1 < paddle1 + reach && x > paddle0 - reach) return std::max(paddle1 - reach, 0.0f);
    float to;
    if (x <= paddle0 - reach) {
        const float from = paddle0 - reach;
        to = from > 0 ? x * std::max(paddle1 - reach, 0.0f) / from : x;
    } else if (x < paddle0 + reach) {
        to = x - paddle0 + paddle1;
    } else {
        const float span0 = bar0 - radius - (paddle0 + reach);
        const float span1 = edge1 - (paddle1 + reach);
        const float into = x - (paddle0 + reach);
        // With paddle0 8, bar0 10, paddle1 6, bar1 9, reach 0.5 and radius 0.25, x 9 is 0.5 into a
        // span of 1.25; the new span is 2.25, so it lands at 6.5 + 0.9 = 7.4.
        to = paddle1 + reach + (span0 > 0 && span1 > 0 ? into * span1 / span0 : 0);
    }
    return std::clamp(to, 0.0f, std::max(edge1, 0.0f));
}

ResizeKeeper::Places ResizeKeeper::Current() const {
    return Places{
        {-scaler->player1->transform().position().x, scaler->player2->transform().position().x},
        {-scaler->leftbar->transform().position().x, scaler->rightbar->transform().position().x}};
}

void ResizeKeeper::Layout() {
    const Places now = Current();
    if (!have_ || now == last_) {
        have_ = true;
        last_ = now;
        return;
    }
    for (SceneObject* p : {scaler->player1.get(), scaler->player2.get()})
        if (auto* body = p->Get<Body>()) body->JumpToObject();
    Transform& t = ball->transform();
    Vec3 at = t.position();
    const int s = at.x < 0 ? 0 : 1;
    const float x = MapAcross(std::fabs(at.x), last_.paddle[s], last_.bar[s], now.paddle[s],
                              now.bar[s], paddlereach, ballradius);
    at.x = s == 0 ? -x : x;
    t.SetPosition(at);
    last_ = now;
}

}  // namespace rally
