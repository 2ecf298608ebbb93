#include "paddles/player_movement.h"

#include "match/game_manager.h"
#include "match/game_manager_multiplayer.h"
#include "platform/camera.h"
#include "platform/input.h"

namespace rally {

namespace {

// A person's paddle stays this far from the centre line in both modes.
constexpr float kLimit = 3.2f;

float Limited(float y) {
    return Clamp(y, -kLimit, kLimit);
}

Vec3 WorldPoint(const Engine& e, Vec2 px) {
    return e.mainCamera()->ScreenToWorldPoint({px.x, px.y, 0});
}

// Whole pixels on purpose: on an odd-width screen the line sits half a pixel
// left of the true centre.
float MidLineX(const Engine& e) {
    const Screen& s = e.screen();
    return WorldPoint(e, {static_cast<float>(s.width() / 2), static_cast<float>(s.height())}).x;
}

// The arena fit owns x; we own y and flatten z.
void Place(Transform& t, float y) {
    t.SetPosition({t.position().x, y, 0});
}

}  // namespace

template <class GM>
void PlayerMovementBase<GM>::StartSteps() {
    startpos = rb->position();
    playerCollider_ = GetComponent<BoxCollider2D>();
    multiplayer = gm->playerleft && gm->playerright;
}

template <class GM>
void PlayerMovementBase<GM>::FrameSteps() {
    Engine& e = engine();
    Input& in = e.input();

    // Two people: every touch on our half is judged afresh each frame.
    if (multiplayer && in.touchCount() > 0) {
        for (int i = 0; i < in.touchCount(); ++i) {
            const Touch& touch = in.GetTouch(i);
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

    Place(transform(), Limited(transform().position().y));

    if (!in.GetMouseButton(0) || multiplayer) {
        wasJustClicked = true;
        return;
    }
    Vec3 p = WorldPoint(e, in.mousePosition());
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

template class PlayerMovementBase<GameManager>;
template class PlayerMovementBase<GameManagerMultiPlayer>;

void PlayerMovement::Start() {
    StartSteps();
}
void PlayerMovement::Update() {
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

void PlayerMovementMultiPlayer::Start() {
    StartSteps();
}
void PlayerMovementMultiPlayer::Update() {
    FrameSteps();
}

bool PlayerMovementMultiPlayer::PressTable(bool onLeft, bool onRight) const {
    if (gm->playerleft && gm->playerright) return false;
    if (gm->playerleft) return onLeft;
    if (gm->playerright) return onRight;
    return canMove;
}

}  // namespace rally
