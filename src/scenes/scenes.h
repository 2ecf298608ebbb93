#pragma once
// The game's four scenes, by build index, and their registration.
#include "engine/engine.h"

namespace rally {

void BuildSplashScene(Engine& e);         // build index 0
void BuildMenuScene(Engine& e);           // build index 1
void BuildTimerMatchScene(Engine& e);     // build index 2
void BuildKnockoutMatchScene(Engine& e);  // build index 3

// Registers the game with the engine: its camera tag, sounds, figures and
// four scenes.
void RegisterScenes(Engine& e);

// Opens `buildIndex` first. For a match scene the shared game data object is
// put in place as the menu leaves it when that mode is started (colours drawn).
void OpenFirstScene(Engine& e, int buildIndex);

}  // namespace rally
