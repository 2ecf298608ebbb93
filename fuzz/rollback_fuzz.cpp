// The rollback session hearing anything from its partner: packets built from
// the input's fields (so that most get past the codec to the session's own
// checks) or taken raw, between ticks. The session must never run more than
// 8 frames on guesses, confirm a frame twice or out of order, or confirm one
// it has not run.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/net/rollback.h"
#include "engine/net/sim_link.h"

namespace {

// Reads the fuzz input as a stream of little-endian numbers. Past the end it yields zero bytes, so
// a packet begun near the end is still built whole.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool done() const { return at >= size; }
    std::uint64_t Take(int bytes) {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= std::uint64_t{at < size ? data[at++] : 0u} << (8 * i);
        return v;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace rally;
    Input in{data, size};
    SimNetwork net({0, 0, 0}, 1);
    std::uint64_t state = 0;
    // Starts at -1 so that the first frame confirmed has to be frame 0.
    std::int64_t lastConfirmed = -1;
    RollbackGame game;
    game.begin = [&](std::span<const std::uint8_t>, int) { state = 0; };
    game.save = [&](std::vector<std::uint8_t>& out) {
        out.resize(8);
        for (int i = 0; i < 8; ++i)
            out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(state >> (8 * i));
    };
    // Reads the bytes in the order `save` wrote them, lowest first; a snapshot of any other size
    // than the 8 bytes saved aborts.
    game.load = [&](std::span<const std::uint8_t> s) {
        if (s.size() != 8) std::abort();
        state = 0;
        for (int i = 0; i < 8; ++i)
            state |= std::uint64_t{s[static_cast<std::size_t>(i)]} << (8 * i);
    };
    // The result depends on the order of the frames and on which side sent what: from state 0,
    // intents {1, 0} give 7 and {0, 1} give 1.
    game.advance = [&](const RollbackFrame& f) {
        state = state * 31 + f.intents[0] * 7 + f.intents[1];
    };
    game.confirmed = [&](const ConfirmedFrame& c) {
        if (static_cast<std::int64_t>(c.frame) != lastConfirmed + 1) std::abort();
        lastConfirmed = c.frame;
    };
    // Packets below carry codes up to 1099, so some of them fall on the refused side.
    game.validIntent = [](IntentCode c) { return c < 1000; };
    RollbackOptions o;
    o.build = 7;
    o.host = true;
    o.start = {1, 2, 3};
    RollbackSession session(net.end(0), o, game);

    std::uint32_t seq = 1;
    // Each pass takes at least the mode byte, so the loop ends with the input.
    while (!in.done()) {
        const auto mode = static_cast<std::uint8_t>(in.Take(1));
        if (mode & 1) {
            std::vector<std::uint8_t> raw(static_cast<std::size_t>(in.Take(1)));
            for (std::uint8_t& b : raw) b = static_cast<std::uint8_t>(in.Take(1));
            net.Inject(0, std::move(raw));
        } else {
            RollbackPacket p;
            p.hello = mode & 2;
            // The session is build 7, so this bit makes a partner of another build.
            p.build = mode & 4 ? 8 : 7;
            // Moves the number by -8 to 247: a byte of 8 repeats the last one, 9 is the next in
            // line, and less than 8 goes back. Unsigned wrap-around is intended to be harmless
            // here, as the packet carries only the low 16 bits.
            seq += static_cast<std::uint32_t>(in.Take(1)) - 8;
            p.seq = static_cast<std::uint16_t>(seq);
            p.ack = static_cast<std::uint16_t>(in.Take(2));
            p.ackDelayMs = static_cast<std::uint8_t>(in.Take(1));
            p.frame = static_cast<std::uint32_t>(in.Take(1) + session.frame());
            p.lead = static_cast<std::int8_t>(in.Take(1));
            // From 8 frames before `p.frame` to 7 after it.
            p.framesHeard = p.frame + static_cast<std::uint32_t>(in.Take(1) % 16) - 8;
            const auto n = static_cast<std::size_t>(in.Take(1) % 12);
            for (std::size_t i = 0; i < n; ++i)
                p.intents.push_back(static_cast<IntentCode>(in.Take(2) % 1100));
            // With frame 20 and five intents, the top two mode bits put this at 15, 16, 17 or 18.
            p.firstFrame =
                p.frame + static_cast<std::uint32_t>(mode >> 6) - static_cast<std::uint32_t>(n);
            p.started = mode & 8;
            p.held = mode & 16;
            if (mode & 32) {
                p.hasHash = true;
                p.hashFrame = static_cast<std::uint32_t>(in.Take(1));
                p.hash = in.Take(8);
            }
            // Takes both top bits, so an ending packet also has the largest `firstFrame` shift, 3.
            if ((mode & 0xC0) == 0xC0) p.ended = static_cast<RollbackEnd>(1 + in.Take(1) % 4);
            net.Inject(0, EncodeRollback(p, 2));
        }
        // One to four ticks; an exhausted input gives one.
        for (int t = static_cast<int>(in.Take(1) % 4); t >= 0; --t) {
            net.Advance(RollbackSession::kStep);
            session.Tick(RollbackSession::kStep);
            std::vector<std::uint8_t> sent;
            while (net.end(1).Receive(sent)) {
            }
        }
        if (session.frame() > session.confirmedFrames() + RollbackSession::kMaxGuess) std::abort();
        // The session's count and the callback must agree: three frames confirmed means the last
        // one was frame 2.
        if (static_cast<std::int64_t>(session.confirmedFrames()) != lastConfirmed + 1) std::abort();
    }
    return 0;
}
