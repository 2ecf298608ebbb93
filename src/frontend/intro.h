#pragma once
// The splash scene's driver: opens the menu after a fixed real-time wait.
#include "platform/engine.h"

namespace rally {

class intro : public Behaviour {
  public:
    void Start() override;

  private:
    Routine introscene();
};

}  // namespace rally
