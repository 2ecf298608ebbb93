// The persistent store: its settings file as found, and writes it cannot make.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine.h"
#include "platform/headless/headless.h"

namespace rally {
namespace {

namespace fs = std::filesystem;

// Runs an Engine's store against a settings file in a temporary folder: absent, corrupt, in a
// read-only folder, or with a folder in its place. SetUp only works out the path and clears
// leftovers, so a test that needs a file or folder there makes it before Open. TearDown restores
// permissions before deleting.
class StoreFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("rally_store_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        // "sub" is not created here, so a first write also has to make the missing parent folder.
        path = (dir / "sub" / "settings.txt").string();
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(fs::path(path).parent_path(), fs::perms::owner_all, fs::perm_options::add,
                        ec);
        fs::remove_all(dir, ec);
    }
    void Write(const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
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
    // The first engine is still alive, so the value must already be in the file once SetInt
    // returns.
    Engine again;
    again.store().Open(path);
    EXPECT_EQ(again.store().GetInt("v"), 1);
    ASSERT_EQ(e.trace().Find("store").size(), 1u);
}

TEST_F(StoreFile, CorruptFilesReadAsDefaults) {
    // A number must fill the whole value: "1x" reads as 0, not 1, and a number too large for a
    // 32-bit int is not clipped to fit.
    for (const char* text :
         {"v=abc\n", "garbage", "v=1x\n", "=3\n", "v=99999999999999\n", "\x01\x02"}) {
        Write(text);
        Engine e;
        e.store().Open(path);
        EXPECT_EQ(e.store().GetInt("v"), 0) << text;
    }
    Write("# note\nv=1\n");
    Engine e;
    e.store().Open(path);
    EXPECT_EQ(e.store().GetInt("v"), 1);
}

TEST_F(StoreFile, UnwritableFolderIsLoggedOnceAndValueKeptInMemory) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    fs::create_directories(fs::path(path).parent_path());
    // Read and execute without write: the folder can be entered, but no file can be made in it.
    fs::permissions(fs::path(path).parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    Engine e;
    e.store().Open(path);
    e.store().SetInt("v", 1);
    e.store().SetInt("v", 0);
    e.store().SetInt("v", 1);
    EXPECT_EQ(e.store().GetInt("v"), 1);
    // Three failed writes, one log line.
    EXPECT_EQ(e.log().lines().size(), 1u);
}

TEST_F(StoreFile, PathThatIsAFolderDoesNotStopTheGame) {
    fs::create_directories(path);  // the settings "file" is a folder
    Engine e;
    e.store().Open(path);
    e.store().SetInt("v", 1);
    EXPECT_EQ(e.store().GetInt("v"), 1);
    EXPECT_EQ(e.log().lines().size(), 1u);
}

}  // namespace
}  // namespace rally
