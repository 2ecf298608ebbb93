#pragma once
// The game's four scenes, by their index, and their registration.
#include "engine/engine.h"

namespace rally {

void BuildSplashScene(Engine& e);         // scene 0
void BuildMenuScene(Engine& e);           // scene 1
void BuildTimerMatchScene(Engine& e);     // scene 2
void BuildKnockoutMatchScene(Engine& e);  // scene 3

// Registers the game with the engine: its camera tag, sounds, figures and
// four scenes.
void RegisterScenes(Engine& e);

// Opens scene `index` first. For a match scene the shared game data object is
// put in place as the menu leaves it when that mode is started (colours drawn).
void OpenFirstScene(Engine& e, int index);

}  // namespace rally
