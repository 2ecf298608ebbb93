#include "paddles/move_hint.h"

#include <cmath>

#include "common/game.h"
#include "common/game_data.h"
#include "engine/camera.h"
#include "paddles/player_movement.h"

namespace rally {

std::string MoveHintText(const Input& in, int playercontrol, bool multiplayer, bool online) {
    const InputDevice d = in.lastDevice();
    const size_t pads = in.connectedPads().size();
    bool padDrives = false;
    for (size_t i = 0; i < pads; ++i)
        padDrives = padDrives || PadDrives(i, multiplayer, playercontrol);
    // Two people share a desktop: the one without a pad is on the keys.
    if (padDrives && (multiplayer || d == InputDevice::Pad || d == InputDevice::None))
        return "stick";
    if (d == InputDevice::Keyboard ||
        (multiplayer && (d == InputDevice::Mouse || d == InputDevice::Pad)))
        return playercontrol == 1 ? "W / S" : "arrows";
    // Online a phone has one person, whose drag anywhere moves their paddle.
    return online ? "drag anywhere" : "drag on this half";
}

void MoveHint::Decide() {
    decided_ = true;
    // Only the run's first match with a person in it.
    SceneObject* shared = engine().FindByTag(tags::GameData);
    GameData* gd = shared ? shared->Get<GameData>() : nullptr;
    const bool first = !gd || !gd->movehintsshown;
    const NetPlay& net = engine().net();
    online_ = net.active();
    // Online both sides are people, but only this phone's is here to be told.
    multiplayer_ = !online_ && person[0]->enabled() && person[1]->enabled();
    since_ = engine().time().playTime();
    for (int s = 0; s < 2; ++s) {
        const bool show = first && person[s]->enabled() && (!online_ || s == net.localSide());
        label[s]->object().SetShown(show);
        startY_[s] = paddle[s]->transform().position().y;
        colour_[s] = label[s]->colour();
        if (show && gd) gd->movehintsshown = true;
    }
}

void MoveHint::OnFrame() {
    if (!decided_) Decide();
    Engine& e = engine();
    const bool timeUp = e.time().playTime() - since_ >= seconds;
    const Camera* cam = e.mainCamera();
    for (int s = 0; s < 2; ++s) {
        SceneObject& o = label[s]->object();
        if (!o.shown()) continue;
        if (timeUp || paddle[s]->transform().position().y != startY_[s]) {
            o.SetShown(false);
            continue;
        }
        label[s]->SetText(MoveHintText(e.input(), s + 1, multiplayer_, online_));
        // Out of sight while the ball passes behind it.
        const Vec3 b = cam->WorldToScreen(ball->transform().position());
        const float r = ballradius / cam->unitsPerPixel();
        const auto rect = o.Get<UiRect>()->screenRect();
        const bool under = b.x + r >= rect.x && b.x - r <= rect.x + rect.w && b.y + r >= rect.y &&
                           b.y - r <= rect.y + rect.h;
        Colour c = colour_[s];
        if (under) c.a = 0;
        label[s]->SetColour(c);
    }
}

}  // namespace rally
