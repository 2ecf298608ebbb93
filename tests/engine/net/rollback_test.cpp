/*
 * Plays two rollback sessions against each other over a simulated link and checks that both
 * confirm the same intents and states, frame by frame, through delay, loss, faults and bad
 * packets. Most tests set a link and a seed, build a pair and let Play tick the network and then
 * both sessions. The confirmed callback appends each frame's state, hash and intents to its peer,
 * and ExpectSameConfirmedFrames compares the two records afterwards. Tests that need their own
 * options or callbacks replace a session before the first tick, on the same end of the link. The
 * last test checks the packet codec alone.
 */
#include "engine/net/rollback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/net/packet.h"
#include "engine/net/rollback_packet.h"
#include "engine/net/toy_game.h"

namespace rally::testing {
namespace {

using State = RollbackSession::State;
using Drop = RollbackSession::Drop;

// Adding 0.5 rounds to the nearest tick, since the cast alone would cut a product such as
// 1025.9999 down to 1025. At 60 ticks a second, 0.5 s gives 30.
long Ticks(double seconds) {
    return static_cast<long>(seconds * 60 + 0.5);
}

void Play(ToyPair& pair, double seconds) {
    for (long n = Ticks(seconds); n > 0; --n) pair.Tick();
}

// The frames both peers confirmed must agree, frame by frame: the first that
// does not is reported with the field it differs in.
void ExpectSameConfirmedFrames(const ToyPair& pair, std::size_t atLeast) {
    const ToyPeer& a = pair.peers[0];
    const ToyPeer& b = pair.peers[1];
    // Only the frames both have confirmed can be compared: one peer may be ahead while the packets
    // for the other are still on their way.
    const std::size_t n = std::min(a.hashes.size(), b.hashes.size());
    for (std::size_t f = 0; f < n; ++f) {
        // ASSERT stops at the first difference, as later frames would mostly repeat it. It returns
        // from this helper only, so the calling test goes on.
        ASSERT_EQ(a.intents[f], b.intents[f]) << "intents of frame " << f;
        ASSERT_EQ(a.hashes[f], b.hashes[f])
            << "frame " << f << " differs in " << FirstDifference(a.confirmed[f], b.confirmed[f]);
    }
    // Without this floor, two peers that confirmed nothing at all would pass as agreeing.
    EXPECT_GE(n, atLeast);
}

// One peer rolled back 1 to 8 frames after every frame it runs; the other
// either guesses and rolls back only for a wrong guess, or never guesses (and
// so runs every frame once, straight).
TEST(RollbackSession, AForcedRollbackPeerAgreesWithAnotherEveryFrame) {
    struct Case {
        double rtt, jitter, loss;
        std::uint64_t seed;
        int forced;       // the peer rolled back after every frame
        bool otherGuess;  // whether the other guesses
    };
    const Case cases[] = {
        {0.020, 0.005, 0.00, 1, 0, false}, {0.100, 0.020, 0.02, 2, 1, false},
        {0.250, 0.020, 0.02, 4, 0, false}, {0.100, 0.020, 0.02, 3, 0, true},
        {0.250, 0.020, 0.02, 5, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "rtt " << c.rtt << " seed " << c.seed);
        ToyOptions o;
        // The link takes a one-way delay, so a round trip of 0.250 s is given as 0.125.
        o.link = {c.rtt / 2, c.jitter, c.loss};
        o.seed = c.seed;
        o.force[static_cast<std::size_t>(c.forced)] = c.seed * 31 + 7;
        // Only the peer that is not forced can be told never to guess, so each case has one forced
        // peer and one to measure it against.
        o.neverGuess[static_cast<std::size_t>(1 - c.forced)] = !c.otherGuess;
        ToyPair pair(o);
        Play(pair, 20);
        // 20 s could hold 1200 frames. A peer that never guesses must wait for the other's intent
        // before each frame, so those cases get the lower floor.
        ExpectSameConfirmedFrames(pair, c.otherGuess ? 900 : 600);
        for (const ToyPeer& p : pair.peers) EXPECT_TRUE(p.session->inMatch());
        const auto& forced = pair.peers[c.forced].session->stats();
        const auto& other = pair.peers[1 - c.forced].session->stats();
        // At least one rollback for each frame run, and a deepest of exactly 8, prove that the
        // forcing really took place. Agreement alone would also hold if it had been switched off.
        EXPECT_GE(forced.rollbacks, forced.frames);
        EXPECT_EQ(forced.deepest, 8);
        if (c.otherGuess) {
            // Rolled back only for its wrong guesses, and it has some.
            EXPECT_GT(other.rollbacks, 0);
            EXPECT_LT(other.rollbacks, other.frames);
            // A wrong guess can be no older than the frames run ahead on guesses, so the limit on
            // guessing is also the limit on depth.
            EXPECT_LE(other.deepest, static_cast<long>(RollbackSession::kMaxGuess));
        } else {
            // This peer ran each frame once with both intents known, so its record is a straight
            // run to hold the forced peer's against.
            EXPECT_EQ(other.rollbacks, 0);
            EXPECT_EQ(other.framesAgain, 0);
            EXPECT_EQ(other.guessedFrames, 0);
        }
        // Real play happened: serves, contacts, misses.
        EXPECT_GT(pair.peers[0].confirmed.back().contacts, 5);
    }
}

TEST(RollbackSession, APlantedDesyncEndsBothWithinASecond) {
    ToyOptions o;
    o.link = {0.05, 0.02, 0.02};
    o.seed = 11;
    ToyPair pair(o);
    pair.peers[1].game.plantAt = 400;
    // Stays -1 until the guest's game has gone past frame 400, then holds the tick at which that
    // was first seen. The delay below is counted in ticks, so 60 of them are the second allowed.
    long planted = -1;
    for (long n = Ticks(30); n > 0 && !pair.BothEnded(); --n) {
        pair.Tick();
        if (planted < 0 && pair.peers[1].game.s.frame > 400) planted = pair.ticks;
    }
    // Had the frame never been reached, `planted` would still be -1 and the delay worked out from
    // it would mean nothing.
    ASSERT_GE(planted, 0);
    ASSERT_TRUE(pair.BothEnded());
    EXPECT_LE(pair.ticks - planted, 60);
    // Both must give the same reason: neither peer may see the other's end as a mere leaving or a
    // lost link.
    for (const ToyPeer& p : pair.peers) EXPECT_EQ(p.session->ended(), RollbackEnd::Desync);
}

TEST(RollbackSession, TheLocalIntentAppliesWithinTwoFrames) {
    for (double rtt : {0.02, 0.25}) {
        SCOPED_TRACE(rtt);
        ToyOptions o;
        o.link = {rtt / 2, 0.02, 0.02};
        o.seed = 5;
        ToyPair pair(o);
        // Every intent the host gives is new: the frame it was taken in.
        std::map<IntentCode, std::uint32_t> takenIn;
        // Codes repeat only after 9000 samples, and ten seconds hold about 600 frames. At one
        // sample a frame, each code therefore stands for a single entry in `takenIn`.
        IntentCode next = 0;
        ToyPeer& hostPeer = pair.peers[0];
        hostPeer.bot.reset();
        // The callbacks are bound to the peer, so the new session keeps recording into the same
        // lists. Only the sampling is swapped, and it no longer asks the bot.
        RollbackGame g = ToyPair::Callbacks(hostPeer);
        g.sample = [&] {
            next = (next + 1) % 9000;
            // The peer is captured by reference and its session is looked up on each call, so this
            // reads the frame of the session installed below, not of the one it replaces.
            takenIn[next] = hostPeer.session->frame();
            return next;
        };
        RollbackOptions ro;
        ro.build = kToyBuild;
        ro.host = true;
        ro.start = {5, 7, 7};
        ro.idle = kToyNone;
        pair.peers[0].session = std::make_unique<RollbackSession>(pair.net.end(0), ro, g);
        Play(pair, 10);
        int most = 0;
        const auto& confirmed = pair.peers[0].intents;
        ASSERT_GT(confirmed.size(), 300u);
        for (std::size_t f = 0; f < confirmed.size(); ++f) {
            if (confirmed[f][0] == kToyNone) continue;  // the first frames, before any was taken
            // A confirmed code that was never handed out would mean the session made up or mangled
            // the host's own intent.
            ASSERT_TRUE(takenIn.count(confirmed[f][0]));
            // A code taken while frame() was 100 and confirmed in frame 102 is 2 late. A negative
            // value would mean that it took effect before it was given.
            const auto late = static_cast<int>(f) - static_cast<int>(takenIn[confirmed[f][0]]);
            ASSERT_GE(late, 0);
            most = std::max(most, late);
        }
        EXPECT_LE(most, RollbackSession::kMaxLocalDelay);
        ExpectSameConfirmedFrames(pair, 300);
    }
}

TEST(RollbackSession, GuessesEightFramesAtMostThenStallsAndGoesOn) {
    ToyOptions o;
    o.link = {0.03, 0.0, 0.0};
    o.seed = 8;
    ToyPair pair(o);
    Play(pair, 3);
    pair.net.CutFrom(1);  // the guest's packets are lost
    // One second is ample: the frames that may be guessed are used up in a fraction of it, and the
    // host then stands still. The gap must equal kMaxGuess exactly, showing that it neither stops
    // early nor runs past the limit.
    Play(pair, 1);
    RollbackSession& host = *pair.peers[0].session;
    EXPECT_EQ(host.frame() - host.confirmedFrames(), RollbackSession::kMaxGuess);
    const long stalls = host.stats().stallTicks;
    Play(pair, 0.5);
    EXPECT_EQ(host.frame() - host.confirmedFrames(), RollbackSession::kMaxGuess);
    // 0.5 s is 30 ticks, and all but one of them must be stalls: with no news from the guest, the
    // host may not creep forward.
    EXPECT_GE(host.stats().stallTicks - stalls, Ticks(0.5) - 1);
    EXPECT_EQ(host.state(), State::Playing);  // not yet waiting: under 3 s
    pair.net.Restore();
    Play(pair, 3);
    EXPECT_LE(host.frame() - host.confirmedFrames(), RollbackSession::kMaxGuess);
    // The four stretches add up to 7.5 s, or 450 ticks, of which the cut takes 90. That leaves 360
    // frames, and 330 allows for the start and the link's delay.
    EXPECT_GT(host.confirmedFrames(), 330u);
    ExpectSameConfirmedFrames(pair, 330);
}

// Two displays at their own rates (90 and 60 Hz) on one clock, the guest's
// match begun half a round trip before the host's: the one ahead waits for the
// other, so neither guesses further than the link needs.
TEST(RollbackSession, PeersAtTheirOwnRatesKeepLevel) {
    ToyOptions o;
    o.link = {0.125, 0.0, 0.0};
    o.seed = 9;
    ToyPair pair(o);
    RollbackSession& host = *pair.peers[0].session;
    RollbackSession& guest = *pair.peers[1].session;
    // Steps of 1/180 s fit both displays: every second step is a tick at 90 Hz, every third a tick
    // at 60 Hz. The network advances on every step, so both peers live on one clock.
    const double step = 1.0 / 180;
    long hostTicks = 0, guestTicks = 0;
    for (long n = 1; n <= 180 * 30; ++n) {
        pair.net.Advance(step);
        if (n % 2 == 0) host.Tick(2 * step), ++hostTicks;
        if (n % 3 == 0) guest.Tick(3 * step), ++guestTicks;
    }
    EXPECT_GT(guest.stats().levelTicks, 0);
    // 30 s at 60 frames a second would be 1800 frames, so one second is allowed for pairing and
    // for waiting on the other. The host ticks 2700 times and must not run a frame for each.
    EXPECT_GE(host.frame(), 29u * 60);  // 90 ticks a second run 60 frames
    // Keeping level should make stalls rare: of 2700 and 1800 ticks, 4500 in all, fewer than 22
    // may be stalls.
    EXPECT_LT(host.stats().stallTicks + guest.stats().stallTicks, (hostTicks + guestTicks) / 200);
    // Level: each runs its frames about when the other does.
    const long apart = static_cast<long>(host.frame()) - static_cast<long>(guest.frame());
    EXPECT_LE(std::abs(apart), 2);
    ExpectSameConfirmedFrames(pair, 1700);
}

TEST(RollbackSession, WaitingAndLostAreJudgedByProgress) {
    enum class Fault { Silent, EmptyPackets, LongHold, RepeatedHolds, Leaves };
    // Times count in seconds from the start of the fault, after two seconds of normal play.
    struct Case {
        Fault fault;
        double waitingBy;  // the host is waiting by then (0: never)
        double endedBy;    // ... has ended by then
        RollbackEnd why;
    };
    const Case cases[] = {
        // Guesses run for 8 frames before the stall, and the time counts from it.
        {Fault::Silent, 3.3, 15.3, RollbackEnd::Lost},
        {Fault::EmptyPackets, 3.3, 15.3, RollbackEnd::Lost},
        {Fault::LongHold, 0, 15.1, RollbackEnd::Lost},
        // 60 s of holds in all.
        {Fault::RepeatedHolds, 0, 64.5, RollbackEnd::Lost},
        {Fault::Leaves, 0, 1, RollbackEnd::Left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        ToyOptions o;
        o.link = {0.04, 0.01, 0.0};
        o.seed = 21;
        ToyPair pair(o);
        Play(pair, 2);
        RollbackSession& host = *pair.peers[0].session;
        RollbackSession& guest = *pair.peers[1].session;
        ASSERT_EQ(host.state(), State::Playing);
        bool waitedEarly = false, waited = false;
        double endedAt = -1;
        std::vector<std::uint8_t> empty;
        // The loop runs two seconds past the deadline, so an end that comes too late fails with
        // its actual time instead of looking like no end at all.
        for (long n = 0; n < Ticks(c.endedBy + 2) && endedAt < 0; ++n) {
            const double t = static_cast<double>(n) / 60;
            switch (c.fault) {
                // The guest is not ticked at all here; only the network and the host move on.
                case Fault::Silent:
                    pair.net.CutFrom(1);
                    pair.net.Advance(RollbackSession::kStep);
                    host.Tick(RollbackSession::kStep);
                    break;
                case Fault::EmptyPackets: {
                    // The guest's packets keep coming, but say nothing new.
                    pair.net.CutFrom(1);
                    // The last real packet the host got serves as the pattern for all that follow,
                    // so each one is accepted as well formed.
                    if (empty.empty()) empty = pair.net.lastDelivered(0);
                    RollbackPacket p;
                    ASSERT_EQ(DecodeRollback(empty, 2, p), RollbackPacketError::None);
                    // Each packet needs a new sequence number or it would be dropped as a
                    // duplicate. With no intents, and firstFrame moved to match, it brings the
                    // host no progress, and the times must come out the same as for silence.
                    p.seq = static_cast<std::uint16_t>(p.seq + 1 + n);
                    p.intents.clear();
                    p.firstFrame = p.frame;
                    pair.net.Inject(0, EncodeRollback(p, 2));
                    pair.net.Advance(RollbackSession::kStep);
                    host.Tick(RollbackSession::kStep);
                    break;
                }
                case Fault::LongHold:
                    guest.SetHeld(true);
                    pair.Tick();
                    break;
                // Four rounds of 15 s bring 56 s of holds by t = 60, and 4 s of the fifth make it
                // 60 at t = 64. That lies between the deadline of 64.5 and the half second allowed
                // before it.
                case Fault::RepeatedHolds:
                    // Held 14 s, released a second, held again...
                    guest.SetHeld(std::fmod(t, 15) < 14);
                    pair.Tick();
                    break;
                case Fault::Leaves:
                    // Leaving is done once; the pair then ticks on so that the news can cross the
                    // link.
                    if (n == 0) guest.Leave();
                    pair.Tick();
                    break;
            }
            // Waiting is early if seen more than 0.4 s before its time, so before 2.9 s for a
            // limit of 3.3. Where the limit is 0 no time is early, so any waiting sets `waited`
            // and fails the check for never.
            if (host.state() == State::Waiting) {
                (t < c.waitingBy - 0.4 ? waitedEarly : waited) = true;
            }
            if (host.state() == State::Ended) endedAt = t;
        }
        EXPECT_FALSE(waitedEarly);
        EXPECT_EQ(waited, c.waitingBy > 0);
        EXPECT_GE(endedAt, 0);
        EXPECT_LE(endedAt, c.endedBy);
        // An end may come at most half a second ahead of its deadline, so giving up too soon fails
        // too. A partner who leaves is the exception: the sooner that is known, the better.
        if (c.fault != Fault::Leaves) {
            EXPECT_GE(endedAt, c.endedBy - 0.5);
        }
        EXPECT_EQ(host.ended(), c.why);
    }
}

TEST(RollbackSession, AMatchThatEndsEndsOnTheSameFrameOnBoth) {
    ToyOptions o;
    o.link = {0.075, 0.02, 0.02};
    o.seed = 13;
    ToyPair pair(o);
    for (ToyPeer& p : pair.peers) {
        RollbackGame g = ToyPair::Callbacks(p);
        // The pair's own callback is copied out before it is replaced, and runs first in the new
        // one, so that frame 600 is recorded before the match is completed.
        auto confirmed = g.confirmed;
        g.confirmed = [&p, confirmed](const ConfirmedFrame& c) {
            confirmed(c);
            if (c.frame == 600) p.session->Complete();
        };
        RollbackOptions ro;
        ro.build = kToyBuild;
        ro.host = &p == &pair.peers[0];
        ro.start = {13, 7, 7};
        ro.idle = kToyNone;
        p.session = std::make_unique<RollbackSession>(pair.net.end(ro.host ? 0 : 1), ro, g);
    }
    for (long n = Ticks(30); n > 0; --n) {
        pair.Tick();
        // One peer settling is not enough to stop: the other may still need packets to confirm its
        // last frames. The 30 s limit only keeps a failure from running forever.
        if (pair.peers[0].session->settled() && pair.peers[1].session->settled()) break;
    }
    for (const ToyPeer& p : pair.peers) {
        // A match played to its end has no end reason; the others stand for a match that was
        // broken off.
        EXPECT_EQ(p.session->ended(), RollbackEnd::None);
        EXPECT_TRUE(p.session->settled());
        // Frames count from 0, so a match completed at frame 600 has 601 of them, and neither peer
        // may confirm one more.
        EXPECT_EQ(p.hashes.size(), 601u);
    }
    ExpectSameConfirmedFrames(pair, 601);
}

TEST(RollbackSession, AnotherBuildRefusesToPair) {
    ToyOptions o;
    o.seed = 3;
    ToyPair pair(o);
    RollbackOptions ro;
    ro.build = kToyBuild + 1;
    ro.start = {3, 7, 7};
    ro.idle = kToyNone;
    pair.peers[1].session =
        std::make_unique<RollbackSession>(pair.net.end(1), ro, ToyPair::Callbacks(pair.peers[1]));
    Play(pair, 2);
    for (const ToyPeer& p : pair.peers) EXPECT_EQ(p.session->ended(), RollbackEnd::OtherVersion);
    // Two seconds of play, yet one drop: the first packet of another build already ends the
    // session.
    EXPECT_EQ(pair.peers[1].session->stats().dropped[static_cast<std::size_t>(Drop::OtherBuild)],
              1);

    // A build of the lockstep kind is another version too.
    ToyPair mixed(o);
    // The build number is the same on purpose, so the refusal can only come from the kind of
    // packet.
    Packet lockstep;
    lockstep.build = kToyBuild;
    lockstep.seq = 1;
    mixed.net.Inject(0, Encode(lockstep));
    mixed.Tick();
    EXPECT_EQ(mixed.peers[0].session->ended(), RollbackEnd::OtherVersion);
}

// Packets a stranger (or a broken partner) might send: each is dropped and
// counted by its reason, and the match goes on as if it never came.
TEST(RollbackSession, HostilePacketsAreDroppedCountedAndNeverActedOn) {
    ToyOptions o;
    o.link = {0.03, 0.01, 0.0};
    o.seed = 17;
    ToyPair pair(o);
    Play(pair, 2);
    // Each case starts from a packet the host really received and changes one thing, so the reason
    // counted is due to that change.
    const std::vector<std::uint8_t> real = pair.net.lastDelivered(0);
    RollbackPacket base;
    ASSERT_EQ(DecodeRollback(real, 2, base), RollbackPacketError::None);
    // One of the cases overwrites the last intent, which must exist.
    ASSERT_FALSE(base.intents.empty());
    const RollbackSession& host = *pair.peers[0].session;

    using Edit = std::function<void(RollbackPacket&, std::vector<std::uint8_t>&)>;
    // An edit of the fields, in a packet of a sequence number not heard yet.
    std::uint16_t fresh = 20;
    // `fresh` is shared by reference and counts up, so no two edited packets have the same number,
    // and none is turned away as a duplicate before its field is looked at. The edit runs after
    // the number is set and may change it: the packet long past takes 21 and subtracts 130, ending
    // 109 below the base.
    auto field = [&fresh](auto f) -> Edit {
        return [f, &fresh](RollbackPacket& p, std::vector<std::uint8_t>& b) {
            p.seq = static_cast<std::uint16_t>(p.seq + fresh++);
            f(p);
            b = EncodeRollback(p, 2);
        };
    };
    struct Case {
        const char* what;
        Edit edit;
        Drop drop;
    };
    const Case cases[] = {
        {"oversized",
         [](RollbackPacket&, std::vector<std::uint8_t>& b) {
             // One byte over the limit, the smallest size that is too large.
             b.resize(kMaxRollbackPacketBytes + 1);
         },
         Drop::Oversized},
        {"cut short", [](RollbackPacket&, std::vector<std::uint8_t>& b) { b.resize(b.size() - 1); },
         Drop::Truncated},
        {"header only", [](RollbackPacket&, std::vector<std::uint8_t>& b) { b.resize(10); },
         Drop::Truncated},
        {"bad magic", [](RollbackPacket&, std::vector<std::uint8_t>& b) { b[0] = 'X'; },
         Drop::BadMagic},
        {"another version", [](RollbackPacket&, std::vector<std::uint8_t>& b) { b[1] = 3; },
         Drop::OtherVersion},
        {"bytes left over", [](RollbackPacket&, std::vector<std::uint8_t>& b) { b.push_back(0); },
         Drop::Malformed},
        {"too many intents", [](RollbackPacket&, std::vector<std::uint8_t>& b) { b[13] = 65; },
         Drop::Malformed},
        {"sequence 0", field([](RollbackPacket& p) { p.seq = 0; }), Drop::Malformed},
        {"an end of no reason",
         [](RollbackPacket&, std::vector<std::uint8_t>& b) {
             b[2] |= 16;
             b.push_back(9);
         },
         Drop::Malformed},
        {"the same packet again", [](RollbackPacket&, std::vector<std::uint8_t>&) {},
         Drop::Duplicate},
        {"a packet long past",
         field([](RollbackPacket& p) { p.seq = static_cast<std::uint16_t>(p.seq - 130); }),
         Drop::Replayed},
        {"acknowledges what was never sent",
         field([](RollbackPacket& p) { p.ack = static_cast<std::uint16_t>(p.ack + 500); }),
         Drop::OutOfWindow},
        {"heard frames never sent", field([](RollbackPacket& p) { p.framesHeard += 50; }),
         Drop::OutOfWindow},
        {"30 frames ahead", field([](RollbackPacket& p) {
             // Both frame numbers move together, so the packet still agrees with itself and only
             // its place in the match is wrong.
             p.frame += 30;
             p.firstFrame += 30;
         }),
         Drop::OutOfWindow},
        {"a hash of a frame not run", field([](RollbackPacket& p) {
             p.hasHash = true;
             p.hashFrame = p.frame + 5;
         }),
         Drop::OutOfWindow},
        {"an intent the game never sends",
         field([](RollbackPacket& p) { p.intents.back() = 9500; }), Drop::BadIntent},
        {"a start sent to the host", field([](RollbackPacket& p) {
             p.start = {1, 2, 3};
         }),
         Drop::Unexpected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RollbackPacket p = base;
        // Edits of raw bytes work on this copy of the real packet; edits of fields replace it with
        // a new encoding of `p`.
        std::vector<std::uint8_t> bytes = real;
        c.edit(p, bytes);
        const long before = host.stats().dropped[static_cast<std::size_t>(c.drop)];
        const long all = host.stats().droppedTotal();
        pair.net.Inject(0, bytes);
        pair.Tick();
        EXPECT_EQ(host.stats().dropped[static_cast<std::size_t>(c.drop)], before + 1);
        // The total must rise by one as well: the packet is counted under one reason only, and no
        // genuine packet is dropped in the same tick.
        EXPECT_EQ(host.stats().droppedTotal(), all + 1);
    }
    Play(pair, 3);
    for (const ToyPeer& p : pair.peers) EXPECT_TRUE(p.session->inMatch());
    // 2 s, 17 ticks for the cases and 3 s make 317 ticks. A floor of 280 leaves room for the start
    // and the delay, but not for a match held up by the bad packets.
    ExpectSameConfirmedFrames(pair, 280);
}

// The values sit at the ends of their ranges where they can: the highest sequence number, a frame
// close to the last, a negative lead and a start of the greatest length. A field stored too narrow
// or without its sign would come back changed.
TEST(RollbackPacket, EveryFieldTravelsAndEveryCutIsRefused) {
    RollbackPacket p;
    p.seq = 65535;
    p.ack = 3;
    p.ackDelayMs = 250;
    p.frame = kMaxFrameNumber - 3;
    p.lead = -7;
    p.framesHeard = p.frame - 128;
    p.intents = {0, 0xABCD, 9000};
    // The intents run up to frame + 1, so frame + 2 is the end and taking off their count of 3
    // gives the first, frame - 1.
    p.firstFrame = p.frame + 2 - 3;
    p.hello = true;
    p.build = 0xDEADBEEF;
    p.start = std::vector<std::uint8_t>(kMaxStartBytes, 9);
    p.hasHash = true;
    p.hashFrame = 77;
    p.hash = 0x0123456789ABCDEFull;
    p.held = true;
    p.started = true;
    p.ended = RollbackEnd::Desync;
    const std::vector<std::uint8_t> bytes = EncodeRollback(p, 2);
    RollbackPacket q;
    ASSERT_EQ(DecodeRollback(bytes, 2, q), RollbackPacketError::None);
    EXPECT_EQ(q.seq, p.seq);
    EXPECT_EQ(q.ack, p.ack);
    EXPECT_EQ(q.ackDelayMs, p.ackDelayMs);
    EXPECT_EQ(q.frame, p.frame);
    EXPECT_EQ(q.lead, p.lead);
    EXPECT_EQ(q.framesHeard, p.framesHeard);
    EXPECT_EQ(q.firstFrame, p.firstFrame);
    EXPECT_EQ(q.intents, p.intents);
    EXPECT_EQ(q.build, p.build);
    EXPECT_EQ(q.start, p.start);
    EXPECT_EQ(q.hashFrame, p.hashFrame);
    EXPECT_EQ(q.hash, p.hash);
    EXPECT_TRUE(q.hello && q.held && q.started && q.hasHash);
    EXPECT_EQ(q.ended, RollbackEnd::Desync);
    // Tries every length from 0 to one byte short of the whole, so a cut inside any field, or
    // between two, must be refused.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::span<const std::uint8_t> part(bytes.data(), cut);
        EXPECT_NE(DecodeRollback(part, 2, q), RollbackPacketError::None) << cut;
    }
    // Read with another intent width, the length no longer fits.
    EXPECT_NE(DecodeRollback(bytes, 3, q), RollbackPacketError::None);
    // A build of the lockstep kind reads the opening as another version's.
    Packet old;
    // The reader is given the packet's own build, so it is the format that is refused and not the
    // build number.
    EXPECT_EQ(Decode(bytes, p.build, old), PacketError::OtherVersion);
}

}  // namespace
}  // namespace rally::testing
