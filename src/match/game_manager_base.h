#pragma once
// What both match controllers share: the fields the scene wires, the set-up from
// the shared data and the exits. Person and Computer are the mode's paddle
// behaviours, Flags what the ball, the paddles and the zones see of it.
#include "common/match_flags.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace rally {

template <class Person, class Computer, class Flags>
class GameManagerBase : public Flags {
  public:
    using Flags::compvscomp;
    using Flags::difficulty;
    using Flags::gameover;
    using Flags::longestrally;
    using Flags::playerleft;
    using Flags::playerright;

    Ref<Person> playermovement1;
    Ref<Person> playermovement2;
    Ref<Computer> playerai1;
    Ref<Computer> playerai2;
    Ref<SceneObject> playervsplayerbuttons;
    Ref<SceneObject> cross1;
    Ref<SceneObject> cross2;
    Ref<SceneObject> gamedata;
    Ref<Sprite> paddle1sprite;
    Ref<Sprite> paddle2sprite;
    Ref<Sprite> backgroudsprite;
    Ref<SceneObject> closeirisgameobject;

    void OnCreate() override;
    // The set-up, then play.
    void OnStart() override;

    // Paints the paddles and the background from the shared data, copies the side
    // flags and enables the paddle behaviours. It only enables: all four sit disabled
    // in the scene, so their own start steps run after this and see the flags.
    void GameInit();
    // The back key's exit: transition sound and closing iris at once, the menu soon after.
    Routine Menu();

  protected:
    // Once, when the match is decided: the result goes into the records.
    // `left` and `right` are the final scores (timer) or lives left (knockout).
    void Decided(int left, int right, bool timerMode);
    // Transition sound and closing iris, then back to the menu. `before` is the pause
    // after a result (none for the back key), `after` the time the iris gets to close.
    Routine LeaveMatch(float before, float after);

  private:
    bool decided_ = false;
    // The gd object, looked up again when the scene's reference is empty or gone.
    void FindGameData();
};

}  // namespace rally
