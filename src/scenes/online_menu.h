#pragma once
#include <vector>

#include "engine/engine.h"
#include "frontend/menu_layout.h"

namespace rally {

// The menu's online controls, on their own and only where the backend has a
// lobby: "OnlineButton" under the right column, and over the menu the
// "OnlinePanel" with its "OnlineStatusLabel", "OnlineHostButton" and
// "OnlineJoinButton", the code card (a key per letter, "OnlineKeyA"...,
// "OnlineKeyDelete", "OnlineCodeJoin"), "OnlineShareButton", back from a
// match of the room "OnlineAgainButton", and "OnlineBackButton". `gd` is the shared data object.
void BuildOnlineEntry(Engine& e, SceneObject& gd);

// Their places in the menu's compact and upright layouts.
std::vector<MenuLayout::Place> OnlineCompactPlaces();
std::vector<MenuLayout::Place> OnlineUprightPlaces();

}  // namespace rally
