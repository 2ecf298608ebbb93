// The input-script format: what it refuses, and the timeline it drives.
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"

namespace rally {
namespace {

// Feeds script text to ParseScript and checks both outcomes. A malformed script must give false,
// an error that contains the paired fragment, and no events. A good one gives events that
// HeadlessRunner plays into an Engine's input as its clock advances, so the timeline test sets the
// script first, then steps time forward and checks the input after each step.
struct BadLine {
    const char* text;
    const char* error;
};

TEST(Script, MalformedLinesAreRejectedWithTheirLineNumber) {
    const BadLine cases[] = {
        {"1 press 10", "line 1:"},
        {"# c\n\n1 jump", "line 3: unknown action"},
        {"2 back\n1 back", "line 2: time 1 goes back"},
        {"x press 1 2", "line 1: time must be"},
        {"1 touch a down 1 2", "line 1: 'touch' needs"},
        {"1 touch 1 wiggle", "line 1: unknown touch phase"},
        {"1 resize 0 10", "line 1: 'resize'"},
        {"1 control   ", "line 1: 'control' needs"},
        {"1 press nan 3", "line 1:"},
        {"1 key down Q", "line 1: 'key' takes"},
        {"1 key press W", "line 1: 'key' takes"},
        {"1 key down w", "line 1: 'key' takes"},
        {"1 pad 4 connect", "line 1: 'pad' needs a pad number from 0 to 3"},
        {"1 pad 0 shake", "line 1: unknown pad action"},
        {"1 pad 0 connect\n2 pad 0 axis rightx 0.5", "line 2: 'pad <n> axis'"},
        {"1 pad 0 connect\n2 pad 0 axis leftx 1.5", "line 2: 'pad <n> axis'"},
        {"1 pad 0 connect\n2 pad 0 button x down", "line 2: 'pad <n> button'"},
        {"1 pad 0 connect\n2 pad 0 button a held", "line 2: 'pad <n> button'"},
        {"1 pad 1 axis lefty 1", "line 1: pad 1 is not connected"},
        {"1 pad 0 connect\n2 pad 0 disconnect\n3 pad 0 button a down",
         "line 3: pad 0 is not connected"},
    };
    for (auto& c : cases) {
        std::vector<ScriptEvent> out;
        std::string err;
        EXPECT_FALSE(ParseScript(c.text, out, err)) << c.text;
        EXPECT_NE(err.find(c.error), std::string::npos) << c.text << " -> " << err;
        // Events parsed before the bad line must not leak out: "2 back" is good, yet the list
        // stays empty.
        EXPECT_TRUE(out.empty());
    }
}

TEST(Script, TimelineDrivesInputAtItsTimes) {
    std::vector<ScriptEvent> s;
    std::string err;
    ASSERT_TRUE(ParseScript(
        "0.5 press 100 200\n0.5 move 110 200\n1.0 release\n1.5 control Start Button\n", s, err))
        << err;
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[3].name, "Start Button");
    Engine e;
    HeadlessRunner run(e, 60);
    run.SetScript(s);
    run.RunSeconds(0.49);
    EXPECT_FALSE(e.input().GetMouseButton(0));
    // Now at 0.51 s, past both events at 0.5. The move comes after the press, so x ends at 110,
    // not 100.
    run.RunSeconds(0.02);
    EXPECT_TRUE(e.input().GetMouseButton(0));
    EXPECT_EQ(e.input().mousePosition(), (Vec2{110, 200}));
    run.RunSeconds(0.6);
    EXPECT_FALSE(e.input().GetMouseButton(0));
    run.RunSeconds(0.5);
    auto presses = e.trace().Find("control");
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].str("object"), "Start Button");
    // No object was created in this engine, so the control is traced but not found.
    EXPECT_EQ(presses[0].field("found"), "false");
}

}  // namespace
}  // namespace rally
