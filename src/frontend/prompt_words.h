#pragma once
// A prompt that names what the player has in hand: a tap on a touch screen, a
// click with a mouse, a key on a keyboard or a pad. Until a mouse, a key or a
// pad is seen it says tap, as a phone's first touch is the tap it asks for.
#include <string>

#include "engine/engine.h"
#include "engine/ui.h"

namespace rally {

class PromptWords : public Behaviour {
  public:
    Ref<Label> label;                   // set by the scene
    std::string tap, click, pressAKey;  // the three ways of saying it

    void OnFrame() override;
};

}  // namespace rally
