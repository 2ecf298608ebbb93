#include "engine/text.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/ui.h"

namespace rally {
namespace {

// Boxes as FreeType and SDL_ttf (without a shaper) gave them for the same
// faces, so texts keep their place on the screen.
TEST(Text, BoxesMatchHintedLayout) {
    struct Case {
        const char* text;
        int px;
        bool bold;
        int w, h;
    } cases[] = {
        {"PLAY", 24, false, 57, 28},          {"KNOCKOUT", 48, false, 270, 56},
        {"AV Wave", 36, false, 158, 42},                                     // kerned pairs
        {"00:59", 17, true, 55, 20},          {"Rally", 12, false, 28, 15},  // a descender
        {"Records\nWins", 24, false, 97, 56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        text::Size s = text::Measure(c.text, c.px, c.bold);
        EXPECT_EQ(s.w, c.w);
        EXPECT_EQ(s.h, c.h);
    }
}

TEST(Text, KerningTightensPairsAndOddInputStillLaysOut) {
    EXPECT_LT(text::Measure("AV", 40, false).w,
              text::Measure("A", 40, false).w + text::Measure("V", 40, false).w);
    // A character the face lacks, and bytes that are not UTF-8, draw as boxes.
    const int box = text::Measure("\xe2\x98\x83", 40, false).w;
    EXPECT_GT(box, 0);
    EXPECT_EQ(text::Measure("\xff", 40, false).w, box);
    EXPECT_EQ(text::Measure("\xe2\x98", 40, false).w, box);
    EXPECT_EQ(text::Measure("", 40, false).w, 0);
    EXPECT_EQ(text::Measure("A", 100000, false).h, text::Measure("A", text::kMaxPx, false).h);
}

// The nonzero rule: an O's counter stays clear, its ring is covered, and
// nothing outside the ink is touched.
TEST(Text, FillLeavesHolesOpen) {
    text::Layout l;
    text::LayOut("O", 100, false, l);
    std::vector<std::uint8_t> mask;
    text::Fill(l, mask);
    ASSERT_EQ(mask.size(), static_cast<size_t>(l.w * l.h));
    const int mid = l.glyphs[0].baseline - 37;  // half an O's height above the line
    auto at = [&](int x, int y) { return mask[static_cast<size_t>(y * l.w + x)]; };
    int row[3] = {0, 0, 0};  // clear, covered, clear again across the counter
    int phase = 0;
    for (int x = 0; x < l.w; ++x) {
        const bool ink = at(x, mid) == 255;
        if (phase % 2 == 0 && ink) ++phase;
        if (phase % 2 == 1 && at(x, mid) == 0) ++phase;
        if (phase < 3) ++row[phase];
    }
    EXPECT_EQ(phase, 4);  // in, out (the counter), in, out
    EXPECT_EQ(at(l.w / 2, mid), 0);
    EXPECT_EQ(at(l.w / 2, 0), 0);
    EXPECT_EQ(at(l.w / 2, l.h - 1), 0);
}

// The trace's text box is the text as drawn: its own width, placed by the
// alignment, not the label's rectangle.
TEST(Text, LabelsAnnounceTheirDrawnBox) {
    Engine e;
    struct Case {
        TextAlign align;
        float x;
    } cases[] = {
        {TextAlign::Left, 540}, {TextAlign::Center, 640 - 57 / 2.0f}, {TextAlign::Right, 740 - 57}};
    for (const Case& c : cases) {
        SceneObject& o = e.CreateObject("T");
        auto& rt = o.Add<UiRect>();
        rt.SetSize({200, 100});
        Label& t = o.Add<Label>("PLAY", 24, Colour{1, 1, 1, 1}, c.align);
        const UiRect::ScreenRect r = t.drawnRect();
        EXPECT_FLOAT_EQ(r.x, c.x);
        EXPECT_FLOAT_EQ(r.w, 57);
        EXPECT_FLOAT_EQ(r.y, 360 - 14);
        EXPECT_FLOAT_EQ(r.h, 28);
    }
}

}  // namespace
}  // namespace rally
