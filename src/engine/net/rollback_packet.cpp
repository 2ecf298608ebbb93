/*
 * Turns a RollbackPacket into bytes and back. Both directions walk the fields in one order, so a
 * change to a field's width or place in the encoder needs the same change in the decoder and in
 * its length sums. The encoder cuts lists that are too long and reports nothing, while the decoder
 * refuses a bad packet with a reason. Neither keeps state between calls.
 */
#include "engine/net/rollback_packet.h"

#include <algorithm>

namespace rally {

namespace {

constexpr std::uint8_t kLongMagic[4] = {'R', 'L', 'Y', 'N'};
enum Flag : std::uint8_t {
    kSpare = 1,  // never set
    kStart = 2,
    kHash = 4,
    kHeld = 8,
    kEnded = 16,
    kStarted = 32
};
// The low six bits of the flags byte; the two above them hold a count of 0 to 3, hence kMostAhead.
// A count of 3 with kHash set gives 0xC4.
constexpr std::uint8_t kFlagBits = 63;
constexpr int kAheadShift = 6;
constexpr std::uint32_t kMostAhead = 3;

// Little-endian fields of any width up to 8 bytes.
struct Out {
    std::vector<std::uint8_t> bytes;
    void Put(std::uint64_t v, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

// Reads fields in order. A read past the end yields 0, sets short_ for good and moves to the end,
// so `at` never passes the size and the subtraction in Take cannot wrap.
struct In {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    bool short_ = false;
    std::uint64_t Take(std::size_t width) {
        if (bytes.size() - at < width) {
            short_ = true;
            at = bytes.size();
            return 0;
        }
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < width; ++i) v |= std::uint64_t{bytes[at + i]} << (8 * i);
        at += width;
        return v;
    }
};

std::size_t Width(std::size_t intentBytes) {
    return std::clamp<std::size_t>(intentBytes, 1, kMaxIntentBytes);
}

}  // namespace

std::vector<std::uint8_t> EncodeRollback(const RollbackPacket& p, std::size_t intentBytes) {
    const std::size_t width = Width(intentBytes);
    const std::size_t n = std::min(p.intents.size(), kMaxPacketIntents);
    const std::size_t startBytes = std::min(p.start.size(), kMaxStartBytes);
    Out w;
    // 7 more for the long opening, 1 for the start's length, 12 for the hash (11) and the end's
    // reason (1).
    w.bytes.reserve(kRollbackHeaderBytes + 7 + width * n + 1 + startBytes + 12);
    if (p.hello) {
        for (std::uint8_t m : kLongMagic) w.Put(m, 1);
        w.Put(kRollbackProtocol, 1);
        w.Put(p.build, 4);
    } else {
        w.Put(kLongMagic[0], 1);
        w.Put(kRollbackProtocol, 1);
    }
    std::uint8_t flags = 0;
    if (startBytes > 0) flags |= kStart;
    if (p.hasHash) flags |= kHash;
    if (p.held) flags |= kHeld;
    if (p.ended != RollbackEnd::None) flags |= kEnded;
    if (p.started) flags |= kStarted;
    const std::uint32_t end = p.firstFrame + static_cast<std::uint32_t>(n);
    // The first intent's frame isn't sent; the decoder works it out as frame + ahead - n. Frame
    // 100 with intents for 95 to 102 gives n 8, end 103, ahead 3, and back 100 + 3 - 8 = 95. This
    // holds only when the intents end 0 to 3 frames past `frame`.
    const std::uint32_t ahead = end > p.frame ? std::min(end - p.frame, kMostAhead) : 0;
    flags = static_cast<std::uint8_t>(flags | (ahead << kAheadShift));
    w.Put(flags, 1);
    w.Put(p.seq, 2);
    w.Put(p.ack, 2);
    w.Put(p.ackDelayMs, 1);
    w.Put(p.frame, 3);
    w.Put(static_cast<std::uint8_t>(p.lead), 1);
    // Never more than was heard: less costs a resend, more a stall.
    const std::int64_t heard = std::clamp<std::int64_t>(
        static_cast<std::int64_t>(p.framesHeard) - static_cast<std::int64_t>(p.frame), -128, 127);
    w.Put(static_cast<std::uint8_t>(static_cast<std::int8_t>(heard)), 1);
    w.Put(n, 1);
    for (std::size_t i = 0; i < n; ++i) w.Put(p.intents[i], width);
    if (startBytes > 0) {
        w.Put(startBytes, 1);
        for (std::size_t i = 0; i < startBytes; ++i) w.Put(p.start[i], 1);
    }
    if (p.hasHash) {
        w.Put(p.hashFrame, 3);
        w.Put(p.hash, 8);
    }
    if (p.ended != RollbackEnd::None) w.Put(static_cast<std::uint8_t>(p.ended), 1);
    // A member isn't moved on return by itself; without std::move the buffer would be copied.
    return std::move(w.bytes);
}

RollbackPacketError DecodeRollback(std::span<const std::uint8_t> bytes, std::size_t intentBytes,
                                   RollbackPacket& out) {
    using E = RollbackPacketError;
    const std::size_t width = Width(intentBytes);
    if (bytes.size() > kMaxRollbackPacketBytes) return E::Oversized;
    if (bytes.size() < 2) return E::Truncated;
    if (bytes[0] != kLongMagic[0]) return E::BadMagic;
    RollbackPacket p;
    // In a short packet byte 1 is the version, so the two openings stay apart as long as no
    // version equals 'L' (76).
    p.hello = bytes.size() >= 4 && bytes[1] == kLongMagic[1] && bytes[2] == kLongMagic[2] &&
              bytes[3] == kLongMagic[3];
    const std::size_t opening = p.hello ? 9 : 2;
    if (p.hello && bytes.size() < 5) return E::Truncated;
    // Checked before the full length, so that another version's shorter layout is reported as
    // OtherVersion, not Truncated.
    if (bytes[p.hello ? 4 : 1] != kRollbackProtocol) return E::OtherVersion;
    if (bytes.size() < kRollbackHeaderBytes - 2 + opening) return E::Truncated;
    In r{bytes, p.hello ? 5u : 2u};
    if (p.hello) p.build = static_cast<std::uint32_t>(r.Take(4));
    const auto byte = static_cast<std::uint8_t>(r.Take(1));
    const std::uint32_t ahead = byte >> kAheadShift;
    const std::uint8_t flags = byte & kFlagBits;
    if (flags & kSpare) return E::Malformed;
    p.seq = static_cast<std::uint16_t>(r.Take(2));
    if (p.seq == 0) return E::Malformed;  // never sent: an acknowledgement's "none"

    p.ack = static_cast<std::uint16_t>(r.Take(2));
    p.ackDelayMs = static_cast<std::uint8_t>(r.Take(1));
    p.frame = static_cast<std::uint32_t>(r.Take(3));
    p.lead = static_cast<std::int8_t>(static_cast<std::uint8_t>(r.Take(1)));
    const auto heard = static_cast<std::int8_t>(static_cast<std::uint8_t>(r.Take(1)));
    // Frame 3 with heard -5 would wrap to a huge count.
    if (heard < 0 && p.frame < static_cast<std::uint32_t>(-heard)) return E::Malformed;
    p.framesHeard = static_cast<std::uint32_t>(static_cast<std::int64_t>(p.frame) + heard);
    const auto n = static_cast<std::uint32_t>(r.Take(1));
    // Keeps firstFrame from wrapping below 0: frame 10, ahead 2 and 13 intents is refused.
    if (n > kMaxPacketIntents || p.frame + ahead < n || p.frame + ahead > kMaxFrameNumber)
        return E::Malformed;
    p.firstFrame = p.frame + ahead - n;
    // The length the flags and the count promise, but for the start's own.
    std::size_t want = kRollbackHeaderBytes - 2 + opening + width * n;
    // With the short opening, 5 intents of 2 bytes and a hash, the sum is 14 + 10 + 11 = 35.
    if (flags & kStart) want += 1;
    if (flags & kHash) want += 11;
    if (flags & kEnded) want += 1;
    if (bytes.size() < want) return E::Truncated;
    p.intents.resize(n);
    for (IntentCode& c : p.intents) c = static_cast<IntentCode>(r.Take(width));
    if (flags & kStart) {
        const auto len = static_cast<std::size_t>(r.Take(1));
        if (len < 1 || len > kMaxStartBytes) return E::Malformed;
        // The hash and the end's reason follow the start, so the length is checked again before
        // they are read.
        want += len;
        if (bytes.size() < want) return E::Truncated;
        p.start.resize(len);
        for (std::uint8_t& b : p.start) b = static_cast<std::uint8_t>(r.Take(1));
    }
    if (bytes.size() > want) return E::Malformed;
    if (flags & kHash) {
        p.hasHash = true;
        p.hashFrame = static_cast<std::uint32_t>(r.Take(3));
        p.hash = r.Take(8);
    }
    if (flags & kEnded) {
        const auto why = static_cast<std::uint8_t>(r.Take(1));
        // Quit never travels: the partner is told Left.
        if (why == 0 || why > static_cast<std::uint8_t>(RollbackEnd::OtherVersion))
            return E::Malformed;
        p.ended = static_cast<RollbackEnd>(why);
    }
    p.held = flags & kHeld;
    p.started = flags & kStarted;
    if (r.short_) return E::Truncated;
    // Only here is `out` written: a refused packet leaves the caller's as it was.
    out = std::move(p);
    return E::None;
}

}  // namespace rally
