#pragma once
// The fields through which the parts of a match meet: the controller's flags,
// which the ball, the paddles and the zones read, and a zone's miss flag,
// which the ball reads and clears. The controllers and the zones derive from
// these, so that the ball, the paddles and the zones need not know them.
#include "engine/engine.h"

namespace rally {

// What both modes' controllers show the others.
class MatchFlags : public Behaviour {
  public:
    bool compvscomp = false;
    bool playerleft = false;
    bool playerright = false;
    bool gameover = false;
    // The computer's skill, copied from the shared data by the set-up; the
    // computer paddles read it in their start steps.
    int difficulty = 1;
    // The most paddle hits in one exchange of this match, kept by the ball.
    int longestrally = 0;
};

// The timer-mode controller's, with its countdown and its serve pause.
class TimerFlags : public MatchFlags {
  public:
    float timer = 5;
    bool wait = false;
};

// What both modes' zones show the ball.
class ZoneFlags : public Behaviour {
  public:
    bool ballmissed = false;
};

}  // namespace rally
