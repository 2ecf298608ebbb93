// The first match's hint on how to move each person's paddle: its words for
// what they hold, when it shows and goes, and where it stands.
#include "paddles/move_hint.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "scenes/match_fixture.h"

namespace rally::testing {
namespace {

namespace t = tuning;

struct WordsCase {
    const char* what;
    std::function<void(Input&)> use;
    // Counted 1 for left and 2 for right, as MoveHintText takes it. The fixture below counts its
    // sides 0 and 1.
    int side;
    bool twoPeople;
    const char* words;
};

TEST(MoveHintText, NamesWhatMovesThatPaddle) {
    auto touch = [](Input& in) { in.TouchDown(1, {100, 100}); };
    auto mouse = [](Input& in) { in.PointerDown({100, 100}); };
    auto key = [](Input& in) { in.KeyDown(Key::Return); };
    // A button press marks the pad as in use; connecting it alone, as padUnused does, does not.
    // The table needs both, because a pad that is merely plugged in gives way to keys in use.
    auto pad = [](Input& in) {
        in.PadConnect(0);
        in.PadButtonChange(0, PadButton::A, true);
    };
    auto padUnused = [](Input& in) { in.PadConnect(0); };
    // With two people, a single pad belongs to the left one. The right one then gets the hint for
    // the keys, or for dragging if fingers are in use, and gets the stick once a second pad is
    // connected.
    const WordsCase cases[] = {
        {"nothing used yet", [](Input&) {}, 2, false, "drag on this half"},
        {"a finger", touch, 1, true, "drag on this half"},
        {"the mouse, one person", mouse, 2, false, "drag on this half"},
        {"the mouse, two people: the other is on the keys", mouse, 2, true, "arrows"},
        {"the keys, left", key, 1, false, "W / S"},
        {"the keys, right", key, 2, true, "arrows"},
        {"a pad in hand", pad, 2, false, "stick"},
        {"a pad plugged in, nothing else used", padUnused, 1, false, "stick"},
        {"a pad plugged in, but the keys in use",
         [&](Input& in) {
             padUnused(in);
             key(in);
         },
         1, false, "W / S"},
        {"two people, one pad: the left one's", pad, 1, true, "stick"},
        {"two people, one pad: the right one on the keys", pad, 2, true, "arrows"},
        {"two people, one pad, fingers: the right one drags",
         [&](Input& in) {
             pad(in);
             touch(in);
         },
         2, true, "drag on this half"},
        {"two people, two pads",
         [&](Input& in) {
             pad(in);
             in.PadConnect(1);
         },
         2, true, "stick"},
    };
    // Every case has a fresh Input, so no device used in one row can affect the words of the next.
    for (const auto& c : cases) {
        Input in;
        c.use(in);
        in.BeginFrame();
        EXPECT_EQ(MoveHintText(in, c.side, c.twoPeople), c.words) << c.what;
    }
}

class MoveHintTest : public MatchTest {
  protected:
    SceneObject& Hint(int side) {
        return Obj(side == 0 ? "Player 1 Move Hint" : "Player 2 Move Hint");
    }
    bool Showing(int side) { return Hint(side).shown(); }
    std::string Words(int side) { return Hint(side).Get<Label>()->text(); }
};

TEST_F(MoveHintTest, EachPersonsHintGoesWhenTheirPaddleMovesOrTimeIsUp) {
    Open(scenes::KnockoutMatch, kTwoPeople);
    // Space makes the keys the device in use before the first frame, yet moves neither paddle, so
    // both hints are still up half a second later.
    e.input().KeyDown(Key::Space);
    e.input().KeyUp(Key::Space);
    HeadlessRunner r(e, 60);
    r.RunSeconds(0.5);
    ASSERT_TRUE(Showing(0) && Showing(1));
    EXPECT_EQ(Words(0), "W / S");
    EXPECT_EQ(Words(1), "arrows");
    // W stays down until the KeyUp below, so the left paddle moves and its hint goes while the
    // right one, untouched, keeps its own.
    e.input().KeyDown(Key::W);
    r.RunSeconds(0.1);
    EXPECT_FALSE(Showing(0)) << "the left paddle moved";
    EXPECT_TRUE(Showing(1));
    // The pad plugged in for the right player now: the words follow.
    e.input().PadConnect(0);
    // One pad would go to the left player and leave the right one's words at "arrows"; the second
    // pad is what changes them to "stick".
    e.input().PadConnect(1);
    r.RunSeconds(0.1);
    EXPECT_EQ(Words(1), "stick");
    e.input().KeyUp(Key::W);
    // The runs so far add up to 0.5 + 0.1 + 0.1 = 0.7 seconds. This one ends 0.1 short of the
    // limit, and the next 0.2 ends 0.1 past it, so the hint must go between the two checks.
    r.RunSeconds(t::kMoveHintSeconds - 0.8);
    EXPECT_TRUE(Showing(1));
    r.RunSeconds(0.2);
    EXPECT_FALSE(Showing(1)) << "its few seconds are up";
    EXPECT_FALSE(Showing(0)) << "and a hint once gone stays gone";
}

TEST_F(MoveHintTest, OnlyAPersonsSideAndOnlyTheRunsFirstMatchWithAPerson) {
    // A match between computers shows no hint and doesn't count as the run's first. The next one,
    // with a person on the right, still gets its hint. The same engine is kept throughout, since
    // that count spans matches.
    Open(scenes::TimerMatch, kComputers);
    HeadlessRunner r(e, 60);
    r.RunSeconds(0.5);
    EXPECT_FALSE(WasShown("Player 1 Move Hint") || WasShown("Player 2 Move Hint"));

    Open(scenes::TimerMatch, kPersonRight);
    r.RunSeconds(0.5);
    EXPECT_FALSE(Showing(0));
    ASSERT_TRUE(Showing(1));
    EXPECT_EQ(Words(1), "drag on this half");

    Open(scenes::KnockoutMatch, kTwoPeople);
    r.RunSeconds(0.5);
    EXPECT_FALSE(Showing(0) || Showing(1)) << "the run's second match with a person";
}

// MoveHintTest is a plain fixture for TEST_F, so the scene number is added through
// WithParamInterface; this gives TEST_P both GetParam and the helpers above.
class MoveHintPlace : public MoveHintTest, public ::testing::WithParamInterface<int> {};

TEST_P(MoveHintPlace, NeverHidesTheBallOrTheScores) {
    Open(GetParam(), kTwoPeople);
    HeadlessRunner r(e, 60);
    r.RunSeconds(0.2);
    // Clear of the time, the scores (the big ones too) and the hearts.
    for (int s = 0; s < 2; ++s) {
        ASSERT_TRUE(Showing(s));
        const auto hint = Hint(s).Get<UiRect>()->screenRect();
        for (auto& o : e.objects()) {
            auto* rt = o->Get<UiRect>();
            // The names select what the hint must stay clear of. rfind with position 0 is a
            // starts-with test, so an object such as "Result Score" is passed over although it
            // contains "Score".
            const std::string& n = o->name();
            // The result comes once the match is over, long after the hint.
            if (!rt || n.rfind("Result", 0) == 0 ||
                !(n == "Time" || n.find("Score") != std::string::npos ||
                  n.find("Life") != std::string::npos))
                continue;
            const auto other = rt->screenRect();
            // Two rectangles are apart if they are separated along either axis. Edges that just
            // touch count as apart: a hint at x 100, 50 wide, clears a neighbour starting at 150.
            const bool apart = other.x + other.w <= hint.x || hint.x + hint.w <= other.x ||
                               other.y + other.h <= hint.y || hint.y + hint.h <= other.y;
            EXPECT_TRUE(apart) << n;
        }
        // The ball passing behind it: the hint steps aside, and comes back.
        Label& words = *Hint(s).Get<Label>();
        // The colour is saved before the ball moves, because stepping aside sets only the alpha to
        // 0. The object itself stays shown, and the same alpha must return afterwards.
        const float alpha = words.colour().a;
        const Vec2 c{hint.x + hint.w / 2, hint.y + hint.h / 2};
        // The hint is placed in screen pixels and the ball in the world, so the middle of the hint
        // is converted through the camera.
        Obj("Ball").transform().SetPosition(Cam().ScreenToWorld({c.x, c.y, 0}));
        r.Step();
        EXPECT_EQ(words.colour().a, 0);
        EXPECT_TRUE(Showing(s));
        // The centre of the court lies clear of both hints, which also resets the ball for the
        // other side's turn.
        Obj("Ball").transform().SetPosition({0, 0, 0});
        r.Step();
        EXPECT_EQ(words.colour().a, alpha);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, MoveHintPlace,
                         ::testing::Values(scenes::TimerMatch, scenes::KnockoutMatch));

}  // namespace
}  // namespace rally::testing
