#pragma once
// Names the game's parts share: tags, object names, scene indices, the stored key.
#include "engine/colour.h"
#include "engine/engine.h"

namespace rally {

namespace tags {
inline constexpr const char* GameData = "gd";
inline constexpr const char* Player = "Player";
inline constexpr const char* Wall = "wall";
inline constexpr const char* Ball = "Ball";
inline constexpr const char* MainCamera = "MainCamera";
}  // namespace tags

namespace names {
inline constexpr const char* Player1 = "Player 1";
inline constexpr const char* Player2 = "Player 2";
}  // namespace names

namespace scenes {
inline constexpr int Splash = 0;
inline constexpr int Menu = 1;
inline constexpr int TimerMatch = 2;
inline constexpr int KnockoutMatch = 3;
}  // namespace scenes

// The vibration-off flag's key in the persistent store: 0 vibrate, 1 silent.
inline constexpr const char* kVibrationOffKey = "v";

// The sound-off flag's key: 0 sound, 1 silent (any other value silent too).
// Read just before every sound, as the vibration flag is before every buzz.
inline constexpr const char* kSoundOffKey = "s";

// The computer's skill (0 EASY, 1 NORMAL, 2 HARD), a timer match's seconds and
// a knockout match's lives, as last chosen in the menu; a value that is not
// one of the menu's choices reads as the default.
inline constexpr const char* kDifficultyKey = "d";
inline constexpr const char* kTimerSecondsKey = "t";
inline constexpr const char* kKnockoutLivesKey = "k";

inline bool SoundOff(Engine& e) {
    return e.store().Read(kSoundOffKey, 0) != 0;
}

// Reads the vibration-off flag now and vibrates only when it reads 0.
inline void VibrateUnlessOff(Engine& e, int milliseconds) {
    if (e.store().Read(kVibrationOffKey, 0) == 0) e.vibrator().Vibrate(milliseconds);
}

}  // namespace rally
