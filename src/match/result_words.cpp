/*
 * Puts a match's outcome into words when its mark is shown. Tell asks the mode's Read for the
 * sides and the score, which the controller must already hold in final form, then fills both
 * labels and the shared data's line. Both Reads pass the side flags through Sides, so online and
 * offline matches share the same wording.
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
    // With one person, they won if the winning side is theirs. A person on the right and LeftLost
    // make leftWon and personLeft both false, thus equal: YOU WIN.
    if (personLeft != personRight) return leftWon == personLeft ? "YOU WIN" : "YOU LOSE";
    return leftWon ? "PLAYER 1 WINS" : "PLAYER 2 WINS";
}

std::string ScoreWords(int left, int right, bool personLeft, bool personRight, const char* other) {
    auto pair = [](const char* a, int x, const char* b, int y) {
        return std::string(a) + " " + std::to_string(x) + ", " + b + " " + std::to_string(y);
    };
    if (personLeft && !personRight) return pair("YOU", left, other, right);
    if (personRight && !personLeft) return pair("YOU", right, other, left);
    // The flags are equal by now, so a person on the left means two people.
    if (personLeft) return pair("P1", left, "P2", right);
    return pair("LEFT", left, "RIGHT", right);
}

ResultWords::Standing ResultWords::Sides(bool personLeft, bool personRight) const {
    // Online each phone has its own person, and the other side is their friend's.
    const NetPlay& net = engine().net();
    // GameInit sets both flags online, which would read as two people; localSide picks the one
    // that is YOU here.
    if (net.active()) return {net.localSide() == 0, net.localSide() == 1, "", nullptr, kFriend};
    return {personLeft, personRight, "", nullptr, "CPU"};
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
    Standing s = Sides(gm->playerleft, gm->playerright);
    s.score = ScoreWords(ScoreOf(*gm->player1score), ScoreOf(*gm->player2score), s.personLeft,
                         s.personRight, s.other);
    s.gamedata = gm->gamedata.get();
    return s;
}

ResultWords::Standing KnockoutResult::Read() const {
    // A zone holds one heart per life it can take.
    auto livesLeft = [](const MultiPlayerScoreSystem& z) {
        // Five hearts with i at 3 leaves 2. This agrees with the controller's count while there
        // are as many hearts as its lives.
        return static_cast<int>(z.lives.size()) - z.i;
    };
    const int left = livesLeft(*gm->leftpoint);
    const int right = livesLeft(*gm->rightpoint);
    Standing s = Sides(gm->playerleft, gm->playerright);
    s.score = "LIVES LEFT: " + ScoreWords(left, right, s.personLeft, s.personRight, s.other);
    s.gamedata = gm->gamedata.get();
    return s;
}

}  // namespace rally
