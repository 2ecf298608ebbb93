#include "frontend/intro.h"

#include "common/game.h"

namespace rally {

namespace {
constexpr float kSplashSeconds = 2.5f;
}  // namespace

void intro::OnStart() {
    StartRoutine(introscene());
}

// Real time, so neither the time scale nor any input changes how long the splash stays.
Routine intro::introscene() {
    co_await RealTimeWait{kSplashSeconds};
    engine().LoadScene(scenes::Menu);
}

}  // namespace rally
