// The rollback session's soak: two games over a simulated link, by round trip
// (each with 20 ms of jitter and 2% loss): the toy (tests/engine/net/toy_game.h)
// or the online match of either mode (online/match_frame.h), whole matches.
// Prints, per round trip, the local intent's delay, the partner's frames
// guessed, the rollbacks a second with their mean and deepest depth, the
// frames run again per frame, the frames stalled and waited to keep level,
// the packets and the bytes a second each way with the transport's headers
// (kWireOverheadBytes a packet), the microseconds of this machine a frame run
// costs (first runs and runs again alike, the session's own work included),
// and the desyncs; exits 1 on a desync or a match that ended early.
//
//   rollback_soak [matches per round trip] [seconds a match] [packets a second]
//   [toy|timer|knockout] (default 20 matches of 60 s, 30 packets a second, the toy; a timer match
//   lasts that many seconds of play, a knockout one 5 lives, at most 4 times that)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/net/toy_game.h"
#include "online/match_kind.h"

namespace rally::testing {
namespace {

struct Row {
    long matches = 0, broken = 0;
    double delaySum = 0, delaySamples = 0;
    long frames = 0, again = 0, rollbacks = 0, deepest = 0, guessed = 0;
    long stalls = 0, level = 0, ticks = 0;
    double seconds = 0, tickMicros = 0;
    std::uint64_t wire[2] = {0, 0};
    long packets[2] = {0, 0};
};

template <class Kind>
void PlayOne(double rtt, std::uint64_t seed, double seconds, double sendEvery, bool whole,
             Row& row) {
    PairOptions o;
    o.link = {rtt / 2, 0.02, 0.02};
    o.seed = seed;
    o.sendEvery = sendEvery;
    PairOf<Kind> pair(o);
    using Clock = std::chrono::steady_clock;
    for (long n = static_cast<long>(seconds * 60); n > 0; --n) {
        const auto t0 = Clock::now();
        pair.Tick();
        row.tickMicros += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        if (whole && pair.BothEnded()) break;
        for (const auto& p : pair.peers)
            if (p.session->inMatch()) {
                row.delaySum += p.session->localDelay();
                ++row.delaySamples;
            }
    }
    ++row.matches;
    for (int i = 0; i < 2; ++i) {
        const RollbackSession& s = *pair.peers[i].session;
        if (whole ? s.ended() != RollbackEnd::None : !s.inMatch()) ++row.broken;
        const auto& st = s.stats();
        row.frames += st.frames;
        row.again += st.framesAgain;
        row.rollbacks += st.rollbacks;
        row.deepest = std::max(row.deepest, st.deepest);
        row.guessed += st.guessedFrames;
        row.stalls += st.stallTicks;
        row.level += st.levelTicks;
        row.wire[i] += st.wireBytesSent();
        row.packets[i] += st.packetsSent;
    }
    // Frames and hashes agree: the session checks every 30th, this every one.
    const std::size_t n = std::min(pair.peers[0].hashes.size(), pair.peers[1].hashes.size());
    for (std::size_t f = 0; f < n; ++f)
        if (pair.peers[0].hashes[f] != pair.peers[1].hashes[f]) {
            ++row.broken;
            break;
        }
    row.ticks += 2 * pair.ticks;
    row.seconds += static_cast<double>(pair.ticks) / 60;
}

}  // namespace
}  // namespace rally::testing

int main(int argc, char** argv) {
    using namespace rally::testing;
    const long perRtt = argc > 1 ? std::atol(argv[1]) : 20;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 60;
    const double rate = argc > 3 ? std::atof(argv[3]) : 30;
    const char* game = argc > 4 ? argv[4] : "toy";
    const bool toy = std::strcmp(game, "toy") == 0;
    const bool timer = std::strcmp(game, "timer") == 0;
    if (perRtt < 1 || !(seconds > 0) || !(rate > 0) ||
        !(toy || timer || std::strcmp(game, "knockout") == 0)) {
        std::fprintf(stderr,
                     "usage: rollback_soak [matches] [seconds] [packets a second] "
                     "[toy|timer|knockout]\n");
        return 2;
    }
    MatchChoice::timer = timer;
    MatchChoice::seconds = static_cast<int>(std::clamp(seconds, 1.0, 255.0));
    MatchChoice::lives = 5;
    std::printf(
        "%s: %ld matches%s of %.0f s per round trip, %.0f packets a second, %zu bytes of "
        "headers a packet\n\n",
        game, perRtt, toy ? "" : " (whole)", seconds, rate, rally::kWireOverheadBytes);
    std::printf(
        "| RTT | own delay (frames) | guessed | rollbacks/s | mean depth | deepest | run again "
        "per frame | stalled | level waits | packets/s | bytes/s host to guest | bytes/s guest "
        "to host | us a frame run | broken |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    bool bad = false;
    for (double rtt : {0.020, 0.050, 0.100, 0.150, 0.250}) {
        Row row;
        for (long m = 0; m < perRtt; ++m) {
            const auto seed = static_cast<std::uint64_t>(m + 1);
            if (toy)
                PlayOne<ToyKind>(rtt, seed, seconds, 1 / rate, false, row);
            else
                PlayOne<MatchKind>(rtt, seed, (timer ? 2 : 4) * seconds + 30, 1 / rate, true, row);
        }
        const double peerSeconds = 2 * row.seconds;
        std::printf(
            "| %.0f ms | %.2f | %.1f%% | %.1f | %.2f | %ld | %.2f | %.2f%% | %.2f%% | %.1f | %.0f "
            "| "
            "%.0f | %.1f | %ld |\n",
            rtt * 1000, row.delaySum / std::max(1.0, row.delaySamples),
            100.0 * static_cast<double>(row.guessed) /
                static_cast<double>(std::max(1L, row.frames)),
            static_cast<double>(row.rollbacks) / peerSeconds,
            static_cast<double>(row.again) / static_cast<double>(std::max(1L, row.rollbacks)),
            row.deepest,
            static_cast<double>(row.again) / static_cast<double>(std::max(1L, row.frames)),
            100.0 * static_cast<double>(row.stalls) / static_cast<double>(row.ticks),
            100.0 * static_cast<double>(row.level) / static_cast<double>(row.ticks),
            static_cast<double>(row.packets[0] + row.packets[1]) / peerSeconds,
            static_cast<double>(row.wire[0]) / row.seconds,
            static_cast<double>(row.wire[1]) / row.seconds,
            row.tickMicros / static_cast<double>(std::max(1L, row.frames + row.again)), row.broken);
        bad = bad || row.broken > 0;
    }
    return bad ? 1 : 0;
}
