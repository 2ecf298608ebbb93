#include "match/game_manager.h"

#include <charconv>
#include <string>
#include <string_view>

#include "match/match_flow.h"
#include "paddles/ai_movement.h"
#include "paddles/player_movement.h"

namespace rally {

namespace {

// A score label as a decimal integer, spaces and a sign allowed. The zones write only
// integers, but a label that holds anything else must not take the match down: it reads as 0.
int ScoreOf(const Text& label) {
    std::string_view s = label.text();
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
    int value = 0;
    auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (err != std::errc{} || end != s.data() + s.size()) return 0;
    return value;
}

}  // namespace

void GameManager::Awake() {
    matchflow::FindGameData(engine(), gamedata);
}

void GameManager::Start() {
    matchflow::FindGameData(engine(), gamedata);
    wait = false;
    gameover = false;
    GameInit();
}

void GameManager::GameInit() {
    matchflow::SetUpMatch(*this);
}

void GameManager::Update() {
    if (timer > 0 && !wait) {
        timer -= engine().time().deltaTime();
        time->SetText(std::to_string(static_cast<int>(timer)) + "s");
    } else if (timer > 0) {
        // Serve pause: the clock holds still.
    } else {
        // Not gated by gameover: every frame until the menu loads shows the mark again
        // and starts one more exit; the first exit to finish wins.
        timer = 0;
        time->SetText("0s");
        const int left = ScoreOf(*player1score);
        const int right = ScoreOf(*player2score);
        GameObject& mark = left > right ? *cross2 : left < right ? *cross1 : *equals;
        mark.SetActive(true);
        gameover = true;
        StartCoroutine(GameOver());
    }
    if (engine().input().backPressed()) StartCoroutine(Menu());
}

Routine GameManager::GameOver() {
    return matchflow::LeaveMatch(*this, 1.5f, 1.5f);
}

Routine GameManager::Menu() {
    return matchflow::LeaveMatch(*this, 0, 0.5f);
}

}  // namespace rally
