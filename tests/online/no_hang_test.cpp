// No match hangs: a partner that goes away is told at once, and one that keeps
// sending packets but never lets a frame run, or holds the match again and
// again, ends it with "connection lost" in bounded time.
#include <gtest/gtest.h>

#include <functional>

#include "online/online_pair.h"

namespace rally::testing {
namespace {

using State = LockstepSession::State;

// The other phone's end as a peer leaving it sees it.
struct GoneCase {
    const char* name;
    int leaver;
    std::function<void(OnlinePair&, int)> leave;
    NetEnd told;
};

TEST(PartnerGone, BringsTheOtherPhoneToTheMenuWithinASecond) {
    const std::vector<GoneCase> cases = {
        {"guest presses back", 1, [](OnlinePair& p, int i) { p.session(i).Leave(); }, NetEnd::Left},
        {"host presses back", 0, [](OnlinePair& p, int i) { p.session(i).Leave(); }, NetEnd::Left},
        // A page closed says nothing in the match's packets: only its link knows.
        {"guest's page closed", 1,
         [](OnlinePair& p, int i) {
             p.gone[i] = true;
             p.net.Close(i);
         },
         NetEnd::Left},
        {"host's page closed", 0,
         [](OnlinePair& p, int i) {
             p.gone[i] = true;
             p.net.Close(i);
         },
         NetEnd::Left},
        {"the link gave up", 1,
         [](OnlinePair& p, int i) {
             p.gone[i] = true;
             p.net.Close(i, NetEnd::Lost);
         },
         NetEnd::Lost},
    };
    for (const GoneCase& c : cases) {
        SCOPED_TRACE(c.name);
        OnlinePair pair({0.03, 0.02, 0.02}, 41, true);
        pair.RunSeconds(5);
        ASSERT_EQ(pair.session(0).state(), State::Playing);
        c.leave(pair, c.leaver);
        pair.RunSeconds(1);
        const int other = 1 - c.leaver;
        Engine& e = pair.peer[other].e;
        EXPECT_EQ(pair.session(other).ended(), c.told);
        EXPECT_EQ(e.activeScene(), scenes::Menu);
        EXPECT_EQ(GameData::registered(e)->lastresult, OnlineWords(NoticeOf(c.told)));
    }
}

// A partner of the same build whose packets are all well formed, played by
// hand in place of the guest: `shape` fills each one.
// `seq` carries the puppet's sequence numbers from one call to the next.
void PlayAgainstPuppet(OnlinePair& pair, double seconds,
                       const std::function<void(Packet&, long frame)>& shape, std::uint32_t& seq) {
    pair.gone[1] = true;  // the real guest is silent from now on
    Packet last;
    ASSERT_EQ(Decode(pair.net.lastDelivered(0), kTestBuild, last), PacketError::None);
    if (seq == 0) seq = last.seq + 8;  // past the real guest's last, still on their way
    for (long n = std::lround(seconds * 60); n > 0 && !pair.BothEnded(); --n) {
        Packet p;
        p.build = kTestBuild;
        p.seq = ++seq;
        p.started = true;
        p.framesHeard = last.framesHeard;
        p.firstFrame = last.firstFrame;
        shape(p, pair.session(0).frame());
        pair.net.Inject(0, Encode(p));
        pair.Tick();
        if (pair.session(0).state() == State::Ended) return;
    }
}

struct StallCase {
    const char* name;
    std::function<void(Packet&, long frame)> shape;
};

TEST(NoHang, APartnerThatLetsNoFrameRunIsWaitedForThenLost) {
    const std::vector<StallCase> cases = {
        {"packets with no intents", [](Packet&, long) {}},
        // Inside the window, so nothing is dropped: the next frame's never comes.
        {"intents 30 frames ahead",
         [](Packet& p, long frame) {
             p.firstFrame = static_cast<std::uint32_t>(frame + 30);
             p.inputs.assign(10, Intent{});
         }},
    };
    for (const StallCase& c : cases) {
        SCOPED_TRACE(c.name);
        OnlinePair pair({0.02, 0, 0}, 42, true);
        pair.RunSeconds(3);
        const long ticks = pair.ticks;
        std::uint32_t seq = 0;
        PlayAgainstPuppet(pair, 3.5, c.shape, seq);
        EXPECT_EQ(pair.session(0).state(), State::Waiting);
        EXPECT_EQ(pair.peer[0].e.net().status(), "waiting for the other player");
        PlayAgainstPuppet(pair, 20, c.shape, seq);
        ASSERT_EQ(pair.session(0).state(), State::Ended);
        EXPECT_EQ(pair.session(0).ended(), NetEnd::Lost);
        EXPECT_LE(pair.ticks - ticks, 16 * 60);
        EXPECT_EQ(pair.session(0).stats().droppedTotal(), 0);
    }
}

TEST(NoHang, HoldsAgainAndAgainAreBoundedInAll) {
    OnlinePair pair({0.02, 0, 0}, 43, false);
    pair.RunSeconds(3);
    const long ticks = pair.ticks;
    // Held for 14 s, released for a frame, held again...
    while (!pair.BothEnded() && pair.ticks - ticks < 120 * 60) {
        const long cycle = (pair.ticks - ticks) % (14 * 60 + 1);
        pair.session(1).SetHeld(cycle != 14 * 60);
        pair.Tick();
    }
    ASSERT_TRUE(pair.BothEnded());
    EXPECT_EQ(pair.session(0).ended(), NetEnd::Lost);
    EXPECT_EQ(pair.session(1).ended(), NetEnd::Lost);
    EXPECT_LE(pair.ticks - ticks, 46 * 60);
}

TEST(NoHang, ADripOfFramesRunsUpTheDebtOfStandingStill) {
    OnlinePair pair({0.02, 0, 0}, 44, true);
    pair.RunSeconds(3);
    const long ticks = pair.ticks;
    // Cut for 10 s, a moment of play, cut again: the stood-still time adds up.
    while (!pair.BothEnded() && pair.ticks - ticks < 120 * 60) {
        if ((pair.ticks - ticks) % (615) < 600)
            pair.net.Cut();
        else
            pair.net.Restore();
        pair.Tick();
    }
    ASSERT_TRUE(pair.BothEnded());
    EXPECT_EQ(pair.session(0).ended(), NetEnd::Lost);
    EXPECT_LE(pair.ticks - ticks, 22 * 60);
}

}  // namespace
}  // namespace rally::testing
