#pragma once
// The pause: a match holds still (no clock, no physics, no serve) behind a
// "PAUSED" card offering RESUME and MENU. The pause button, P on a keyboard
// and a pad's Start pause; so does a loss of focus, the page going to the
// background or the upright veil, whose hold shows the card on the return.
// RESUME counts 3-2-1 before play goes on, so no one loses a point to the
// resume itself; MENU, and the back key while paused, leave the match as the
// back key does in play.
#include "engine/engine.h"
#include "engine/ui.h"

namespace rally {

// GM is the mode's controller. The behaviour runs while the game is held.
template <class GM>
class PauseCard : public Behaviour {
  public:
    Ref<GM> gm;
    Ref<SceneObject> button;  // the pause button: shown while play runs
    Ref<SceneObject> card;    // "PAUSED", RESUME and MENU
    Ref<Label> count;         // the resume count's number
    float countstep = 0;      // real seconds each number of the count shows

    // The engine holds the match on a loss of focus from here on.
    void OnStart() override;
    // After the controller's: its back key and end come first.
    void OnFrame() override;

    // The pause button's, P's and Start's handler: holds and shows the card.
    void Pause();
    // RESUME: the count, then play.
    void Resume();
    // MENU: out of the match.
    void Leave();

    bool paused() const { return state_ != State::Playing; }
    bool counting() const { return state_ == State::Counting; }

  private:
    enum class State { Playing, Card, Counting };
    Routine Count(int run);
    State state_ = State::Playing;
    int run_ = 0;  // each pause ends the count under way
    bool leaving_ = false;
};

}  // namespace rally
