// The menu without a mouse: from its first frame to a started match by keys
// alone and by a pad alone, read back from the trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/focus.h"
#include "front_end.h"

namespace rally::test {
namespace {

using Names = std::vector<std::string>;

// The objects named by one kind of trace event, oldest first and with repeats kept, so a whole
// journey can be compared as a list.
Names Objects(FrontEnd& f, const char* event) {
    Names out;
    for (const TraceEvent& ev : f.e.trace().Find(event)) out.push_back(ev.str("object"));
    return out;
}

struct Journey {
    const char* what;
    bool pad;
    std::vector<FocusMove> moves;  // between the presses, in order
    // Counts of moves, in rising order, as the loop looks only at the next entry. {1, 3, 4}
    // presses after the first, third and fourth move.
    std::vector<int> pressAfter;   // press once this many moves are done
    // focused starts with the control the menu focuses by itself and includes focus moved by a
    // press.
    Names focused, pressed;
    int scene;
};

class MenuJourney : public ::testing::TestWithParam<Journey> {};

TEST_P(MenuJourney, ReachesAMatchFromTheFirstFrame) {
    const Journey& j = GetParam();
    FrontEnd f;
    Input& in = f.e.input();
    if (j.pad) in.PadConnect(0);
    f.OpenMenu();
    // Down and up each get a frame, so neither is lost in the other and a held button does not run
    // into the next move.
    auto tap = [&](auto down, auto up) {
        down();
        f.run.Step();
        up();
        f.run.Step();
    };
    auto press = [&] {
        if (j.pad)
            tap([&] { in.PadButtonChange(0, PadButton::A, true); },
                [&] { in.PadButtonChange(0, PadButton::A, false); });
        else
            tap([&] { in.KeyDown(Key::Return); }, [&] { in.KeyUp(Key::Return); });
    };
    size_t nextPress = 0;
    // Runs one step past the last move, so that a press due after all of them is still made. In
    // KeysToKnockout, Down reaches the intro button, whose press hands focus back to PLAY; Up and
    // Right reach knockout, pressed after three moves; Down returns to PLAY for the last press.
    for (size_t m = 0; m <= j.moves.size(); ++m) {
        while (nextPress < j.pressAfter.size() && j.pressAfter[nextPress] == static_cast<int>(m)) {
            press();
            ++nextPress;
            f.run.RunSeconds(0.1);
        }
        if (m == j.moves.size()) break;
        const FocusMove mv = j.moves[m];
        const Key key = mv == FocusMove::Up     ? Key::Up
                        : mv == FocusMove::Down ? Key::Down
                        : mv == FocusMove::Left ? Key::Left
                                                : Key::Right;
        const PadButton dpad = mv == FocusMove::Up     ? PadButton::DpadUp
                               : mv == FocusMove::Down ? PadButton::DpadDown
                               : mv == FocusMove::Left ? PadButton::DpadLeft
                                                       : PadButton::DpadRight;
        if (j.pad)
            tap([&] { in.PadButtonChange(0, dpad, true); },
                [&] { in.PadButtonChange(0, dpad, false); });
        else
            tap([&] { in.KeyDown(key); }, [&] { in.KeyUp(key); });
    }
    ASSERT_TRUE(f.RunUntilScene(j.scene, 2));
    // The lists must match in full, so a stray focus change or a press taken by another control
    // fails as well.
    EXPECT_EQ(Objects(f, "focus"), j.focused);
    EXPECT_EQ(Objects(f, "control"), j.pressed);
    // Every press clicks, from the control pressed.
    Names clicks;
    // Only clicks are gathered, since starting the match plays its transition sound too.
    for (const TraceEvent& ev : f.e.trace().Find("sound"))
        if (ev.str("clip") == "click") clicks.push_back(ev.str("source"));
    EXPECT_EQ(clicks, j.pressed);
}

// PadToTwoPeople passes over KnockoutModeButton without pressing it and must still open the
// timer's match: focus alone chooses nothing. The last argument names each instance after its
// what, which has to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Devices, MenuJourney,
    ::testing::Values(Journey{"KeysToKnockout",
                              false,
                              {FocusMove::Down, FocusMove::Up, FocusMove::Right, FocusMove::Down},
                              {1, 3, 4},
                              {"StartButton", "IntroButton", "StartButton", "TimerModeButton",
                               "KnockoutModeButton", "StartButton"},
                              {"IntroButton", "KnockoutModeButton", "StartButton"},
                              scenes::KnockoutMatch},
                      Journey{"PadToTwoPeople",
                              true,
                              {FocusMove::Down, FocusMove::Right, FocusMove::Left, FocusMove::Down},
                              {1, 2, 4},
                              {"StartButton", "IntroButton", "StartButton", "RightPlayerToggle",
                               "KnockoutModeButton", "StartButton"},
                              {"IntroButton", "RightPlayerToggle", "StartButton"},
                              scenes::TimerMatch}),
    [](const auto& c) { return std::string(c.param.what); });

}  // namespace
}  // namespace rally::test
