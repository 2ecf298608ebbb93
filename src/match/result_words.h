#pragma once
// The outcome of a match in words, set on its result mark: who won ("YOU WIN" or
// "YOU LOSE" for a person against the computer or, online, their friend) and whose final score or
// lives are whose ("YOU 9, CPU 22"); the shared data keeps both as one line
// ("YOU LOSE - YOU 9, CPU 22").
// The behaviour sits on a mark object and speaks up as the controller shows the
// mark, in that same frame; it also leaves the line in the shared data, where
// the menu shows it for the rest of the run.
#include <string>

#include "engine/engine.h"
#include "engine/ui.h"

namespace rally {

class GameManager;
class GameManagerMultiPlayer;

// What the mark a result behaviour sits on says.
enum class Outcome { LeftLost, RightLost, Draw };

class ResultWords : public Behaviour {
  public:
    Outcome outcome = Outcome::Draw;
    Ref<Label> words;         // the big line
    Ref<Label> score;         // the line beneath it
    Ref<SceneObject> banner;  // holds both; shown with the words

    // Runs when the mark is first shown, and again if it is shown anew.
    void OnCreate() override { Tell(); }
    void OnShown() override { Tell(); }

  protected:
    // The match as the controller has it when it decides.
    struct Standing {
        bool personLeft, personRight;  // online: this phone's side only
        std::string score;             // final score or lives, left to right
        SceneObject* gamedata;
        const char* other;  // the side that is not this phone's person: "CPU", "FRIEND"
    };
    virtual Standing Read() const = 0;
    // Whose sides are whose: the controller's flags, or online this phone's side.
    Standing Sides(bool personLeft, bool personRight) const;

  private:
    void Tell();
};

class TimerResult : public ResultWords {
  public:
    Ref<GameManager> gm;

  protected:
    Standing Read() const override;
};

class KnockoutResult : public ResultWords {
  public:
    Ref<GameManagerMultiPlayer> gm;

  protected:
    Standing Read() const override;
};

// "PLAYER 1 WINS", "PLAYER 2 WINS" or "DRAW"; "YOU WIN" or "YOU LOSE" when exactly
// one side is a person.
std::string WinnerWords(Outcome o, bool personLeft, bool personRight);
// Online, the other phone's player.
inline constexpr const char* kFriend = "FRIEND";

// Each side's number with its name, the person's first against the computer
// (or `other`, online the friend): "YOU 9, CPU 22", two people "P1 9, P2 22",
// two computers "LEFT 9, RIGHT 22".
std::string ScoreWords(int left, int right, bool personLeft, bool personRight,
                       const char* other = "CPU");

}  // namespace rally
