#include "arena/scaler.h"

#include <cmath>

namespace rally {

namespace {
constexpr float kWallThickness = 1.0f;
constexpr float kSideWallInset = 0.1f;
constexpr float kTiltDegrees = 0.2f;
constexpr float kShakeHold = 0.3f;
}  // namespace

void Scaler::Layout() {
    const bool fixed = fixedArena();
    const float w = fixed ? arenawidth : static_cast<float>(engine().screen().width());
    const float h = fixed ? arenaheight : static_cast<float>(engine().screen().height());
    // The agreed arena is seen as the camera would see it on the host's screen.
    const Vec3 centre = cam->transform().position();
    const float halfH = arenahalfheight, halfW = arenahalfheight * w / h;
    auto at = [&](float x, float y) {
        if (!fixed) return cam->ScreenToWorld({x, y, 0});
        return Vec3{centre.x + (x / w - 0.5f) * 2 * halfW, centre.y + (y / h - 0.5f) * 2 * halfH,
                    0};
    };

    // The walls reach well past the screen's corners, so a resize never opens a gap.
    const float across = at(2 * w, 0).x;
    const float up = at(0, 2 * h).y;
    topwall->SetSize({across, kWallThickness});
    topwall->SetOffset({0, at(0, h).y - topheightoffset});
    bottomwall->SetSize({across, kWallThickness});
    bottomwall->SetOffset({0, at(0, 0).y + topheightoffset});
    rightwall->SetSize({kWallThickness, up});
    rightwall->SetOffset({at(w, 0).x - sideheightoffset - kSideWallInset, 0});
    leftwall->SetSize({kWallThickness, up});
    leftwall->SetOffset({at(0, 0).x + sideheightoffset + kSideWallInset, 0});

    // Paddles keep the height their behaviours give them.
    auto paddleAt = [&](SceneObject& paddle, float x) {
        Transform& t = paddle.transform();
        t.SetPosition({at(x, 0).x, t.position().y, 0});
    };
    paddleAt(*player1, playeroffset);
    paddleAt(*player2, w - playeroffset);
    auto barAt = [&](SceneObject& bar, float x) {
        bar.transform().SetPosition({at(x, 0).x, 0, 0});
    };
    barAt(*leftbar, baroffset);
    barAt(*rightbar, w - baroffset);
    barAt(*leftmissedbar, missedbaroffset);
    barAt(*rightmissedbar, w - missedbaroffset);
}

bool Scaler::Inside(Vec2 p) const {
    const float left = leftbar->transform().position().x;
    const float right = rightbar->transform().position().x;
    const float top = topwall->offset().y - kWallThickness / 2;
    const float bottom = bottomwall->offset().y + kWallThickness / 2;
    if (!(left < right) || !(bottom < top)) return std::isfinite(p.x) && std::isfinite(p.y);
    return p.x >= left && p.x <= right && p.y >= bottom && p.y <= top;
}

void Scaler::OnFrame() {
    // One run per frame while asked: the overlapping runs are the jitter.
    if (shake) StartRoutine(Shake());
}

Routine Scaler::Shake() {
    const float t = engine().random().Draw(-kTiltDegrees, kTiltDegrees);
    transform().SetAngles({0, t, 0});
    co_await RealTimeWait{kShakeHold};
    shake = false;
    transform().SetAngles({0, 0, 0});
}

}  // namespace rally
