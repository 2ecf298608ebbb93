#pragma once
// A small deterministic game for the rollback session's tests and soak: two
// paddles that go to the heights their intents ask, a ball between two walls
// that bounces off the paddles and is missed past them, scores, a seeded draw
// for each serve. Whole numbers only (thousandths of a unit), so both peers
// compute the same bits. Two peers of it play over a simulated link.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/net/rollback.h"
#include "engine/net/rollback_pair.h"

namespace rally::testing {

struct ToyState {
    std::int32_t ballX = 0, ballY = 0, velX = 0, velY = 0;
    std::array<std::int32_t, 2> paddle{};
    std::array<std::int32_t, 2> score{};
    std::uint32_t draws = 1;  // the serve's random draws
    std::uint32_t frame = 0;
    std::int32_t contacts = 0;
    std::int32_t pause = 0;  // frames before the next serve
};

// The fields by name, for a report of which one two states differ in.
inline std::string FirstDifference(const ToyState& a, const ToyState& b) {
    const std::pair<const char*, bool> fields[] = {
        {"ball x", a.ballX != b.ballX},
        {"ball y", a.ballY != b.ballY},
        {"ball x speed", a.velX != b.velX},
        {"ball y speed", a.velY != b.velY},
        {"left paddle", a.paddle[0] != b.paddle[0]},
        {"right paddle", a.paddle[1] != b.paddle[1]},
        {"left score", a.score[0] != b.score[0]},
        {"right score", a.score[1] != b.score[1]},
        {"random draws", a.draws != b.draws},
        {"frame", a.frame != b.frame},
        {"contacts", a.contacts != b.contacts},
        {"pause", a.pause != b.pause},
    };
    for (const auto& [name, differs] : fields)
        if (differs) return name;
    return "";
}

// Intents: 0xFFFF none (the paddle stays), else a height + 4500, 0 to 9000.
inline constexpr IntentCode kToyNone = 0xFFFF;
inline constexpr std::int32_t kToyWall = 4500, kToyPaddleX = 7500, kToyMiss = 8500;

class ToyGame {
  public:
    ToyState s;
    long plantAt = -1;  // the frame whose run nudges the ball: a desync

    static bool Valid(IntentCode c) { return c == kToyNone || c <= 2 * kToyWall; }

    void Begin(std::span<const std::uint8_t> start) {
        s = ToyState{};
        s.draws = 1;
        for (std::uint8_t b : start) s.draws = s.draws * 31 + b;
        s.pause = 30;
    }
    void Save(std::vector<std::uint8_t>& out) const {
        out.resize(sizeof s);
        std::memcpy(out.data(), &s, sizeof s);
    }
    void Load(std::span<const std::uint8_t> in) {
        if (in.size() == sizeof s) std::memcpy(&s, in.data(), sizeof s);
    }
    static ToyState Read(std::span<const std::uint8_t> in) {
        ToyState t;
        if (in.size() == sizeof t) std::memcpy(&t, in.data(), sizeof t);
        return t;
    }

    void Advance(const RollbackFrame& f) {
        for (int side = 0; side < 2; ++side) {
            const IntentCode c = f.intents[static_cast<std::size_t>(side)];
            if (c == kToyNone) continue;
            const std::int32_t want = static_cast<std::int32_t>(c) - kToyWall;
            std::int32_t& y = s.paddle[static_cast<std::size_t>(side)];
            y += std::clamp(want - y, -150, 150);
        }
        if (s.pause > 0) {
            if (--s.pause == 0) Serve();
        } else {
            s.ballX += s.velX;
            s.ballY += s.velY;
            if (s.ballY > kToyWall || s.ballY < -kToyWall) {
                s.velY = -s.velY;
                s.ballY = std::clamp(s.ballY, -kToyWall, kToyWall);
                ++s.contacts;
            }
            for (int side = 0; side < 2; ++side) {
                const std::int32_t x = side == 0 ? -kToyPaddleX : kToyPaddleX;
                const bool coming = side == 0 ? s.velX < 0 : s.velX > 0;
                const bool at = side == 0 ? s.ballX <= x : s.ballX >= x;
                if (coming && at &&
                    std::abs(s.ballY - s.paddle[static_cast<std::size_t>(side)]) < 1100) {
                    s.velX = -s.velX;
                    s.velY += (s.ballY - s.paddle[static_cast<std::size_t>(side)]) / 20;
                    ++s.contacts;
                }
            }
            if (s.ballX > kToyMiss || s.ballX < -kToyMiss) {
                ++s.score[s.ballX > 0 ? 0 : 1];
                s.ballX = s.ballY = s.velX = s.velY = 0;
                s.pause = 40;
            }
        }
        if (static_cast<long>(f.frame) == plantAt) s.ballX += 1;
        ++s.frame;
    }

  private:
    std::int32_t Draw(std::int32_t lo, std::int32_t hi) {
        s.draws = s.draws * 1103515245u + 12345u;
        return lo + static_cast<std::int32_t>((s.draws >> 8) % static_cast<std::uint32_t>(hi - lo));
    }
    void Serve() {
        s.velX = Draw(0, 2) == 0 ? -Draw(120, 220) : Draw(120, 220);
        s.velY = Draw(-90, 90);
    }
};

// A player who follows the ball with an error that changes now and then, or
// rests; its own seeded draws.
class ToyBot {
  public:
    explicit ToyBot(std::uint64_t seed) : rng_(seed) {}
    IntentCode Next(const ToyState& s) {
        if (--hold_ <= 0) {
            hold_ = std::uniform_int_distribution<int>(10, 40)(rng_);
            error_ = std::uniform_int_distribution<int>(-1400, 1400)(rng_);
            rest_ = std::uniform_int_distribution<int>(0, 9)(rng_) == 0;
        }
        if (rest_) return kToyNone;
        const std::int32_t want = std::clamp(s.ballY + error_, -kToyWall, kToyWall);
        return static_cast<IntentCode>(want + kToyWall);
    }

  private:
    std::mt19937_64 rng_;
    int hold_ = 0, error_ = 0;
    bool rest_ = false;
};

// The toy as a game of rollback_pair.h.
struct ToyKind {
    using Game = ToyGame;
    using State = ToyState;
    using Bot = ToyBot;
    static constexpr std::uint32_t kBuild = 0x70790001;
    static constexpr IntentCode kIdle = kToyNone;
    static std::vector<std::uint8_t> Start(std::uint64_t seed) {
        return {static_cast<std::uint8_t>(seed), 7, 7};
    }
    static bool ValidStart(std::span<const std::uint8_t> s) { return s.size() == 3; }
    static bool Valid(IntentCode c) { return ToyGame::Valid(c); }
    static void Begin(ToyGame& g, std::span<const std::uint8_t> start) { g.Begin(start); }
    static void Advance(ToyGame& g, const RollbackFrame& f) { g.Advance(f); }
    static ToyState Read(std::span<const std::uint8_t> in) { return ToyGame::Read(in); }
    static const ToyState& Now(const ToyGame& g) { return g.s; }
    static bool Over(const ToyState&) { return false; }
};

inline constexpr std::uint32_t kToyBuild = ToyKind::kBuild;
using ToyPeer = PeerOf<ToyKind>;
using ToyOptions = PairOptions;
using ToyPair = PairOf<ToyKind>;

}  // namespace rally::testing
