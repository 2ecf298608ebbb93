#include "engine/net/rollback_packet.h"

#include <algorithm>

namespace rally {

namespace {

constexpr std::uint8_t kMagic[2] = {'R', 'B'};
enum Flag : std::uint8_t {
    kHello = 1,
    kStart = 2,
    kHash = 4,
    kHeld = 8,
    kEnded = 16,
    kStarted = 32
};
constexpr std::uint8_t kKnownFlags = 63;
constexpr int kAheadShift = 6;
constexpr std::uint32_t kMostAhead = 3;

// Little-endian fields of any width up to 8 bytes.
struct Out {
    std::vector<std::uint8_t> bytes;
    void Put(std::uint64_t v, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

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
    w.bytes.reserve(kRollbackHeaderBytes + width * n + 4 + 1 + startBytes + 12);
    w.Put(kMagic[0], 1);
    w.Put(kMagic[1], 1);
    w.Put(kRollbackProtocol, 1);
    std::uint8_t flags = 0;
    if (p.hello) flags |= kHello;
    if (startBytes > 0) flags |= kStart;
    if (p.hasHash) flags |= kHash;
    if (p.held) flags |= kHeld;
    if (p.ended != RollbackEnd::None) flags |= kEnded;
    if (p.started) flags |= kStarted;
    const std::uint32_t end = p.firstFrame + static_cast<std::uint32_t>(n);
    const std::uint32_t ahead = end > p.frame ? std::min(end - p.frame, kMostAhead) : 0;
    flags = static_cast<std::uint8_t>(flags | (ahead << kAheadShift));
    w.Put(flags, 1);
    w.Put(p.seq, 2);
    w.Put(p.ack, 2);
    w.Put(p.ackDelayMs, 1);
    w.Put(p.frame, 3);
    w.Put(static_cast<std::uint8_t>(p.lead), 1);
    w.Put(p.framesHeard, 3);
    w.Put(n, 1);
    for (std::size_t i = 0; i < n; ++i) w.Put(p.intents[i], width);
    if (p.hello) w.Put(p.build, 4);
    if (startBytes > 0) {
        w.Put(startBytes, 1);
        for (std::size_t i = 0; i < startBytes; ++i) w.Put(p.start[i], 1);
    }
    if (p.hasHash) {
        w.Put(p.hashFrame, 3);
        w.Put(p.hash, 8);
    }
    if (p.ended != RollbackEnd::None) w.Put(static_cast<std::uint8_t>(p.ended), 1);
    return std::move(w.bytes);
}

RollbackPacketError DecodeRollback(std::span<const std::uint8_t> bytes, std::size_t intentBytes,
                                   RollbackPacket& out) {
    using E = RollbackPacketError;
    const std::size_t width = Width(intentBytes);
    if (bytes.size() > kMaxRollbackPacketBytes) return E::Oversized;
    if (bytes.size() < 3) return E::Truncated;
    if (bytes[0] != kMagic[0] || bytes[1] != kMagic[1]) return E::BadMagic;
    if (bytes[2] != kRollbackProtocol) return E::OtherVersion;
    if (bytes.size() < kRollbackHeaderBytes) return E::Truncated;
    In r{bytes, 3};
    RollbackPacket p;
    const auto byte = static_cast<std::uint8_t>(r.Take(1));
    const std::uint32_t ahead = byte >> kAheadShift;
    const std::uint8_t flags = byte & kKnownFlags;
    p.seq = static_cast<std::uint16_t>(r.Take(2));
    if (p.seq == 0) return E::Malformed;  // never sent: an acknowledgement's "none"

    p.ack = static_cast<std::uint16_t>(r.Take(2));
    p.ackDelayMs = static_cast<std::uint8_t>(r.Take(1));
    p.frame = static_cast<std::uint32_t>(r.Take(3));
    p.lead = static_cast<std::int8_t>(static_cast<std::uint8_t>(r.Take(1)));
    p.framesHeard = static_cast<std::uint32_t>(r.Take(3));
    const auto n = static_cast<std::uint32_t>(r.Take(1));
    if (n > kMaxPacketIntents || p.frame + ahead < n || p.frame + ahead > kMaxFrameNumber)
        return E::Malformed;
    p.firstFrame = p.frame + ahead - n;
    // The length the flags and the count promise, but for the start's own.
    std::size_t want = kRollbackHeaderBytes + width * n;
    if (flags & kHello) want += 4;
    if (flags & kStart) want += 1;
    if (flags & kHash) want += 11;
    if (flags & kEnded) want += 1;
    if (bytes.size() < want) return E::Truncated;
    p.intents.resize(n);
    for (IntentCode& c : p.intents) c = static_cast<IntentCode>(r.Take(width));
    p.hello = flags & kHello;
    if (p.hello) p.build = static_cast<std::uint32_t>(r.Take(4));
    if (flags & kStart) {
        const auto len = static_cast<std::size_t>(r.Take(1));
        if (len < 1 || len > kMaxStartBytes) return E::Malformed;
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
    out = std::move(p);
    return E::None;
}

}  // namespace rally
