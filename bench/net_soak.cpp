// The online soak: whole lockstep matches between two games over a simulated
// link, by round trip (each with 20 ms of jitter and 2% loss), alternating the
// modes and the phones' screens. The phones' persons are the online tests'
// bots, and in some matches rough persons on one phone or both
// (tests/scenes/rough_person.h). Prints, per round trip, the input delay, the
// frames stalled, the bytes a second each way, the desyncs and the matches
// whose ball left the arena on either phone; exits 1 when a match desyncs,
// loses its ball or does not come to its end.
//
//   net_soak [matches per round trip] [first seed] [rough]
//       (default 60 from seed 1; "rough": rough persons in every match)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "online/online_pair.h"
#include "scenes/arena_check.h"

namespace rally::testing {
namespace {

constexpr PeerScreen kScreens[] = {
    {1280, 720, 1}, {844, 390, 3}, {667, 375, 2}, {2400, 1080, 2.625f}, {1024, 768, 2}};

struct Row {
    long matches = 0, unfinished = 0, desyncs = 0, rough = 0, ballsOut = 0;
    double delaySum = 0;
    long delaySamples = 0;
    int delayMin = 99, delayMax = 0;
    long frames = 0, stalls = 0;
    double seconds = 0;
    std::uint64_t bytes[2] = {0, 0};
};

void PlayOne(double rtt, std::uint64_t seed, bool allRough, Row& row) {
    const bool timer = seed % 2 == 0;
    // Bit i: phone i's person plays roughly. Drawn from the seed apart from the rest.
    unsigned rough = static_cast<unsigned>((seed * 0x9E3779B97F4A7C15ULL) >> 62);
    if (allRough && rough == 0) rough = 1 + static_cast<unsigned>(seed % 3);
    OnlinePair pair({rtt / 2, 0.02, 0.02}, seed, timer, kScreens[seed % 5],
                    kScreens[(seed / 5 + 1) % 5], "", false, rough);
    std::string out;
    for (int i = 0; i < 2; ++i) {
        Engine& e = pair.peer[i].e;
        e.SetFrameEndHook([&out, &e] {
            if (out.empty()) out = BallOutsideArena(e);
        });
    }
    const double limit = timer ? 240 : 1800;
    bool done = false;
    for (long n = static_cast<long>(limit * 60); n > 0 && !done; --n) {
        pair.Tick();
        for (int i = 0; i < 2; ++i)
            if (pair.session(i).inMatch()) {
                const int d = pair.session(i).inputDelay();
                row.delaySum += d;
                ++row.delaySamples;
                row.delayMin = std::min(row.delayMin, d);
                row.delayMax = std::max(row.delayMax, d);
            }
        done = pair.BothEnded();
    }
    for (int i = 0; i < 2; ++i) pair.peer[i].e.SetFrameEndHook({});
    ++row.matches;
    if (rough != 0) ++row.rough;
    if (!out.empty()) {
        ++row.ballsOut;
        std::printf("seed %llu, %.0f ms: %s\n", static_cast<unsigned long long>(seed), rtt * 1000,
                    out.c_str());
    }
    if (!done) {
        ++row.unfinished;
        std::printf("seed %llu, %.0f ms: %s match did not end\n",
                    static_cast<unsigned long long>(seed), rtt * 1000,
                    timer ? "timer" : "knockout");
    }
    for (int i = 0; i < 2; ++i) {
        const auto& s = pair.session(i).stats();
        if (pair.session(i).ended() == NetEnd::Desync) ++row.desyncs;
        if (done && pair.session(i).ended() != NetEnd::None) ++row.unfinished;
        row.frames += s.frames;
        row.stalls += s.stallFrames;
        row.bytes[i] += s.bytesSent;
    }
    row.seconds += static_cast<double>(pair.ticks) / 60;
}

}  // namespace
}  // namespace rally::testing

int main(int argc, char** argv) {
    using namespace rally::testing;
    // Whole numbers only: "--help" or a typo would otherwise run no match and
    // print a table of nothing as if it had passed.
    char* end = nullptr;
    const long perRtt = argc > 1 ? std::strtol(argv[1], &end, 10) : 60;
    const bool countOk = argc <= 1 || (*end == '\0' && perRtt >= 1);
    const std::uint64_t first = argc > 2 ? std::strtoull(argv[2], &end, 10) : 1;
    const bool seedOk = argc <= 2 || (argv[2][0] >= '0' && argv[2][0] <= '9' && *end == '\0');
    const bool allRough = argc > 3 && std::string(argv[3]) == "rough";
    if (!countOk || !seedOk || argc > 4 || (argc > 3 && !allRough)) {
        std::fprintf(stderr, "usage: net_soak [matches per round trip] [first seed] [rough]\n");
        return 2;
    }
    const double rtts[] = {0.020, 0.050, 0.100, 0.150};
    std::printf(
        "| RTT | input delay (frames) | stalled frames / min | stalled | bytes/s host to guest "
        "| bytes/s guest to host | desyncs | balls out | matches (rough) |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    bool bad = false;
    long total = 0;
    for (double rtt : rtts) {
        Row row;
        for (long m = 0; m < perRtt; ++m)
            PlayOne(rtt, first + static_cast<std::uint64_t>(m), allRough, row);
        total += row.matches;
        const double minutes = row.seconds / 60;
        const double stallPerMin = static_cast<double>(row.stalls) / 2 / minutes;
        const double stalled =
            100.0 * static_cast<double>(row.stalls) / static_cast<double>(row.frames + row.stalls);
        std::printf(
            "| %.0f ms | %.1f (%d to %d) | %.1f | %.2f%% | %.0f | %.0f | %ld | %ld | %ld (%ld)%s "
            "|\n",
            rtt * 1000, row.delaySum / static_cast<double>(std::max(1L, row.delaySamples)),
            row.delayMin, row.delayMax, stallPerMin, stalled,
            static_cast<double>(row.bytes[0]) / row.seconds,
            static_cast<double>(row.bytes[1]) / row.seconds, row.desyncs, row.ballsOut, row.matches,
            row.rough, row.unfinished ? " (some unfinished)" : "");
        bad = bad || row.desyncs > 0 || row.unfinished > 0 || row.ballsOut > 0;
    }
    std::printf("%ld whole matches, 20 ms jitter and 2%% loss each way\n", total);
    return bad ? 1 : 0;
}
