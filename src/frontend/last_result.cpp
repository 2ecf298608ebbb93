#include "frontend/last_result.h"

#include "common/game.h"
#include "common/game_data.h"

namespace rally {

void LastResult::Start() {
    GameObject* shared = engine().FindWithTag(tags::GameData);
    const GameData* gd = shared ? shared->GetComponent<GameData>() : nullptr;
    if (!gd || gd->lastresult.empty()) return;
    label->SetText("LAST MATCH: " + gd->lastresult);
    label->gameObject().SetActive(true);
}

}  // namespace rally
