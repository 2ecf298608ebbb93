// Session recordings: what the recorder writes reads back exactly, and a
// damaged or hostile file is refused or read up to its damage, never further.
#include "engine/recording.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>

#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "file_size_limit.h"

namespace rally {
namespace {

using namespace std::string_literals;

// The process id in the name keeps test processes that run at the same time apart. Within one
// process the same name gives the same path, so each test passes a name of its own.
std::string TempPath(const char* name) {
    return ::testing::TempDir() + "/rally_rec_" + std::to_string(::getpid()) + "_" + name;
}

RecordingHeader Header() {
    RecordingHeader h;
    h.version = "9.9+test";
    h.build = "test build";
    // This is 2^64 - 1, the largest value 64 unsigned bits hold. A trip through a signed integer
    // or a double would change it, so reading it back shows the seed keeps its full width.
    h.seed = 18446744073709551615ULL;
    h.width = 1000;
    h.height = 600;
    h.density = 2.5f;
    h.scene = 2;
    h.store = {{"v", 1}, {"other", -7}};
    return h;
}

// An engine in an empty scene, recorded to a file of its own that goes with it.
struct Session {
    // The order of the members matters: the recorder is declared after the engine it is attached
    // to, so it is destroyed first and never outlives it.
    std::string path;
    Engine e;
    Recorder rec;
    // The scene is loaded here, before Start attaches the recorder, so loading it comes before
    // anything is recorded.
    explicit Session(const char* name) : path(TempPath(name)) {
        e.RegisterScene(0, "empty", [](Engine&) {});
        e.LoadSceneNow(0);
    }
    // This body runs before the members are destroyed, so the name is unlinked while the recorder
    // still exists. POSIX allows that even for a file that is still open.
    ~Session() { std::remove(path.c_str()); }
    // Attaches only once the file is open. On failure the engine stays unrecorded and err goes
    // back to the test, which prints it.
    bool Start(std::string& err) {
        if (!rec.Open(path, Header(), err)) return false;
        rec.Attach(e);
        return true;
    }
};

TEST(Recording, WhatIsRecordedReadsBackExactly) {
    Session session("roundtrip.rec");
    std::string err;
    ASSERT_TRUE(session.Start(err)) << err;
    Engine& e = session.e;
    Recorder& rec = session.rec;
    const std::string& path = session.path;

    // Time steps that only an exact text form gives back bit for bit.
    const std::vector<double> steps = {1.0 / 60, 0.1 + 0.2, 1e-9, 0.0, 0.0333333333333337};
    // Inputs are queued between frames and belong to the next RunFrame, so where the RunFrame
    // calls stand below decides which inner list of want each input falls in.
    Input& in = e.input();
    in.PointerDown({900.25f, 360.125f});
    // A third has no finite binary or decimal form, so a text with too few digits would come back
    // as a neighbouring float.
    in.PointerMove({1.0f / 3, -0.0f});
    e.RunFrame(steps[0]);
    in.PointerUp();
    in.TouchDown(3, {10, 20});
    in.TouchMove(3, {11.5f, 21});
    e.RunFrame(steps[1]);
    in.TouchUp(3);
    in.TouchDown(0, {5, 5});
    in.TouchCancel(0);
    in.BackKey();
    in.Focus(false);
    in.Focus(true);
    e.RunFrame(steps[2]);
    // Screen requests share one ordered list with the input events: the fourth frame must give
    // back resize, density and control in the order they were made here.
    e.screen().RequestSize(1920, 1080);
    e.screen().RequestDensity(2.625f);
    in.PressControl("Some Button 2");
    e.RunFrame(steps[3]);
    // Nothing was queued for this frame. It must still be written and come back with an empty
    // input list, or the replay would lose a time step.
    e.RunFrame(steps[4]);
    // The recording has to be closed before it is read: the reader answers End only for a file
    // that has its end line, and reports one without it as damaged.
    ASSERT_TRUE(rec.Close()) << rec.error();
    EXPECT_EQ(rec.frames(), 5);

    RecordingReader r;
    ASSERT_TRUE(r.Open(path, err)) << err;
    const RecordingHeader& h = r.header();
    EXPECT_EQ(h.version, "9.9+test");
    EXPECT_EQ(h.seed, 18446744073709551615ULL);
    EXPECT_EQ(h.width, 1000);
    EXPECT_EQ(h.height, 600);
    EXPECT_EQ(h.density, 2.5f);
    EXPECT_EQ(h.scene, 2);
    EXPECT_EQ(h.store, (std::map<std::string, int>{{"v", 1}, {"other", -7}}));

    using K = Input::EvKind;
    using W = InputLine::What;
    // What one input should read back as. For a focus event the id carries the state, 0 for lost
    // and 1 for gained. Lines that are not events have no kind to compare, so PointerDown only
    // fills the place there.
    struct Want {
        W what;
        K kind;
        int id;
        Vec2 pos;
        std::string name;
    };
    // One inner list for each RunFrame above, in order. The last is empty for the frame without
    // inputs.
    const std::vector<std::vector<Want>> want = {
        {{W::Event, K::PointerDown, 0, {900.25f, 360.125f}, ""},
         {W::Event, K::PointerMove, 0, {1.0f / 3, 0}, ""}},
        {{W::Event, K::PointerUp, 0, {}, ""},
         {W::Event, K::TouchDown, 3, {10, 20}, ""},
         {W::Event, K::TouchMove, 3, {11.5f, 21}, ""}},
        {{W::Event, K::TouchUp, 3, {}, ""},
         {W::Event, K::TouchDown, 0, {5, 5}, ""},
         {W::Event, K::TouchCancel, 0, {}, ""},
         {W::Event, K::Back, 0, {}, ""},
         {W::Event, K::Focus, 0, {}, ""},
         {W::Event, K::Focus, 1, {}, ""}},
        {{W::Resize, K::PointerDown, 0, {1920, 1080}, ""},
         {W::Density, K::PointerDown, 0, {}, ""},
         {W::Control, K::PointerDown, 0, {}, "Some Button 2"}},
        {},
    };
    RecordedFrame f;
    for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(r.NextFrame(f), RecordingReader::Next::Frame) << r.problem();
        // Frames are numbered from 1, so index 0 is frame 1.
        EXPECT_EQ(f.number, static_cast<long>(i + 1));
        // Comparing the bytes is stricter than ==, which takes 0.0 and -0.0 as equal and would
        // miss a lost sign.
        EXPECT_EQ(std::memcmp(&f.realSeconds, &steps[i], sizeof(double)), 0) << "frame " << i + 1;
        // This has to stop the test on a mismatch, because the loop below indexes f.inputs by the
        // expected count.
        ASSERT_EQ(f.inputs.size(), want[i].size()) << "frame " << i + 1;
        for (size_t k = 0; k < want[i].size(); ++k) {
            const InputLine& got = f.inputs[k];
            const Want& w = want[i][k];
            EXPECT_EQ(got.what, w.what) << "frame " << i + 1 << " input " << k;
            if (w.what == W::Event) {
                EXPECT_EQ(got.ev.kind, w.kind) << "frame " << i + 1 << " input " << k;
                EXPECT_EQ(got.ev.id, w.id);
                // Plain equality, so the -0.0 sent in the first frame matches the 0 in the table
                // whatever sign it comes back with.
                EXPECT_EQ(got.ev.pos.x, w.pos.x);
                EXPECT_EQ(got.ev.pos.y, w.pos.y);
            } else if (w.what == W::Resize) {
                EXPECT_EQ(got.width, 1920);
                EXPECT_EQ(got.height, 1080);
            } else if (w.what == W::Density) {
                EXPECT_EQ(got.density, 2.625f);
            } else {
                EXPECT_EQ(got.name, w.name);
            }
        }
    }
    EXPECT_EQ(r.NextFrame(f), RecordingReader::Next::End);
    // End is a lasting state: asking again gives End again, not damage or a repeated frame.
    EXPECT_EQ(r.NextFrame(f), RecordingReader::Next::End);
}

// Keys and pads as they came: every key and button by name, axis values to
// the bit, and a pad's events even while it is not connected.
// Every step the engine runs is written so that it reads back bit for bit,
// from the smallest subnormal to the largest finite one.
TEST(Recording, EveryStepTheWriterWritesReadsBack) {
    // The first two are subnormal, since a third of the smallest normal double lies below the
    // normal range. They are the hard ones to parse: strtod may report ERANGE for them although
    // the result is usable, so a reader that takes every ERANGE as a failure would stop at the
    // first frame.
    const double steps[] = {std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::min() / 3,
                            0,
                            1.0 / 60,
                            86400.5,
                            std::numeric_limits<double>::max()};
    Session session("steps.rec");
    std::string err;
    ASSERT_TRUE(session.Start(err)) << err;
    for (double dt : steps) session.e.RunFrame(dt);
    ASSERT_TRUE(session.rec.Close()) << session.rec.error();
    RecordingReader r;
    ASSERT_TRUE(r.Open(session.path, err)) << err;
    RecordedFrame f;
    for (double dt : steps) {
        ASSERT_EQ(r.NextFrame(f), RecordingReader::Next::Frame) << dt << ": " << r.problem();
        EXPECT_EQ(f.realSeconds, dt);
    }
    EXPECT_EQ(r.NextFrame(f), RecordingReader::Next::End) << r.problem();
}

// A flood of presses released within one frame: each pair waits a frame of
// its own, so the game holds a bounded number waiting and drops the rest, the
// same way in the recorded run and in its replay.
TEST(Recording, AFloodOfInputsIsHeldBoundedAndDroppedAlikeInTheReplay) {
    Session session("flood.rec");
    std::string err;
    ASSERT_TRUE(session.Start(err)) << err;
    // Each pair is two events, so one flood sends 6000. With 4096 allowed to wait, 1904 are
    // dropped, which is the number the first log line must give.
    const long pairs = 3000;
    auto flood = [&](Engine& e) {
        for (long i = 0; i < pairs; ++i) {
            e.input().PointerDown({10, 10});
            e.input().PointerUp();
        }
    };
    flood(session.e);
    session.e.RunFrame(0.1);
    // The second flood meets a queue that one frame has hardly emptied. Its dropped count
    // therefore depends on what the first frame took out, and the replay has to reproduce that
    // too.
    flood(session.e);
    session.e.RunFrame(0.1);
    ASSERT_TRUE(session.rec.Close()) << session.rec.error();
    // Collects the log lines from the trace in order, so that two engines can be compared line by
    // line.
    const auto logs = [](Engine& e) {
        std::vector<std::string> out;
        for (const TraceEvent& ev : e.trace().Find("log")) out.push_back(ev.str("line"));
        return out;
    };
    const std::vector<std::string> live = logs(session.e);
    // One line for each flooded frame, not one for each dropped event. It stops the test here
    // because live[0] is read next.
    ASSERT_EQ(live.size(), 2u);
    // The count follows kMaxWaiting, but the 4096 in the text is written out, so a change of the
    // limit must change this string as well.
    EXPECT_EQ(live[0], "input: " + std::to_string(2 * pairs - Input::kMaxWaiting) +
                           " events dropped, more than 4096 were waiting");

    // A fresh engine with the same empty scene and no recorder. It gets its inputs from the file
    // alone, so equal logs mean the recording holds the dropped events too, or at least enough to
    // drop the same number again.
    Engine again;
    again.RegisterScene(0, "empty", [](Engine&) {});
    again.LoadSceneNow(0);
    RecordingReader r;
    ASSERT_TRUE(r.Open(session.path, err)) << err;
    HeadlessRunner runner(again);
    EXPECT_TRUE(runner.Replay(r).complete);
    EXPECT_EQ(logs(again), live);
}

// Events are pushed ready-made instead of through the named calls, which lets the test send a pad
// axis for pad 2, a pad that never connects.
TEST(Recording, KeysAndPadsReadBackExactly) {
    Session session("keys.rec");
    std::string err;
    ASSERT_TRUE(session.Start(err)) << err;
    Engine& e = session.e;
    Recorder& rec = session.rec;
    const std::string& path = session.path;
    using K = Input::EvKind;
    // The fields are kind, pad id, position, code and value. Those left out keep their defaults
    // and are compared as well, so a key line must not bring back a stray pad id or value. 0.3f
    // and 1/32767 have no exact binary form and show whether the text keeps enough digits.
    const std::vector<Input::Ev> sent = {
        {K::KeyDown, 0, {}, static_cast<int>(Key::W)},
        {K::KeyUp, 0, {}, static_cast<int>(Key::Escape)},
        {K::KeyDown, 0, {}, static_cast<int>(Key::Space)},
        {K::PadAxis, 2, {}, static_cast<int>(PadAxis::LeftY), 0.3f},
        {K::PadConnect, 3, {}},
        {K::PadAxis, 3, {}, static_cast<int>(PadAxis::LeftX), -1.0f},
        {K::PadAxis, 3, {}, static_cast<int>(PadAxis::LeftY), 1.0f / 32767},
        {K::PadButtonDown, 3, {}, static_cast<int>(PadButton::DpadRight)},
        {K::PadButtonUp, 3, {}, static_cast<int>(PadButton::A)},
        {K::PadDisconnect, 3, {}},
    };
    for (const Input::Ev& ev : sent) e.input().Push(ev);
    // All ten events go into this one frame, so their order within a frame is tested along with
    // their content.
    e.RunFrame(0.01);
    ASSERT_TRUE(rec.Close()) << rec.error();

    RecordingReader r;
    ASSERT_TRUE(r.Open(path, err)) << err;
    RecordedFrame f;
    ASSERT_EQ(r.NextFrame(f), RecordingReader::Next::Frame) << r.problem();
    // Guards the indexing below: a missing event ends the test instead of reading past the list.
    ASSERT_EQ(f.inputs.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        const Input::Ev& got = f.inputs[i].ev;
        EXPECT_EQ(f.inputs[i].what, InputLine::What::Event) << i;
        EXPECT_EQ(got.kind, sent[i].kind) << i;
        EXPECT_EQ(got.id, sent[i].id) << i;
        EXPECT_EQ(got.code, sent[i].code) << i;
        // The bits are compared, so even an axis value one step off, or a zero with the wrong
        // sign, is caught.
        EXPECT_EQ(std::memcmp(&got.value, &sent[i].value, sizeof(float)), 0) << i;
    }
    EXPECT_EQ(r.NextFrame(f), RecordingReader::Next::End);
}

// A focus change is queued like any other input. hasFocus keeps its old answer until RunFrame
// takes the event, so game code sees one state for the whole frame, and a replay can change it in
// the same frame.
TEST(Recording, FocusReachesTheGameInTheFrameThatTakesIt) {
    Engine e;
    e.RegisterScene(0, "empty", [](Engine&) {});
    e.LoadSceneNow(0);
    // A new engine starts with focus, which is why the first change tested is losing it.
    EXPECT_TRUE(e.input().hasFocus());
    e.input().Focus(false);
    EXPECT_TRUE(e.input().hasFocus());
    e.RunFrame(0.01);
    EXPECT_FALSE(e.input().hasFocus());
    e.input().Focus(true);
    e.RunFrame(0.01);
    EXPECT_TRUE(e.input().hasFocus());
}

const char* kHead = "rally-recording 1\nversion 1\nseed 5\nscreen 800 400\nscene 1\nbegin\n";

// A header that cannot be trusted is refused before anything runs.
TEST(Recording, BadHeadersAreRefusedWithTheirLine) {
    // The message is a part of the expected error, not all of it. Cases name the line where the
    // number matters, and otherwise just the reason.
    struct Case {
        std::string text, message;
    } cases[] = {
        {"", "line 1: not a rally recording"},
        {"{\"t\":0}\n", "line 1: not a rally recording"},
        {"rally-recording 2\nversion 1\n", "format '2'"},
        {"rally-recording 1\nversion 1\nseed 5\n", "line 4: the recording ends inside its header"},
        {"rally-recording 1\nversion 1\nseed 5\nscreen 800 400\nbegin\n", "lacks its scene line"},
        {"rally-recording 1\nversion 1\nscreen 800 400\nscene 1\nbegin\n", "lacks its seed line"},
        {"rally-recording 1\nversion 1\nseed -5\nscreen 800 400\nscene 1\nbegin\n", "bad seed"},
        {"rally-recording 1\nversion 1\nseed 5\nscreen 0 400\nscene 1\nbegin\n",
         "line 4: unreadable header line 'screen 0 400'"},
        {"rally-recording 1\nversion 1\nseed 5\nscreen 800 400\nscene 1\nstore v x\nbegin\n",
         "line 6: unreadable"},
        {"rally-recording 1\nversion 1\nseed 5\nscreen 800 400\nscene 1\nwhat\x01\nbegin\n",
         "line 6: control characters"},
        {"rally-recording 1\nversion " + std::string(5000, 'x') + "\n", "line 1: line too long"},
    };
    for (const Case& c : cases) {
        RecordingReader r;
        std::string err;
        // OpenText takes the recording itself instead of a path, so damaged input needs no file on
        // disk.
        EXPECT_FALSE(r.OpenText(c.text, err)) << c.text;
        EXPECT_NE(err.find(c.message), std::string::npos) << "got: " << err;
    }
}

// Damage after the header: the frames before it are read, then the reader stops
// and says where.
TEST(Recording, DamagedBodiesAreReadUpToTheDamage) {
    struct Case {
        // The frames field counts those handed out before the damage, and an empty message means
        // the body is whole. Inputs stand before the frame line they belong to, so a bad input
        // ahead of frame 1 gives 0 frames. Numbering may start above 1, as with frame 2, but must
        // then rise by one. A last line without its newline is not taken: "frame 2 0." could be a
        // longer number cut short.
        std::string body;
        int frames;
        std::string message;
    } cases[] = {
        {"frame 1 0.1\nend 1\n", 1, ""},
        {"frame 1 0.1\nframe 2 0.1\n", 2,
         "line 9: the recording stops after frame 2 without its end line"},
        {"frame 1 0.1\nframe 2 0.", 1, "stops after frame 1 without its end line"},
        {"frame 1 0.1\npress 3", 1, "stops after frame 1"},
        {"frame 1 0.1\nfr\x00me 2 0.1\n"s, 1, "unreadable input 'fr?me 2 0.1'"},
        {"frame 1 0.1\nframe 3 0.1\n", 1, "line 8: frame 3 follows frame 1"},
        {"frame 2 0.1\nframe 4 0.1\n", 1, "frame 4 follows frame 2"},
        {"frame 1 nan\n", 0, "unreadable frame line"},
        {"frame 1 -0.5\n", 0, "unreadable frame line"},
        {"frame 1 1e999\n", 0, "unreadable frame line"},
        {"wiggle 1 2\nframe 1 0.1\n", 0, "line 7: unreadable input 'wiggle 1 2'"},
        {"press 1 2 3\nframe 1 0.1\n", 0, "unreadable input"},
        {"press 1 inf\nframe 1 0.1\n", 0, "unreadable input"},
        {"press 1e30 2\nframe 1 0.1\n", 0, "unreadable input"},
        {"touch 1 hover 1 2\nframe 1 0.1\n", 0, "unreadable input"},
        {"touch 99999999999 up\nframe 1 0.1\n", 0, "unreadable input"},
        {"key down Tab\nframe 1 0.1\n", 0, "unreadable input 'key down Tab'"},
        {"key press W\nframe 1 0.1\n", 0, "unreadable input"},
        {"pad 4 connect\nframe 1 0.1\n", 0, "unreadable input"},
        {"pad 0 axis leftx 1.5\nframe 1 0.1\n", 0, "unreadable input"},
        {"pad 0 axis rightx 0\nframe 1 0.1\n", 0, "unreadable input"},
        {"pad 0 button x down\nframe 1 0.1\n", 0, "unreadable input"},
        {"pad 0 button a\nframe 1 0.1\n", 0, "unreadable input"},
        {"resize 20000 10\nframe 1 0.1\n", 0, "unreadable input"},
        {"density 0\nframe 1 0.1\n", 0, "unreadable input"},
        {"density nan\nframe 1 0.1\n", 0, "unreadable input"},
        {"control\nframe 1 0.1\n", 0, "unreadable input"},
        {"control " + std::string(300, 'a') + "\nframe 1 0.1\n", 0, "a control's name is at most"},
        {"control A\x1b" + "\nframe 1 0.1\n"s, 0, "a control's name is at most"},
        {"move 1 2\n" + std::string(2000, ' ') + "\n", 0, "line too long"},
        {"frame 1 0.1\nend 5\n", 1, "unreadable end line"},
        {"frame 1 0.1\nback\nend 1\n", 1, "inputs without a frame before the end line"},
        {"frame 1 0.1\n\nframe 2 0.1\n", 1, "empty line"},
    };
    for (const Case& c : cases) {
        RecordingReader r;
        std::string err;
        // Opening checks the header alone. Damage in the body must not fail here but come out of
        // NextFrame, after the frames before it.
        ASSERT_TRUE(r.OpenText(kHead + c.body, err)) << err;
        RecordedFrame f;
        int frames = 0;
        // Declared outside the loop because the value that ends it, End or Damaged, is what the
        // checks below look at.
        RecordingReader::Next n;
        while ((n = r.NextFrame(f)) == RecordingReader::Next::Frame) ++frames;
        EXPECT_EQ(frames, c.frames) << c.body;
        if (c.message.empty()) {
            EXPECT_EQ(n, RecordingReader::Next::End) << r.problem();
        } else {
            EXPECT_EQ(n, RecordingReader::Next::Damaged) << c.body;
            EXPECT_NE(r.problem().find(c.message), std::string::npos)
                << c.body << "\ngot: " << r.problem();
            // Damage is final: another call must not skip the bad line and carry on with the
            // frames after it.
            EXPECT_EQ(r.NextFrame(f), RecordingReader::Next::Damaged);
        }
    }
}

TEST(Recording, OnlyRegularFilesAreRead) {
    // A fifo without a writer blocks a plain open for reading, so a reader that opened it the
    // ordinary way would hang the test here instead of failing it.
    const std::string fifo = TempPath("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A directory, a fifo, a device that never runs out of bytes, and a path where nothing exists:
    // each must fail with an error that names the path.
    for (const std::string& path :
         {::testing::TempDir(), fifo, std::string("/dev/zero"), TempPath("missing")}) {
        RecordingReader r;
        std::string err;
        EXPECT_FALSE(r.Open(path, err)) << path;  // and never blocks on the fifo
        EXPECT_NE(err.find("cannot read the recording " + path), std::string::npos) << err;
    }
    ::unlink(fifo.c_str());
}

// A full disk: the failure is told once, at once, and the run goes on.
TEST(Recording, WriteFailuresAreReported) {
    Session session("full.rec");
    std::string err;
    ASSERT_TRUE(session.Start(err)) << err;
    std::vector<std::string> told;
    // Collects every report. The loop below keeps running frames after the failure and Close fails
    // as well, yet the list must end with one entry.
    session.rec.OnError([&](const std::string& e) { told.push_back(e); });
    {
        // The limit holds for this block only. Each press writes a line of about 20 bytes, so 40
        // of them need some 800 and run past 400 well before the loop ends, while the header and
        // the first frames still fit.
        FileSizeLimit full(400);
        for (int i = 0; i < 40; ++i) {
            session.e.input().PressControl("Some Button");
            session.e.RunFrame(0.25);
        }
        // Close is called while the limit still holds and has to pass on the earlier failure, so a
        // caller who checks only its result learns that the recording is incomplete.
        EXPECT_FALSE(session.rec.Close());
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("stopped at frame"), std::string::npos) << told[0];
    // The system's text for EFBIG, the error a write gets when it would pass the file size limit.
    EXPECT_NE(told[0].find("File too large"), std::string::npos) << told[0];
    EXPECT_EQ(session.rec.error(), told[0]);
    EXPECT_GT(session.rec.frames(), 0);
    // What was written before the failure replays up to it.
    RecordingReader r;
    ASSERT_TRUE(r.Open(session.path, err)) << err;
    RecordedFrame f;
    long frames = 0;
    while (r.NextFrame(f) == RecordingReader::Next::Frame) ++frames;
    // The recorder's count must match what can be read back: a frame whose line did not reach the
    // file whole must not be counted.
    EXPECT_EQ(frames, session.rec.frames());
    // The reader stops for want of the end line, which is how a cut recording differs from a
    // finished one.
    EXPECT_NE(r.problem().find("without its end line"), std::string::npos) << r.problem();
}

TEST(Recording, AReplayFeedsEachFrameItsInputsAndTimeStep) {
    // A probe object that keeps what the game saw each frame.
    struct Seen {
        // Kept outside the engine because the probe is destroyed with its engine, and the lines
        // are compared after both engines are gone.
        std::vector<std::string> lines;
    };
    class Watch : public Behaviour {
      public:
        // Only a reference is kept, so the Seen passed in must outlive the engine that owns this
        // object.
        explicit Watch(Seen& s) : s_(s) {}
        // Writes what a game could ask about this frame as one line of text: time, pointer,
        // touches, back key and screen. Two runs can then be compared with a single check, and a
        // failure shows the differing frame.
        void OnFrame() override {
            Input& in = engine().input();
            std::ostringstream o;
            o << engine().time().frame() << " dt=" << engine().time().realTime()
              << " held=" << in.pointerHeld() << " at=" << in.pointerPosition().x << ","
              << in.pointerPosition().y << " touches=" << in.fingerCount()
              << " back=" << in.backPressed() << " w=" << engine().screen().width()
              << " d=" << engine().screen().density();
            s_.lines.push_back(o.str());
        }

      private:
        Seen& s_;
    };
    // Builds the same one-object scene in a new engine for each run and leaves only the driving to
    // the caller. The engine dies on return, so nothing but the file passes from the first run to
    // the second.
    auto run = [](Seen& seen, auto&& drive) {
        Engine e;
        e.RegisterScene(0, "s", [&](Engine& en) { en.CreateObject("w").Add<Watch>(seen); });
        e.LoadSceneNow(0);
        drive(e);
    };
    const std::string path = TempPath("replay.rec");
    Seen live, again;
    run(live, [&](Engine& e) {
        Recorder rec;
        std::string err;
        // An ASSERT inside a lambda leaves just that lambda. The test itself goes on to the
        // comparison at the end, which then fails too.
        ASSERT_TRUE(rec.Open(path, Header(), err)) << err;
        rec.Attach(e);
        e.input().PointerDown({5, 6});
        e.input().PointerUp();  // held one frame, let go the next
        e.RunFrame(0.02);
        e.input().TouchDown(1, {7, 8});
        e.RunFrame(0.015);
        e.input().BackKey();
        // Size and density are asked for in the same gap as the back key, so the third frame must
        // show all three changes together in both runs.
        e.screen().RequestSize(640, 480);
        e.screen().RequestDensity(3);
        e.RunFrame(0.5);
        // No new input comes before this frame, so its line shows what carries over, such as the
        // finger still down, and what lasts a single frame.
        e.RunFrame(0.001);
        ASSERT_TRUE(rec.Close());
    });
    run(again, [&](Engine& e) {
        RecordingReader r;
        std::string err;
        ASSERT_TRUE(r.Open(path, err)) << err;
        HeadlessRunner runner(e);
        // The runner steps the engine itself, feeding each recorded frame's inputs and time step,
        // which is why this run never calls RunFrame.
        auto res = runner.Replay(r);
        EXPECT_TRUE(res.complete);
        EXPECT_EQ(res.frames, 4);
    });
    EXPECT_EQ(again.lines, live.lines);
    // Two empty lists would also be equal, so the count proves that the probe saw all four frames.
    ASSERT_EQ(live.lines.size(), 4u);
    // This test has no Session to delete its file, so it does so itself.
    std::remove(path.c_str());
}

}  // namespace
}  // namespace rally
