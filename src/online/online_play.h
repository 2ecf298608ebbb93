#pragma once
// The game's side of online play: what the host's start carries (the mode and
// the colours of its menu), setting a match up from it on both phones, leaving
// it when it ends early, this phone's intent, and the state both peers hash.
#include <array>
#include <cstdint>

#include "common/game_data.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/net/net_play.h"

namespace rally {

// The menu choices that travel: mode, the paddles' and the arena's palette
// indices, the timer's seconds and the knockout lives. Out-of-range indices
// read as the first colour, a length not among the choices as the default.
std::array<std::uint8_t, 8> OnlineChoices(const GameData& gd);
void ApplyOnlineChoices(const std::array<std::uint8_t, 8>& choices, GameData& gd);

// What of a phone's menu an online match plays over with the host's, and
// gives back when it is over.
struct MenuChoices {
    bool gamemodetimer;
    int paddleselector, exceptcolor, backgroundselector;
    Colour paddle1color, paddle2color, backgroundcolor;
    int timerseconds, knockoutlives;
    bool colorchange;
    static MenuChoices Of(const GameData& gd);
    void Restore(GameData& gd) const;
};

// What the players read of a standstill or an early end ("" for none).
const char* OnlineWords(NetNotice n);

// Sets the engine's net play handlers and words: a start applies the host's choices and
// loads its mode's match; an early end puts its words in the last result and
// loads the menu; once it is over, however, the phone's own menu choices come
// back. RegisterScenes calls it.
void RegisterOnlinePlay(Engine& e);

// What the match builder does online: the same seed and step clock on both
// peers, the host's arena for the fit, and a camera that shows that arena
// whole on this screen.
void SetUpOnlineMatch(Engine& e, class Scaler& scaler, Camera& cam, float halfHeight);

// This phone's intent now (the person's touch, pointer, keys or pads).
Intent LocalIntent(Engine& e);

// A hash of what the match is: every body's place and speed, the scores or
// lives, the clock, the random draws' state. Nothing that depends on a screen.
std::uint64_t MatchStateHash(Engine& e);

// Shows the host's arena whole on this screen: the camera's half height grows
// where this screen is narrower than the host's, and the rest is bars.
class ArenaView : public Behaviour {
  public:
    Ref<Camera> cam;
    float arenawidth = 0, arenaheight = 0, halfheight = 0;

    void Layout() override { Fit(); }
    void OnScreenChanged() override { Fit(); }

  private:
    void Fit();
};

}  // namespace rally
