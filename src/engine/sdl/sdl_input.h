#pragma once
// SDL events turned into the engine's raw input: the mouse as the pointer,
// fingers as touches, the game's keys (Escape among them, the back key), the
// phone's Back button as the back key, and game controllers as pads.
// Screen points are drawable pixels with y growing up from the bottom edge.
#include <SDL.h>

#include <array>
#include <vector>

#include "engine/input.h"

namespace rally {

// The window's size in points (what mouse events use) and in drawable pixels.
struct SdlViewSize {
    int windowW = 1, windowH = 1;
    int pixelW = 1, pixelH = 1;
};

class SdlInputMapper {
  public:
    SdlInputMapper() = default;
    ~SdlInputMapper();
    SdlInputMapper(const SdlInputMapper&) = delete;
    SdlInputMapper& operator=(const SdlInputMapper&) = delete;

    // Feeds `in` from one event; returns true when the event was input. Game
    // controllers are opened as they are added (SDL adds those already
    // plugged in when its controller subsystem starts) and numbered from 0,
    // a freed number going to the next one; each is given its number as its
    // player index, which is how a rumble finds it.
    bool Handle(const SDL_Event& ev, Input& in, const SdlViewSize& view);
    // Lets go of every finger, the pointer, the keys and the pads' buttons and
    // sticks, as when the window loses focus.
    void ReleaseAll(Input& in);
    // A page's paste since the last frame, as typed text (the desktop's comes
    // with its Ctrl+V or Cmd+V).
    void TakePaste(Input& in);
    int fingersDown() const { return static_cast<int>(fingers_.size()); }

  private:
    struct OpenPad {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID instance = -1;
        std::array<bool, kPadButtonCount> held{};
        std::array<bool, kPadAxisCount> off{};  // the stick's axes away from centre
    };
    // The pad number of a controller's instance, or -1.
    int PadOf(SDL_JoystickID instance) const;
    bool AddPad(int deviceIndex, Input& in);
    bool RemovePad(SDL_JoystickID instance, Input& in);
    // Handle's cases, each returning what Handle does.
    bool HandleMouse(const SDL_Event& ev, Input& in, const SdlViewSize& view);
    bool HandleFinger(const SDL_TouchFingerEvent& t, Input& in, const SdlViewSize& view);
    bool HandleKey(const SDL_KeyboardEvent& key, Input& in);
    bool HandlePadAxis(const SDL_ControllerAxisEvent& axis, Input& in);
    bool HandlePadButton(const SDL_ControllerButtonEvent& button, Input& in);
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
    std::array<bool, kKeyCount> keysHeld_{};
    std::array<OpenPad, kMaxPads> pads_{};
};

}  // namespace rally
