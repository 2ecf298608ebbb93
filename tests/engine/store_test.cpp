// The persistent store: its settings file as found, and writes it cannot make.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/headless/headless.h"

namespace rally {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own and drives real stores, through Engine objects, against a
// settings file inside it. A test lays out the disk, opens a store on `path`, then checks what it
// reads, what is left on disk and what the log holds. SetUp names "sub" but does not create it, so
// a test that needs the folder first makes it with Write or create_directories. TearDown gives the
// owner's rights back before deleting, since ReadOnlyFolder takes them away, and passes `ec`
// because some tests never create "sub".
class StoreFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("rally_store_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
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
        // The unnamed stream closes at the end of the statement, so the text is in the file before
        // a store opens it. Earlier content is replaced.
        std::ofstream(path) << text;
    }
    // The names in the settings file's folder, other than the file itself.
    std::vector<std::string> Others() {
        std::vector<std::string> out;
        // The iterator throws when the folder does not exist, so call this only once a test or the
        // store has made it. Entries come in no fixed order; callers look only at how many there
        // are.
        for (auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
            if (entry.path().filename() != "settings.txt") out.push_back(entry.path().filename());
        return out;
    }
    fs::path dir;
    std::string path;
};

// A file that is missing or cannot be opened gives "", the same as an empty one.
std::string Slurp(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

TEST_F(StoreFile, MissingFileReadsZeroAndWritesSurviveReopen) {
    Engine e;
    e.store().Open(path);
    EXPECT_EQ(e.store().Read("v"), 0);
    e.store().Write("v", 1);
    EXPECT_TRUE(Others().empty());  // no temp file left
    // The first engine is still alive here, so the write has to be in the file already, not saved
    // at its end.
    Engine again;
    again.store().Open(path);
    EXPECT_EQ(again.store().Read("v"), 1);
    ASSERT_EQ(e.trace().Find("store").size(), 1u);
}

TEST_F(StoreFile, AWriteFollowsNoLinkPlantedAtATempName) {
    Write("v=0\n");
    // Outside "sub", so Others() does not count it.
    const std::string victim = (dir / "victim").string();
    std::ofstream(victim) << "keep";
    for (const char* name : {"settings.txt.tmp", "settings.txt.tmp-1", "settings.txt.new"})
        fs::create_symlink(victim, fs::path(path).parent_path() / name);
    Engine e;
    e.store().Open(path);
    e.store().Write("v", 1);
    EXPECT_EQ(Slurp(victim), "keep");
    // Had a planted link served as the temp file and been renamed into place, `path` itself would
    // now be a link.
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_NE(Slurp(path).find("v=1\n"), std::string::npos);
    EXPECT_EQ(Others().size(), 3u);  // the planted links only: no temp file is left
    EXPECT_TRUE(e.log().lines().empty());
}

TEST_F(StoreFile, TempFilesOfRunsThatDiedAreRemovedAtOpen) {
    Write("v=1\n");
    // A child that exits at once supplies the id of a process that is gone. The waitpid matters:
    // until it is reaped, the child still holds its id and would look alive. _exit keeps it from
    // running the test program's exit handlers.
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const fs::path folder = fs::path(path).parent_path();
    auto temp = [&](long pid) {
        return folder / ("settings.txt.tmp-" + std::to_string(pid) + "-0");
    };
    // One id that is gone, this process's own, and the parent's, which is still running.
    for (long pid : {long(dead), long(::getpid()), long(::getppid())})
        std::ofstream(temp(pid)) << "v=";
    std::ofstream(folder / "notes.txt") << "mine";
    Engine e;
    e.store().Open(path);
    EXPECT_EQ(e.store().Read("v"), 1);
    EXPECT_FALSE(fs::exists(temp(dead)));
    EXPECT_FALSE(fs::exists(temp(::getpid())));  // none of this run's yet: an earlier run's
    EXPECT_TRUE(fs::exists(temp(::getppid())));  // a live run's, perhaps mid-write
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
}

// Folders at temp names: an empty one of a run that is gone goes; one with
// something in it stays, said once in the log; a link to a folder goes as a
// link, its folder and what is in it untouched.
TEST_F(StoreFile, TempFoldersOfRunsThatDiedGoWhenEmptyAndAreToldOfOtherwise) {
    Write("v=1\n");
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const fs::path folder = fs::path(path).parent_path();
    auto temp = [&](long pid, int n) {
        return folder / ("settings.txt.tmp-" + std::to_string(pid) + "-" + std::to_string(n));
    };
    fs::create_directory(temp(dead, 0));
    fs::create_directory(temp(dead, 1));
    std::ofstream(temp(dead, 1) / "inside") << "mine";
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directory(elsewhere);
    std::ofstream(elsewhere / "inside") << "mine";
    fs::create_directory_symlink(elsewhere, temp(dead, 2));
    fs::create_directory(temp(::getppid(), 0));  // a live run's
    Engine e;
    e.store().Open(path);
    EXPECT_EQ(e.store().Read("v"), 1);
    EXPECT_FALSE(fs::exists(temp(dead, 0)));
    EXPECT_TRUE(fs::exists(temp(dead, 1) / "inside"));
    // symlink_status asks about the link itself; plain exists(path) would follow it to the folder.
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp(dead, 2))));
    EXPECT_TRUE(fs::exists(elsewhere / "inside"));
    EXPECT_TRUE(fs::is_directory(temp(::getppid(), 0)));
    // The one line is for the folder with something in it; the removals and the live run's folder
    // add none.
    ASSERT_EQ(e.log().lines().size(), 1u);
    EXPECT_NE(e.log().lines()[0].find(temp(dead, 1).string() + " is left as it is"),
              std::string::npos)
        << e.log().lines()[0];
}

TEST_F(StoreFile, TwoRunsWritingOneFileNeverShowAReaderAnEmptyFile) {
    Write("v=0\n");
    std::atomic<bool> done{false};
    // Each thread has its own Engine, so the two meet at the file. They share a process id, which
    // therefore cannot keep their temp files apart.
    auto flip = [&] {
        Engine e;
        e.store().Open(path);
        for (int i = 0; i < 300; ++i) e.store().Write("v", i % 2);
    };
    std::thread a(flip), b(flip);
    int bad = 0, reads = 0;
    std::thread reader([&] {
        while (!done) {
            const std::string text = Slurp(path);
            ++reads;
            // Both writers and the starting file give v as 0 or 1, so a text with neither line was
            // caught empty, cut short or missing.
            if (text.find("v=0\n") == std::string::npos && text.find("v=1\n") == std::string::npos)
                ++bad;
        }
    });
    a.join();
    b.join();
    // Set only after both writers have ended, so the reader runs through all their writes. Its
    // counters are plain ints, read here only after its join.
    done = true;
    reader.join();
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
}

TEST_F(StoreFile, OnlyABoundedRegularFileIsRead) {
    fs::create_directories(fs::path(path).parent_path());
    struct Case {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a link to an endless device", [&] { fs::create_symlink("/dev/zero", path); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a file over 64 KiB", [&] { Write("v=1\n" + std::string(70000, '#') + "\n"); }},
    };
    for (const Case& c : cases) {
        // Removes the link, not the device it points to; on the first round there is nothing to
        // remove.
        fs::remove(path);
        c.make();
        Engine e;
        e.store().Open(path);  // returns at once, without the whole of it
        // The fallback is 7 so it cannot be taken for a stored value. The big file does begin with
        // a good v=1, but at 4 + 70000 + 1 = 70005 bytes it passes 65536, and none of it may
        // count.
        EXPECT_EQ(e.store().Read("v", 7), 7) << c.what;
        ASSERT_EQ(e.log().lines().size(), 1u) << c.what;
        EXPECT_NE(e.log().lines()[0].find("using defaults"), std::string::npos) << c.what;
    }
}

TEST_F(StoreFile, AFolderThatCannotHoldTheFileIsSaidOnceAtOpen) {
    const std::string file = (dir / "plain").string();
    fs::create_directories(dir);
    std::ofstream(file) << "x";
    Engine e;
    // No folder can be made beneath a plain file, even by root, so this test needs no change of
    // rights.
    e.store().Open(file + "/settings.txt");  // a folder under a plain file
    ASSERT_EQ(e.log().lines().size(), 1u);
    EXPECT_NE(e.log().lines()[0].find("kept for this run only"), std::string::npos)
        << e.log().lines()[0];
    e.store().Write("v", 1);
    e.store().Write("v", 0);
    EXPECT_EQ(e.store().Read("v"), 0);
    EXPECT_EQ(e.log().lines().size(), 1u);
}

TEST_F(StoreFile, CorruptFilesReadAsDefaults) {
    // "v=1x" must not pass as 1 on its leading digit, and the long number is more than 32 bits
    // hold.
    for (const char* text :
         {"v=abc\n", "garbage", "v=1x\n", "=3\n", "v=99999999999999\n", "\x01\x02"}) {
        Write(text);
        Engine e;
        e.store().Open(path);
        EXPECT_EQ(e.store().Read("v"), 0) << text;
    }
    Write("# note\nv=1\n");
    Engine e;
    e.store().Open(path);
    EXPECT_EQ(e.store().Read("v"), 1);
}

// Runs `check` where a folder without write permission really refuses writes:
// in this process for a user, in a child that has given up root's rights for
// root (who writes anywhere). `check` returns what went wrong, or "".
void WithoutRootRights(const std::function<std::string()>& check) {
    if (::geteuid() != 0) {
        const std::string fault = check();
        EXPECT_TRUE(fault.empty()) << fault;
        return;
    }
    // A failed expectation in the child would not reach this process's results, so the outcome
    // comes back as text through a pipe. `check` should therefore return its faults, not use
    // EXPECT.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        constexpr uid_t kNobody = 65534;
        // The group goes first: once the user id is given up, the process may no longer change its
        // group.
        std::string fault = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0
                                ? check()
                                : std::string("cannot give up root's rights");
        // Success is a word of its own, so a child that dies before it reports leaves "" and fails
        // the test.
        if (fault.empty()) fault = "ok";
        if (::write(fds[1], fault.data(), fault.size()) < 0) ::_exit(2);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string said;
    char buf[512];
    // Read gives 0 only when every write end is closed, which is why the parent closes its own
    // copy first; otherwise this loop would wait for ever.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) said.append(buf, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(said, "ok");
}

std::string Lines(Engine& e) {
    std::string all;
    for (const std::string& l : e.log().lines()) all += "\n  " + l;
    return all;
}

// A folder made read-only, with the file in it when `text` is not null; the
// folder and file stay readable to everyone, the child without root's rights too.
void ReadOnlyFolder(const std::string& path, const char* text) {
    const fs::path folder = fs::path(path).parent_path();
    fs::create_directories(folder);
    fs::permissions(fs::path(folder).parent_path(), fs::perms::all, fs::perm_options::add);
    // Written before the folder loses its write permission, after which no file could be created
    // in it.
    if (text) std::ofstream(path) << text;
    // With no option given, this replaces the permissions: read and enter for everyone, write for
    // nobody.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
}

TEST_F(StoreFile, UnwritableFolderIsLoggedOnceAndValueKeptInMemory) {
    ReadOnlyFolder(path, nullptr);
    WithoutRootRights([&]() -> std::string {
        Engine e;
        e.store().Open(path);
        e.store().Write("v", 1);
        e.store().Write("v", 0);
        // Ends on 1, since a lost value would read as the default 0.
        e.store().Write("v", 1);
        if (e.store().Read("v") != 1) return "the value written is not kept";
        if (e.log().lines().size() != 1) return "not said once:" + Lines(e);
        if (fs::exists(path)) return "written all the same";
        return "";
    });
}

TEST_F(StoreFile, AReadOnlyFolderStillGivesTheStoredValue) {
    ReadOnlyFolder(path, "v=1\n");
    WithoutRootRights([&]() -> std::string {
        Engine e;
        e.store().Open(path);
        if (e.store().Read("v") != 1)
            return "the stored v=1 reads as " + std::to_string(e.store().Read("v"));
        // Checked before any write, so the warning has to come from Open; the later count shows
        // that the write adds no second one.
        if (e.log().lines().size() != 1 ||
            e.log().lines()[0].find("kept for this run only") == std::string::npos)
            return "not said once that it cannot be kept:" + Lines(e);
        e.store().Write("v", 0);
        if (e.store().Read("v") != 0) return "the value written is not kept";
        if (e.log().lines().size() != 1) return "said again at the write:" + Lines(e);
        if (Slurp(path) != "v=1\n") return "the file changed";
        return "";
    });
}

TEST_F(StoreFile, PathThatIsAFolderDoesNotStopTheGame) {
    // The parent folder is writable here; it is the folder at `path` itself that a file cannot
    // replace.
    fs::create_directories(path);  // the settings "file" is a folder
    Engine e;
    e.store().Open(path);
    e.store().Write("v", 1);
    EXPECT_EQ(e.store().Read("v"), 1);
    EXPECT_EQ(e.log().lines().size(), 1u);
}

}  // namespace
}  // namespace rally
