#pragma once
// The run-long record of the player's choices, carried from the menu into matches.
#include <string>

#include "common/game.h"
#include "engine/object.h"

namespace rally {

class GameData : public Behaviour {
  public:
    bool leftplayer = false;
    bool rightplayer = true;
    bool compleft = false;
    bool compright = false;
    bool colorchange = true;
    Colour paddle1color{0, 0, 0, 0};
    Colour paddle2color{0, 0, 0, 0};
    Colour backgroundcolor{0, 0, 0, 0};
    int paddleselector = 0;
    int backgroundselector = 0;
    int exceptcolor = 0;
    bool isstart = true;
    bool gamemodetimer = true;
    // The last decided match of this run, as the menu shows it ("YOU WIN, 3 - 1");
    // empty until one ends. Kept for the run only, like everything here.
    std::string lastresult;
    // A match of this run has shown its people how to move their paddles.
    bool movehintsshown = false;
    // The computer's skill against a person: 0 EASY, 1 NORMAL, 2 HARD.
    int difficulty = 1;
    // A timer match's seconds of play (30, 60 or 120), and a knockout
    // match's lives a side (3, 5 or 7).
    int timerseconds = 60;
    int knockoutlives = 5;

    void OnCreate() override;  // keep-alive rule
    void OnStart() override;   // run defaults

    void leftplayerpressed();
    void rightplayerpressed();
    void compleftpressed();
    void comprightpressed();
    // The menu's choices of skill and length. A value outside the choices
    // changes nothing.
    void SetDifficulty(int d);
    void SetTimerSeconds(int seconds);
    void SetKnockoutLives(int lives);
    // Stores the skill and the lengths in the settings file (what changed).
    void Keep(Engine& e) const;

    // The copy that holds this engine's run, if it still exists: the first
    // created, kept in the engine's run slot, so each engine is a new run.
    static GameData* registered(const Engine& e);
};

}  // namespace rally
