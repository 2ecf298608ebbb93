#pragma once
// The first match of a run tells each person how to move their paddle with
// what they hold, beside that paddle's half, for a few seconds or until the
// paddle first moves. A hint steps out of the ball's way.
#include <string>

#include "engine/engine.h"
#include "engine/ui.h"

namespace rally {

// The words for the paddle of `playercontrol` (1 left, 2 right): "stick" for a
// pad that drives it, the keys that do on a keyboard, else "drag on this half"
// ("drag anywhere" online, where one phone has one person).
std::string MoveHintText(const Input& in, int playercontrol, bool multiplayer, bool online = false);

class MoveHint : public Behaviour {
  public:
    // Index 0 is the left side, 1 the right.
    Ref<SceneObject> paddle[2];
    Ref<Behaviour> person[2];  // enabled on a side a person plays
    Ref<Label> label[2];
    Ref<SceneObject> ball;
    float ballradius = 0;  // world units
    float seconds = 0;     // seconds of play a hint stays at most

    void OnFrame() override;

  private:
    void Decide();
    bool decided_ = false;
    bool multiplayer_ = false, online_ = false;
    double since_ = 0;
    float startY_[2] = {};
    Colour colour_[2] = {};
};

}  // namespace rally
