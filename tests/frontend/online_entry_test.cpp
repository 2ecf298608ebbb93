// The menu's online controls: there only where the backend has a lobby; one
// ONLINE control opens HOST and JOIN; the host's choices and screen go into
// its start; a code is typed on the code card's keys, the keyboard or by
// paste; the panel shows the room and the wait, and BACK or the back key
// leads back to the menu from every step.
#include "frontend/online_entry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/game.h"
#include "common/game_data.h"
#include "engine/headless/headless.h"
#include "engine/recording.h"
#include "online/online_play.h"
#include "scenes/scenes.h"

namespace rally {
namespace {

class FakeLobby : public NetLobby {
  public:
    void Host(const NetStart& s) override {
        hosted = s;
        ++hosts;
        phase_ = Phase::Connecting;
    }
    void Join(const std::string& c) override {
        joined = c;
        phase_ = Phase::Connecting;
    }
    bool CanPlayAgain() const override { return canAgain; }
    void PlayAgain() override { ++agains; }
    void Share() override { ++shares; }
    void Leave() override {
        ++leaves;
        phase_ = Phase::Idle;
    }
    Phase phase() const override { return phase_; }
    std::string code() const override { return roomCode; }
    std::string TakeLinkCode() override { return std::exchange(linkCode, ""); }
    std::string message() const override { return closedWith; }

    Phase phase_ = Phase::Idle;
    NetStart hosted;
    int hosts = 0, shares = 0, leaves = 0, agains = 0;
    bool canAgain = false;
    std::string joined, roomCode, linkCode, closedWith;
};

struct OnlineMenu : ::testing::Test {
    void Open(FakeLobby* lobby) {
        e.store().OpenInMemory({});
        e.net().SetLobby(lobby);
        RegisterScenes(e);
        e.screen().RequestSize(844, 390);
        e.screen().RequestDensity(3);
        OpenFirstScene(e, scenes::Menu);
        runner.RunFrames(3);
    }
    bool Shown(const char* name) { return e.FindByName(name)->shownInTree(); }
    std::string Text(const char* name) { return e.FindByName(name)->Get<Label>()->text(); }
    std::string Status() { return Text("OnlineStatusLabel"); }
    void Press(const char* name) {
        e.input().PressControl(name);
        runner.RunFrames(2);
    }
    Engine e;
    HeadlessRunner runner{e};
};

TEST_F(OnlineMenu, HasNoOnlineControlsWithoutALobby) {
    Open(nullptr);
    EXPECT_EQ(e.FindByName("OnlineButton"), nullptr);
    EXPECT_EQ(e.FindByName("OnlinePanel"), nullptr);
}

TEST_F(OnlineMenu, HostingSendsTheChoicesAndShowsTheRoomUntilBack) {
    FakeLobby lobby;
    Open(&lobby);
    GameData& gd = *e.FindByTag(tags::GameData)->Get<GameData>();
    ASSERT_FALSE(Shown("OnlinePanel"));
    Press("OnlineButton");
    EXPECT_TRUE(Shown("OnlineHostButton"));
    EXPECT_TRUE(Shown("OnlineJoinButton"));
    EXPECT_EQ(lobby.hosts, 0);
    Press("OnlineHostButton");
    EXPECT_EQ(lobby.hosts, 1);
    EXPECT_EQ(lobby.hosted.choices, OnlineChoices(gd));
    EXPECT_EQ(lobby.hosted.arena, (ArenaShape{844, 390, 3}));
    EXPECT_TRUE(Shown("OnlinePanel"));
    EXPECT_EQ(Status(), "waiting for the other player");
    EXPECT_FALSE(Shown("OnlineShareButton"));  // no room code yet

    lobby.roomCode = "K7QP";
    runner.RunFrames(1);
    EXPECT_EQ(Status(), "ROOM K7QP: waiting for the other player");
    ASSERT_TRUE(Shown("OnlineShareButton"));
    Press("OnlineShareButton");
    EXPECT_EQ(lobby.shares, 1);

    Press("OnlineBackButton");
    EXPECT_EQ(lobby.leaves, 1);
    EXPECT_FALSE(Shown("OnlinePanel"));
    EXPECT_EQ(e.activeScene(), scenes::Menu);
}

// On a later visit of the menu its scene's copy of the shared data is gone:
// the run's own choices must still be the ones sent.
TEST_F(OnlineMenu, HostingOnALaterVisitSendsTheChoicesOfTheRun) {
    FakeLobby lobby;
    Open(&lobby);
    GameData& gd = *GameData::registered(e);
    gd.gamemodetimer = true;
    gd.paddleselector = 2;
    gd.exceptcolor = 1;
    gd.backgroundselector = 4;
    gd.SetTimerSeconds(30);
    e.LoadScene(scenes::Menu);
    runner.RunFrames(3);
    Press("OnlineButton");
    Press("OnlineHostButton");
    EXPECT_EQ(lobby.hosted.choices, (std::array<std::uint8_t, 8>{1, 2, 1, 4, 30, 5, 0, 0}));
}

// Back at the menu after a match of the room: its result, and another match
// once both ask; a partner who leaves instead takes the offer away.
TEST_F(OnlineMenu, AfterAMatchOffersAnotherInTheSameRoom) {
    FakeLobby lobby;
    lobby.canAgain = true;
    e.store().OpenInMemory({});
    e.net().SetLobby(&lobby);
    RegisterScenes(e);
    OpenFirstScene(e, scenes::Menu);
    GameData::registered(e)->lastresult = "YOU WIN - YOU 9, FRIEND 4";
    e.LoadScene(scenes::Menu);  // as the match's end does
    runner.RunFrames(3);
    ASSERT_TRUE(Shown("OnlinePanel"));
    EXPECT_EQ(Status(), "YOU WIN - YOU 9, FRIEND 4");
    ASSERT_TRUE(Shown("OnlineAgainButton"));
    EXPECT_FALSE(Shown("OnlineShareButton"));
    Press("OnlineAgainButton");
    EXPECT_EQ(lobby.agains, 1);
    EXPECT_EQ(Status(), "waiting for the other player");
    EXPECT_FALSE(Shown("OnlineAgainButton"));

    lobby.canAgain = false;
    lobby.phase_ = NetLobby::Phase::Closed;
    lobby.closedWith = "The other player left.";
    runner.RunFrames(1);
    EXPECT_EQ(Status(), "The other player left.");
    EXPECT_FALSE(Shown("OnlineAgainButton"));
    Press("OnlineBackButton");
    EXPECT_FALSE(Shown("OnlinePanel"));
}

// The code card: its keys, typed letters (either case) and a paste, which
// gives a pasted link's code; DELETE and Backspace take a letter back; JOIN
// (or Enter) only once the code is whole; nothing reaches the lobby before.
TEST_F(OnlineMenu, JoiningTakesTheCodeFromKeysTypingOrAPaste) {
    struct Case {
        const char* what;
        std::function<void(OnlineMenu&)> type;
        std::string code;  // as joined
    };
    const Case cases[] = {
        {"the card's keys",
         [](OnlineMenu& t) {
             for (const char* k : {"OnlineKeyK", "OnlineKeyX", "OnlineKeyA", "OnlineKeyA",
                                   "OnlineKeyDelete", "OnlineKeyM", "OnlineKeyP", "OnlineKeyR"})
                 t.Press(k);
             t.Press("OnlineCodeJoin");
         },
         "KXAMPR"},
        {"a keyboard",
         [](OnlineMenu& t) {
             t.e.input().Type("wx7b?");  // only the code's own letters count
             t.runner.RunFrames(1);
             t.e.input().Type("jK");
             t.runner.RunFrames(1);
             t.e.input().KeyDown(Key::Backspace);
             t.runner.RunFrames(1);
             t.e.input().KeyUp(Key::Backspace);
             t.e.input().Type("ryN");
             t.runner.RunFrames(1);
             t.e.input().Type("M");  // one too many
             t.runner.RunFrames(1);
             t.e.input().KeyDown(Key::Return);
             t.runner.RunFrames(2);
         },
         "WXJRYN"},
        {"a pasted link",
         [](OnlineMenu& t) {
             t.e.input().Type("https://rally.example/#CDEFHJ");
             t.runner.RunFrames(1);
             t.Press("OnlineCodeJoin");
         },
         "CDEFHJ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeLobby lobby;
        Open(&lobby);
        Press("OnlineButton");
        Press("OnlineJoinButton");
        EXPECT_TRUE(Shown("OnlineKeypad"));
        EXPECT_EQ(Text("OnlineCode"), "_ _ _ _ _ _");
        EXPECT_FALSE(e.FindByName("OnlineCodeJoin")->Get<Control>()->pressable);
        c.type(*this);
        EXPECT_EQ(lobby.joined, c.code);
        EXPECT_EQ(Status(), "waiting for the other player");
        EXPECT_FALSE(Shown("OnlineKeypad"));
        EXPECT_FALSE(Shown("OnlineShareButton"));  // the guest sends no link
    }
}

// BACK, and the back key, from every step: the menu again, and a room left.
TEST_F(OnlineMenu, BackFromEveryStepReturnsToTheMenu) {
    struct Case {
        std::vector<const char*> open;
        bool backKey;
        int leaves;
    };
    const Case cases[] = {
        {{"OnlineButton"}, false, 0},
        {{"OnlineButton"}, true, 0},
        {{"OnlineButton", "OnlineJoinButton", "OnlineKeyA"}, false, 0},
        {{"OnlineButton", "OnlineJoinButton", "OnlineKeyA"}, true, 0},
        {{"OnlineButton", "OnlineHostButton"}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.open.back() << (c.backKey ? " then the back key" : " then BACK"));
        FakeLobby lobby;
        Open(&lobby);
        Press("IntroButton");
        for (const char* press : c.open) Press(press);
        if (c.backKey) {
            e.input().BackKey();
            runner.RunFrames(2);
        } else {
            Press("OnlineBackButton");
        }
        EXPECT_FALSE(Shown("OnlinePanel"));
        EXPECT_FALSE(Shown("QuitCard"));  // the back key closed the panel only
        EXPECT_EQ(lobby.leaves, c.leaves);
        EXPECT_TRUE(lobby.joined.empty());
        EXPECT_FALSE(e.quitRequested());
    }
}

TEST_F(OnlineMenu, ARoomThatClosedSaysWhy) {
    FakeLobby lobby;
    Open(&lobby);
    Press("OnlineButton");
    Press("OnlineJoinButton");
    e.input().Type("ACDEFH");
    runner.RunFrames(1);
    Press("OnlineCodeJoin");
    lobby.phase_ = NetLobby::Phase::Closed;
    lobby.closedWith = "The other player runs another version.";
    runner.RunFrames(1);
    EXPECT_EQ(Status(), "The other player runs another version.");
}

TEST_F(OnlineMenu, APageOpenedByALinkJoinsItsRoomAtOnce) {
    FakeLobby lobby;
    // Must be set before Open, whose frames are the only ones this test runs.
    lobby.linkCode = "W2XZ";
    Open(&lobby);
    EXPECT_EQ(lobby.joined, "W2XZ");
    EXPECT_TRUE(Shown("OnlinePanel"));
}

}  // namespace
}  // namespace rally

namespace rally {
namespace {

// A run where online play was offered replays elsewhere (no lobby there) to
// the same menu, online controls included.
TEST(OnlineMenuReplay, ARunThatOfferedOnlinePlayReplaysToTheSameMenu) {
    const std::string path = ::testing::TempDir() + "/rally_lobby_" + std::to_string(::getpid());
    FakeLobby lobby;
    std::vector<std::string> live;
    {
        Engine e;
        RecordingHeader h;
        h.version = "test";
        h.seed = 5;
        h.scene = scenes::Splash;
        e.store().OpenInMemory({});
        e.random().Seed(5);
        e.screen().RequestSize(h.width, h.height);
        RegisterScenes(e);
        Recorder rec;
        std::string err;
        ASSERT_TRUE(rec.Open(path, h, err)) << err;
        rec.Attach(e);
        e.net().SetLobby(&lobby);
        OpenFirstScene(e, scenes::Splash);
        HeadlessRunner(e).RunSeconds(3.5);
        ASSERT_NE(e.FindByName("OnlineButton"), nullptr);
        ASSERT_TRUE(rec.Close());
        for (const TraceEvent& ev : e.trace().events()) live.push_back(ev.ToJsonLine());
    }
    RecordingReader reader;
    std::string err;
    ASSERT_TRUE(reader.Open(path, err)) << err;
    Engine e;
    ApplyRecordingHeader(e, reader.header());
    RegisterScenes(e);
    OpenFirstScene(e, reader.header().scene);
    EXPECT_TRUE(HeadlessRunner(e).Replay(reader).complete);
    EXPECT_NE(e.FindByName("OnlineButton"), nullptr);
    std::vector<std::string> replayed;
    for (const TraceEvent& ev : e.trace().events()) replayed.push_back(ev.ToJsonLine());
    ASSERT_EQ(replayed.size(), live.size());
    for (size_t k = 0; k < live.size(); ++k) ASSERT_EQ(replayed[k], live[k]) << k;
    std::remove(path.c_str());
}

}  // namespace
}  // namespace rally
