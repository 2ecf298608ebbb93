#include "paddles/player_movement.h"

#include <cmath>
#include <optional>
#include <vector>

#include "common/rules.h"
#include "engine/camera.h"
#include "engine/input.h"

namespace rally {

namespace {

float Limited(float y) {
    return Clamp(y, -rules::kPaddleLimit, rules::kPaddleLimit);
}

Vec3 WorldPoint(const Engine& e, Vec2 px) {
    return e.mainCamera()->ScreenToWorld({px.x, px.y, 0});
}

// Whole pixels on purpose: on an odd-width screen the line sits half a pixel
// left of the true centre.
float MidLineX(const Engine& e) {
    const Screen& s = e.screen();
    return WorldPoint(e, {static_cast<float>(s.width() / 2), static_cast<float>(s.height())}).x;
}

// A stick resting off-centre by less than this is read as centred.
constexpr float kStickDeadZone = 0.25f;

float Stick(float v) {
    const float a = std::fabs(v);
    if (a <= kStickDeadZone) return 0;
    return std::copysign((a - kStickDeadZone) / (1 - kStickDeadZone), v);
}

float Pair(const Input& in, Key up, Key down) {
    return (in.keyHeld(up) ? 1.0f : 0.0f) - (in.keyHeld(down) ? 1.0f : 0.0f);
}

float PadSteering(const Input& in, int pad) {
    float dpad = (in.padButton(pad, PadButton::DpadUp) ? 1.0f : 0.0f) -
                 (in.padButton(pad, PadButton::DpadDown) ? 1.0f : 0.0f);
    // SDL's stick y grows downwards.
    return dpad != 0 ? dpad : -Stick(in.padAxis(pad, PadAxis::LeftY));
}

// The arena fit owns x; we own y and flatten z.
void Place(Transform& t, float y) {
    t.SetPosition({t.position().x, y, 0});
}

}  // namespace

bool PadDrives(size_t i, bool multiplayer, int playercontrol) {
    return !multiplayer || (playercontrol == 1 && i == 0) || (playercontrol == 2 && i == 1);
}

Intent PersonIntent(Engine& e, float keyspeed) {
    const Input& in = e.input();
    const Camera* cam = e.mainCamera();
    if (cam) {
        if (in.fingerCount() > 0)
            return Intent::Of(
                Intent::Kind::Target,
                Limited(cam->ScreenToWorld({in.touch(0).position.x, in.touch(0).position.y, 0}).y));
        if (in.pointerHeld())
            return Intent::Of(
                Intent::Kind::Target,
                Limited(cam->ScreenToWorld({in.pointerPosition().x, in.pointerPosition().y, 0}).y));
    }
    float ask = Pair(in, Key::W, Key::S) + Pair(in, Key::Up, Key::Down);
    for (int pad : in.connectedPads()) ask += PadSteering(in, pad);
    ask = Clamp(ask, -1, 1);
    if (ask != 0) return Intent::Of(Intent::Kind::Velocity, ask * keyspeed);
    return {};
}

template <class GM>
void PlayerMovementBase<GM>::OnlineSteps(const Intent& in) {
    if (in.kind == Intent::Kind::Target) Place(transform(), Limited(in.value()));
    if (in.kind == Intent::Kind::Velocity)
        Place(transform(), transform().position().y + in.value() * engine().time().frameTime());
    Place(transform(), Limited(transform().position().y));
}

template <class GM>
void PlayerMovementBase<GM>::StartSteps() {
    startpos = rb->position();
    playerCollider_ = Get<BoxShape>();
    multiplayer = gm->playerleft && gm->playerright;
}

template <class GM>
float PlayerMovementBase<GM>::Steering(const Input& in) const {
    // One person plays with whatever they hold; two share the keyboard (W/S
    // left, arrows right) and the pads (one pad: the left paddle; two: one each).
    const bool leftSide = playercontrol == 1, rightSide = playercontrol == 2;
    float ask = 0;
    if (!multiplayer || leftSide) ask += Pair(in, Key::W, Key::S);
    if (!multiplayer || rightSide) ask += Pair(in, Key::Up, Key::Down);
    const std::vector<int> pads = in.connectedPads();
    for (size_t i = 0; i < pads.size(); ++i)
        if (PadDrives(i, multiplayer, playercontrol)) ask += PadSteering(in, pads[i]);
    return Clamp(ask, -1, 1);
}

template <class GM>
void PlayerMovementBase<GM>::FrameSteps() {
    Engine& e = engine();
    if (e.net().active()) {
        OnlineSteps(e.net().intent(playercontrol - 1));
        return;
    }
    Input& in = e.input();

    // Two people: every touch on our half is judged afresh each frame.
    if (multiplayer && in.fingerCount() > 0) {
        for (int i = 0; i < in.fingerCount(); ++i) {
            const Touch& touch = in.touch(i);
            bool moving = touch.phase == TouchPhase::Began || touch.phase == TouchPhase::Moved;
            Vec3 w = WorldPoint(e, touch.position);
            if (playercontrol == 2) {
                canMove = moving && w.x > MidLineX(e);
            } else if (playercontrol == 1) {
                canMove = moving && w.x < MidLineX(e);
            }
            if (canMove) Place(transform(), Limited(w.y));
        }
    }

    // Two people: the mouse is one more touch, for the half where its press began.
    if (multiplayer) {
        if (std::optional<Touch> m = in.mouseTouch()) {
            Vec3 w = WorldPoint(e, m->position);
            if (m->phase == TouchPhase::Began) {
                float mid = MidLineX(e);
                mouseHalf_ = w.x < mid ? 1 : (w.x > mid ? 2 : 0);
            }
            bool moving = m->phase == TouchPhase::Began || m->phase == TouchPhase::Moved;
            if (moving && mouseHalf_ == playercontrol) Place(transform(), Limited(w.y));
        }
    }

    // Keys and pads move the paddle as a drag would, one frame's step at a time,
    // so the body's motion (and the push it gives the ball) is the same.
    if (float ask = Steering(in); ask != 0)
        Place(transform(), transform().position().y + ask * keyspeed * e.time().frameTime());

    Place(transform(), Limited(transform().position().y));

    if (!in.pointerHeld() || multiplayer) {
        wasJustClicked = true;
        return;
    }
    Vec3 p = WorldPoint(e, in.pointerPosition());
    // One person: the half where the press began decides until it is released.
    if (wasJustClicked) {
        wasJustClicked = false;
        float mid = MidLineX(e);
        bool onLeft = p.x < mid;
        bool onRight = p.x > mid;
        canMove = PressTable(onLeft, onRight);
    }
    if (canMove) Place(transform(), Limited(p.y));
}

template class PlayerMovementBase<TimerFlags>;
template class PlayerMovementBase<MatchFlags>;

void PlayerMovement::OnStart() {
    StartSteps();
}
void PlayerMovement::OnFrame() {
    FrameSteps();
}

bool PlayerMovement::PressTable(bool onLeft, bool onRight) const {
    if (gm->playerleft && gm->playerright) {
        if (playercontrol == 2) return onRight;
        if (playercontrol == 1) return onLeft;
        return canMove;
    }
    if (gm->playerleft) return onLeft;
    if (gm->playerright) return onRight;
    return false;
}

void PlayerMovementMultiPlayer::OnStart() {
    StartSteps();
}
void PlayerMovementMultiPlayer::OnFrame() {
    FrameSteps();
}

bool PlayerMovementMultiPlayer::PressTable(bool onLeft, bool onRight) const {
    if (gm->playerleft && gm->playerright) return false;
    if (gm->playerleft) return onLeft;
    if (gm->playerright) return onRight;
    return canMove;
}

}  // namespace rally
