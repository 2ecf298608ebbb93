#pragma once
// Knockout-mode miss zone behind a paddle: a ball entering it costs that side a life.
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace rally {

class BallMovementMultiPlayer;
class Scaler;

class MultiPlayerScoreSystem : public Behaviour {
  public:
    Ref<BallMovementMultiPlayer> bm;
    Ref<Animator> missedbaranim;
    Ref<Scaler> scaler;
    std::vector<Ref<GameObject>> lives;
    std::vector<Ref<GameObject>> cross;
    int i = 0;
    bool ballmissed = false;
    Ref<AudioSource> misssound;
    Ref<AudioSource> gameoversound;

    void Start() override;
    void OnTriggerEnter2D(Collider2D& other) override;
};

}  // namespace rally
