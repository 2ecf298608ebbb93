#pragma once
// SDL events turned into the engine's raw input: the mouse as the pointer,
// fingers as touches, Escape and the phone's Back button as the back key.
// Screen points are drawable pixels with y growing up from the bottom edge.
#include <SDL.h>

#include <vector>

#include "platform/input.h"

namespace rally {

// The window's size in points (what mouse events use) and in drawable pixels.
struct SdlViewSize {
    int windowW = 1, windowH = 1;
    int pixelW = 1, pixelH = 1;
};

class SdlInputMapper {
  public:
    // Feeds `in` from one event; returns true when the event was input.
    bool Handle(const SDL_Event& ev, Input& in, const SdlViewSize& view);
    // Lets go of every finger and the pointer, as when the window loses focus.
    void ReleaseAll(Input& in);
    int fingersDown() const { return static_cast<int>(fingers_.size()); }

  private:
    struct Finger {
        SDL_TouchID device;
        SDL_FingerID finger;
        int id;
    };
    // The game's small finger id for an SDL finger; -1 when unknown and not created.
    int FingerId(SDL_TouchID device, SDL_FingerID finger, bool create);
    void Forget(int id);

    std::vector<Finger> fingers_;
    bool mouseHeld_ = false;
};

}  // namespace rally
