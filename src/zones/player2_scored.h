#pragma once
// Timer-mode goal zone behind a paddle: a ball entering it scores for the other side.
#include "common/match_flags.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace rally {

class BallMovement;
class Scaler;

class Player2Scored : public ZoneFlags {
  public:
    Ref<Label> p21;
    Ref<Label> p22;
    Ref<BallMovement> bm;
    Ref<Animation> missedbaranim;
    Ref<Scaler> scaler;
    Ref<Animation> scoreanim1;
    Ref<Animation> scoreanim2;
    Ref<SoundSource> misssound;

    void OnStart() override;
    void OnTriggerEntry(Shape& other) override;
};

}  // namespace rally
