#pragma once
// The lockstep session's packets: a small binary format, little-endian.
//
//   0  magic "RLYN"
//   4  u8  protocol version (kProtocol)
//   5  u8  flags: 1 hash, 2 start, 4 held, 8 ended, 16 started, 32 again (the
//          sender wants another match), 64 an odd-numbered match of the pairing
//   6  u32 build id (two builds of the game never pair)
//  10  u32 sequence number, from 1
//  14  u32 highest sequence number heard (0: none yet)
//  18  u8  milliseconds that packet was held before this one answered it
//  19  u32 partner frames heard in a row, from frame 0 (their inputs acknowledged)
//  23  u32 frame of the first input
//  27  u8  number of inputs, 0 to kMaxInputs
//  28  inputs, 3 bytes each: u8 kind (0 none, 1 target, 2 velocity), i16 thousandths
//      [hash]  u32 frame, u64 hash of the game's state after that frame
//      [start] u64 seed, u16 arena width, u16 height, u16 density in hundredths,
//              8 bytes of the game's choices
//      [ended] u8 why (NetEnd)
//
// Decode checks every field and the exact length; anything else is refused
// with the reason, and the packet is never acted on.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/net/net_play.h"

namespace rally {

inline constexpr std::uint8_t kProtocol = 1;
inline constexpr std::size_t kMaxInputs = 64;
inline constexpr std::size_t kHeaderBytes = 28;
inline constexpr std::size_t kMaxPacketBytes = kHeaderBytes + 3 * kMaxInputs + 12 + 22 + 1;

struct Packet {
    std::uint32_t build = 0;
    std::uint32_t seq = 0;
    std::uint32_t ack = 0;
    std::uint8_t ackDelayMs = 0;
    std::uint32_t framesHeard = 0;
    std::uint32_t firstFrame = 0;
    std::vector<Intent> inputs;
    bool hasHash = false;
    std::uint32_t hashFrame = 0;
    std::uint64_t hash = 0;
    bool hasStart = false;
    NetStart start;  // side unused: the host is always on the left
    bool held = false;
    bool started = false;  // the sender has the start and plays
    bool again = false;    // the sender's match has ended and it wants another
    // The match of the pairing, from 0; only whether it is odd travels, so that a
    // packet of the last match still on its way is told from the next one's.
    std::uint32_t match = 0;
    NetEnd ended = NetEnd::None;
};

enum class PacketError {
    None,
    Oversized,
    Truncated,  // shorter than its fields say
    BadMagic,
    OtherVersion,
    OtherBuild,
    Malformed,  // a field out of its range, or bytes left over
};
const char* PacketErrorName(PacketError e);

std::vector<std::uint8_t> Encode(const Packet& p);
// `build` is ours: a packet of another build is refused as OtherBuild.
PacketError Decode(std::span<const std::uint8_t> bytes, std::uint32_t build, Packet& out);

}  // namespace rally
