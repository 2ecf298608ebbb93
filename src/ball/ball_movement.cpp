#include "ball/ball_movement.h"

#include <string>

#include "common/game.h"
#include "common/rules.h"

namespace rally {

namespace {

using rules::kFastSpeed;
using rules::kHeldSpeed;
using rules::kServePause;

// A paddle moving slower than this counts as still, and the coin decides the push.
constexpr float kStillPaddle = 0.5f;
constexpr float kPaddlePush = 15.0f;
constexpr float kComputerPush = 16.0f;
constexpr int kPaddleBuzzMs = 100;
constexpr int kWallBuzzMs = 50;

int Coin(Engine& e) {
    return e.random().Draw(0, 2);
}

// Shared by both modes' balls: their fields carry the same names.
template <class Ball>
void CopyMissFlags(Ball& b) {
    b.leftballmissed = b.left->ballmissed;
    b.rightballmissed = b.right->ballmissed;
}

void HoldHorizontalSpeed(Body& rb) {
    const Vec2 v = rb.linearVelocity();
    if (v.x > -kFastSpeed && v.x < kFastSpeed && v.x != 0)
        rb.SetLinearVelocity({v.x > 0 ? kHeldSpeed : -kHeldSpeed, v.y});
}

// The last line of defence: whatever took the ball out of the arena, the match
// goes on with a ball. True when it was out.
template <class Ball>
bool BringBackIfOut(Ball& b) {
    if (!b.arena || b.rb->type() != BodyType::Dynamic) return false;
    const Vec3 p = b.transform().position();
    if (b.arena->Inside({p.x, p.y})) return false;
    Engine& e = b.engine();
    e.log().Log("ball out of the arena at (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                "): served again from the centre");
    e.trace().Emit("ball_back", {{"x", Json(p.x)}, {"y", Json(p.y)}});
    ++b.broughtback;
    b.rb->SetLinearVelocity({0, 0});
    b.transform().SetPosition({0, 0, 0});
    b.StartRoutine(b.WaitForBallThrow());
    return true;
}

// The serve itself, once the pause is over: towards the side that missed, or either way.
template <class Ball>
void Serve(Ball& b) {
    if (auto* circle = b.template Get<CircleShape>()) circle->SetEnabled(true);
    Random& random = b.engine().random();
    b.randdirection = random.Draw(0, 2);
    b.randx = static_cast<float>(random.Draw(rules::kServeDrawLow, rules::kServeDrawHigh));
    b.randy = static_cast<float>(random.Draw(rules::kServeDrawLow, rules::kServeDrawHigh));
    const Vec2 push{b.randx * b.speed, b.randy * b.speed};
    const bool l = b.leftballmissed;
    const bool r = b.rightballmissed;
    bool leftwards = b.randdirection == 1;
    if (l != r) leftwards = l;
    b.rb->ApplyForce(leftwards ? push * -1.0f : push);
    b.rally = 0;
    // Both flags up cannot come from one miss; drop them so later serves aim again.
    if (l || r) {
        b.left->ballmissed = false;
        b.right->ballmissed = false;
    }
}

// Every contact's sound and buzz, and the person's push. True for a paddle contact.
template <class Ball>
bool AnswerContact(Ball& b, const Contact& c) {
    Engine& e = b.engine();
    const std::string& tag = c.object->tag();
    if (tag == tags::Player) {
        b.i = Coin(e);
        ++b.rally;
        if (b.rally > b.gm->longestrally) b.gm->longestrally = b.rally;
        VibrateUnlessOff(e, kPaddleBuzzMs);
        b.paddlesound->Play();
        // The person's paddle motion decides, whichever paddle the ball touched.
        auto push = [&](const Body& person) {
            const float vy = person.linearVelocity().y;
            const bool up = vy > kStillPaddle || (vy >= -kStillPaddle && b.i == 0);
            const float f = up ? kPaddlePush : -kPaddlePush;
            b.rb->ApplyForce({f, f});
        };
        if (b.gm->playerleft && !b.gm->playerright) push(*b.player1);
        if (b.gm->playerright && !b.gm->playerleft) push(*b.player2);
        return true;
    }
    if (tag == tags::Wall) {
        VibrateUnlessOff(e, kWallBuzzMs);
        b.wallsound->Play();
    }
    return false;
}

// Computer against computer: a fresh coin, and "2"/"3" on the left paddle. Returns the sign.
template <class Ball>
float ComputerCoin(Ball& b, bool leftPaddle) {
    DebugLog& log = b.engine().log();
    b.i = Coin(b.engine());
    log.Log("1");
    if (leftPaddle) log.Log(b.i == 0 ? "2" : "3");
    return b.i == 0 ? 1.0f : -1.0f;
}

}  // namespace

void BallMovement::OnStart() {
    leftballmissed = false;
    rightballmissed = false;
    StartRoutine(WaitForBallThrow());
}

void BallMovement::OnFrame() {
    BringBackIfOut(*this);
    CopyMissFlags(*this);
    HoldHorizontalSpeed(*rb);
    if (gm->timer <= 0) rb->SetType(BodyType::Static);
}

Routine BallMovement::WaitForBallThrow() {
    if (gm->gameover) co_return;
    if (gm->timer < kServePause) co_return;
    gm->wait = true;
    co_await RealTimeWait{kServePause};
    gm->wait = false;
    Serve(*this);
}

void BallMovement::OnContact(const Contact& c) {
    if (!AnswerContact(*this, c) || !gm->compvscomp) return;
    const std::string& name = c.object->name();
    const float s = ComputerCoin(*this, name == names::Player1);
    if (name == names::Player1 || name == names::Player2)
        rb->ApplyForce({kComputerPush * s, kComputerPush * s});
}

void BallMovementMultiPlayer::OnStart() {
    leftballmissed = false;
    rightballmissed = false;
    StartRoutine(WaitForBallThrow());
}

void BallMovementMultiPlayer::OnFrame() {
    BringBackIfOut(*this);
    CopyMissFlags(*this);
    HoldHorizontalSpeed(*rb);
}

Routine BallMovementMultiPlayer::WaitForBallThrow() {
    if (gm->gameover) co_return;
    co_await RealTimeWait{kServePause};
    Serve(*this);
}

void BallMovementMultiPlayer::OnContact(const Contact& c) {
    if (!AnswerContact(*this, c) || !gm->compvscomp) return;
    const std::string& name = c.object->name();
    const float s = ComputerCoin(*this, name == names::Player1);
    // Each paddle's test pushes: harder for the paddle touched, 15 for the other name.
    const float first = name == names::Player1 ? kComputerPush : kPaddlePush;
    const float second = name == names::Player2 ? kComputerPush : kPaddlePush;
    rb->ApplyForce({first * s, first * s});
    rb->ApplyForce({second * s, second * s});
}

}  // namespace rally
