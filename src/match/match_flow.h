#pragma once
// What both match controllers do alike: the set-up from the shared data and the exits.
#include "common/game.h"
#include "common/game_data.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/ui.h"

namespace rally::matchflow {

// The set-up only enables: all four paddle behaviours sit disabled in the scene, so their
// own start steps run after this and see the side flags written here.
template <class GM>
void SetUpMatch(GM& gm) {
    const GameData& gd = *gm.gamedata->template GetComponent<GameData>();
    gm.paddle1sprite->SetColor(gd.paddle1color);
    gm.paddle2sprite->SetColor(gd.paddle2color);
    gm.backgroudsprite->SetColor(gd.backgroundcolor);

    gm.playerleft = gd.leftplayer;
    gm.playerright = gd.rightplayer;
    if (gd.compleft && gd.compright) gm.compvscomp = true;

    if (gm.playerleft) gm.playermovement1->SetEnabled(true);
    if (gm.playerright) gm.playermovement2->SetEnabled(true);
    if (gm.compvscomp) {
        gm.playerai1->SetEnabled(true);
        gm.playerai2->SetEnabled(true);
    }

    auto& rightbody = *gm.playermovement2->template GetComponent<Rigidbody2D>();
    if (gm.playerleft && gm.playerright) {
        rightbody.SetDrag(8);
        gm.playervsplayerbuttons->SetActive(true);
        gm.playermovement1->SetEnabled(true);
        gm.playermovement2->SetEnabled(true);
    } else if (gm.playerleft) {
        gm.playermovement1->SetEnabled(true);
        gm.playerai2->SetEnabled(true);
        rightbody.SetDrag(0);
    } else if (gm.playerright) {
        gm.playermovement2->SetEnabled(true);
        gm.playerai1->SetEnabled(true);
        rightbody.SetDrag(8);
    }
}

// Transition sound and closing iris, then back to the menu. `before` is the pause after
// a result (none for the back key), `after` the time the iris gets to close.
template <class GM>
Routine LeaveMatch(GM& gm, float before, float after) {
    if (before > 0) co_await WaitForSecondsRealtime{before};
    gm.gamedata->template GetComponent<AudioSource>()->Play();
    gm.closeirisgameobject->SetActive(true);
    co_await WaitForSecondsRealtime{after};
    gm.engine().LoadScene(scenes::Menu);
}

// The gd object, looked up again when the scene's reference is empty or gone.
inline void FindGameData(Engine& e, Ref<GameObject>& gamedata) {
    if (!gamedata) gamedata = e.FindWithTag(tags::GameData);
}

}  // namespace rally::matchflow
