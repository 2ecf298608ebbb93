// The input-script format and the headless runner that plays it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "engine/headless/headless.h"

namespace rally {
namespace {

namespace fs = std::filesystem;

// One faulty script and a piece of the message it must give. The text is a std::string so that a
// case can carry a NUL byte in the middle.
struct BadLine {
    std::string text;
    const char* error;
};

using namespace std::string_literals;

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
        {"86400.5 back", "line 1: time must be"},
        {"1e300 back", "line 1: time must be"},
        {"1 press 1e30 3", "line 1: 'press' takes"},
        {"1 touch 99999999999 up", "line 1: 'touch' needs"},
        {"1 control # only a comment", "line 1: 'control' needs"},
        // A name the recording of the run could not hold: refused where it is written.
        {"1 back\n2 control Start\rButton", "line 2: a control's name is at most 256 bytes"},
        {"1 control Start\0Button"s, "line 1: a control's name"},
        {"1 control \x1b[2J", "line 1: a control's name"},
        {"1 control Start\x7f", "line 1: a control's name"},
        {"1 control Start\tButton", "line 1: a control's name"},
        {"1 control " + std::string(257, 'a'), "line 1: a control's name"},
        {"1 key down Q", "line 1: 'key' takes"},
        {"1 key press W", "line 1: 'key' takes"},
        {"1 key down w", "line 1: 'key' takes"},
        {"1 text", "line 1: 'text' takes one word"},
        {"1 text AB CD", "line 1: 'text' takes one word"},
        {"1 text \xc3\xa9", "line 1: 'text' takes one word"},
        {"1 text " + std::string(257, 'A'), "line 1: 'text' takes one word"},
        {"1 focus", "line 1: 'focus' takes lost or back"},
        {"1 focus gone", "line 1: 'focus' takes lost or back"},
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
        // Fresh for each case, so that the emptiness check below speaks for this parse alone. It
        // matters where a good line comes before the bad one, as in "2 back\n1 back": the event
        // already read must not be left in the output.
        std::vector<ScriptEvent> out;
        std::string err;
        EXPECT_FALSE(ParseScript(c.text, out, err)) << c.text;
        EXPECT_NE(err.find(c.error), std::string::npos) << c.text << " -> " << err;
        EXPECT_TRUE(out.empty());
    }
}

// The runs add up, so the checks fall at about 0.49, 0.51, 1.11 and 1.61 seconds, on either side
// of the events at 0.5, 1.0 and 1.5.
TEST(Script, TimelineDrivesInputAtItsTimes) {
    std::vector<ScriptEvent> s;
    std::string err;
    ASSERT_TRUE(ParseScript(
        "0.5 press 100 200\n0.5 move 110 200\n1.0 release\n1.5 control Start Button\n", s, err))
        << err;
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[3].input.name, "Start Button");
    Engine e;
    HeadlessRunner run(e, 60);
    run.SetScript(s);
    run.RunSeconds(0.49);
    EXPECT_FALSE(e.input().pointerHeld());
    run.RunSeconds(0.02);
    EXPECT_TRUE(e.input().pointerHeld());
    // Press and move share the time 0.5 and are applied in script order, so the move's 110 stands,
    // not the press's 100.
    EXPECT_EQ(e.input().pointerPosition(), (Vec2{110, 200}));
    run.RunSeconds(0.6);
    EXPECT_FALSE(e.input().pointerHeld());
    run.RunSeconds(0.5);
    auto presses = e.trace().Find("control");
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].str("object"), "Start Button");
    // No scene is loaded, so there is no such control to press. The attempt is still traced, with
    // found set to "false".
    EXPECT_EQ(presses[0].field("found"), "false");
}

// Both events of a pair share one time. The key goes down after the focus is lost and must still
// read as held, so a script can press a key while the game is out of focus.
TEST(Script, FocusAndThePauseKeyReachTheInput) {
    std::vector<ScriptEvent> s;
    std::string err;
    ASSERT_TRUE(
        ParseScript("0.5 focus lost\n0.5 key down P\n1.0 focus back\n1.0 key up P\n", s, err))
        << err;
    Engine e;
    HeadlessRunner run(e, 60);
    run.SetScript(s);
    run.RunSeconds(0.51);
    EXPECT_FALSE(e.input().hasFocus());
    EXPECT_TRUE(e.input().keyHeld(Key::P));
    run.RunSeconds(0.5);
    EXPECT_TRUE(e.input().hasFocus());
    EXPECT_FALSE(e.input().keyHeld(Key::P));
}

TEST(Script, CommentsRunToTheEndOfTheirLine) {
    std::vector<ScriptEvent> s;
    std::string err;
    ASSERT_TRUE(
        ParseScript("# heading\n"
                    "0.5 press 900 360        # pointer button down\n"
                    "  # indented comment\n"
                    "5.0 control StartButton  # presses the control\n"
                    "6 control Two Words#tight\n"
                    "86400 back\n",
                    s, err))
        << err;
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].input.ev.kind, Input::EvKind::PointerDown);
    EXPECT_EQ(s[0].line, 2);
    EXPECT_EQ(s[1].input.name, "StartButton");
    // The # needs no space before it to start a comment, and the space inside the name is kept.
    EXPECT_EQ(s[2].input.name, "Two Words");
    // The latest time a script may use; 86400.5 is among the rejected lines above.
    EXPECT_EQ(s[3].t, 86400);
}

class ScriptFile : public ::testing::Test {
  protected:
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rally_script_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// Each path is loaded once, and a refusal must give both the reason and the path.
TEST_F(ScriptFile, OnlyABoundedRegularFileIsRead) {
    std::ofstream(dir / "ok.txt") << "1 back\n";
    // One byte over the limit. The content is a single long comment, so size is the only ground
    // for refusing it.
    std::ofstream(dir / "big.txt") << std::string(kMaxScriptBytes + 1, '#');
    // Opening a FIFO for reading normally blocks until a writer comes, so a loader that did so
    // would hang here. The assertion stops the test if the FIFO can't be made, as its case would
    // then meet a missing file.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    struct Case {
        fs::path path;
        const char* error;  // "" reads
    } cases[] = {
        {dir / "ok.txt", ""},
        {dir / "missing.txt", "no such file"},
        {dir, "not a regular file"},
        {dir / "fifo", "not a regular file"},  // and does not wait for a writer
        {"/dev/zero", "not a regular file"},
        {dir / "big.txt", "larger than"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptEvent> s;
        std::string err;
        bool ok = LoadScript(c.path.string(), s, err);
        // An empty expected error means the load must succeed. The search below then passes
        // whatever err holds, because an empty string is found in every string.
        EXPECT_EQ(ok, !*c.error) << c.path << ": " << err;
        EXPECT_NE(err.find(c.error), std::string::npos) << c.path << ": " << err;
        if (*c.error) {
            EXPECT_NE(err.find(c.path.string()), std::string::npos) << err;
        }
    }
}

}  // namespace
}  // namespace rally
