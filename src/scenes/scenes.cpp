#include "scenes/scenes.h"

#include "common/game.h"
#include "common/game_data.h"
#include "online/online_play.h"
#include "scenes/figures.h"
#include "scenes/match_tuning.h"
#include "scenes/sounds.h"

namespace rally {

void RegisterScenes(Engine& e) {
    e.screen().SetSupportedRange(tuning::kSupportedScreen);
    e.SetCameraTag(tags::MainCamera);
    RegisterSounds(e);
    figures::Register();
    e.RegisterScene(scenes::Splash, "Splash", BuildSplashScene);
    e.RegisterScene(scenes::Menu, "Menu", BuildMenuScene);
    e.RegisterScene(scenes::TimerMatch, "TimerMatch", BuildTimerMatchScene);
    e.RegisterScene(scenes::KnockoutMatch, "KnockoutMatch", BuildKnockoutMatchScene);
    RegisterOnlinePlay(e);
}

void OpenFirstScene(Engine& e, int index) {
    if (index == scenes::TimerMatch || index == scenes::KnockoutMatch) {
        // The menu brings the shared data object; one frame of it draws the colours.
        e.LoadSceneNow(scenes::Menu);
        e.RunFrame(0);
        // As if this mode had been picked and started: the way back shows it, without
        // the first visit's intro.
        if (GameData* gd = GameData::registered(e)) {
            gd->gamemodetimer = index == scenes::TimerMatch;
            gd->isstart = false;
        }
        e.LoadSceneNow(index);
        return;
    }
    e.LoadSceneNow(index);
}

}  // namespace rally
