// The persistent store and the input-script format.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine.h"
#include "platform/headless/headless.h"

namespace rally {
namespace {

namespace fs = std::filesystem;

// Checks two things: integers kept by an Engine's store in a settings file, and scripts that
// ParseScript turns into timed events. The store tests share a fixture that gives them a fresh
// path, and they set up the file or folder state before calling Open. The script tests need no
// files: they parse text, then let HeadlessRunner play the events into an Engine's input as time
// advances.
class StoreFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep tests that run side by side out of each other's
        // folders.
        dir = fs::temp_directory_path() /
              ("rally_store_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        path = (dir / "sub" / "settings.txt").string();
    }
    void TearDown() override {
        // With an error code these calls do not throw, which matters when a test never created the
        // parent folder and there are no permissions to change.
        std::error_code ec;
        // Owner rights must come back before the delete, since a read-only folder does not let its
        // entries be removed.
        fs::permissions(fs::path(path).parent_path(), fs::perms::owner_all, fs::perm_options::add,
                        ec);
        fs::remove_all(dir, ec);
    }
    void Write(const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        // The unnamed stream closes at the end of this statement, so the text is in the file
        // before a store opens it.
        std::ofstream(path) << text;
    }
    fs::path dir;
    std::string path;
};

TEST_F(StoreFile, MissingFileReadsZeroAndWritesSurviveReopen) {
    Engine e;
    e.store().Open(path);
    EXPECT_EQ(e.store().GetInt("v"), 0);
    e.store().SetInt("v", 1);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    Engine again;
    again.store().Open(path);
    EXPECT_EQ(again.store().GetInt("v"), 1);
    ASSERT_EQ(e.trace().Find("store").size(), 1u);
}

TEST_F(StoreFile, CorruptFilesReadAsDefaults) {
    for (const char* text :
         {"v=abc\n", "garbage", "v=1x\n", "=3\n", "v=99999999999999\n", "\x01\x02"}) {
        Write(text);
        Engine e;
        e.store().Open(path);
        EXPECT_EQ(e.store().GetInt("v"), 0) << text;
    }
    // The counterpart to the bad files: a comment line is skipped and the value after it still
    // counts.
    Write("# note\nv=1\n");
    Engine e;
    e.store().Open(path);
    EXPECT_EQ(e.store().GetInt("v"), 1);
}

TEST_F(StoreFile, UnwritableFolderIsLoggedOnceAndValueKeptInMemory) {
    // Root ignores the permission bits, so the writes would succeed and nothing would be logged.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    fs::create_directories(fs::path(path).parent_path());
    fs::permissions(fs::path(path).parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    Engine e;
    e.store().Open(path);
    e.store().SetInt("v", 1);
    // The value changes with each call, so no call merely repeats the stored value.
    e.store().SetInt("v", 0);
    e.store().SetInt("v", 1);
    EXPECT_EQ(e.store().GetInt("v"), 1);
    EXPECT_EQ(e.log().lines().size(), 1u);
}

TEST_F(StoreFile, PathThatIsAFolderDoesNotStopTheGame) {
    fs::create_directories(path);  // the settings "file" is a folder
    Engine e;
    e.store().Open(path);
    e.store().SetInt("v", 1);
    EXPECT_EQ(e.store().GetInt("v"), 1);
    // Open and the failed write share one log line.
    EXPECT_EQ(e.log().lines().size(), 1u);
}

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
    };
    for (auto& c : cases) {
        std::vector<ScriptEvent> out;
        std::string err;
        EXPECT_FALSE(ParseScript(c.text, out, err)) << c.text;
        // Only a fragment is matched, so the rest of the message may change freely.
        EXPECT_NE(err.find(c.error), std::string::npos) << c.text << " -> " << err;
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
    // The name runs to the end of the line, so it may contain spaces.
    EXPECT_EQ(s[3].name, "Start Button");
    Engine e;
    HeadlessRunner run(e, 60);
    run.SetScript(s);
    run.RunSeconds(0.49);
    EXPECT_FALSE(e.input().GetMouseButton(0));
    run.RunSeconds(0.02);
    EXPECT_TRUE(e.input().GetMouseButton(0));
    EXPECT_EQ(e.input().mousePosition(), (Vec2{110, 200}));
    // Reaches 1.11 s: past the release at 1.0, but before the control at 1.5.
    run.RunSeconds(0.6);
    EXPECT_FALSE(e.input().GetMouseButton(0));
    // Reaches 1.61 s, so the control event has run exactly once.
    run.RunSeconds(0.5);
    auto presses = e.trace().Find("control");
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].str("object"), "Start Button");
    EXPECT_EQ(presses[0].field("found"), "false");
}

}  // namespace
}  // namespace rally
