// The window loop's clock and pause rules, with a real engine taking the frames.
#include "engine/sdl/sdl_loop.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.h"

namespace rally {
namespace {

constexpr double kPeriod = 1.0 / 60;

TEST(FrameClockTest, APauseComesBackAsOneOrdinaryFrame) {
    Engine e;
    FrameClock clock(kPeriod);
    double now = 100;  // the machine's clock is far from zero
    for (int i = 0; i < 10; ++i, now += kPeriod) e.RunFrame(clock.Tick(now));
    const double before = e.time().realTime();
    EXPECT_NEAR(before, 10 * kPeriod, 1e-9);

    // Thirty seconds away; then the loop restarts the clock before its next frame.
    now += 30;
    clock.Restart();
    e.RunFrame(clock.Tick(now));
    EXPECT_NEAR(e.time().frameTime(), kPeriod, 1e-6);
    EXPECT_NEAR(e.time().realTime() - before, kPeriod, 1e-9);
    now += kPeriod;
    e.RunFrame(clock.Tick(now));
    EXPECT_NEAR(e.time().frameTime(), kPeriod, 1e-6);
}

TEST(FrameClockTest, FramesAreDueAPeriodApartAndALateOneDoesNotCauseABurst) {
    FrameClock clock(kPeriod);
    EXPECT_DOUBLE_EQ(clock.Tick(5), kPeriod);
    EXPECT_DOUBLE_EQ(clock.nextFrameAt(), 5 + kPeriod);
    double t = clock.nextFrameAt() + 0.0002;  // woke a little late
    EXPECT_NEAR(clock.Tick(t), kPeriod + 0.0002, 1e-12);
    EXPECT_DOUBLE_EQ(clock.nextFrameAt(), 5 + 2 * kPeriod);  // the schedule keeps its beat
    t = 5 + 0.5;                                             // a stall of many frames
    EXPECT_NEAR(clock.Tick(t), 0.5 - kPeriod - 0.0002, 1e-9);
    EXPECT_GE(clock.nextFrameAt(), t);
    double next = clock.nextFrameAt();
    clock.Tick(next);
    EXPECT_NEAR(clock.nextFrameAt() - next, kPeriod, 1e-12);
}

SDL_Event Window(Uint8 what) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = what;
    return ev;
}

SDL_Event App(Uint32 type) {
    SDL_Event ev{};
    ev.type = type;
    return ev;
}

TEST(LifecycleTest, PausedWhileAnyReasonHolds) {
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        bool paused;
        bool veiled = false;  // the page's veil up after the events
    } cases[] = {
        {"nothing yet", {}, false},
        {"focus lost", {Window(SDL_WINDOWEVENT_FOCUS_LOST)}, true},
        {"focus back",
         {Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_FOCUS_GAINED)},
         false},
        {"minimised", {Window(SDL_WINDOWEVENT_MINIMIZED)}, true},
        {"restored but unfocused",
         {Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_MINIMIZED),
          Window(SDL_WINDOWEVENT_RESTORED)},
         true},
        {"restored and focused",
         {Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_RESTORED),
          Window(SDL_WINDOWEVENT_FOCUS_GAINED)},
         false},
        {"phone app to background", {App(SDL_APP_WILLENTERBACKGROUND)}, true},
        {"and back",
         {App(SDL_APP_WILLENTERBACKGROUND), App(SDL_APP_DIDENTERBACKGROUND),
          App(SDL_APP_WILLENTERFOREGROUND), App(SDL_APP_DIDENTERFOREGROUND)},
         false},
        {"moved", {Window(SDL_WINDOWEVENT_MOVED)}, false},
        {"clicked while unfocused",
         {Window(SDL_WINDOWEVENT_FOCUS_LOST), App(SDL_MOUSEBUTTONDOWN)},
         false},
        {"touched while in the background",
         {App(SDL_APP_WILLENTERBACKGROUND), App(SDL_FINGERDOWN)},
         true},
        {"behind the page's veil", {}, true, true},
        {"veiled, focused and touched",  // a touch on the veil does not lift it
         {Window(SDL_WINDOWEVENT_FOCUS_GAINED), App(SDL_FINGERDOWN)},
         true,
         true},
    };
    for (const Case& c : cases) {
        Lifecycle life;
        for (const SDL_Event& ev : c.events) life.Handle(ev);
        life.SetVeiled(c.veiled);
        EXPECT_EQ(life.paused(), c.paused) << c.what;
    }
}

TEST(LifecycleTest, TheVeilHoldsUntilLiftedAndItsPauseCounts) {
    Lifecycle life;
    life.SetVeiled(true);
    EXPECT_TRUE(life.TakeHeld());
    EXPECT_TRUE(life.TakeHeld());
    life.SetVeiled(false);
    EXPECT_FALSE(life.paused());
    EXPECT_FALSE(life.TakeHeld());
    // Up and down again between two frames: held all the same.
    life.SetVeiled(true);
    life.SetVeiled(false);
    EXPECT_TRUE(life.TakeHeld());
}

TEST(LifecycleTest, APauseOverBeforeTheNextFrameStillCounts) {
    Lifecycle life;
    EXPECT_FALSE(life.TakeHeld());
    // A browser's hidden page: both events arrive on its first frame back.
    life.Handle(Window(SDL_WINDOWEVENT_HIDDEN));
    life.Handle(Window(SDL_WINDOWEVENT_SHOWN));
    EXPECT_FALSE(life.paused());
    EXPECT_TRUE(life.TakeHeld());
    EXPECT_FALSE(life.TakeHeld()) << "taken once";
    // Still held: every frame says so.
    life.Handle(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_TRUE(life.TakeHeld());
    EXPECT_TRUE(life.TakeHeld());
}

// While the game is held no frame takes input, so what a player does meanwhile
// is not handed on to pile up; what brings the game back, and pads plugged in
// or out, still are.
TEST(LifecycleTest, InputWhileHeldIsNotHandedOn) {
    struct Step {
        SDL_Event ev;
        bool admitted;
    };
    SDL_Event padAdded = App(SDL_CONTROLLERDEVICEADDED);
    SDL_Event padRemoved = App(SDL_CONTROLLERDEVICEREMOVED);
    const Step steps[] = {
        {App(SDL_MOUSEMOTION), true},
        {App(SDL_KEYDOWN), true},
        {Window(SDL_WINDOWEVENT_FOCUS_LOST), true},
        {App(SDL_MOUSEMOTION), false},
        {App(SDL_KEYUP), false},
        {App(SDL_FINGERMOTION), false},
        {App(SDL_CONTROLLERAXISMOTION), false},
        {App(SDL_CONTROLLERBUTTONDOWN), false},
        {padRemoved, true},
        {padAdded, true},
        {App(SDL_MOUSEBUTTONDOWN), true},  // the click that brings the game back
        {App(SDL_MOUSEMOTION), true},
        {Window(SDL_WINDOWEVENT_MINIMIZED), true},
        {App(SDL_FINGERDOWN), false},  // a touch does not restore a minimised window
        {Window(SDL_WINDOWEVENT_RESTORED), true},
        {App(SDL_FINGERDOWN), true},
    };
    Lifecycle life;
    int i = 0;
    for (const Step& s : steps) EXPECT_EQ(life.Admits(s.ev), s.admitted) << "step " << i++;

    Lifecycle veiled;
    veiled.SetVeiled(true);
    EXPECT_FALSE(veiled.Admits(App(SDL_FINGERDOWN))) << "a touch behind the veil";
    veiled.SetVeiled(false);
    EXPECT_TRUE(veiled.Admits(App(SDL_FINGERDOWN)));
}

TEST(TargetFpsTest, TheDisplaysRateCapped) {
    struct Case {
        int hz, cap, fps;
    } cases[] = {{60, 144, 60}, {240, 144, 144}, {0, 144, 60}, {120, 0, 120}, {0, 0, 60}};
    for (const Case& c : cases) EXPECT_EQ(TargetFps(c.hz, c.cap), c.fps) << c.hz << " " << c.cap;
}

}  // namespace
}  // namespace rally
