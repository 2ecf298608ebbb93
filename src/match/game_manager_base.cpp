/*
 * Sets a match up from the shared data, records its result and leads it back to the menu, for both
 * modes. OnStart looks the shared data up before GameInit reads it, and GameInit writes the side
 * flags and the difficulty that Decided later copies into the record. The back key's exit and the
 * controllers' GameOver both run through LeaveMatch, a coroutine that spans many frames.
 */
#include "match/game_manager_base.h"

#include "common/game.h"
#include "common/game_data.h"
#include "common/records.h"
#include "engine/audio.h"
#include "engine/physics.h"
#include "paddles/ai_movement.h"
#include "paddles/player_movement.h"

namespace rally {

template <class Person, class Computer, class Flags>
void GameManagerBase<Person, Computer, Flags>::FindGameData() {
    if (!gamedata) gamedata = this->engine().FindByTag(tags::GameData);
}

template <class Person, class Computer, class Flags>
void GameManagerBase<Person, Computer, Flags>::OnCreate() {
    FindGameData();
}

template <class Person, class Computer, class Flags>
void GameManagerBase<Person, Computer, Flags>::OnStart() {
    FindGameData();
    gameover = false;
    GameInit();
}

template <class Person, class Computer, class Flags>
void GameManagerBase<Person, Computer, Flags>::GameInit() {
    const GameData& gd = *gamedata->template Get<GameData>();
    paddle1sprite->SetColour(gd.paddle1color);
    paddle2sprite->SetColour(gd.paddle2color);
    backgroudsprite->SetColour(gd.backgroundcolor);

    playerleft = gd.leftplayer;
    playerright = gd.rightplayer;
    difficulty = gd.difficulty;
    // Offline this can raise compvscomp but not clear it: otherwise the flag stays as it was.
    if (gd.compleft && gd.compright) compvscomp = true;
    // Online a person plays each side, one per phone, whatever the menu says.
    if (this->engine().net().active()) {
        playerleft = playerright = true;
        compvscomp = false;
    }

    if (playerleft) playermovement1->SetEnabled(true);
    if (playerright) playermovement2->SetEnabled(true);
    if (compvscomp) {
        playerai1->SetEnabled(true);
        playerai2->SetEnabled(true);
    }

    // The damping follows who drives the right paddle: 8 for a person, 0 for the computer. With no
    // person on either side no branch below runs, and the body keeps the damping it had.
    auto& rightbody = *playermovement2->template Get<Body>();
    if (playerleft && playerright) {
        rightbody.SetLinearDamping(8);
        playervsplayerbuttons->SetShown(true);
        playermovement1->SetEnabled(true);
        playermovement2->SetEnabled(true);
    } else if (playerleft) {
        playermovement1->SetEnabled(true);
        playerai2->SetEnabled(true);
        rightbody.SetLinearDamping(0);
    } else if (playerright) {
        playermovement2->SetEnabled(true);
        playerai1->SetEnabled(true);
        rightbody.SetLinearDamping(8);
    }
}

template <class Person, class Computer, class Flags>
void GameManagerBase<Person, Computer, Flags>::Decided(int left, int right, bool timerMode) {
    // The controllers can call this on many frames after the end; the first call's scores are the
    // ones recorded.
    if (decided_) return;
    decided_ = true;
    MatchRecord m;
    m.personLeft = playerleft;
    m.personRight = playerright;
    m.timerMode = timerMode;
    m.difficulty = difficulty;
    m.left = left;
    m.right = right;
    m.longestRally = longestrally;
    if (this->engine().net().active()) m.onlineSide = this->engine().net().localSide();
    RecordMatch(this->engine(), m);
}

template <class Person, class Computer, class Flags>
Routine GameManagerBase<Person, Computer, Flags>::Menu() {
    return LeaveMatch(0, 0.5f);
}

template <class Person, class Computer, class Flags>
Routine GameManagerBase<Person, Computer, Flags>::LeaveMatch(float before, float after) {
    // Real seconds, because PauseCard starts Menu while the match is held and the exit must still
    // run.
    if (before > 0) co_await RealTimeWait{before};
    gamedata->template Get<SoundSource>()->Play();
    closeirisgameobject->SetShown(true);
    co_await RealTimeWait{after};
    // Online, both peers come here on the same frame: the match is over.
    if (this->engine().net().active()) this->engine().net().Complete();
    this->engine().LoadScene(scenes::Menu);
}

// The template bodies are in this source, so a further mode needs its own line here to link.
template class GameManagerBase<PlayerMovement, AiMovement, TimerFlags>;
template class GameManagerBase<PlayerMovementMultiPlayer, AiMovementMultiplayer, MatchFlags>;

}  // namespace rally
