#pragma once
// The splash scene's driver: opens the menu after a fixed real-time wait.
#include "engine/engine.h"

namespace rally {

class intro : public Behaviour {
  public:
    void OnStart() override;

  private:
    Routine introscene();
};

}  // namespace rally
