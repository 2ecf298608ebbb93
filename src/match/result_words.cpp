/*
 * Puts a decided match into words. As a mark is shown, Tell asks the subclass's Read for who
 * played and the numbers, joins that with the mark's own outcome, fills both labels and leaves the
 * combined line in the shared data. Read goes through gm to its scores or zones, so those
 * references must be set before the mark is first shown.
 */
#include "match/result_words.h"

#include "common/game_data.h"
#include "common/score_label.h"
#include "match/game_manager.h"
#include "match/game_manager_multiplayer.h"
#include "zones/multiplayer_score_system.h"

namespace rally {

std::string WinnerWords(Outcome o, bool personLeft, bool personRight) {
    if (o == Outcome::Draw) return "DRAW";
    const bool leftWon = o == Outcome::RightLost;
    // Exactly one person: they won if the winning side is theirs. RightLost with the person on the
    // right gives leftWon true and personLeft false, so "YOU LOSE".
    if (personLeft != personRight) return leftWon == personLeft ? "YOU WIN" : "YOU LOSE";
    return leftWon ? "PLAYER 1 WINS" : "PLAYER 2 WINS";
}

std::string ScoreWords(int left, int right, bool personLeft, bool personRight) {
    auto pair = [](const char* a, int x, const char* b, int y) {
        return std::string(a) + " " + std::to_string(x) + ", " + b + " " + std::to_string(y);
    };
    if (personLeft && !personRight) return pair("YOU", left, "CPU", right);
    if (personRight && !personLeft) return pair("YOU", right, "CPU", left);
    // Only two people or two computers get this far, so one flag tells them apart.
    if (personLeft) return pair("P1", left, "P2", right);
    return pair("LEFT", left, "RIGHT", right);
}

void ResultWords::Tell() {
    const Standing s = Read();
    const std::string who = WinnerWords(outcome, s.personLeft, s.personRight);
    words->SetText(who);
    score->SetText(s.score);
    banner->SetShown(true);
    if (s.gamedata)
        if (auto* gd = s.gamedata->Get<GameData>()) gd->lastresult = who + " - " + s.score;
}

ResultWords::Standing TimerResult::Read() const {
    return {gm->playerleft, gm->playerright,
            ScoreWords(ScoreOf(*gm->player1score), ScoreOf(*gm->player2score), gm->playerleft,
                       gm->playerright),
            gm->gamedata.get()};
}

ResultWords::Standing KnockoutResult::Read() const {
    // A zone holds one heart per life it can take.
    auto livesLeft = [](const MultiPlayerScoreSystem& z) {
        // Cast before subtracting to keep the sum signed: 5 hearts with i at 3 leave 2.
        return static_cast<int>(z.lives.size()) - z.i;
    };
    const int left = livesLeft(*gm->leftpoint);
    const int right = livesLeft(*gm->rightpoint);
    return {gm->playerleft, gm->playerright,
            "LIVES LEFT: " + ScoreWords(left, right, gm->playerleft, gm->playerright),
            gm->gamedata.get()};
}

}  // namespace rally
