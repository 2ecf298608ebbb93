// Persons who play roughly: paddles slammed to their limits, held at the
// walls, flicked between them and dragged beyond the screen. The ball must
// stay inside the arena in every frame, and nothing may have to bring it back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "scenes/arena_check.h"
#include "scenes/scenes.h"

namespace rally::testing {
namespace {

// Where a run went wrong: the first frame with the ball outside, or brought
// back; "" when neither happened.
struct Watch {
    std::string fault;
    void Attach(Engine& e) {
        e.SetFrameEndHook([this, &e] {
            if (fault.empty()) fault = BallOutsideArena(e);
        });
    }
};

// A person dragging the left paddle to the screen's edges and past them: the
// end of the paddle once swept through a ball beside it, threw it into the
// bottom wall and squeezed it through.
TEST(RoughPlay, APaddleSweptPastABallBesideItNeverThrowsItThroughAWall) {
    const char* script =
        "0.1 control LeftPlayerToggle\n"
        "0.15 control RightCpuToggle\n"
        "0.18 control TimerModeButton\n"
        "0.2 control StartButton\n"
        "58.1295 press 166.1 389.0\n"
        "58.2609 move 166.1 2.0\n"
        "60.0258 move 166.1 389.0\n"
        "73.7029 move 166.1 2.0\n"
        "84.6231 move 166.1 390.0\n"
        "84.6714 move 166.1 0.0\n";
    std::vector<ScriptEvent> events;
    std::string err;
    ASSERT_TRUE(ParseScript(script, events, err)) << err;
    Engine e;
    e.random().Seed(4053011817661063216ULL);
    RegisterScenes(e);
    e.screen().RequestSize(844, 390);
    OpenFirstScene(e, scenes::Menu);
    HeadlessRunner run(e, 30);
    run.SetScript(events);
    Watch watch;
    watch.Attach(e);
    bool played = false;
    ASSERT_TRUE(run.RunUntil(
        [&] {
            played = played || e.activeScene() == scenes::TimerMatch;
            return (played && e.activeScene() == scenes::Menu) || !watch.fault.empty();
        },
        300));
    e.SetFrameEndHook({});
    EXPECT_EQ(watch.fault, "");
}

}  // namespace
}  // namespace rally::testing
