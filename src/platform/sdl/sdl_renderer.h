#pragma once
// Draws the engine's current scene with an SDL renderer: the world's sprites
// through the main camera, then the user interface on top. Works on a window's
// renderer and on an off-screen one (SDL_CreateSoftwareRenderer) alike.
#include <SDL.h>

#include "platform/engine.h"
#include "platform/sdl/sdl_text.h"

namespace rally {

// Clears and draws one frame at the engine's screen size; does not present.
void DrawFrame(Engine& e, SDL_Renderer* r, FontCache& fonts);

}  // namespace rally
