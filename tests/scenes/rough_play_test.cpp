// Persons who play roughly: paddles slammed to their limits, held at the
// walls, flicked between them and dragged beyond the screen. The ball must
// stay inside the arena in every frame, and nothing may have to bring it back.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "online/online_pair.h"
#include "scenes/arena_check.h"
#include "scenes/rough_person.h"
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

// One short match from the real menu (30 s or 3 lives) with rough persons on
// `left`, `right` or both sides and the computer on the other; "" when the
// ball stayed in and the match came to its end.
std::string PlayRough(std::uint64_t seed, bool knockout, bool left, bool right, int fps, int w,
                      int h) {
    Engine e;
    e.trace().SetRecording(false);
    e.random().Seed(seed);
    RegisterScenes(e);
    e.screen().RequestSize(w, h);
    OpenFirstScene(e, scenes::Menu);
    HeadlessRunner run(e, fps);
    run.Step();
    Input& in = e.input();
    in.PressControl(left ? "LeftPlayerToggle" : "LeftCpuToggle");
    in.PressControl(right ? "RightPlayerToggle" : "RightCpuToggle");
    in.PressControl(knockout ? "KnockoutModeButton" : "TimerModeButton");
    run.Step();
    in.PressControl(knockout ? "Lives3Button" : "Timer30Button");
    run.Step();
    in.PressControl("StartButton");
    const int match = knockout ? scenes::KnockoutMatch : scenes::TimerMatch;
    Watch watch;
    watch.Attach(e);
    RoughHands hands(seed, left, right);
    bool started = false;
    const long limit = 900L * fps;
    long frame = 0;
    for (; frame < limit && watch.fault.empty(); ++frame) {
        if (e.activeScene() == match) hands.Feed(e);
        run.Step();
        started = started || e.activeScene() == match;
        if (started && e.activeScene() != match) break;
    }
    e.SetFrameEndHook({});
    if (!watch.fault.empty()) return watch.fault;
    if (!started) return "the match never started";
    if (frame >= limit) return "the match did not end";
    return "";
}

// The sanitizers' build runs some ten times slower: it plays every fourth match.
// GCC says so by a macro, clang by a feature test.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RALLY_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(RALLY_SANITIZED)
constexpr std::uint64_t kEvery = 4;
#else
constexpr std::uint64_t kEvery = 1;
#endif

constexpr int kFrameRates[] = {24, 30, 60, 120, 144, 240};
constexpr int kScreens[][2] = {{844, 390},  {667, 375},   {390, 844},
                               {1280, 720}, {2520, 1080}, {1024, 768}};

// Both modes, each side and both, every frame rate and screen above.
TEST(RoughPlay, NoBallLeavesTheArenaAndEveryMatchEnds) {
    std::mt19937_64 rng(20261225);
    int failures = 0;
    for (std::uint64_t seed = 1; seed <= 240; ++seed) {
        const bool knockout = seed % 2 == 0;
        const int sides = static_cast<int>(seed / 2 % 3);
        const int fps = kFrameRates[rng() % std::size(kFrameRates)];
        const auto& screen = kScreens[rng() % std::size(kScreens)];
        if (seed / 2 % kEvery != 0) continue;
        const std::string fault =
            PlayRough(seed, knockout, sides != 1, sides != 0, fps, screen[0], screen[1]);
        if (fault.empty()) continue;
        ++failures;
        ADD_FAILURE() << "seed " << seed << (knockout ? " knockout" : " timer") << ", sides "
                      << sides << ", " << fps << " fps, " << screen[0] << "x" << screen[1] << ": "
                      << fault;
    }
    EXPECT_EQ(failures, 0);
}

// Online, over the simulated link: rough persons on one phone or both, the
// other playing as the online tests' bot; both phones watched every frame.
TEST(RoughPlay, OnlineNoBallLeavesTheArenaAndEveryMatchEnds) {
    constexpr PeerScreen kPhones[] = {{844, 390, 3}, {667, 375, 2}, {390, 844, 3}, {1280, 720, 1}};
    std::vector<std::uint64_t> seeds;
    for (std::uint64_t seed = 1; seed <= 60; ++seed)
        if (seed / 2 % kEvery == 0) seeds.push_back(seed);
    // Two that once lost the ball.
    seeds.insert(seeds.end(), {163, 201});
    int failures = 0;
    for (std::uint64_t seed : seeds) {
        const bool timer = seed % 2 == 1;
        const unsigned rough = static_cast<unsigned>(seed / 2 % 3) + 1;
        OnlinePair pair({0.02 + 0.01 * static_cast<double>(seed % 4), 0.02, 0.02}, seed, timer,
                        kPhones[seed % 4], kPhones[(seed / 4 + 1) % 4], "", false, rough);
        Watch watch[2];
        for (int i = 0; i < 2; ++i) watch[i].Attach(pair.peer[i].e);
        bool ended = false;
        for (long n = 900L * 60;
             n > 0 && !ended && watch[0].fault.empty() && watch[1].fault.empty(); --n) {
            pair.Tick();
            ended = pair.BothEnded();
        }
        for (int i = 0; i < 2; ++i) pair.peer[i].e.SetFrameEndHook({});
        std::string fault = watch[0].fault.empty() ? watch[1].fault : watch[0].fault;
        if (fault.empty() && !ended) fault = "the match did not end";
        for (int i = 0; fault.empty() && i < 2; ++i)
            if (pair.session(i).ended() != NetEnd::None) fault = "ended early";
        if (fault.empty()) continue;
        ++failures;
        ADD_FAILURE() << "seed " << seed << (timer ? " timer" : " knockout") << ", rough " << rough
                      << ": " << fault;
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace rally::testing
