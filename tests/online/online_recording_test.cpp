// Each phone's recording of an online match replays headless, with no link
// and no partner, to that phone's own trace, event for event.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/headless/headless.h"
#include "online/online_pair.h"

namespace rally::testing {
namespace {

// The trace is reached through a const_cast so that callers can pass a const engine; the events
// are only read. One JSON line per event lets two runs be compared as text.
std::vector<std::string> Lines(const Engine& e) {
    std::vector<std::string> out;
    for (const TraceEvent& ev : const_cast<Engine&>(e).trace().events())
        out.push_back(ev.ToJsonLine());
    return out;
}

struct RecordCase {
    const char* name;
    bool timer;
    bool cut;  // a cut long enough to lose the connection
};

void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

class OnlineRecording : public ::testing::TestWithParam<RecordCase> {};

TEST_P(OnlineRecording, EitherPeersFileReplaysToItsTrace) {
    const RecordCase& c = GetParam();
    const std::string prefix =
        ::testing::TempDir() + "/rally_online_" + std::to_string(::getpid()) + "_" + c.name + "_";
    std::vector<std::string> live[2];
    {
        // Each peer writes its own file, named by the prefix plus its index 0 or 1. The inner
        // scope destroys both live engines before any replay begins.
        OnlinePair pair({0.05, 0.02, 0.05}, 31, c.timer, {1280, 720, 1}, {844, 390, 3}, prefix);
        if (c.cut) {
            // Both sides' intents are expected in every file, so play runs for six seconds before
            // the cut.
            pair.RunSeconds(6);
            pair.net.Cut();
        }
        ASSERT_TRUE(pair.RunToMenu(c.timer ? 240 : 900));
        pair.RunSeconds(1);  // a second of the menu after it
        for (int i = 0; i < 2; ++i) {
            // The file must be closed before it is read back below, and the trace copied while its
            // engine still exists.
            ASSERT_TRUE(pair.peer[i].recorder.Close()) << pair.peer[i].recorder.error();
            live[i] = Lines(pair.peer[i].e);
        }
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("peer " + std::to_string(i));
        const std::string path = prefix + std::to_string(i);
        // The format's additions: the start, each side's intents, an early end.
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        // Sides are numbered from 1 in the file: peer 0 must have written "online start 1 ", peer
        // 1 "online start 2 ".
        EXPECT_NE(text.str().find("\nonline start " + std::to_string(i + 1) + " "),
                  std::string::npos);
        EXPECT_NE(text.str().find("\nintent 1 target "), std::string::npos);
        EXPECT_NE(text.str().find("\nintent 2 "), std::string::npos);
        // Checked both ways: the lost ending must be there after a cut and absent without one.
        EXPECT_EQ(text.str().find("\nonline end lost\n") != std::string::npos, c.cut);

        RecordingReader reader;
        std::string err;
        ASSERT_TRUE(reader.Open(path, err)) << err;
        Engine e;
        // The header goes in before the scenes are registered and the first one opened, so the
        // replay starts under the recorded settings.
        ApplyRecordingHeader(e, reader.header());
        RegisterScenes(e);
        OpenFirstScene(e, reader.header().scene);
        HeadlessRunner runner(e);
        const auto r = runner.Replay(reader);
        EXPECT_TRUE(r.complete) << r.problem;
        const std::vector<std::string> replayed = Lines(e);
        // Equal lengths are required first, which keeps k within both lists in the loop below.
        ASSERT_EQ(replayed.size(), live[i].size());
        for (size_t k = 0; k < replayed.size(); ++k) ASSERT_EQ(replayed[k], live[i][k]) << k;
        // A failed ASSERT returns before this, leaving the recording on disk for a look.
        std::remove(path.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Matches, OnlineRecording,
                         ::testing::Values(RecordCase{"Timer", true, false},
                                           RecordCase{"Knockout", false, false},
                                           RecordCase{"KnockoutLost", false, true}),
                         [](const ::testing::TestParamInfo<RecordCase>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
}  // namespace rally::testing
