/*
 * Turns a Packet into bytes and back. Encode writes the fields through Writer, and Decode takes
 * them in the same order through Reader, so a change of layout has to be made in both, along with
 * the sizes each adds up. Decode fills a packet of its own and hands it over only once every check
 * has passed.
 */
#include "engine/net/packet.h"

#include <cmath>
#include <cstring>

namespace rally {

namespace {

constexpr std::uint8_t kMagic[4] = {'R', 'L', 'Y', 'N'};
// The hash, start and ended bits say which optional sections follow the inputs, in that order; the
// others carry their whole meaning in the bit.
enum Flag : std::uint8_t {
    kHash = 1,
    kStart = 2,
    kHeld = 4,
    kEnded = 8,
    kStarted = 16,
    kAgain = 32,
    kOddMatch = 64
};
// The sum of the flags above, 1 to 64. A new flag must be added here too, or Decode refuses
// packets that set it.
constexpr std::uint8_t kKnownFlags = 127;
constexpr int kMaxArenaSide = 16384;

// Shifts put the low byte first whatever the machine's own byte order: U16(0x1234) appends 0x34,
// then 0x12.
struct Writer {
    std::vector<std::uint8_t> out;
    void U8(std::uint8_t v) { out.push_back(v); }
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    void U64(std::uint64_t v) {
        U32(static_cast<std::uint32_t>(v));
        U32(static_cast<std::uint32_t>(v >> 32));
    }
};

// A read past the end gives 0 and sets `short_`, which stays set, so a caller can read many fields
// and check once.
struct Reader {
    std::span<const std::uint8_t> in;
    std::size_t at = 0;
    bool short_ = false;
    std::uint8_t U8() {
        if (at >= in.size()) {
            short_ = true;
            return 0;
        }
        return in[at++];
    }
    std::uint16_t U16() {
        // The low half is read in a statement of its own: within one expression the two reads
        // could happen in either order.
        std::uint16_t lo = U8();
        return static_cast<std::uint16_t>(lo | (U8() << 8));
    }
    std::uint32_t U32() {
        std::uint32_t lo = U16();
        return lo | (static_cast<std::uint32_t>(U16()) << 16);
    }
    std::uint64_t U64() {
        std::uint64_t lo = U32();
        return lo | (static_cast<std::uint64_t>(U32()) << 32);
    }
};

}  // namespace

const char* PacketErrorName(PacketError e) {
    switch (e) {
        case PacketError::None:
            return "none";
        case PacketError::Oversized:
            return "oversized";
        case PacketError::Truncated:
            return "truncated";
        case PacketError::BadMagic:
            return "bad magic";
        case PacketError::OtherVersion:
            return "other version";
        case PacketError::OtherBuild:
            return "other build";
        case PacketError::Malformed:
            return "malformed";
    }
    return "?";
}

std::vector<std::uint8_t> Encode(const Packet& p) {
    Writer w;
    // 35 is room for all the optional sections: 12 for the hash, 22 for the start, 1 for the end.
    w.out.reserve(kHeaderBytes + 3 * p.inputs.size() + 35);
    for (std::uint8_t m : kMagic) w.U8(m);
    w.U8(kProtocol);
    std::uint8_t flags = 0;
    if (p.hasHash) flags |= kHash;
    if (p.hasStart) flags |= kStart;
    if (p.held) flags |= kHeld;
    if (p.ended != NetEnd::None) flags |= kEnded;
    if (p.started) flags |= kStarted;
    if (p.again) flags |= kAgain;
    // Match 3 sets the bit and is decoded as 1, so compare parities, not match numbers.
    if (p.match % 2) flags |= kOddMatch;
    w.U8(flags);
    w.U32(p.build);
    w.U32(p.seq);
    w.U32(p.ack);
    w.U8(p.ackDelayMs);
    w.U32(p.framesHeard);
    w.U32(p.firstFrame);
    // Inputs past kMaxInputs are left off the end; the first ones, counted from `firstFrame`, are
    // kept.
    const std::size_t n = p.inputs.size() < kMaxInputs ? p.inputs.size() : kMaxInputs;
    w.U8(static_cast<std::uint8_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        w.U8(static_cast<std::uint8_t>(p.inputs[i].kind));
        // The unsigned cast keeps the bits of a negative value: -1 travels as 0xFFFF and Decode's
        // cast back gives -1.
        w.U16(static_cast<std::uint16_t>(p.inputs[i].milli));
    }
    if (p.hasHash) {
        w.U32(p.hashFrame);
        w.U64(p.hash);
    }
    if (p.hasStart) {
        w.U64(p.start.seed);
        w.U16(static_cast<std::uint16_t>(p.start.arena.width));
        w.U16(static_cast<std::uint16_t>(p.start.arena.height));
        w.U16(static_cast<std::uint16_t>(std::lround(p.start.arena.density * 100)));
        for (std::uint8_t c : p.start.choices) w.U8(c);
    }
    if (p.ended != NetEnd::None) w.U8(static_cast<std::uint8_t>(p.ended));
    // `w.out` is a member, so without the move it would be copied.
    return std::move(w.out);
}

PacketError Decode(std::span<const std::uint8_t> bytes, std::uint32_t build, Packet& out) {
    if (bytes.size() > kMaxPacketBytes) return PacketError::Oversized;
    // Six bytes cover the magic, version and flags. The version is judged before the full header
    // length, so a shorter packet of another version is still reported as OtherVersion.
    if (bytes.size() < 6) return PacketError::Truncated;
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return PacketError::BadMagic;
    if (bytes[4] != kProtocol) return PacketError::OtherVersion;
    if (bytes.size() < kHeaderBytes) return PacketError::Truncated;
    Reader r{bytes, 5};
    Packet p;
    const std::uint8_t flags = r.U8();
    p.build = r.U32();
    // Checked before the flags and the rest, so another build's packet is named as such even if
    // its fields would not pass here.
    if (p.build != build) return PacketError::OtherBuild;
    if (flags & ~kKnownFlags) return PacketError::Malformed;
    p.seq = r.U32();
    p.ack = r.U32();
    p.ackDelayMs = r.U8();
    p.framesHeard = r.U32();
    p.firstFrame = r.U32();
    const std::size_t n = r.U8();
    if (n > kMaxInputs || p.seq == 0) return PacketError::Malformed;
    // The length must match exactly. Two inputs and a hash make 28 + 6 + 12 = 46 bytes: 45 is
    // Truncated, 47 Malformed.
    std::size_t want = kHeaderBytes + 3 * n;
    if (flags & kHash) want += 12;
    if (flags & kStart) want += 22;
    if (flags & kEnded) want += 1;
    if (bytes.size() < want) return PacketError::Truncated;
    if (bytes.size() > want) return PacketError::Malformed;
    // Frame numbers stay far from wrapping: a day of play is five million.
    if (p.firstFrame > (1u << 30) || p.framesHeard > (1u << 30)) return PacketError::Malformed;
    p.inputs.resize(n);
    for (Intent& in : p.inputs) {
        const std::uint8_t kind = r.U8();
        if (kind > static_cast<std::uint8_t>(Intent::Kind::Velocity)) return PacketError::Malformed;
        in.kind = static_cast<Intent::Kind>(kind);
        in.milli = static_cast<std::int16_t>(r.U16());
        // None has a single encoding, with a zero value.
        if (in.kind == Intent::Kind::None && in.milli != 0) return PacketError::Malformed;
    }
    if (flags & kHash) {
        p.hasHash = true;
        p.hashFrame = r.U32();
        p.hash = r.U64();
    }
    if (flags & kStart) {
        p.hasStart = true;
        p.start.seed = r.U64();
        p.start.arena.width = r.U16();
        p.start.arena.height = r.U16();
        const int density = r.U16();
        // Density is still in hundredths here: 25 to 1600 means 0.25 to 16 pixels per point.
        if (p.start.arena.width < 1 || p.start.arena.height < 1 ||
            p.start.arena.width > kMaxArenaSide || p.start.arena.height > kMaxArenaSide ||
            density < 25 || density > 1600)
            return PacketError::Malformed;
        p.start.arena.density = static_cast<float>(density) / 100.0f;
        for (std::uint8_t& c : p.start.choices) c = r.U8();
    }
    if (flags & kEnded) {
        const std::uint8_t why = r.U8();
        // Quit lies past OtherVersion and is refused: a peer that quits is reported to its partner
        // as Left.
        if (why == 0 || why > static_cast<std::uint8_t>(NetEnd::OtherVersion))
            return PacketError::Malformed;
        p.ended = static_cast<NetEnd>(why);
    }
    p.held = flags & kHeld;
    p.started = flags & kStarted;
    p.again = flags & kAgain;
    p.match = (flags & kOddMatch) ? 1 : 0;
    // The length check already covers these reads; this catches a section whose size there and
    // reads here disagree.
    if (r.short_) return PacketError::Truncated;
    // The only write to `out`: after any refusal the caller's packet is unchanged.
    out = std::move(p);
    return PacketError::None;
}

}  // namespace rally
