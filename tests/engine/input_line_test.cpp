// The input line codec that scripts and recordings share: each form reads
// back to the very text it was written as, the same in both formats, apart
// from what only one format takes.
#include "engine/input_line.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/headless/script.h"
#include "engine/recording.h"

namespace rally {
namespace {

TEST(InputLine, EachFormReadsBackToItsTextInBothFormats) {
    struct Case {
        const char* text;
        bool inScripts;  // recordings take them all
    };
    const std::string longest = "control " + std::string(kMaxControlName, 'n');
    const Case cases[] = {
        {longest.c_str(), true},  // the longest name either format takes
        {"press 900.25 -360.125", true},
        {"move 0.333333343 0", true},
        {"release", true},
        {"touch -3 down 10 20", true},
        {"touch 7 move 11.5 21", true},
        {"touch 7 up", true},
        {"touch 0 cancel", true},
        {"back", true},
        {"resize 1920 1080", true},
        {"insets 47 0 47 20.5", true},
        {"control Some Button 2", true},
        {"key down Escape", true},
        {"key up W", true},
        {"key down Backspace", true},
        {"text ACDEF", true},
        {"text h~!/?=", true},
        {"pad 3 connect", true},
        {"pad 0 disconnect", true},
        {"pad 2 axis lefty 3.05185094e-05", true},
        {"pad 1 button dpright down", true},
        {"pad 1 button a up", true},
        {"focus lost", true},
        {"focus back", true},
        {"density 2.625", false},
        {"press 5000000 1", false},  // beyond a script's reach
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        InputLine recorded, scripted;
        std::string err;
        ASSERT_TRUE(ParseInputLine(c.text, kRecordedLines, recorded, err)) << err;
        EXPECT_EQ(InputLineText(recorded), c.text);
        EXPECT_EQ(ParseInputLine(c.text, kScriptLines, scripted, err), c.inScripts) << err;
        if (c.inScripts) {
            EXPECT_EQ(InputLineText(scripted), c.text);
        }
    }
}

// What a script refuses names the actions a script takes, no more.
TEST(InputLine, AnUnknownActionIsNamedWithTheFormatsOwnActions) {
    InputLine in;
    std::string err;
    ASSERT_FALSE(ParseInputLine("density 2", kScriptLines, in, err));
    EXPECT_EQ(err,
              "unknown action 'density' (press, move, release, touch, back, focus, resize, "
              "insets, control, key, pad, text)");
    ASSERT_FALSE(ParseInputLine("jump", kRecordedLines, in, err));
    EXPECT_NE(err.find("focus"), std::string::npos) << err;
}

// A line's input reaches the engine as a backend's would.
TEST(InputLine, AppliedLinesReachTheEngine) {
    Engine e;
    e.RegisterScene(0, "empty", [](Engine&) {});
    e.LoadSceneNow(0);
    for (const char* text :
         {"press 10 20", "key down W", "pad 1 connect", "pad 1 axis leftx -1", "resize 800 600",
          "density 2", "insets 44 0 44 21", "text ACD", "text EF"}) {
        InputLine in;
        std::string err;
        ASSERT_TRUE(ParseInputLine(text, kRecordedLines, in, err)) << err;
        ApplyInputLine(e, in);
    }
    e.RunFrame(0.01);
    EXPECT_TRUE(e.input().pointerHeld());
    EXPECT_EQ(e.input().pointerPosition(), (Vec2{10, 20}));
    EXPECT_TRUE(e.input().keyHeld(Key::W));
    EXPECT_EQ(e.input().padAxis(1, PadAxis::LeftX), -1.0f);
    EXPECT_EQ(e.screen().width(), 800);
    EXPECT_EQ(e.screen().density(), 2.0f);
    EXPECT_EQ(e.screen().safeInsets(), (SafeInsets{44, 0, 44, 21}));
    EXPECT_EQ(e.input().typed(), "ACDEF");
}

}  // namespace
}  // namespace rally
