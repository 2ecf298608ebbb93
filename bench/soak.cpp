// The soak: many whole matches entered from the real menu, over random seeds,
// modes, sides, frame rates and screens, with resizes at random moments. Every
// frame the ball must be inside the arena; every match must end and bring the
// menu back. Prints one line a failure and a summary; exits 1 on any failure.
//
//   soak [matches] [first seed]      (default 300 matches from seed 1)
//
// Match i runs with seed `first + i`, so a failure reruns alone with
// `soak 1 <its seed>`.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "common/game_data.h"
#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "scenes/arena_check.h"
#include "scenes/match_tuning.h"
#include "scenes/scenes.h"

namespace rally {
namespace {

// Longer than any match the rules allow between two computers.
constexpr double kMaxMatchSeconds = 3600;

// A screen size: mostly phones and desktops, sometimes anything the options accept.
std::pair<int, int> AnyScreen(std::mt19937_64& rng) {
    static constexpr std::pair<int, int> kCommon[] = {
        {1280, 720}, {1920, 1080}, {2520, 1080},  {1080, 2400},  {720, 1280},
        {640, 360},  {3200, 1440}, {480, 240},    {1, 1},        {40, 30},
        {1000, 100}, {100, 1000},  {1080, 16384}, {16384, 1080}, {16384, 16384}};
    if (rng() % 2) return kCommon[rng() % std::size(kCommon)];
    std::uniform_real_distribution<double> side(0, std::log(16384.0));
    return {static_cast<int>(std::exp(side(rng))), static_cast<int>(std::exp(side(rng)))};
}

// One match; "" when it went well, otherwise what went wrong.
std::string PlayOne(unsigned long long seed) {
    std::mt19937_64 rng(seed);
    static constexpr int kFps[] = {24, 30, 60, 90, 120, 144, 240};
    const int fps = kFps[rng() % std::size(kFps)];
    const bool knockout = rng() % 2;
    const bool bothComputers = rng() % 4 != 0;
    // Mean time between resizes: from many a second to one a match.
    const double resizeEvery =
        std::exp(std::uniform_real_distribution<double>(std::log(0.05), std::log(60.0))(rng));
    std::exponential_distribution<double> nextResize(1 / resizeEvery);

    Engine e;
    e.trace().SetRecording(false);
    e.random().Seed(seed);
    RegisterScenes(e);
    auto [w, h] = AnyScreen(rng);
    e.screen().RequestSize(w, h);
    OpenFirstScene(e, scenes::Menu);
    HeadlessRunner run(e, fps);
    run.Step();
    Input& in = e.input();
    in.PressControl("RightCpuToggle");
    if (bothComputers) in.PressControl("LeftCpuToggle");
    in.PressControl(knockout ? "KnockoutModeButton" : "TimerModeButton");
    run.Step();
    in.PressControl("StartButton");
    const int match = knockout ? scenes::KnockoutMatch : scenes::TimerMatch;

    std::string fault;
    e.SetFrameEndHook([&] {
        if (fault.empty() && e.activeScene() == match) fault = testing::BallOutsideArena(e);
    });
    bool started = false;
    double resizeAt = nextResize(rng);
    const long limit = static_cast<long>(kMaxMatchSeconds * fps);
    long frame = 0;
    for (; frame < limit && fault.empty(); ++frame) {
        if (static_cast<double>(frame) / fps >= resizeAt) {
            auto [rw, rh] = AnyScreen(rng);
            e.screen().RequestSize(rw, rh);
            resizeAt += nextResize(rng);
        }
        run.Step();
        if (e.activeScene() == match) started = true;
        if (started && e.activeScene() != match) break;
    }
    e.SetFrameEndHook({});
    if (!fault.empty()) return fault;
    if (!started) return "the match never started";
    if (frame >= limit)
        return "the match did not end in " + std::to_string(kMaxMatchSeconds) + " s";
    // The result is shown before the menu: give it its time.
    if (!run.RunUntil([&] { return e.activeScene() == scenes::Menu; }, 30))
        return "no menu after the match, scene " + std::to_string(e.activeScene());
    return "";
}

}  // namespace
}  // namespace rally

int main(int argc, char** argv) {
    const long matches = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 300;
    const unsigned long long first = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const auto start = std::chrono::steady_clock::now();
    long failures = 0;
    for (long i = 0; i < matches; ++i) {
        const unsigned long long seed = first + static_cast<unsigned long long>(i);
        if (std::string f = rally::PlayOne(seed); !f.empty()) {
            ++failures;
            std::printf("seed %llu: %s\n", seed, f.c_str());
        }
    }
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("soak: %ld matches from seed %llu, %ld failures, %.1f s\n", matches, first,
                failures, secs);
    return failures ? 1 : 0;
}
