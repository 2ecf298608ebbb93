/*
 * At start, copies the stored result text into the label; missing shared data or an empty text
 * hides label and caption alike.
 */
#include "frontend/last_result.h"

#include "common/game.h"
#include "common/game_data.h"

namespace rally {

void LastResult::OnStart() {
    SceneObject* shared = engine().FindByTag(tags::GameData);
    const GameData* gd = shared ? shared->Get<GameData>() : nullptr;
    const bool shown = gd && !gd->lastresult.empty();
    if (shown) label->SetText(gd->lastresult);
    label->object().SetShown(shown);
    if (caption) caption->SetShown(shown);
}

}  // namespace rally
