#pragma once
// The game's sound effects, made from oscillators and noise at start-up, so
// the game ships no sound files.
#include <string>
#include <string_view>
#include <vector>

namespace rally {

// The clips there is a sound for: "paddle", "wall", "miss", "lastlife",
// "transition" and "click".
const std::vector<std::string>& SynthClipNames();

// Mono samples in [-1, 1] at `rate` Hz, starting and ending in silence;
// empty for a name there is no sound for.
std::vector<float> SynthesizeClip(std::string_view name, int rate);

}  // namespace rally
