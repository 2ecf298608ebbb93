#pragma once
// Timer-mode goal zone behind a paddle: a ball entering it scores for the other side.
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace rally {

class BallMovement;
class Scaler;

class Player2Scored : public Behaviour {
  public:
    Ref<Text> p21;
    Ref<Text> p22;
    Ref<BallMovement> bm;
    Ref<Animator> missedbaranim;
    Ref<Scaler> scaler;
    Ref<Animator> scoreanim1;
    Ref<Animator> scoreanim2;
    bool ballmissed = false;
    Ref<AudioSource> misssound;

    void Start() override;
    void OnTriggerEnter2D(Collider2D& other) override;
};

}  // namespace rally
