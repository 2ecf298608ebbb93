#include "common/game_data.h"

#include "engine/engine.h"

namespace rally {

Ref<GameData> GameData::gamedatainstance;

void GameData::OnCreate() {
    // Marked first on purpose: a copy that goes on to remove itself loses nothing by it.
    engine().KeepAcrossScenes(object());
    if (gamedatainstance) {
        // The menu scene brings a fresh copy each visit; the run's first one holds the choices.
        engine().Destroy(object());
        return;
    }
    gamedatainstance = this;
}

void GameData::OnStart() {
    gamemodetimer = true;
    rightplayer = true;
    compleft = true;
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

GameData* GameData::registered() {
    return gamedatainstance.get();
}

void GameData::ResetRun() {
    gamedatainstance = nullptr;
}

}  // namespace rally
