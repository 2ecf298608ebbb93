#pragma once
// The game's sound effects, made from oscillators and noise when a backend
// asks for them, so the game ships no sound files.
#include "engine/engine.h"

namespace rally {

// Registers the clips the game plays with the engine's audio: "paddle",
// "wall", "miss", "lastlife", "transition" and "click"; and mutes them all
// while the stored sound-off flag is set.
void RegisterSounds(Engine& e);

}  // namespace rally
