// The splash scene hands over to the menu after 2.5 s of real time, whatever happens.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "front_end.h"

namespace rally::test {
namespace {

// Runs the splash under five conditions, from no input to a paused clock, and checks that the menu
// opens on time in each. Every case has a fresh FrontEnd, and its hook runs after the load but
// before the first Step, so a script or speed change is in force from the first frame. The trace's
// scene events then give the opening time and the order of loads.
TEST(Splash, MenuOpensTwoAndAHalfSecondsAfterTheFirstFrameWhateverHappens) {
    struct Case {
        const char* name;
        std::function<void(FrontEnd&)> during;  // before the splash's first frame
    };
    const Case cases[] = {
        {"left alone", [](FrontEnd&) {}},
        {"pointer, touches, keys and controls",
         [](FrontEnd& f) {
             std::vector<ScriptEvent> script;
             std::string error;
             ASSERT_TRUE(
                 ParseScript("0.2 press 640 360\n0.3 release\n"
                             "0.5 touch 1 down 100 100\n0.6 touch 1 up\n"
                             "0.8 back\n1.0 control StartButton\n1.2 control IntroButton\n"
                             "1.5 press 10 10\n2.4 release\n",
                             script, error))
                 << error;
             f.run.SetScript(script);
         }},
        {"slow motion", [](FrontEnd& f) { f.e.time().SetSpeed(0.25f); }},
        {"fast forward", [](FrontEnd& f) { f.e.time().SetSpeed(3.0f); }},
        {"paused", [](FrontEnd& f) { f.e.time().SetSpeed(0.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrontEnd f;
        f.e.LoadSceneNow(scenes::Splash);
        c.during(f);
        f.run.Step();
        const double firstFrame = f.e.time().realTime();
        // At speed 0 a wait on scaled time would never end; the 5 s cap makes that a failure, not
        // a hang.
        ASSERT_TRUE(f.run.RunUntil([&] { return f.e.activeScene() == scenes::Menu; }, 5));

        const double opened = f.LoadTime(scenes::Menu);
        EXPECT_GE(opened, firstFrame + 2.5 - 1e-9);
        // A load lands on a frame, so it may come up to one frame late.
        EXPECT_LT(opened, firstFrame + 2.5 + 1.0 / f.run.fps());
        std::vector<std::string> loads;
        for (const TraceEvent& ev : f.e.trace().Find("scene")) loads.push_back(ev.field("index"));
        EXPECT_EQ(loads, (std::vector<std::string>{"0", "1"}));
    }
}

}  // namespace
}  // namespace rally::test
