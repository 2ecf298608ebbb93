// The vibration and sound switches and their stored flags, across runs that share one
// settings file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "front_end.h"

namespace rally::test {
namespace {

namespace fs = std::filesystem;

class VibrationTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "rally_vibration_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        path_ = (dir_ / "settings.txt").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    std::string path_;
};

// The two switches: the objects' names and the key each stores under.
struct Switch {
    std::string name;
    const char* key;
    const char* other;  // the other switch's key, which a press leaves alone
};
const Switch kSwitches[] = {{"Vibration", "v", "s"}, {"Sound", "s", "v"}};

TEST_F(VibrationTest, SwitchFlipsTheStoredFlagAndTheChoiceLastsIntoTheNextRun) {
    for (const Switch& sw : kSwitches) {
        SCOPED_TRACE(sw.name);
        fs::remove(path_);
        // Three runs of the game in turn, one press of the switch in each.
        const bool onAtStart[] = {true, false, true};
        for (int run = 0; run < 3; ++run) {
            SCOPED_TRACE(testing::Message() << "run " << run + 1);
            FrontEnd f(static_cast<std::uint64_t>(run), path_);
            f.OpenMenu();
            f.Press("IntroButton");
            if (sw.name == "Sound") f.Press("OptionsButton");
            EXPECT_EQ(f.Shown(sw.name + "On"), onAtStart[run]);
            EXPECT_EQ(f.Shown(sw.name + "Off"), !onAtStart[run]);
            f.Press(sw.name + "Switch");
            EXPECT_EQ(f.e.store().Read(sw.key), onAtStart[run] ? 1 : 0);
            EXPECT_EQ(f.e.store().Read(sw.other, 0), 0);
            EXPECT_EQ(f.Shown(sw.name + "On"), !onAtStart[run]);
            EXPECT_EQ(f.Shown(sw.name + "Off"), onAtStart[run]);
        }
    }
}

TEST_F(VibrationTest, SettingsFileAsFoundDecidesTheIndicatorsAndWhetherTheSwitchActs) {
    struct Case {
        const char* name;
        std::optional<std::string> file;  // none: no settings file at all
        bool on, off;                     // indicators after set-up
        int afterPress;                   // "v" after one press of the switch
    };
    const Case cases[] = {
        {"missing", std::nullopt, true, false, 1},
        {"corrupt", std::string("v=on\n\x01garbage"), true, false, 1},
        {"empty", std::string(""), true, false, 1},
        {"vibrate", std::string("v=0\n"), true, false, 1},
        {"silent", std::string("v=1\n"), false, true, 0},
        // Never written by the game: the scene's own look stays, and the switch does nothing.
        {"unknown value", std::string("v=7\n"), false, true, 7},
        {"negative value", std::string("v=-1\n"), false, true, -1},
    };
    for (const Switch& sw : kSwitches)
        for (const Case& c : cases) {
            SCOPED_TRACE(sw.name + ", " + c.name);
            fs::remove(path_);
            // The case's line under this switch's key.
            std::optional<std::string> file = c.file;
            if (file && file->rfind("v=", 0) == 0) file = sw.key + file->substr(1);
            if (file) std::ofstream(path_, std::ios::binary) << *file;
            FrontEnd f(1, path_);
            f.OpenMenu();
            f.Press("IntroButton");
            if (sw.name == "Sound") f.Press("OptionsButton");
            EXPECT_EQ(f.Shown(sw.name + "On"), c.on);
            EXPECT_EQ(f.Shown(sw.name + "Off"), c.off);

            f.Press(sw.name + "Switch");
            EXPECT_EQ(f.e.store().Read(sw.key), c.afterPress);
            const bool acted = c.afterPress == 0 || c.afterPress == 1;
            EXPECT_EQ(f.e.trace().Find("store").empty(), !acted);
            EXPECT_EQ(f.Shown(sw.name + "On"), acted ? !c.on : c.on);
            EXPECT_EQ(f.Shown(sw.name + "Off"), acted ? !c.off : c.off);
        }
}

// The computer's skill and the two lengths are kept as the switches are; a
// stored value that is none of the menu's choices reads as the default.
TEST_F(VibrationTest, SkillAndLengthsLastIntoTheNextRun) {
    {
        FrontEnd f(1, path_);
        f.OpenMenu();
        f.Press("IntroButton");
        for (const char* press :
             {"OptionsButton", "HardButton", "Timer30Button", "KnockoutModeButton", "Lives7Button"})
            f.Press(press);
    }
    struct Case {
        const char* name;
        std::optional<std::string> file;  // none: the file the run above left
        int difficulty, seconds, lives;
    };
    const Case cases[] = {
        {"kept", std::nullopt, 2, 30, 7},
        {"never chosen", std::string(""), 1, 60, 5},
        {"not a choice", std::string("d=9\nt=45\nk=-3\n"), 1, 60, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file) std::ofstream(path_, std::ios::binary) << *c.file;
        FrontEnd f(2, path_);
        f.OpenMenu();
        EXPECT_EQ(f.shared().difficulty, c.difficulty);
        EXPECT_EQ(f.shared().timerseconds, c.seconds);
        EXPECT_EQ(f.shared().knockoutlives, c.lives);
        // The design's own choices start afresh: the mode is the timer's again.
        EXPECT_TRUE(f.shared().gamemodetimer);
    }
}

}  // namespace
}  // namespace rally::test
