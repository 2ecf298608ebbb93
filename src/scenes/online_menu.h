#pragma once
#include "engine/engine.h"

namespace rally {

// The menu's online controls, on their own and only where the backend has a
// lobby: "OnlineHostButton" and "OnlineJoinButton" in the bottom corners,
// and over the menu the "OnlinePanel" with its "OnlineStatusLabel",
// "OnlineShareButton", "OnlineAgainButton" and "OnlineBackButton". `gd` is the shared data object.
void BuildOnlineEntry(Engine& e, SceneObject& gd);

}  // namespace rally
