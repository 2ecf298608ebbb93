#pragma once
// The game's own figures: a life, a lost life, a draw, and the iris that
// opens and closes scenes (the engine's screen cover).
#include "engine/figures.h"
#include "engine/ui.h"

namespace rally::figures {

inline constexpr Figure Heart{kFirstOwnFigure};       // a life
inline constexpr Figure Cross{kFirstOwnFigure + 1};   // a lost life: an X
inline constexpr Figure Equals{kFirstOwnFigure + 2};  // a draw: two bars
inline constexpr Figure Iris = Figure::Cover;

// Registers the outlines of Heart, Cross and Equals.
void Register();

}  // namespace rally::figures
