#pragma once
// The online match (online/match_frame.h) as a game of rollback_pair.h, with a
// bot for each player: it follows the ball with an error that changes now and
// then, by drags (heights) or by keys (speeds), or rests.
#include <algorithm>
#include <random>

#include "engine/net/rollback_pair.h"
#include "online/intent_code.h"
#include "online/match_game.h"

namespace rally::testing {

class MatchBot {
  public:
    explicit MatchBot(std::uint64_t seed) : rng_(seed) {}
    IntentCode Next(const MatchState& s) {
        if (--hold_ <= 0) {
            hold_ = std::uniform_int_distribution<int>(10, 40)(rng_);
            error_ = std::uniform_real_distribution<float>(-1.3f, 1.3f)(rng_);
            style_ = std::uniform_int_distribution<int>(0, 9)(rng_);
        }
        if (style_ == 0) return EncodeIntent({});
        const float gap = s.ball.y + error_;
        if (style_ <= 2) {
            const BodyState& p = s.paddle[0];  // either side: the same speeds
            const float ask = std::clamp(gap - p.y, -1.0f, 1.0f);
            return EncodeIntent(Intent::Of(Intent::Kind::Velocity, ask * 9));
        }
        return EncodeIntent(Intent::Of(Intent::Kind::Target, gap));
    }

  private:
    std::mt19937_64 rng_;
    int hold_ = 0, style_ = 0;
    float error_ = 0;
};

// Which match the pairs play: set before making one (both peers read the host's start).
struct MatchChoice {
    static inline bool timer = false;
    static inline int seconds = 30;
    static inline int lives = 3;
};

struct MatchKind {
    using Game = OnlineMatchGame;
    using State = MatchState;
    using Bot = MatchBot;
    static constexpr std::uint32_t kBuild = 0x6d617401;
    static inline const IntentCode kIdle = EncodeIntent({});
    static std::vector<std::uint8_t> Start(std::uint64_t seed) {
        return EncodeMatchStart(MatchSetup::Of(MatchChoice::timer, MatchChoice::seconds,
                                               MatchChoice::lives, {1280, 720, 1}, seed));
    }
    static bool ValidStart(std::span<const std::uint8_t> s) {
        MatchSetup m;
        return DecodeMatchStart(s, m);
    }
    static bool Valid(IntentCode c) { return ValidIntentCode(c); }
    static void Begin(Game& g, std::span<const std::uint8_t> start) { g.Begin(start); }
    static void Advance(Game& g, const RollbackFrame& f) { g.Advance(f.frame, f.intents); }
    static State Read(std::span<const std::uint8_t> in) {
        State s;
        LoadMatch(in, s);
        return s;
    }
    static const State& Now(const Game& g) { return g.s; }
    static bool Over(const State& s) { return s.over != 0; }
};

using MatchPair = PairOf<MatchKind>;
using MatchPeer = PeerOf<MatchKind>;

}  // namespace rally::testing
