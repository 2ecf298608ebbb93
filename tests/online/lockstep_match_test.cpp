// Two games in lockstep over a simulated link: whole matches end the same on
// both phones, frame for frame, whatever the link does; faults stop both.
#include <gtest/gtest.h>

#include "online/online_pair.h"

namespace rally::testing {
namespace {

using State = LockstepSession::State;

struct LinkCase {
    const char* name;
    bool timer;
    LinkProfile link;
    std::uint64_t seed;
    PeerScreen host, guest;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class WholeMatch : public ::testing::TestWithParam<LinkCase> {};

TEST_P(WholeMatch, EndsTheSameOnBothPhones) {
    const LinkCase& c = GetParam();
    OnlinePair pair(c.link, c.seed, c.timer, c.host, c.guest);
    ASSERT_TRUE(pair.RunToMenu(c.timer ? 240 : 900));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(pair.session(i).ended(), NetEnd::None) << "peer " << i;
        EXPECT_FALSE(pair.peer[i].e.net().active());
    }
    const auto host = MatchTrace(pair.peer[0].e), guest = MatchTrace(pair.peer[1].e);
    ASSERT_GT(host.size(), 50u);
    ASSERT_EQ(host.size(), guest.size());
    for (size_t k = 0; k < host.size(); ++k) ASSERT_EQ(host[k], guest[k]) << "event " << k;
    // The host's choices played on both phones (the traces agree on the
    // colours), and the guest's menu has its own back.
    EXPECT_EQ(OnlineChoices(*GameData::registered(pair.peer[1].e)), pair.menuChoices[1]);
    EXPECT_EQ(pair.session(0).stats().droppedTotal(), 0);
    EXPECT_EQ(pair.session(1).stats().droppedTotal(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Links, WholeMatch,
    ::testing::Values(
        LinkCase{"TimerNoDelay", true, {0, 0, 0}, 1, {1280, 720, 1}, {1280, 720, 1}},
        LinkCase{"KnockoutNoDelay", false, {0, 0, 0}, 2, {1280, 720, 1}, {844, 390, 3}},
        LinkCase{
            "Timer150msLossy", true, {0.075, 0.02, 0.10}, 3, {2400, 1080, 2.625f}, {667, 375, 2}},
        LinkCase{
            "Knockout150msLossy", false, {0.075, 0.02, 0.10}, 4, {844, 390, 3}, {2560, 1440, 1}},
        LinkCase{"Timer50ms", true, {0.025, 0.02, 0.02}, 5, {1024, 768, 2}, {2520, 1080, 3}}),
    [](const ::testing::TestParamInfo<LinkCase>& i) { return std::string(i.param.name); });

// A match runs 60 frames a second on every display: one faster than 60 Hz
// keeps its fractions of a frame, one slower runs several frames a tick.
TEST(DisplayRates, EveryDisplayPlaysSixtyFramesASecond) {
    for (double hz : {30.0, 50.0, 60.0, 90.0, 120.0, 144.0}) {
        OnlinePair pair({0, 0, 0}, 11, true);
        for (long n = std::lround(hz); n > 0; --n) pair.Tick(1.0 / hz);  // started
        const long from[2] = {pair.session(0).frame(), pair.session(1).frame()};
        for (long n = std::lround(5 * hz); n > 0; --n) pair.Tick(1.0 / hz);
        for (int i = 0; i < 2; ++i)
            EXPECT_NEAR(static_cast<double>(pair.session(i).frame() - from[i]), 300, 2)
                << hz << " Hz, peer " << i;
    }
}

}  // namespace
}  // namespace rally::testing

namespace rally::testing {
namespace {

TEST(LinkFaults, ACutOfFiveSecondsWaitsThenPlaysOnToTheSameEnd) {
    OnlinePair pair({0.04, 0.02, 0.02}, 11, true);
    pair.RunSeconds(10);
    const long before = pair.session(0).frame();
    ASSERT_GT(before, 400);
    pair.net.Cut();
    pair.RunSeconds(3.5);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(pair.session(i).state(), State::Waiting) << "peer " << i;
        EXPECT_EQ(pair.peer[i].e.net().status(), "waiting for the other player");
    }
    // The match stands still on both phones.
    const long still[2] = {pair.session(0).frame(), pair.session(1).frame()};
    pair.RunSeconds(1.5);
    EXPECT_EQ(pair.session(0).frame(), still[0]);
    EXPECT_EQ(pair.session(1).frame(), still[1]);
    pair.net.Restore();
    pair.RunSeconds(1);
    EXPECT_EQ(pair.session(0).state(), State::Playing);
    EXPECT_EQ(pair.peer[1].e.net().status(), "");
    ASSERT_TRUE(pair.RunToMenu(240));
    EXPECT_EQ(pair.session(0).ended(), NetEnd::None);
    EXPECT_EQ(MatchTrace(pair.peer[0].e), MatchTrace(pair.peer[1].e));
}

TEST(LinkFaults, ACutOfTwentySecondsEndsBothWithConnectionLost) {
    OnlinePair pair({0.04, 0.02, 0.02}, 12, false);
    pair.RunSeconds(8);
    pair.net.Cut();
    pair.RunSeconds(14.5);
    EXPECT_FALSE(pair.BothEnded());  // not before 15 s
    pair.RunSeconds(1);
    ASSERT_TRUE(pair.BothEnded());
    pair.RunSeconds(0.1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(pair.session(i).ended(), NetEnd::Lost) << "peer " << i;
        EXPECT_EQ(pair.peer[i].e.net().status(), "connection lost");
        EXPECT_EQ(pair.peer[i].e.activeScene(), scenes::Menu);
        EXPECT_EQ(pair.peer[i].e.FindByTag(tags::GameData)->Get<GameData>()->lastresult,
                  "connection lost");
    }
}

TEST(LinkFaults, APlantedDesyncEndsBothWithinASecond) {
    OnlinePair pair({0.05, 0.02, 0.02}, 13, true);
    pair.RunSeconds(6);
    ASSERT_EQ(pair.session(1).state(), State::Playing);
    // One phone's ball is a hair off: nothing else differs.
    SceneObject* ball = pair.peer[1].e.FindByTag(tags::Ball);
    Vec3 p = ball->transform().position();
    ball->transform().SetPosition({p.x, p.y + 0.001f, p.z});
    long ticks = 0;
    while (!pair.BothEnded() && ticks < 120) {
        pair.Tick();
        ++ticks;
    }
    ASSERT_TRUE(pair.BothEnded());
    EXPECT_LE(ticks, 60 + 12);  // the next hash, and its way over the link
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(pair.session(i).ended(), NetEnd::Desync) << "peer " << i;
        EXPECT_EQ(pair.peer[i].e.net().status(), "the two games went out of step");
    }
    pair.RunSeconds(0.1);
    EXPECT_EQ(pair.peer[0].e.activeScene(), scenes::Menu);
    EXPECT_EQ(pair.peer[1].e.activeScene(), scenes::Menu);
}

TEST(LinkFaults, AHeldPageHoldsBothAndResumesWithinFifteenSeconds) {
    OnlinePair pair({0.03, 0.02, 0.02}, 14, true);
    pair.RunSeconds(5);
    pair.session(1).SetHeld(true);
    pair.RunSeconds(0.5);
    EXPECT_EQ(pair.session(1).state(), State::Held);
    EXPECT_EQ(pair.session(0).state(), State::PartnerHeld);
    EXPECT_EQ(pair.peer[0].e.net().status(), "the other player paused the game");
    const long still[2] = {pair.session(0).frame(), pair.session(1).frame()};
    pair.RunSeconds(10);
    EXPECT_EQ(pair.session(0).frame(), still[0]);
    EXPECT_EQ(pair.session(1).frame(), still[1]);
    pair.session(1).SetHeld(false);
    pair.RunSeconds(1);
    EXPECT_EQ(pair.session(0).state(), State::Playing);
    EXPECT_GT(pair.session(0).frame(), still[0] + 30);
    ASSERT_TRUE(pair.RunToMenu(240));
    EXPECT_EQ(pair.session(1).ended(), NetEnd::None);
    EXPECT_EQ(MatchTrace(pair.peer[0].e), MatchTrace(pair.peer[1].e));
}

TEST(LinkFaults, AHoldOfMoreThanFifteenSecondsIsAConnectionLost) {
    OnlinePair pair({0.03, 0.02, 0.02}, 15, false);
    pair.RunSeconds(5);
    pair.session(0).SetHeld(true);
    pair.RunSeconds(15.5);
    ASSERT_TRUE(pair.BothEnded());
    EXPECT_EQ(pair.session(0).ended(), NetEnd::Lost);
    EXPECT_EQ(pair.session(1).ended(), NetEnd::Lost);
}

// The host's last intents of a match are lost on their way, and go on being
// lost past its end: the guest, a frame or two behind, still needs them to
// reach that end. They must come again once the link is back, so that both
// end the same, neither with "connection lost".
TEST(LinkFaults, TheLastIntentsOfAMatchComeAgainAfterALossAtItsEnd) {
    const LinkProfile link{0.05, 0, 0};
    std::uint32_t last = 0;  // the match's frames on this link, found first
    {
        OnlinePair pair(link, 17, false);
        ASSERT_TRUE(pair.RunToMenu(900));
        last = static_cast<std::uint32_t>(pair.session(0).frame());
    }
    OnlinePair pair(link, 17, false);
    while (pair.session(0).frame() + pair.session(0).inputDelay() + 2 < last) pair.Tick();
    pair.net.CutFrom(0);
    pair.RunSeconds(2);
    ASSERT_EQ(pair.session(0).state(), State::Ended);
    ASSERT_NE(pair.session(1).state(), State::Ended) << "the guest had all it needed";
    pair.net.Restore();
    ASSERT_TRUE(pair.RunToMenu(5));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(pair.session(i).ended(), NetEnd::None) << "peer " << i;
    EXPECT_EQ(MatchTrace(pair.peer[0].e), MatchTrace(pair.peer[1].e));
    pair.RunSeconds(1);
    // Once the guest has said it has them all, the host has nothing more to send.
    EXPECT_TRUE(pair.session(0).settled());
}

TEST(LinkFaults, LeavingTellsThePartner) {
    OnlinePair pair({0.03, 0.02, 0.02}, 16, true);
    pair.RunSeconds(5);
    pair.session(0).Leave();
    pair.RunSeconds(0.5);
    ASSERT_TRUE(pair.BothEnded());
    EXPECT_EQ(pair.session(1).ended(), NetEnd::Left);
    EXPECT_EQ(pair.peer[1].e.net().status(), "the other player left");
    EXPECT_EQ(pair.peer[0].e.net().status(), "");
    EXPECT_EQ(pair.peer[0].e.activeScene(), scenes::Menu);
    EXPECT_EQ(pair.peer[1].e.activeScene(), scenes::Menu);
}

}  // namespace
}  // namespace rally::testing

namespace rally::testing {
namespace {

// Both players ask for another match after one that came to its end: the next
// starts on the same link, the host on the left again with its choices, and
// plays to the same end on both phones; the last match's packets still on
// their way never reach it.
TEST(PlayAgain, TheNextMatchStartsInTheSameRoomWithTheSameSides) {
    OnlinePair pair({0.04, 0.02, 0.05}, 51, true);
    ASSERT_TRUE(pair.RunToMenu(240));
    pair.RunSeconds(1);
    // Neither alone starts it.
    pair.session(1).WantAgain();
    pair.RunSeconds(1);
    EXPECT_TRUE(pair.session(0).partnerWantsAgain());
    EXPECT_FALSE(pair.session(0).readyAgain());
    EXPECT_FALSE(pair.session(1).readyAgain());
    pair.session(0).WantAgain();
    pair.RunSeconds(0.5);
    ASSERT_TRUE(pair.session(0).readyAgain());
    ASSERT_TRUE(pair.session(1).readyAgain());
    const auto before = MatchTrace(pair.peer[0].e);
    pair.Rematch();
    pair.RunSeconds(1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(pair.peer[i].e.activeScene(), scenes::TimerMatch) << "phone " << i;
        EXPECT_EQ(pair.peer[i].e.net().localSide(), i);
        EXPECT_EQ(OnlineChoices(*GameData::registered(pair.peer[i].e)), pair.menuChoices[0]);
    }
    ASSERT_TRUE(pair.RunToMenu(240));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(pair.session(i).ended(), NetEnd::None) << "phone " << i;
    // The second match's events, from its own load.
    auto second = [](Engine& e) {
        std::vector<std::string> all;
        bool in = false;
        int loads = 0;
        for (const TraceEvent& ev : e.trace().events()) {
            if (ev.event == "scene" && ev.str("name") == "TimerMatch" && ++loads == 2) in = true;
            if (in && ev.event == "scene" && ev.str("name") == "Menu") break;
            if (in && !PhonesOwn(ev) && ev.event != "resize" &&
                ev.event.find("_rect") == std::string::npos)
                all.push_back(ev.event + " " + ev.str("object") + " " + ev.str("text"));
        }
        return all;
    };
    const auto a = second(pair.peer[0].e), b = second(pair.peer[1].e);
    ASSERT_GT(a.size(), 50u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, before);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(pair.session(i).stats().droppedTotal(),
                  pair.session(i)
                      .stats()
                      .dropped[static_cast<size_t>(LockstepSession::Drop::OtherMatch)]);
}

}  // namespace
}  // namespace rally::testing
