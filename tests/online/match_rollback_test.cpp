// Whole online matches of both modes over the simulated link, played through
// the rollback session on the match's own state (online/match_frame.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "match_kind.h"

namespace rally::testing {
namespace {

// Plays until both peers' sessions are over and settled, at most `seconds`.
void PlayOut(MatchPair& pair, double seconds) {
    // Counts ticks at 60 to the second, so 240 seconds is at most 14400. Running out of ticks
    // fails nothing here: callers must check for themselves that the last confirmed state is over.
    for (long n = static_cast<long>(seconds * 60); n > 0; --n) {
        pair.Tick();
        if (pair.BothEnded() && pair.peers[0].session->settled() &&
            pair.peers[1].session->settled())
            return;
    }
}

// One peer rolled back 1 to 8 frames after every frame it ran, the other never
// guessing (so running every frame once, straight): every confirmed frame's
// state must be the same bits on both, to the match's end.
TEST(OnlineMatchRollback, WholeMatchesAgreeFrameByFrameWithOnePeerForcedToRollBack) {
    struct Case {
        bool timer;
        double rtt;
        std::uint64_t seed;
        // Index of the peer made to roll back; `1 - forced` is the one that never guesses.
        int forced;
    };
    const Case cases[] = {
        {true, 0.020, 1, 0},  {true, 0.100, 2, 1},  {true, 0.250, 3, 0},
        {false, 0.050, 4, 1}, {false, 0.150, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.timer ? "timer" : "knockout") << " rtt " << c.rtt << " seed " << c.seed);
        // These statics outlive a case and a test, so each case writes all three rather than
        // inherit what the one before left.
        MatchChoice::timer = c.timer;
        MatchChoice::seconds = 20;
        MatchChoice::lives = 3;
        PairOptions o;
        // Half the round trip goes to each direction: an rtt of 0.250 is 0.125 s one way.
        o.link = {c.rtt / 2, 0.02, 0.02};
        o.seed = c.seed;
        o.force[static_cast<std::size_t>(c.forced)] = c.seed * 31 + 7;
        o.neverGuess[static_cast<std::size_t>(1 - c.forced)] = true;
        MatchPair pair(o);
        PlayOut(pair, 240);

        const MatchPeer& a = pair.peers[0];
        const MatchPeer& b = pair.peers[1];
        // The common prefix is compared before the lengths, so a split is reported at its first
        // frame and field rather than as two unequal sizes.
        const std::size_t n = std::min(a.hashes.size(), b.hashes.size());
        for (std::size_t f = 0; f < n; ++f) {
            // Intents come first: if they differ, the peers ran on different input, while equal
            // intents with unequal hashes point at the simulation or at restoring its state.
            ASSERT_EQ(a.intents[f], b.intents[f]) << "intents of frame " << f;
            ASSERT_EQ(a.hashes[f], b.hashes[f]) << "frame " << f << " differs in "
                                                << FirstDifference(a.confirmed[f], b.confirmed[f]);
        }
        ASSERT_EQ(a.hashes.size(), b.hashes.size());
        for (const MatchPeer& p : pair.peers) {
            EXPECT_EQ(p.session->ended(), RollbackEnd::None);
            // Must stop the test on failure, since back() of an empty vector is undefined.
            ASSERT_FALSE(p.confirmed.empty());
            EXPECT_TRUE(p.confirmed.back().over) << "the match played to its end";
        }
        const MatchState& end = a.confirmed.back();
        if (c.timer) {
            EXPECT_EQ(end.playFrames, 0);
            EXPECT_GT(end.count[0] + end.count[1], 0) << "points were scored";
        } else {
            // In knockout the counts are lives left, so the loser's is 0: an end of 2 to 0 gives a
            // minimum of 0. In timer mode they are points going up.
            EXPECT_EQ(std::min(end.count[0], end.count[1]), 0);
        }
        EXPECT_GT(end.longestRally, 0) << "the paddles met the ball";
        const auto& forced = pair.peers[c.forced].session->stats();
        const auto& straight = pair.peers[1 - c.forced].session->stats();
        // More reruns than frames means a frame was run again more than once on average, so the
        // equal hashes above were reached through constant reloading.
        EXPECT_GT(forced.framesAgain, forced.frames) << "the forced peer ran frames again";
        EXPECT_EQ(straight.rollbacks, 0);
    }
}

// The sounds, buzzes, pops and flashes of a confirmed frame, told once: the
// peer that ran every frame many times tells the same ones, frame by frame, as
// the one that ran each once, and each miss is a point on the scoreboard.
TEST(OnlineMatchRollback, AConfirmedFramesEventsAreToldOnceHoweverOftenItRan) {
    MatchChoice::timer = true;
    MatchChoice::seconds = 20;
    PairOptions o;
    o.link = {0.05, 0.02, 0.02};
    o.seed = 21;
    o.force[0] = 77;
    o.neverGuess[1] = true;
    MatchPair pair(o);
    struct Tally {
        // A serve and a paddle hit in one frame give 1 + 2 = 3; a miss by side 0 adds 16, by side
        // 1 adds 32. A negative missedBy means no miss.
        std::vector<int> perFrame;  // bits: served, paddle, wall, over; 16 + the side missed
        int misses = 0;
    };
    Tally tally[2];
    for (int i = 0; i < 2; ++i) {
        MatchPeer& p = pair.peers[i];
        RollbackGame g = MatchPair::Callbacks(p);
        // Keeps the pair's own callback before it is replaced, so that the wrapper can still pass
        // each frame on to it.
        auto confirmed = g.confirmed;
        Tally& t = tally[i];
        // `confirmed` is captured by value because the local dies with this loop pass; the peer
        // and its tally outlive the ticking and are held by reference.
        g.confirmed = [&p, &t, confirmed](const ConfirmedFrame& c) {
            const MatchEvents ev = p.game.EventsOf(c.frame);
            t.perFrame.push_back((ev.served ? 1 : 0) | (ev.paddleHit ? 2 : 0) |
                                 (ev.wallHit ? 4 : 0) | (ev.over ? 8 : 0) |
                                 (ev.missedBy >= 0 ? 16 << ev.missedBy : 0));
            t.misses += ev.missedBy >= 0 ? 1 : 0;
            confirmed(c);
        };
        RollbackOptions ro;
        ro.build = MatchKind::kBuild;
        ro.host = i == 0;
        // Start reads MatchChoice again, so the choices must still be those the pair was made
        // with. Both peers get the same seed and hence the same start.
        ro.start = MatchKind::Start(o.seed);
        ro.idle = MatchKind::kIdle;
        ro.forceRollbackSeed = o.force[static_cast<std::size_t>(i)];
        ro.neverGuess = o.neverGuess[static_cast<std::size_t>(i)];
        // Replaces the session the pair came with. This has to happen before the first tick, or
        // frames confirmed earlier would be missing from the tally.
        p.session = std::make_unique<RollbackSession>(pair.net.end(i), ro, g);
    }
    PlayOut(pair, 120);
    ASSERT_FALSE(pair.peers[0].confirmed.empty());
    ASSERT_TRUE(pair.peers[0].confirmed.back().over);
    // Without reruns the comparison below would prove nothing about events being told once.
    ASSERT_GT(pair.peers[0].session->stats().framesAgain, 0);
    ASSERT_EQ(tally[0].perFrame.size(), tally[1].perFrame.size());
    for (std::size_t f = 0; f < tally[0].perFrame.size(); ++f)
        ASSERT_EQ(tally[0].perFrame[f], tally[1].perFrame[f]) << "events of frame " << f;
    const MatchState& end = pair.peers[0].confirmed.back();
    EXPECT_EQ(tally[0].misses, end.count[0] + end.count[1]);
    EXPECT_GT(tally[0].misses, 0);
}

TEST(OnlineMatchRollback, APlantedDesyncEndsBothWithinASecond) {
    MatchChoice::timer = false;
    MatchChoice::lives = 5;
    PairOptions o;
    o.link = {0.05, 0.02, 0.02};
    o.seed = 11;
    MatchPair pair(o);
    pair.peers[1].game.plantAt = 400;
    long planted = -1;
    for (long n = 30 * 60; n > 0 && !pair.BothEnded(); --n) {
        pair.Tick();
        // Takes only the first tick at which the game is seen past frame 400; -1 stands for not
        // yet, and is ruled out below before the difference is used.
        if (planted < 0 && pair.peers[1].game.s.frame > 400) planted = pair.ticks;
    }
    ASSERT_GE(planted, 0);
    ASSERT_TRUE(pair.BothEnded());
    EXPECT_LE(pair.ticks - planted, 60);
    for (const MatchPeer& p : pair.peers) EXPECT_EQ(p.session->ended(), RollbackEnd::Desync);
}

// A frame run from a loaded state is the frame run straight, in each phase of
// a match: the serve's pause, the serve, a rally with contacts, a miss.
TEST(OnlineMatchRollback, AFrameFromALoadedStateIsTheStraightOne) {
    const MatchSetup setup = MatchSetup::Of(false, 60, 3, {1280, 720, 1}, 99);
    MatchState s = StartMatch(setup);
    MatchBot left(1), right(2);
    std::vector<std::uint8_t> saved;
    bool sawServe = false, sawHit = false, sawMiss = false;
    for (int f = 0; f < 3000 && !s.over; ++f) {
        const std::array<Intent, 2> in{DecodeIntent(left.Next(s)), DecodeIntent(right.Next(s))};
        SaveMatch(s, saved);
        MatchState straight = s;
        const MatchEvents ev = RunMatchFrame(straight, setup, in);
        // Loaded into a fresh state, not a copy of `s`, so a field the saved bytes leave out keeps
        // its default here instead of being quietly right.
        MatchState again;
        ASSERT_TRUE(LoadMatch(saved, again));
        RunMatchFrame(again, setup, in);
        ASSERT_EQ(MatchHash(straight), MatchHash(again))
            << "frame " << f << " differs in " << FirstDifference(straight, again);
        sawServe = sawServe || ev.served;
        sawHit = sawHit || ev.paddleHit;
        sawMiss = sawMiss || ev.missedBy >= 0;
        // Goes on from the state that was never loaded, so each frame's check stands alone and no
        // difference builds up.
        s = straight;
    }
    // Guards against a match that passed without ever reaching these phases.
    EXPECT_TRUE(sawServe && sawHit && sawMiss);
}

TEST(OnlineMatchRollback, AStartNoHostWouldSendIsRefused) {
    const MatchSetup good = MatchSetup::Of(true, 30, 5, {2400, 1080, 3}, 7);
    const std::vector<std::uint8_t> bytes = EncodeMatchStart(good);
    MatchSetup back;
    ASSERT_TRUE(DecodeMatchStart(bytes, back));
    EXPECT_EQ(back.timer, true);
    EXPECT_EQ(back.seconds, 30);
    EXPECT_EQ(back.seed, 7u);
    EXPECT_EQ(back.halfWidth, good.halfWidth);
    EXPECT_EQ(back.paddleX, good.paddleX);

    auto with = [&](std::size_t at, std::uint8_t v) {
        std::vector<std::uint8_t> b = bytes;
        b[at] = v;
        return b;
    };
    // Writes the float's bits lowest byte first into bytes 11 to 14: 1.0f, 0x3f800000, becomes 00
    // 00 80 3f. The offset is tied to the layout EncodeMatchStart writes and must move with it.
    auto widthOf = [&](float w) {
        std::vector<std::uint8_t> b = bytes;
        std::uint32_t bits = 0;
        std::memcpy(&bits, &w, sizeof bits);
        for (int i = 0; i < 4; ++i)
            b[11 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
        return b;
    };
    // All but the first two keep the full length and spoil one value. NaN needs its own entry
    // because every ordered comparison with it is false, so a plain range check can let it
    // through. The last width would leave the paddles outside the field.
    const std::vector<std::uint8_t> bad[] = {
        {},
        std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1),
        with(0, 2),
        with(1, 0),
        with(2, 0),
        widthOf(std::numeric_limits<float>::quiet_NaN()),
        widthOf(1000),
        widthOf(good.paddleX - 0.5f),
    };
    for (const auto& b : bad) {
        MatchSetup m = good;
        // Differs from the 7 held in the encoded bytes, so a decoder that wrote the seed before
        // refusing would be caught.
        m.seed = 1234;
        EXPECT_FALSE(DecodeMatchStart(b, m)) << b.size() << " bytes";
        EXPECT_EQ(m.seed, 1234u) << "a refused start leaves the setup";
    }
}

}  // namespace
}  // namespace rally::testing
