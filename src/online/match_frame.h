#pragma once
// An online match as a small state and a pure frame function over it: the
// ball's and paddles' places and speeds, the scores or lives, the clock, the
// serve's pause and the random draws are all it holds, and each frame steps a
// physics world built afresh from them with both sides' intents. Nothing else
// carries from frame to frame, so a frame run again after a rollback and a
// frame run once are the same computation on both phones, and a saved state
// is its bytes.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/net/net_play.h"

namespace rally {

// What both peers agree on before the first frame.
struct MatchSetup {
    bool timer = false;
    int seconds = 60;         // timer mode: of play
    int lives = 5;            // knockout
    float halfWidth = 8.89f;  // the arena's, in world units (its half height is 5)
    float paddleX = 8.0f;     // each paddle's distance from the centre
    std::uint64_t seed = 1;

    // From the host's arena and choices, as the scene would lay them out.
    static MatchSetup Of(bool timer, int seconds, int lives, const ArenaShape& arena,
                         std::uint64_t seed);
};

struct BodyState {
    float x = 0, y = 0, vx = 0, vy = 0;
};

// Fixed-width fields, no padding: the bytes are the state.
struct MatchState {
    BodyState ball;
    std::array<BodyState, 2> paddle{};    // by side: 0 left (the host's), 1 right
    std::array<std::int32_t, 2> count{};  // timer: points; knockout: lives left
    std::uint64_t draws = 0;              // the random draws' state
    std::uint32_t frame = 0;
    std::int32_t playFrames = 0;   // timer mode: frames of play left
    std::int32_t serveFrames = 0;  // frames of the serve's pause left; 0 in play
    std::int32_t rally = 0, longestRally = 0;
    std::uint8_t missed = 0;  // the side whose miss the next serve answers: 1 left, 2 right
    std::uint8_t over = 0;
    std::uint8_t pad[2] = {0, 0};
};

// What a frame did, for the sounds, vibration, pops and flashes of a
// confirmed frame.
struct MatchEvents {
    bool served = false, paddleHit = false, wallHit = false, over = false;
    int missedBy = -1;  // the side that missed, or -1
};

inline constexpr int kMatchFrameRate = 60;

MatchState StartMatch(const MatchSetup& setup);
MatchEvents RunMatchFrame(MatchState& s, const MatchSetup& setup,
                          const std::array<Intent, 2>& intents);

void SaveMatch(const MatchState& s, std::vector<std::uint8_t>& out);
// False (and `s` untouched) unless `in` is a whole state.
bool LoadMatch(std::span<const std::uint8_t> in, MatchState& s);
std::uint64_t MatchHash(const MatchState& s);
// The first body or field two states differ in ("ball x", "right paddle y", ...), or "".
std::string FirstDifference(const MatchState& a, const MatchState& b);

}  // namespace rally
