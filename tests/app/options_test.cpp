// The command line.
#include "app/options.h"

#include <gtest/gtest.h>

namespace rally {
namespace {

// The seed is 2^64 - 1, the largest unsigned 64-bit value, so reading it through a signed or
// floating type would show up here.
TEST(Options, ValuesAreReadIntoTheirFields) {
    ParsedOptions p =
        ParseOptions({"--headless", "--fps", "30", "--seconds", "2.5", "--seed",
                      "18446744073709551615", "--scene", "3", "--screen", "400x300", "--density",
                      "2.625", "--trace", "t.jsonl", "--script", "s.txt", "--data-dir", "d"});
    // -1 stands for no exit: the options are usable and the program may go on. Any other code
    // makes the field checks below pointless, hence the assert.
    ASSERT_EQ(p.exitCode, -1) << p.message;
    const Options& o = p.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.fps, 30);
    EXPECT_EQ(o.seconds, 2.5);
    EXPECT_TRUE(o.seeded);
    EXPECT_EQ(o.seed, ~0ULL);
    EXPECT_EQ(o.scene, 3);
    EXPECT_EQ(o.width, 400);
    EXPECT_EQ(o.height, 300);
    EXPECT_EQ(o.density, 2.625);
    EXPECT_EQ(o.trace, "t.jsonl");
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.dataDir, "d");
}

TEST(Options, HelpPrintsTheUsageAndSucceeds) {
    // The unknown option after --help must not turn the result into an error.
    ParsedOptions p = ParseOptions({"--fps", "30", "--help", "--bogus"});
    EXPECT_EQ(p.exitCode, 0);
    EXPECT_EQ(p.message, UsageText());
}

// Each row pairs a command line with a fragment of its expected message. The bad density rows
// carry --headless so that the value is what fails, not the missing --headless that the "--density
// 3" row tests.
TEST(Options, BadCommandLinesExitTwoSayingWhy) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--fps", "0"}, "--fps takes a number from 1 to 1000"},
        {{"--fps"}, "--fps needs a value"},
        {{"--seconds", "86401"}, "--seconds takes"},
        {{"--seconds", "nan"}, "--seconds takes"},
        {{"--seconds", ""}, "--seconds takes"},
        {{"--frames", "-1"}, "--frames takes"},
        {{"--seed", "-1"}, "--seed takes"},
        {{"--scene", "4"}, "--scene takes"},
        {{"--screen", "1280"}, "--screen takes WxH"},
        {{"--screen", "0x720"}, "--screen takes"},
        {{"--screen", "1280x16385"}, "--screen takes"},
        {{"--screen", "12x"}, "--screen takes"},
        {{"--headless", "--frame-times", "f.txt"}, "--frame-times needs a window"},
        {{"--headless", "--density", "0.4"}, "--density takes"},
        {{"--headless", "--density", "8.5"}, "--density takes"},
        {{"--headless", "--density", "3x"}, "--density takes"},
        {{"--density", "3"}, "--density needs --headless"},
        {{"--bogus"}, "unknown option '--bogus'"},
    };
    for (const Case& c : cases) {
        ParsedOptions p = ParseOptions(c.args);
        EXPECT_EQ(p.exitCode, 2) << c.args[0];
        // Searching backwards from position 0 can match only at the very start, so this checks the
        // prefix.
        EXPECT_EQ(p.message.rfind("rally: ", 0), 0u) << p.message;
        EXPECT_NE(p.message.find(c.error), std::string::npos) << p.message;
    }
}

// Trailing slashes shrink to the one before the file name, so "/a/b//" gives "/a/b/settings.txt",
// while a folder of slashes alone stays the root and doesn't become a relative path.
TEST(Options, TheSettingsFileIsInTheDataFolderWhateverItsSlashes) {
    struct Case {
        const char* dir;
        const char* file;
    } cases[] = {
        {"", ""},  // no folder: kept in memory
        {"/", "/settings.txt"},
        {"//", "/settings.txt"},
        {"d", "d/settings.txt"},
        {"d/", "d/settings.txt"},
        {"/a/b//", "/a/b/settings.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(SettingsFile(c.dir), c.file) << c.dir;
}

}  // namespace
}  // namespace rally
