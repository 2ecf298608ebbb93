// The host's match length travels with its other choices, so both phones play
// the same match; a start from a build that sends none plays the defaults.
#include <gtest/gtest.h>

#include "common/game_data.h"
#include "online/online_play.h"

namespace rally {
namespace {

TEST(OnlineChoices, TheHostsLengthReachesThePartner) {
    GameData host;
    host.SetTimerSeconds(30);
    host.SetKnockoutLives(7);
    GameData partner;
    partner.SetTimerSeconds(120);
    partner.SetKnockoutLives(3);
    ApplyOnlineChoices(OnlineChoices(host), partner);
    EXPECT_EQ(partner.timerseconds, 30);
    EXPECT_EQ(partner.knockoutlives, 7);
    ApplyOnlineChoices({1, 0, 0, 0, 0, 0, 0, 0}, partner);
    EXPECT_EQ(partner.timerseconds, 60);
    EXPECT_EQ(partner.knockoutlives, 5);
}

}  // namespace
}  // namespace rally
