#include "match/pause_card.h"

#include <string>

#include "match/game_manager.h"
#include "match/game_manager_multiplayer.h"

namespace rally {

namespace {
constexpr int kCountFrom = 3;
}

template <class GM>
void PauseCard<GM>::OnStart() {
    engine().SetHoldOnFocusLoss(true);
}

template <class GM>
void PauseCard<GM>::OnFrame() {
    Engine& e = engine();
    const Input& in = e.input();
    if (leaving_) return;
    // A decided match, or one on its way out, goes on to the menu unheld.
    if (gm->gameover || gm->closeirisgameobject->shown()) {
        e.SetHoldOnFocusLoss(false);
        button->SetShown(false);
        return;
    }
    // In play the controller answers the back key; held, it cannot.
    if (paused() && in.backPressed()) {
        Leave();
        return;
    }
    const bool p = in.keyWentDown(Key::P);
    // On the card, Start presses the focused control, as in a menu.
    const bool start = in.anyPadButtonDown(PadButton::Start);
    switch (state_) {
        case State::Playing:
            // Held with no card: the focus went and has come back.
            if (p || start || e.held()) Pause();
            break;
        case State::Counting:
            if (p || start || in.focusWentAway()) Pause();
            break;
        case State::Card:
            if (p) Resume();
            break;
    }
}

template <class GM>
void PauseCard<GM>::Pause() {
    if (leaving_ || gm->gameover) return;
    engine().Hold(true);
    state_ = State::Card;
    ++run_;
    card->SetShown(true);
    count->object().SetShown(false);
    button->SetShown(false);
}

template <class GM>
void PauseCard<GM>::Resume() {
    if (state_ != State::Card) return;
    state_ = State::Counting;
    card->SetShown(false);
    count->object().SetShown(true);
    StartRoutine(Count(run_));
}

template <class GM>
Routine PauseCard<GM>::Count(int run) {
    for (int n = kCountFrom; n > 0; --n) {
        count->SetText(std::to_string(n));
        co_await RealTimeWait{countstep};
        if (run != run_ || state_ != State::Counting) co_return;
    }
    state_ = State::Playing;
    count->object().SetShown(false);
    button->SetShown(true);
    engine().Hold(false);
}

template <class GM>
void PauseCard<GM>::Leave() {
    if (leaving_) return;
    leaving_ = true;
    ++run_;
    card->SetShown(false);
    count->object().SetShown(false);
    button->SetShown(false);
    // Run here, while held: the match stays still behind the closing iris.
    StartRoutine(gm->Menu());
}

template class PauseCard<GameManager>;
template class PauseCard<GameManagerMultiPlayer>;

}  // namespace rally
