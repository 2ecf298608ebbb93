#pragma once
// Two peers of a game over a simulated link, each with a bot for its player
// and a rollback session, for the session's tests and soaks. `Kind` tells how
// the game begins, runs a frame and reads its saved state (toy_game.h's
// ToyKind; the match's in tests/online).
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/net/rollback.h"
#include "engine/net/sim_link.h"

namespace rally::testing {

template <class Kind>
struct PeerOf {
    typename Kind::Game game;
    std::unique_ptr<typename Kind::Bot> bot;
    std::unique_ptr<RollbackSession> session;
    // By confirmed frame: the state after it, and its hash.
    std::vector<typename Kind::State> confirmed;
    std::vector<std::uint64_t> hashes;
    std::vector<std::array<IntentCode, 2>> intents;
    bool completeOnConfirm = false;  // set by a test: the match ends at the next confirmed frame
};

struct PairOptions {
    LinkProfile link;
    std::uint64_t seed = 1;
    std::array<std::uint64_t, 2> force{0, 0};  // forced rollback seeds by peer
    std::array<bool, 2> neverGuess{false, false};
    double sendEvery = 1.0 / 30;
};

// The host (peer 0) and the guest.
template <class Kind>
class PairOf {
  public:
    using Peer = PeerOf<Kind>;

    explicit PairOf(const PairOptions& o) : net(o.link, o.seed) {
        for (int i = 0; i < 2; ++i) {
            Peer& p = peers[i];
            p.bot =
                std::make_unique<typename Kind::Bot>(o.seed * 7919 + static_cast<std::uint64_t>(i));
            RollbackOptions ro;
            ro.build = Kind::kBuild;
            ro.host = i == 0;
            ro.start = Kind::Start(o.seed);
            ro.intentBytes = 2;
            ro.idle = Kind::kIdle;
            ro.forceRollbackSeed = o.force[static_cast<std::size_t>(i)];
            ro.neverGuess = o.neverGuess[static_cast<std::size_t>(i)];
            ro.sendEvery = o.sendEvery;
            p.session = std::make_unique<RollbackSession>(net.end(i), ro, Callbacks(p));
        }
    }

    static RollbackGame Callbacks(Peer& p) {
        RollbackGame g;
        g.begin = [&p](std::span<const std::uint8_t> start, int) { Kind::Begin(p.game, start); };
        g.save = [&p](std::vector<std::uint8_t>& out) { p.game.Save(out); };
        g.load = [&p](std::span<const std::uint8_t> in) { p.game.Load(in); };
        g.advance = [&p](const RollbackFrame& f) { Kind::Advance(p.game, f); };
        g.confirmed = [&p](const ConfirmedFrame& c) {
            p.confirmed.push_back(Kind::Read(c.state));
            std::uint64_t h = 0xcbf29ce484222325ull;
            for (std::uint8_t b : c.state) h = (h ^ b) * 0x100000001b3ull;
            p.hashes.push_back(h);
            p.intents.push_back(c.intents);
            if (p.completeOnConfirm || Kind::Over(p.confirmed.back())) p.session->Complete();
        };
        g.sample = [&p] { return p.bot->Next(Kind::Now(p.game)); };
        g.validIntent = Kind::Valid;
        g.validStart = Kind::ValidStart;
        return g;
    }

    void Tick(double seconds = RollbackSession::kStep) {
        net.Advance(seconds);
        for (Peer& p : peers) p.session->Tick(seconds);
        ++ticks;
    }
    bool BothEnded() const {
        return peers[0].session->state() == RollbackSession::State::Ended &&
               peers[1].session->state() == RollbackSession::State::Ended;
    }

    SimNetwork net;
    Peer peers[2];
    long ticks = 0;
};

}  // namespace rally::testing
