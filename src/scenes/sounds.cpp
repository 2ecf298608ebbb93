#include "scenes/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <utility>
#include <vector>

#include "common/game.h"

namespace rally {

namespace {

constexpr double kTau = 2 * std::numbers::pi;

// A phase that follows a changing frequency without jumps.
struct Osc {
    double phase = 0;
    double Next(double hz, int rate) {
        phase += hz / rate;
        phase -= std::floor(phase);
        return phase;
    }
};

double Sine(double ph) {
    return std::sin(kTau * ph);
}
// A rounded square: brighter than a sine, without a square's harshness.
double Soft(double ph, double drive) {
    return std::tanh(drive * Sine(ph)) / std::tanh(drive);
}
double Saw(double ph) {
    return 2 * ph - 1;
}

struct OnePole {
    double y = 0;
    double Next(double x, double cutoffHz, int rate) {
        y += (1 - std::exp(-kTau * cutoffHz / rate)) * (x - y);
        return y;
    }
};

// Same noise every run: the clips sound alike from start to start.
struct Noise {
    std::uint32_t s = 0x9e3779b9u;
    double Next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<double>(s >> 8) / static_cast<double>(1u << 23) - 1;
    }
};

using Voice = std::function<double(double t, double length)>;

// Each clip's loudest sample. The mixer adds the voices that sound at once and
// clips their sum at full scale, so the clips that can overlap share it: a
// ball's paddle and wall hits, a miss or a last life, the transition and a
// control's click all at their peaks together stay below it.
constexpr double kPaddlePeak = 0.30;
constexpr double kWallPeak = 0.18;
constexpr double kMissPeak = 0.22;
constexpr double kLastLifePeak = 0.22;
constexpr double kTransitionPeak = 0.15;
constexpr double kClickPeak = 0.10;
static_assert(kPaddlePeak + kWallPeak + std::max(kMissPeak, kLastLifePeak) + kTransitionPeak +
                  kClickPeak <
              0.96);

std::vector<float> Render(double seconds, int rate, double peak, const Voice& voice) {
    const size_t n = static_cast<size_t>(std::max(1.0, seconds * rate));
    std::vector<double> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = voice(static_cast<double>(i) / rate, seconds);
    // Short fades at both ends: a clip cut mid-wave clicks.
    const size_t in = std::min(n, static_cast<size_t>(0.002 * rate));
    const size_t out = std::min(n, static_cast<size_t>(0.010 * rate));
    for (size_t i = 0; i < in; ++i) s[i] *= static_cast<double>(i) / static_cast<double>(in);
    for (size_t i = 0; i < out; ++i)
        s[n - 1 - i] *= static_cast<double>(i) / static_cast<double>(out);
    double top = 0;
    for (double v : s) top = std::max(top, std::fabs(v));
    std::vector<float> f(n);
    for (size_t i = 0; i < n; ++i) f[i] = static_cast<float>(top > 0 ? s[i] / top * peak : 0);
    return f;
}

std::vector<float> Paddle(int rate) {
    Osc a, b;
    return Render(0.09, rate, kPaddlePeak, [&](double t, double) {
        double hz = 1050 + 250 * std::exp(-t / 0.01);
        return (Soft(a.Next(hz, rate), 2.5) + 0.3 * Sine(b.Next(2 * hz, rate))) *
               std::exp(-t / 0.035);
    });
}

std::vector<float> Wall(int rate) {
    Osc a, b;
    return Render(0.07, rate, kWallPeak, [&](double t, double len) {
        double hz = 420 * (1 - 0.15 * t / len);
        return (Sine(a.Next(hz, rate)) + 0.2 * Sine(b.Next(3 * hz, rate))) * std::exp(-t / 0.02);
    });
}

std::vector<float> Miss(int rate) {
    Osc a;
    return Render(0.45, rate, kMissPeak, [&](double t, double len) {
        double hz = 660 * std::pow(180.0 / 660.0, t / len);
        return Soft(a.Next(hz, rate), 1.8) * std::exp(-t / 0.25);
    });
}

std::vector<float> LastLife(int rate) {
    Osc a, b;
    OnePole lp;
    return Render(0.9, rate, kLastLifePeak, [&](double t, double len) {
        double hz = 240 * std::pow(70.0 / 240.0, t / len) * (1 + 0.03 * std::sin(kTau * 7 * t));
        double buzz = Saw(a.Next(hz, rate)) + Saw(b.Next(hz * 1.015, rate));
        return lp.Next(buzz, 1500, rate) * std::pow(1 - t / len, 1.2);
    });
}

std::vector<float> Transition(int rate) {
    Noise noise;
    OnePole lp1, lp2;
    return Render(0.7, rate, kTransitionPeak, [&](double t, double len) {
        double sweep = std::sin(std::numbers::pi * t / len);
        double cutoff = 300 + 3500 * sweep * sweep;
        return lp2.Next(lp1.Next(noise.Next(), cutoff, rate), cutoff, rate) * sweep;
    });
}

std::vector<float> Click(int rate) {
    Osc a;
    Noise noise;
    return Render(0.03, rate, kClickPeak, [&](double t, double) {
        return (Sine(a.Next(1800, rate)) + 0.2 * noise.Next()) * std::exp(-t / 0.005);
    });
}

}  // namespace

void RegisterSounds(Engine& e) {
    const std::pair<const char*, std::vector<float> (*)(int)> clips[] = {
        {"paddle", Paddle},         {"wall", Wall},  {"miss", Miss}, {"lastlife", LastLife},
        {"transition", Transition}, {"click", Click}};
    for (auto [name, make] : clips) e.audio().RegisterClip(name, make);
    // Sound off silences every clip, wherever it plays; the trace still has it.
    e.audio().SetMuteCheck([&e] { return SoundOff(e); });
}

}  // namespace rally
