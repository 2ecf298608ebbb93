#pragma once
// Knockout-mode miss zone behind a paddle: a ball entering it costs that side a life.
#include <vector>

#include "common/match_flags.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace rally {

class BallMovementMultiPlayer;
class Scaler;

class MultiPlayerScoreSystem : public ZoneFlags {
  public:
    Ref<BallMovementMultiPlayer> bm;
    Ref<Animation> missedbaranim;
    Ref<Scaler> scaler;
    std::vector<Ref<SceneObject>> lives;
    std::vector<Ref<SceneObject>> cross;
    int i = 0;
    Ref<SoundSource> misssound;
    Ref<SoundSource> gameoversound;

    void OnStart() override;
    void OnTriggerEntry(Shape& other) override;
};

}  // namespace rally
