#pragma once
// The rollback session's packets: a small binary format, little-endian, sent
// about 30 times a second, each carrying every intent the partner may still
// lack. Frame numbers take 24 bits (77 hours of frames).
//
// A packet opens in one of two ways. The first ones, until the partner has
// taken one, say who sends them, in the way the lockstep session's packets
// open, so that a build of either kind tells the other "another version":
//
//   0  "RLYN"
//   4  u8  protocol version (kRollbackProtocol)
//   5  u32 build (two builds never pair)
//
// and every later one in two bytes:
//
//   0  "R"
//   1  u8  protocol version
//
// Then, from byte 9 or 2:
//
//   +0  u8  flags: 1 (none), 2 start, 4 hash, 8 held, 16 ended, 32 started; the
//           top two bits: how far past the sender's next frame its intents reach
//   +1  u16 sequence number (wraps; read against the highest heard)
//   +3  u16 highest sequence number heard
//   +5  u8  milliseconds between hearing it and sending this
//   +6  u24 the sender's next frame to run
//   +9  i8  the sender's lead: frames it runs ahead of the receiver, as it sees it
//  +10  i8  the receiver's frames the sender has heard in a row from frame 0,
//           less the sender's next frame (a sender never runs more than 8 frames
//           past what it heard, nor hears more than a few past what it ran)
//  +11  u8  number of intents, 0 to kMaxPacketIntents, for the frames just
//           before where they reach
//  +12  intents, `intentBytes` each (the game's encoding)
//      [start]   u8 length 1 to kMaxStartBytes, the game's start
//      [hash]    u24 frame, u64 hash of the state after it
//      [ended]   u8 why (RollbackEnd)
//
// Decode checks the exact length and every field's range; what it cannot
// judge (an intent or a start the game would refuse, a frame outside the
// session's window) is the session's to check.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rally {

// Version 1 is the lockstep session's.
inline constexpr std::uint8_t kRollbackProtocol = 2;
inline constexpr std::size_t kMaxPacketIntents = 64;
inline constexpr std::size_t kMaxIntentBytes = 4;
inline constexpr std::size_t kMaxStartBytes = 32;
inline constexpr std::size_t kRollbackHeaderBytes = 14;  // the short opening's
inline constexpr std::size_t kMaxRollbackPacketBytes =
    kRollbackHeaderBytes + 7 + kMaxIntentBytes * kMaxPacketIntents + 1 + kMaxStartBytes + 11 + 1;
inline constexpr std::uint32_t kMaxFrameNumber = (1u << 24) - 1;
// What the browser's transport adds to each packet on the wire: IPv4 20, UDP 8,
// a DTLS 1.2 record with AES-GCM 37, SCTP's common header 12 and DATA chunk 16,
// half a SACK chunk (one rides on every second packet) 8, and padding. IPv6
// adds 20 more.
inline constexpr std::size_t kWireOverheadBytes = 104;

// An intent as the game encodes it, in the session's `intentBytes` low bytes.
using IntentCode = std::uint32_t;

// Why a session ended. Quit is this peer leaving; its partner is told Left.
enum class RollbackEnd : std::uint8_t { None = 0, Lost, Desync, Left, OtherVersion, Quit };

struct RollbackPacket {
    std::uint16_t seq = 0;
    std::uint16_t ack = 0;
    std::uint8_t ackDelayMs = 0;
    std::uint32_t frame = 0;
    std::int8_t lead = 0;
    std::uint32_t framesHeard = 0;
    // The intents are for firstFrame on; they end at most 3 frames past `frame`.
    std::uint32_t firstFrame = 0;
    std::vector<IntentCode> intents;
    bool hello = false;  // the long opening, with the build
    std::uint32_t build = 0;
    std::vector<std::uint8_t> start;  // empty: none
    bool hasHash = false;
    std::uint32_t hashFrame = 0;
    std::uint64_t hash = 0;
    bool held = false;
    bool started = false;  // the sender plays the match
    RollbackEnd ended = RollbackEnd::None;
};

enum class RollbackPacketError {
    None,
    Oversized,
    Truncated,  // shorter than its fields say
    BadMagic,
    OtherVersion,
    Malformed,  // a field out of its range, or bytes left over
};

// `intentBytes`: 1 to kMaxIntentBytes; intents wider than that are cut.
std::vector<std::uint8_t> EncodeRollback(const RollbackPacket& p, std::size_t intentBytes);
RollbackPacketError DecodeRollback(std::span<const std::uint8_t> bytes, std::size_t intentBytes,
                                   RollbackPacket& out);

}  // namespace rally
