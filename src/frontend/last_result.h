#pragma once
// The menu's line about the last decided match of the run ("LAST MATCH: YOU WIN, 3 - 1"),
// read from the shared data; the label stays hidden until a match has been decided.
#include "engine/engine.h"
#include "engine/ui.h"

namespace rally {

class LastResult : public Behaviour {
  public:
    Ref<Label> label;

    void OnStart() override;
};

}  // namespace rally
