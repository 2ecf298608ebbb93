// The soak: many whole matches entered from the real menu, over random seeds,
// modes, sides, frame rates and screens, with resizes at random moments. Some
// matches have rough persons on one side or both (tests/scenes/rough_person.h):
// paddles slammed to the edges, held at the walls, flicked, dragged off the
// screen. Every frame the ball must be inside the arena (and never brought
// back into it); every match must end and bring the menu back. Prints one line
// a failure and a summary; exits 1 on any failure.
//
//   soak [matches] [first seed] [rough]   (default 300 matches from seed 1;
//                                          "rough": rough persons in every one)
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
#include "paddles/paddle_guard.h"
#include "scenes/arena_check.h"
#include "scenes/match_tuning.h"
#include "scenes/rough_person.h"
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

// Who plays: the computers and the menu's sides as ever, or rough persons on
// the left, on the right or on both sides against the computer.
enum Players { kAsEver, kRoughLeft, kRoughRight, kRoughBoth };

// One match; "" when it went well, otherwise what went wrong.
// What the paddle guard did: moves it shortened, frames of play it watched.
struct Held {
    long moves = 0, frames = 0;
};

std::string PlayOne(unsigned long long seed, bool allRough, bool& rough, Held& held) {
    std::mt19937_64 rng(seed);
    static constexpr int kFps[] = {24, 30, 60, 90, 120, 144, 240};
    const int fps = kFps[rng() % std::size(kFps)];
    const bool knockout = rng() % 2;
    const bool bothComputers = rng() % 4 != 0;
    // Mean time between resizes: from many a second to one a match.
    const double resizeEvery =
        std::exp(std::uniform_real_distribution<double>(std::log(0.05), std::log(60.0))(rng));
    std::exponential_distribution<double> nextResize(1 / resizeEvery);
    // Drawn apart, so that every seed plays its sides, screens and resizes as before.
    std::mt19937_64 who(seed * 0x9E3779B97F4A7C15ULL + 7);
    Players players = kAsEver;
    if (allRough) {
        players = static_cast<Players>(1 + who() % 3);
    } else if (!bothComputers) {
        players = static_cast<Players>(who() % 4);
    }
    rough = players != kAsEver;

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
    const bool left = players == kRoughLeft || players == kRoughBoth;
    const bool right = players == kRoughRight || players == kRoughBoth;
    if (rough) {
        in.PressControl(left ? "LeftPlayerToggle" : "LeftCpuToggle");
        in.PressControl(right ? "RightPlayerToggle" : "RightCpuToggle");
    } else {
        in.PressControl("RightCpuToggle");
        if (bothComputers) in.PressControl("LeftCpuToggle");
    }
    in.PressControl(knockout ? "KnockoutModeButton" : "TimerModeButton");
    run.Step();
    in.PressControl("StartButton");
    const int match = knockout ? scenes::KnockoutMatch : scenes::TimerMatch;

    std::string fault;
    long movesHeld = 0;
    e.SetFrameEndHook([&] {
        if (e.activeScene() != match) return;
        if (fault.empty()) fault = testing::BallOutsideArena(e);
        ++held.frames;
        if (auto guards = e.FindAll<PaddleGuard>(); !guards.empty()) movesHeld = guards[0]->held;
    });
    testing::RoughHands hands(seed, left, right);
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
        if (rough && e.activeScene() == match) hands.Feed(e);
        run.Step();
        if (e.activeScene() == match) started = true;
        if (started && e.activeScene() != match) break;
    }
    e.SetFrameEndHook({});
    held.moves += movesHeld;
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
    const bool allRough = argc > 3 && std::string(argv[3]) == "rough";
    const auto start = std::chrono::steady_clock::now();
    long failures = 0, roughMatches = 0, broughtBack = 0;
    rally::Held held;
    for (long i = 0; i < matches; ++i) {
        const unsigned long long seed = first + static_cast<unsigned long long>(i);
        bool rough = false;
        if (std::string f = rally::PlayOne(seed, allRough, rough, held); !f.empty()) {
            ++failures;
            if (f.find("brought back") != std::string::npos) ++broughtBack;
            std::printf("seed %llu%s: %s\n", seed, rough ? " (rough)" : "", f.c_str());
        }
        if (rough) ++roughMatches;
    }
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "soak: %ld matches (%ld with rough persons) from seed %llu, %ld failures (%ld balls "
        "brought back into the arena), %.1f s\n",
        matches, roughMatches, first, failures, broughtBack, secs);
    std::printf("paddle moves held back from the ball: %ld in %ld frames of play (%.3f%%)\n",
                held.moves, held.frames,
                held.frames
                    ? 100.0 * static_cast<double>(held.moves) / static_cast<double>(held.frames)
                    : 0.0);
    return failures ? 1 : 0;
}
