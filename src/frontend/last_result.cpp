/*
 * Fills the label from the tagged shared object at start; without that object, its GameData or a
 * result, it changes nothing.
 */
#include "frontend/last_result.h"

#include "common/game.h"
#include "common/game_data.h"

namespace rally {

void LastResult::OnStart() {
    SceneObject* shared = engine().FindByTag(tags::GameData);
    const GameData* gd = shared ? shared->Get<GameData>() : nullptr;
    if (!gd || gd->lastresult.empty()) return;
    label->SetText("LAST MATCH: " + gd->lastresult);
    label->object().SetShown(true);
}

}  // namespace rally
