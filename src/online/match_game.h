#pragma once
// The online match (match_frame.h) as the rollback session's game.
#include <array>

#include "engine/net/rollback_packet.h"
#include "online/match_frame.h"

namespace rally {

// The host's start as the rollback session carries it (at most 32 bytes), and
// back; false for bytes no host would send.
std::vector<std::uint8_t> EncodeMatchStart(const MatchSetup& setup);
bool DecodeMatchStart(std::span<const std::uint8_t> in, MatchSetup& setup);

// One peer's match as the rollback session's game: its state, saved and
// loaded as bytes, run a frame at a time from both sides' intent codes.
class OnlineMatchGame {
  public:
    MatchSetup setup;
    MatchState s;
    MatchEvents last;   // of the frame run last
    long plantAt = -1;  // tests: the frame whose run nudges the ball, a desync

    bool Begin(std::span<const std::uint8_t> start);
    void Save(std::vector<std::uint8_t>& out) const { SaveMatch(s, out); }
    void Load(std::span<const std::uint8_t> in) { LoadMatch(in, s); }
    void Advance(std::uint32_t frame, const std::array<IntentCode, 2>& codes);
    // What a frame's last run did: for a confirmed frame, what its sounds,
    // buzzes, pops and flashes play, once, however often it was run (every
    // run of a confirmed frame is the same). Frames older than the ring: none.
    MatchEvents EventsOf(std::uint32_t frame) const;

  private:
    struct Told {
        std::uint32_t frame = 0;
        bool set = false;
        MatchEvents events;
    };
    std::array<Told, 32> told_{};  // more than the session's frames of rollback
};

}  // namespace rally
