// Each phone's own person: its keys and touches move its own paddle on both
// phones, through the game's real input sampler; each phone names its own side
// YOU and the other FRIEND, and tells the result in its player's words; the
// host's choices play on both, and neither phone's menu is changed by them.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/records.h"
#include "engine/ui.h"
#include "match/game_manager.h"
#include "match/game_manager_multiplayer.h"
#include "online/online_pair.h"
#include "scenes/front_look.h"

namespace rally::testing {
namespace {

float PaddleY(Engine& e, int side) {
    return e.FindByName(side == 0 ? names::Player1 : names::Player2)->transform().position().y;
}

std::string LabelText(Engine& e, const char* name) {
    SceneObject* o = e.FindByName(name);
    return o && o->Get<Label>() ? o->Get<Label>()->text() : "";
}

TEST(WhosePaddle, EachPhonesOwnInputMovesItsOwnPaddleOnBothPhones) {
    OnlinePair pair({0.02, 0, 0}, 21, true, {}, {844, 390, 3}, "", true);
    pair.RunSeconds(1.5);
    ASSERT_EQ(pair.session(0).state(), LockstepSession::State::Playing);
    // Where both paddles stand, on each phone.
    auto where = [&](int phone) {
        return std::array<float, 2>{PaddleY(pair.peer[phone].e, 0), PaddleY(pair.peer[phone].e, 1)};
    };
    const auto before = where(0);
    ASSERT_EQ(before, where(1));

    // The host's key: the left paddle goes up on both phones, the right stays.
    pair.peer[0].e.input().KeyDown(Key::W);
    pair.RunSeconds(0.6);
    pair.peer[0].e.input().KeyUp(Key::W);
    pair.RunSeconds(0.4);
    for (int phone = 0; phone < 2; ++phone) {
        const auto now = where(phone);
        EXPECT_GT(now[0], before[0] + 1) << "phone " << phone;
        EXPECT_FLOAT_EQ(now[1], before[1]) << "phone " << phone;
    }

    // The guest's finger low on its screen: the right paddle goes down on both.
    const auto mid = where(0);
    Engine& guest = pair.peer[1].e;
    guest.input().TouchDown(1, {200, 30});
    pair.RunSeconds(0.3);
    guest.input().TouchMove(1, {220, 25});
    pair.RunSeconds(0.4);
    guest.input().TouchUp(1);
    pair.RunSeconds(0.4);
    for (int phone = 0; phone < 2; ++phone) {
        const auto now = where(phone);
        EXPECT_LT(now[1], -2) << "phone " << phone;
        EXPECT_FLOAT_EQ(now[0], mid[0]) << "phone " << phone;
    }
}

TEST(WhosePaddle, EachPhoneNamesItsOwnSideAndTellsTheResultInItsWords) {
    OnlinePair pair({0.03, 0.01, 0.02}, 22, true);
    pair.RunSeconds(1);
    for (int i = 0; i < 2; ++i) {
        Engine& e = pair.peer[i].e;
        const char* mine = i == 0 ? "Player 1 Side" : "Player 2 Side";
        const char* theirs = i == 0 ? "Player 2 Side" : "Player 1 Side";
        EXPECT_EQ(LabelText(e, mine), "YOU") << "phone " << i;
        EXPECT_EQ(LabelText(e, theirs), "FRIEND") << "phone " << i;
        EXPECT_EQ(LabelText(e, i == 0 ? "Player 1 Drag Hint" : "Player 2 Drag Hint"),
                  "DRAG ANYWHERE");
    }
    ASSERT_TRUE(pair.RunToMenu(240));
    ASSERT_EQ(pair.session(0).ended(), NetEnd::None);
    const std::string host = GameData::registered(pair.peer[0].e)->lastresult;
    const std::string guest = GameData::registered(pair.peer[1].e)->lastresult;
    // "YOU WIN - YOU 9, FRIEND 4" on one phone is "YOU LOSE - YOU 4, FRIEND 9"
    // on the other; a draw is a draw on both.
    auto swapped = [](const std::string& line) {
        std::string s = line;
        if (s.rfind("YOU WIN", 0) == 0)
            s.replace(0, 7, "YOU LOSE");
        else if (s.rfind("YOU LOSE", 0) == 0)
            s.replace(0, 8, "YOU WIN");
        const size_t you = s.find("YOU ", 9), fr = s.find(", FRIEND ");
        if (you == std::string::npos || fr == std::string::npos) return std::string("?");
        const std::string a = s.substr(you + 4, fr - you - 4), b = s.substr(fr + 9);
        return s.substr(0, you) + "YOU " + b + ", FRIEND " + a;
    };
    EXPECT_NE(host.find("FRIEND"), std::string::npos) << host;
    EXPECT_EQ(swapped(host), guest);
}

TEST(WhosePaddle, OnlineResultsCountApartFromTheComputers) {
    const std::string dir = ::testing::TempDir() + "online_records";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Engine e;
    e.store().Open(dir + "/settings.txt");
    MatchRecord m;
    m.personLeft = m.personRight = true;
    m.timerMode = false;
    m.left = 3;
    m.right = 1;
    m.onlineSide = 0;  // the left is ours: a win
    RecordMatch(e, m);
    m.onlineSide = 1;  // the right is ours: a loss
    RecordMatch(e, m);
    const Records r = Records::Load(e);
    EXPECT_EQ(r.onlinewins[Records::kKnockout], 1);
    EXPECT_EQ(r.onlinelosses[Records::kKnockout], 1);
    EXPECT_EQ(r.onlinewins[Records::kTimer], 0);
    for (const auto& byMode : r.wins) EXPECT_EQ(byMode[Records::kKnockout], 0);
    for (const auto& byMode : r.losses) EXPECT_EQ(byMode[Records::kKnockout], 0);
}

// The two menus differ in every choice that travels (see OnlinePair).
TEST(HostsMatch, PlaysTheHostsChoicesOnBothAndLeavesEachMenuItsOwn) {
    for (bool timer : {true, false}) {
        OnlinePair pair({0.03, 0.01, 0.02}, timer ? 23 : 24, timer);
        pair.RunSeconds(1);
        for (int i = 0; i < 2; ++i) {
            Engine& e = pair.peer[i].e;
            EXPECT_EQ(e.activeScene(), timer ? scenes::TimerMatch : scenes::KnockoutMatch);
            EXPECT_EQ(OnlineChoices(*GameData::registered(e)), pair.menuChoices[0])
                << "phone " << i;
            const Colour left = e.FindByName(names::Player1)->Get<Sprite>()->colour();
            const Colour right = e.FindByName(names::Player2)->Get<Sprite>()->colour();
            EXPECT_EQ(left, front::kPaddleColours[1]) << "phone " << i;
            EXPECT_EQ(right, front::kPaddleColours[3]) << "phone " << i;
        }
        // The host's length: 30 s or 3 lives (the guest's menu held 120 s and 7).
        for (int i = 0; i < 2; ++i) {
            if (timer)
                EXPECT_LE(pair.peer[i].e.FindAll<GameManager>().at(0)->timer, 30);
            else
                EXPECT_EQ(pair.peer[i].e.FindAll<GameManagerMultiPlayer>().at(0)->lives, 3);
        }
        ASSERT_TRUE(pair.RunToMenu(900));
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(OnlineChoices(*GameData::registered(pair.peer[i].e)), pair.menuChoices[i])
                << "phone " << i << (timer ? " timer" : " knockout");
    }
}

}  // namespace
}  // namespace rally::testing
