#pragma once
// A rollback session: two peers run the same frames of 1/60 s, each frame a
// pure function of the state before it and both sides' intents, and only the
// intents travel. Nothing here knows the game: intents are small codes the
// game defines (`intentBytes` each), and the game's state is bytes it saves
// and loads through the callbacks of `RollbackGame`.
//
// - The local intent is taken when a frame runs and applies to that frame or
//   up to two later (`localDelay()`: more when the round trip is long, so that
//   fewer frames are guessed).
// - The partner's intent for a frame not yet heard is guessed: its last one
//   heard, repeated. When the real one comes and differs, the session loads the
//   state before the first wrong frame and runs again to the present with what
//   is known. Past 8 guessed frames a peer stalls (runs no frame).
// - A frame whose two intents are both real is confirmed, once, in order: the
//   game hears of it with the state after it (for its sounds, traces and
//   recordings, which belong to confirmed frames only).
// - About 30 packets a second each way, each with the local intents the partner
//   may lack: the new ones, those of the last packets, and any unacknowledged
//   for longer than a round trip.
// - Every 30th confirmed frame's state hash goes to the partner; a mismatch
//   ends the match on both peers.
// - The peers keep their frames level: the one that runs ahead of the other
//   waits a tick now and then.
// - Time without progress: a peer that could not run a frame for 3 s is
//   waiting, for 15 s has lost the partner. A hold (a page in the background)
//   stands both still, at most 15 s at a time and `holdBudget` in a match.
// - Packets are data: every field is checked and a packet that fails is
//   dropped and counted by its reason, never acted on.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "engine/net/link.h"
#include "engine/net/rollback_packet.h"

namespace rally {

// One run of a frame.
struct RollbackFrame {
    std::uint32_t frame = 0;
    std::array<IntentCode, 2> intents{};  // by side: 0 the host's, 1 the guest's
    bool final = false;                   // both intents real: this run stands
    bool again = false;                   // the frame ran before (a rollback)
};

// A frame whose outcome stands, told once, in order.
struct ConfirmedFrame {
    std::uint32_t frame = 0;
    std::array<IntentCode, 2> intents{};
    std::span<const std::uint8_t> state;  // the state after it, as the game saved it
};

// The game's side of a session.
struct RollbackGame {
    // The match begins at frame 0 from the host's start; `side` is this peer's.
    std::function<void(std::span<const std::uint8_t> start, int side)> begin;
    // The state now, as bytes (`out` holds the last save's, to reuse), and back.
    std::function<void(std::vector<std::uint8_t>& out)> save;
    std::function<void(std::span<const std::uint8_t> state)> load;
    // Runs one frame from the state now.
    std::function<void(const RollbackFrame&)> advance;
    std::function<void(const ConfirmedFrame&)> confirmed;
    // This peer's intent now.
    std::function<IntentCode()> sample;
    // Optional: whether a partner's intent or start is one the game could
    // have sent (others are dropped); the hash of a confirmed frame's state,
    // asked after `confirmed` has heard of it (default: FNV-1a of `state`).
    std::function<bool(IntentCode)> validIntent;
    std::function<bool(std::span<const std::uint8_t>)> validStart;
    std::function<std::uint64_t(const ConfirmedFrame&)> hash;
};

struct RollbackOptions {
    std::uint32_t build = 0;
    bool host = false;
    std::vector<std::uint8_t> start;  // the host's, 1 to kMaxStartBytes
    std::size_t intentBytes = 2;      // 1 to kMaxIntentBytes
    IntentCode idle = 0;              // a side's intent before its first
    double waitingAfter = 3, lostAfter = 15;
    double holdBudget = 60;  // seconds of holds in a match, both sides'
    int hashEvery = 30;      // confirmed frames
    double sendEvery = 1.0 / 30;
    // Tests: after every frame, roll back 1 to 8 frames (drawn from this
    // seed) and run them again, to show that a frame run again is the same.
    std::uint64_t forceRollbackSeed = 0;
    // Tests: guess nothing, and so never roll back: run a frame only once the
    // partner's intent for it is here.
    bool neverGuess = false;
};

class RollbackSession {
  public:
    static constexpr double kStep = 1.0 / 60.0;
    static constexpr std::uint32_t kMaxGuess = 8;  // frames run on guesses
    static constexpr int kMaxLocalDelay = 2;
    // Frames ahead of the next one whose intents are taken.
    static constexpr std::uint32_t kWindow = 64;

    enum class State { Joining, Playing, Waiting, Held, PartnerHeld, Ended };
    enum class Drop {
        Oversized,
        Truncated,
        BadMagic,
        OtherVersion,
        OtherBuild,
        Malformed,
        Duplicate,
        Replayed,
        OutOfWindow,
        Unexpected,
        BadIntent,
        BadStart,
        kCount
    };
    struct Stats {
        long frames = 0;         // frames run the first time
        long framesAgain = 0;    // runs of frames after a rollback
        long rollbacks = 0;      // forced ones included
        long deepest = 0;        // frames of the deepest rollback
        long stallTicks = 0;     // ticks due a frame that ran none
        long levelTicks = 0;     // ticks waited to keep level with the partner
        long guessedFrames = 0;  // first runs with a guessed intent
        long packetsSent = 0, packetsReceived = 0;
        std::uint64_t bytesSent = 0, bytesReceived = 0;
        std::array<long, static_cast<std::size_t>(Drop::kCount)> dropped{};
        long droppedTotal() const;
        // What the transport carries for them, its headers included.
        std::uint64_t wireBytesSent() const {
            return bytesSent + static_cast<std::uint64_t>(packetsSent) * kWireOverheadBytes;
        }
    };

    RollbackSession(Link& link, RollbackOptions o, RollbackGame game);

    // One tick of the backend's loop after `realSeconds`: takes the packets
    // in, rolls back if a guess was wrong, runs the frames that are due, sends.
    void Tick(double realSeconds);
    // The page went to the background or is held behind the veil.
    void SetHeld(bool held);
    // This peer leaves; the partner is told.
    void Leave();
    // The game's match came to its end on the frame just confirmed (call it
    // from `confirmed`): no more frames; the partner still gets every intent
    // it needs to get there too.
    void Complete();

    State state() const { return state_; }
    RollbackEnd ended() const { return ended_; }
    bool inMatch() const { return state_ != State::Joining && state_ != State::Ended; }
    // Ended, and nothing more to send: the link may go.
    bool settled() const;
    std::uint32_t frame() const { return frame_; }  // the next to run
    std::uint32_t confirmedFrames() const { return confirmed_; }
    int localDelay() const { return delay_; }
    double rtt() const { return srtt_; }  // smoothed, seconds; 0 before a measure
    const Stats& stats() const { return stats_; }

  private:
    struct Slot {
        bool set = false;
        std::uint32_t frame = 0;
        IntentCode code = 0;
    };
    struct Saved {
        bool valid = false;
        std::uint32_t frame = 0;
        std::vector<std::uint8_t> bytes;
    };
    static constexpr std::size_t kRing = 128;
    static constexpr std::size_t kStates = 2 * kMaxGuess + 2;

    void Receive(const std::vector<std::uint8_t>& bytes);
    bool Check(const RollbackPacket& p);
    void Accept(const RollbackPacket& p);
    void BeginMatch();
    void UpdateTimers(double realSeconds);
    bool CanRun() const;
    void RunNext();
    void RunFrame(std::uint32_t f, bool again);
    void RollBackTo(std::uint32_t f);
    void SaveCurrent();
    void Confirm();
    void Schedule();
    void Adapt();
    void CheckHashes();
    void Send();
    void Finish(RollbackEnd why);
    IntentCode Guess(std::uint32_t f) const;
    void Count(Drop d) { ++stats_.dropped[static_cast<std::size_t>(d)]; }

    Link& link_;
    RollbackOptions opt_;
    RollbackGame game_;
    int side_ = 0;
    State state_ = State::Joining;
    RollbackEnd ended_ = RollbackEnd::None;
    Stats stats_;
    double now_ = 0, acc_ = 0, nextSend_ = 0;
    double lastHeard_ = 0, stalledFor_ = 0;
    bool heardValid_ = false, helloHeard_ = false;
    bool held_ = false, partnerHeld_ = false;
    double holdFor_ = 0, holdsUsed_ = 0;
    bool begun_ = false, partnerStarted_ = false, partnerEnded_ = false;
    std::vector<std::uint8_t> start_;
    int endPackets_ = 0;
    double endedAt_ = 0;
    std::uint32_t completeAt_ = 0;  // frames the partner needs of ours, after Complete

    std::uint32_t frame_ = 0;       // the next frame to run
    std::uint32_t confirmed_ = 0;   // frames confirmed
    std::uint32_t nextLocal_ = 0;   // the first frame without a local intent
    std::uint32_t localAcked_ = 0;  // local frames the partner has, in a row from 0
    std::uint32_t remoteHeard_ = 0;
    std::optional<std::uint32_t> firstWrong_;
    std::array<Slot, kRing> local_{}, remote_{}, used_{};
    std::array<int, kRing> sendCount_{};
    std::array<double, kRing> lastSentAt_{};
    std::array<Saved, kStates> states_{};
    bool currentSaved_ = false;  // the state now is states_ of frame_
    int delay_ = kMaxLocalDelay;
    std::mt19937_64 force_;

    // Keeping level: how far each peer sees itself ahead of the other.
    double lead_ = 0, partnerLead_ = 0;
    std::uint32_t nextLevel_ = 0;

    // Sequence numbers, for duplicates, replays and the round trip.
    std::uint32_t seq_ = 0;
    std::uint32_t highestSeq_ = 0;
    std::uint64_t seenMask_ = 0;  // bit i: highestSeq_ - i was seen
    double heardAt_ = 0;
    std::uint32_t highestAck_ = 0;
    std::array<double, 256> sentAt_{};
    double srtt_ = 0, rttvar_ = 0;

    std::map<std::uint32_t, std::uint64_t> ownHashes_, partnerHashes_;
    std::uint32_t lastHashFrame_ = 0;
    std::uint64_t lastHash_ = 0;
    int hashSends_ = 0;
};

}  // namespace rally
