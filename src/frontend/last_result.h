#pragma once
// The menu's lines about the last decided match of the run, its caption ("LAST
// MATCH") and the result ("PLAYER 2 WINS - P1 18, P2 26"), read from the shared
// data; both stay hidden until a match has been decided.
#include "engine/engine.h"
#include "engine/ui.h"

namespace rally {

class LastResult : public Behaviour {
  public:
    Ref<Label> label;
    Ref<SceneObject> caption;

    void OnStart() override;
};

}  // namespace rally
