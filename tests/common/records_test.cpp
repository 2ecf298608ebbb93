// The records file: written at a match's end beside the settings, whole, with
// bounded counts; a damaged one reads as no records, with a log line.
#include "common/records.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "engine/ui.h"
#include "frontend/front_end.h"
#include "match/game_manager.h"
#include "scenes/match_fixture.h"

namespace rally {
namespace {

namespace fs = std::filesystem;

class RecordsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("rally_records_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        e.store().Open((dir / "settings.txt").string());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string File() const { return (dir / Records::kFileName).string(); }
    void Put(const std::string& text) { std::ofstream(File()) << text; }
    int Logged(const std::string& part) {
        int n = 0;
        for (const std::string& l : e.log().lines()) n += l.find(part) != std::string::npos;
        return n;
    }
    fs::path dir;
    Engine e;
};

TEST_F(RecordsFile, AMatchsEndIsAddedAndReadBack) {
    EXPECT_EQ(Records::PathFor(e), File());
    Records none = Records::Load(e);
    EXPECT_EQ(none.wins[1][0] + none.losses[1][0] + none.besttimerscore + none.longestrally, 0);

    MatchRecord lost;  // a person on the right loses a NORMAL timer match 9 to 22
    lost.personRight = true;
    lost.left = 22;
    lost.right = 9;
    lost.longestRally = 6;
    RecordMatch(e, lost);
    MatchRecord won = lost;  // then wins a HARD knockout match, 3 lives to 0
    won.timerMode = false;
    won.difficulty = rules::kHard;
    won.left = 0;
    won.right = 3;
    won.longestRally = 4;
    RecordMatch(e, won);
    MatchRecord demo = lost;  // two computers change nothing
    demo.personRight = false;
    demo.longestRally = 50;
    RecordMatch(e, demo);
    MatchRecord two = lost;  // two people: no win or loss against the computer
    two.personLeft = true;
    two.left = 12;
    RecordMatch(e, two);

    const Records r = Records::Load(e);
    EXPECT_EQ(r.losses[rules::kNormal][Records::kTimer], 1);
    EXPECT_EQ(r.wins[rules::kNormal][Records::kTimer], 0);
    EXPECT_EQ(r.wins[rules::kHard][Records::kKnockout], 1);
    EXPECT_EQ(r.besttimerscore, 12);
    EXPECT_EQ(r.longestrally, 6);
    // Written whole: no temp file left beside it; the settings untouched.
    for (auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "settings.txt"));
}

TEST_F(RecordsFile, DamagedOrHugeFilesReadAsNoRecordsAndCountsStayBounded) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"garbage", "w1t=3\nnot a record\n"},
        {"too large", std::string(70000, '#')},
        {"a number past int", "w1t=99999999999\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = Logged("records file unreadable");
        Put(c.text);
        const Records r = Records::Load(e);
        EXPECT_EQ(r.wins[rules::kNormal][Records::kTimer], 0);
        EXPECT_EQ(Logged("records file unreadable") - before, 1);
    }
    Put("w1t=2000000000\nrally=-5\n");
    Records r = Records::Load(e);
    EXPECT_EQ(r.wins[rules::kNormal][Records::kTimer], Records::kMost);
    EXPECT_EQ(r.longestrally, 0);
    MatchRecord won;
    won.personLeft = true;
    won.left = 3;
    RecordMatch(e, won);
    EXPECT_EQ(Records::Load(e).wins[rules::kNormal][Records::kTimer], Records::kMost);
}

// Two copies of the game playing at once in one data folder: every result of
// each is kept, and a lock file that is not a plain file holds nothing up.
TEST_F(RecordsFile, TwoCopiesInOneFolderLoseNoResult) {
    constexpr int kEach = 60;
    auto play = [&] {
        Engine own;
        own.store().Open((dir / "settings.txt").string());
        MatchRecord lost;
        lost.personRight = true;
        lost.left = 5;
        for (int i = 0; i < kEach; ++i) RecordMatch(own, lost);
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        play();
        ::_exit(0);
    }
    play();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Records::Load(e).losses[rules::kNormal][Records::kTimer], 2 * kEach);

    MatchRecord won;
    won.personLeft = true;
    won.left = 3;
    const std::string lockPath = File() + ".lock";
    struct Planted {
        const char* name;
        void (*plant)(const std::string& path, const fs::path& dir);
    };
    const Planted planted[] = {
        {"a link",
         [](const std::string& p, const fs::path& d) { fs::create_symlink(d / "elsewhere", p); }},
        {"a FIFO", [](const std::string& p, const fs::path&) { ::mkfifo(p.c_str(), 0600); }},
    };
    int wins = 0;
    for (const Planted& c : planted) {
        SCOPED_TRACE(c.name);
        fs::remove(lockPath);
        c.plant(lockPath, dir);
        const int before = Logged("records: no lock");
        RecordMatch(e, won);
        EXPECT_EQ(Records::Load(e).wins[rules::kNormal][Records::kTimer], ++wins);
        EXPECT_EQ(Logged("records: no lock") - before, 1);
        EXPECT_FALSE(fs::exists(dir / "elsewhere"));
    }
}

TEST(Records, KeptInMemoryOnlyWhenTheSettingsAre) {
    Engine e;  // no settings file: tests and replays
    EXPECT_EQ(Records::PathFor(e), "");
    MatchRecord won;
    won.personLeft = true;
    won.left = 3;
    RecordMatch(e, won);
    EXPECT_EQ(Records::Load(e).wins[rules::kNormal][Records::kTimer], 0);
}

// A real timer match against the computer: its end is recorded once, with the
// longest rally the ball counted.
class RecordedMatch : public testing::MatchTest {};

TEST_F(RecordedMatch, TheEndOfAMatchIsRecordedOnce) {
    const fs::path dir =
        fs::temp_directory_path() / ("rally_recmatch_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    e.store().Open((dir / "settings.txt").string());
    Open(scenes::TimerMatch, testing::kPersonRight);
    HeadlessRunner r(e, 60);
    r.RunSeconds(2.5);
    auto& gm = *e.FindAll<GameManager>()[0];
    gm.longestrally = 7;
    gm.player1score->SetText("2");
    gm.player2score->SetText("5");
    gm.timer = 0.05f;
    r.RunSeconds(1);  // the end is seen on every frame until the menu
    const Records rec = Records::Load(e);
    EXPECT_EQ(rec.wins[rules::kNormal][Records::kTimer], 1);
    EXPECT_EQ(rec.besttimerscore, 5);
    EXPECT_EQ(rec.longestrally, 7);

    // The menu's records card shows them.
    test::FrontEnd menu(1, (dir / "settings.txt").string());
    menu.OpenMenu();
    menu.Press("OptionsButton");
    menu.Press("RecordsButton");
    ASSERT_TRUE(menu.Shown("RecordsCard"));
    EXPECT_FALSE(menu.Shown("NoRecords"));
    auto text = [&](const char* name) { return menu.Obj(name).Get<Label>()->text(); };
    EXPECT_EQ(text("RecordsNormalTimer"), "1 - 0");
    EXPECT_EQ(text("RecordsNormalKnockout"), "0 - 0");
    EXPECT_EQ(text("RecordsHardTimer"), "0 - 0");
    EXPECT_EQ(text("RecordsBestTimerScore"), "BEST TIMER SCORE: 5");
    EXPECT_EQ(text("RecordsLongestRally"), "LONGEST RALLY: 7 HITS");
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace rally
