// Colour and background pickers pressed through their controls, and the first draw.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "front_end.h"
#include "scenes/front_look.h"

namespace rally::test {
namespace {

// Presses swatches through their controls and compares whole rows of the menu before and after.
// LeftRow, RightRow and BackgroundRow use Snapshot to turn the live menu into RowState values, so
// a test can check the pressed row with ExpectChosen and require the other rows to equal their
// earlier copies. The last test leaves the controls alone and repeats the seeded first draw 200
// times.
constexpr Vec3 kLarge{1.5f, 1.5f, 0};
// A press leaves z at 0 across its row, while an untouched row still has 1, 1, 1, so comparing
// scales also shows whether a row was redrawn.
constexpr Vec3 kPlain{1, 1, 0};

// One row as the menu shows it, to compare before and after a press.
struct RowState {
    int selection;
    std::vector<Vec3> scales;
    std::vector<float> ringAlphas;
    // Index of the one selector whose flag is set, or -1 when none or several are.
    int pressed;
    Colour painted;
    friend bool operator==(const RowState&, const RowState&) = default;
};

// Copies values out of the live objects, so a state taken before a press stays as it was while the
// menu changes.
RowState Snapshot(const std::vector<Ref<Image>>& swatches, const std::vector<Ref<Image>>& rings,
                  int selection, const std::vector<Animation*>& selectors, Colour painted) {
    RowState s{selection, {}, {}, PressedIndex(selectors), painted};
    for (auto& w : swatches) s.scales.push_back(w->transform().scale());
    for (auto& r : rings) s.ringAlphas.push_back(r->colour().a);
    return s;
}

RowState LeftRow(const Menu& m) {
    return Snapshot(m.paddlecolorpalatte1, m.paddlerings1, m.paddleselector, LeftSelectors(m),
                    m.paddle1->colour());
}
// The right side's choice is kept in exceptcolor, the counterpart of paddleselector on the left.
RowState RightRow(const Menu& m) {
    return Snapshot(m.paddlecolorpalatte2, m.paddlerings2, m.exceptcolor, RightSelectors(m),
                    m.paddle2->colour());
}
RowState BackgroundRow(const Menu& m) {
    return Snapshot(m.backgroundcolorpalatte, m.backgroundrings, m.backgroundselector,
                    BackgroundSelectors(m), m.background->colour());
}

// What a press of swatch `index` must leave on its row.
void ExpectChosen(const RowState& s, int index, Colour colour) {
    EXPECT_EQ(s.selection, index);
    EXPECT_EQ(s.pressed, index);
    EXPECT_EQ(s.painted, colour);
    for (int j = 0; j < static_cast<int>(s.scales.size()); ++j) {
        // With index 1 in a row of four, swatch 1 is large and the others plain, and the rings
        // read 0.4, 1, 0.4, 0.4.
        EXPECT_EQ(s.scales[static_cast<size_t>(j)], j == index ? kLarge : kPlain) << "swatch " << j;
        EXPECT_EQ(s.ringAlphas[static_cast<size_t>(j)], j == index ? 1.0f : 0.4f) << "ring " << j;
    }
}

TEST(ColourPickers, EachHandlerShowsItsChoiceOnItsSideOnlyAndSavesIt) {
    struct Case {
        const char* control;
        bool left;
        int index;
    };
    const Case cases[] = {{"LeftGreen", true, 0},   {"LeftBlue", true, 1},
                          {"LeftPink", true, 2},    {"LeftRed", true, 3},
                          {"RightGreen", false, 0}, {"RightBlue", false, 1},
                          {"RightPink", false, 2},  {"RightRed", false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        FrontEnd f;
        f.OpenMenu();
        f.Press("IntroButton");
        const Menu& m = f.menu();
        // Taken after the intro is dismissed, so the swatch press is the only thing between the
        // two snapshots.
        const RowState otherBefore = c.left ? RightRow(m) : LeftRow(m);
        const RowState backgroundBefore = BackgroundRow(m);

        f.Press(c.control);
        const RowState after = c.left ? LeftRow(m) : RightRow(m);
        ExpectChosen(after, c.index, front::kPaddleColours[static_cast<size_t>(c.index)]);
        EXPECT_EQ(c.left ? RightRow(m) : LeftRow(m), otherBefore);
        EXPECT_EQ(BackgroundRow(m), backgroundBefore);
        ExpectSaved(f);

        // Pressing the chosen swatch again changes nothing.
        f.Press(c.control);
        // The choice must not toggle off on a second press.
        EXPECT_EQ(c.left ? LeftRow(m) : RightRow(m), after);
        ExpectSaved(f);
    }
}

TEST(ColourPickers, BothPaddlesMayTakeTheSameColour) {
    FrontEnd f;
    f.OpenMenu();
    f.Press("IntroButton");
    f.Press("LeftGreen");
    f.Press("RightGreen");
    const Menu& m = f.menu();
    EXPECT_EQ(m.paddleselector, 0);
    // The first draw keeps the two sides apart, but a player's own choice is not held to that.
    EXPECT_EQ(m.exceptcolor, 0);
    EXPECT_EQ(m.paddle1->colour(), front::kPaddleColours[0]);
    EXPECT_EQ(m.paddle2->colour(), front::kPaddleColours[0]);
    ExpectSaved(f);
}

TEST(BackgroundPicker, EachHandlerPaintsTheMenuAtOnceAndSavesAlongsideThePaddles) {
    const char* controls[] = {"Background1", "Background2", "Background3", "Background4",
                              "Background5", "Background6", "Background7"};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(controls[i]);
        // A new front end for each swatch starts from the same seed, so no result depends on the
        // swatch pressed before it.
        FrontEnd f;
        f.OpenMenu();
        f.Press("IntroButton");
        const Menu& m = f.menu();
        const RowState leftBefore = LeftRow(m);
        const RowState rightBefore = RightRow(m);

        f.Press(controls[i]);
        const RowState after = BackgroundRow(m);
        ExpectChosen(after, i, front::kArenaColours[static_cast<size_t>(i)]);
        EXPECT_EQ(LeftRow(m), leftBefore);
        EXPECT_EQ(RightRow(m), rightBefore);
        ExpectSaved(f);

        f.Press(controls[i]);
        EXPECT_EQ(BackgroundRow(m), after);
        ExpectSaved(f);
    }
}

TEST(FirstDraw, NeverGivesBothPaddlesOneColourNorTheRightPaddleRed) {
    std::set<int> lefts, backgrounds;
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        SCOPED_TRACE(seed);
        FrontEnd f(seed);
        f.OpenMenu();
        const Menu& m = f.menu();
        // The selectors index the palettes, so a value out of range ends the test here.
        ASSERT_GE(m.paddleselector, 0);
        ASSERT_LT(m.paddleselector, 4);
        // Left 0 gives right 1; left 1, 2 and 3 give right 0, 1 and 2. The right side therefore
        // never equals the left and never reaches 3, which is red.
        EXPECT_EQ(m.exceptcolor, m.paddleselector == 0 ? 1 : m.paddleselector - 1);
        EXPECT_NE(m.exceptcolor, m.paddleselector);
        EXPECT_NE(m.exceptcolor, 3);
        EXPECT_NE(m.paddle1->colour(), m.paddle2->colour());
        ASSERT_GE(m.backgroundselector, 0);
        ASSERT_LT(m.backgroundselector, 7);
        lefts.insert(m.paddleselector);
        backgrounds.insert(m.backgroundselector);
    }
    // Every colour can come up.
    EXPECT_EQ(lefts.size(), 4u);
    // The seeds are fixed at 0 to 199, so this outcome repeats from run to run.
    EXPECT_EQ(backgrounds.size(), 7u);
}

}  // namespace
}  // namespace rally::test
