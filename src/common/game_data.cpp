#include "common/game_data.h"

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

GameData* GameData::registered(const Engine& e) {
    return e.runSlot<GameData>();
}

}  // namespace rally
