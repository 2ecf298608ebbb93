#include "common/game_data.h"

#include <algorithm>

#include "common/rules.h"
#include "engine/engine.h"

namespace rally {

void GameData::OnCreate() {
    // Marked first on purpose: a copy that goes on to remove itself loses nothing by it.
    engine().KeepAcrossScenes(object());
    if (engine().runSlot<GameData>()) {
        // The menu scene brings a fresh copy each visit; the run's first one holds the choices.
        engine().Destroy(object());
        return;
    }
    engine().SetRunSlot(*this);
}

void GameData::OnStart() {
    gamemodetimer = true;
    rightplayer = true;
    compleft = true;
    // Our own choices last across runs, as sound and vibration do; the
    // design's (sides, mode, colours) stay per run.
    const Store& st = engine().store();
    SetDifficulty(st.Read(kDifficultyKey, difficulty));
    SetTimerSeconds(st.Read(kTimerSecondsKey, timerseconds));
    SetKnockoutLives(st.Read(kKnockoutLivesKey, knockoutlives));
}

void GameData::Keep(Engine& e) const {
    Store& st = e.store();
    if (st.Read(kDifficultyKey, -1) != difficulty) st.Write(kDifficultyKey, difficulty);
    if (st.Read(kTimerSecondsKey, -1) != timerseconds) st.Write(kTimerSecondsKey, timerseconds);
    if (st.Read(kKnockoutLivesKey, -1) != knockoutlives) st.Write(kKnockoutLivesKey, knockoutlives);
}

void GameData::leftplayerpressed() {
    compleft = false;
    leftplayer = true;
}

void GameData::rightplayerpressed() {
    compright = false;
    rightplayer = true;
}

void GameData::compleftpressed() {
    leftplayer = false;
    compleft = true;
}

void GameData::comprightpressed() {
    rightplayer = false;
    compright = true;
}

void GameData::SetDifficulty(int d) {
    if (d >= 0 && d < rules::kDifficultyCount) difficulty = d;
}

void GameData::SetTimerSeconds(int seconds) {
    const auto& c = rules::kTimerChoices;
    if (std::find(c.begin(), c.end(), seconds) != c.end()) timerseconds = seconds;
}

void GameData::SetKnockoutLives(int lives) {
    const auto& c = rules::kLivesChoices;
    if (std::find(c.begin(), c.end(), lives) != c.end()) knockoutlives = lives;
}

GameData* GameData::registered(const Engine& e) {
    return e.runSlot<GameData>();
}

}  // namespace rally
