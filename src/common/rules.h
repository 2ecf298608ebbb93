#pragma once
// The game's fixed rules, each in one place: the behaviours, the scenes and the
// tests all read them from here. What a scene may choose lives in its tuning.
#include <array>
#include <cstddef>

namespace rally::rules {

// Knockout: lives a side; losing the last one loses the match. The player
// may choose another count among kLivesChoices.
inline constexpr int kLives = 5;
inline constexpr std::array<int, 3> kLivesChoices{3, 5, 7};
// Timer: the seconds of play the countdown runs (it stands during serve
// pauses), chosen among these.
inline constexpr int kTimerSeconds = 60;
inline constexpr std::array<int, 3> kTimerChoices{30, 60, 120};

// Ball. Its horizontal speed is held at kHeldSpeed every frame, unless it is 0
// or at least kFastSpeed. A serve pauses kServePause seconds of real time and
// then pushes with whole numbers drawn from kServeDrawLow to kServeDrawHigh - 1.
inline constexpr float kHeldSpeed = 15;
inline constexpr float kFastSpeed = 18;
inline constexpr float kServePause = 2;
inline constexpr int kServeDrawLow = 1;
inline constexpr int kServeDrawHigh = 10;  // 9 at most

// Paddle height limits: a person's paddle in both modes and the knockout
// computer's; the timer mode's computer goes a little further.
inline constexpr float kPaddleLimit = 3.2f;
inline constexpr float kTimerComputerLimit = 3.4f;
// A paddle steered by keys or a pad, in world units a second: fast enough to
// cross the arena in under a second, slow enough to stop where the player
// means. The match scenes and online play's intents both use it.
inline constexpr float kKeySpeed = 9;

// The computer paddle's speed, drawn once a scene from [low, high): against a
// person 6 or 7, against the computer 5 to 9.
inline constexpr int kComputerSpeedLow = 6;
inline constexpr int kComputerSpeedHigh = 8;
inline constexpr int kDemoSpeedLow = 5;
inline constexpr int kDemoSpeedHigh = 10;
// Timer mode against a person: the speed while the countdown's whole seconds
// read 40, and while they read 20.
inline constexpr int kFirstStepSeconds = 40;
inline constexpr float kFirstStepSpeed = 8;
inline constexpr int kSecondStepSeconds = 20;
inline constexpr float kSecondStepSpeed = 9;
// Knockout against a person: a computer this many lives behind gets this much
// faster, once a match.
inline constexpr int kCatchUpLead = 2;
inline constexpr float kCatchUpSpeed = 2;

// The computer's skill against a person. NORMAL is the computer described
// above; EASY and HARD change only its speeds and how late it sees the ball,
// never the ball's rules. A computer against the computer plays as NORMAL.
enum Difficulty { kEasy = 0, kNormal = 1, kHard = 2 };
inline constexpr int kDifficultyCount = 3;
struct ComputerSkill {
    int speedLow, speedHigh;                // the speed drawn once a scene, from [low, high)
    float firstStepSpeed, secondStepSpeed;  // timer mode, at 40 and 20 seconds left
    float catchUpSpeed;                     // knockout, added once two lives behind
    float reaction;  // seconds: the paddle follows where the ball was this long ago
};
inline constexpr std::array<ComputerSkill, kDifficultyCount> kSkills{{
    {3, 5, 5, 6, 1.5f, 0.12f},
    {kComputerSpeedLow, kComputerSpeedHigh, kFirstStepSpeed, kSecondStepSpeed, kCatchUpSpeed, 0},
    {9, 11, 12, 14, 2, 0},
}};
inline constexpr const ComputerSkill& SkillOf(int difficulty) {
    return kSkills[static_cast<size_t>(difficulty >= 0 && difficulty < kDifficultyCount ? difficulty
                                                                                        : kNormal)];
}

}  // namespace rally::rules
