#pragma once
// A lockstep session: both peers run the same frames of 1/60 s, each with both
// players' intents for that frame, and only the intents travel.
//
// - The local intent is taken when a frame runs and scheduled `inputDelay()`
//   frames ahead: about half the measured round trip in frames, plus one, 1 to
//   8, moved one frame at a time once a second (a frame whose intent is already
//   set keeps it, so play never jumps).
// - A frame runs only once the partner's intent for it is here; until then the
//   peer stalls (runs no frame) rather than guess, and the time of the stall is
//   lost to the match on that phone: no catching up in a rush.
// - Every packet repeats the local intents the partner has not acknowledged, so
//   a lost one costs nothing while a later one arrives.
// - Once a second each peer sends a hash of the game's state; a mismatch ends
//   the match on both peers.
// - Judged by progress, not by packets: 3 s without a frame that could run
//   for want of the partner's intents is "waiting for the other player"; the
//   time stood still so is a debt that each frame run pays back by its own
//   1/60 s, and a debt of 15 s ends the match with "connection lost". A hold
//   (a page in the background) of 15 s, or holds of 45 s in all in one match,
//   end it the same way. A link that says its partner has gone ends it at once.
// - After a match that came to its end, both may ask for another
//   (`WantAgain`); once both have, the owner starts the next match's session on
//   the same link with `match` one more.
// - Packets that are malformed, of another version or build, duplicated,
//   replayed or outside the accepted frame window are dropped and counted.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "engine/engine.h"
#include "engine/net/link.h"
#include "engine/net/net_play.h"
#include "engine/net/packet.h"

namespace rally {

struct LockstepOptions {
    std::uint32_t build = 0;
    bool host = false;
    NetStart start;           // the host's: seed, arena, choices (the side is set here)
    double silentAfter = 3;   // seconds without a frame: "waiting"
    double lostAfter = 15;    // debt of stood-still seconds, or one hold: "connection lost"
    double heldMost = 45;     // all the holds of one match, either side's
    std::uint32_t match = 0;  // the match of this pairing, from 0
    int hashEvery = 60;       // frames
};

class LockstepSession {
  public:
    static constexpr double kStep = 1.0 / 60.0;
    static constexpr int kMinDelay = 1, kMaxDelay = 8;
    // Frames ahead of the next one whose intents are accepted.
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
        OtherMatch,  // a packet of the last match, or of the next one too soon
        kCount
    };
    struct Stats {
        long frames = 0;       // game frames run
        long stallFrames = 0;  // ticks of 1/60 s that were due a frame and ran none
        std::uint64_t bytesSent = 0, bytesReceived = 0;
        long packetsSent = 0, packetsReceived = 0;
        std::array<long, static_cast<size_t>(Drop::kCount)> dropped{};
        long droppedTotal() const;
    };

    // `sample` gives this peer's intent for a frame about to be scheduled;
    // `hash` the game's state after the frames run so far.
    LockstepSession(Engine& e, Link& link, LockstepOptions o, std::function<Intent()> sample,
                    std::function<std::uint64_t()> hash);

    // One tick of the backend's loop after `realSeconds`: reads the packets in,
    // runs the frames that are due and ready (or, outside a match, one ordinary
    // engine frame), sends a packet.
    void Tick(double realSeconds);
    // The page went to the background or is held behind the veil: the match
    // stands still for both until it is released.
    void SetHeld(bool held);
    // This peer leaves; the partner is told.
    void Leave();
    // After a match that came to its end: this player wants another. The
    // partner is told; `readyAgain()` once both want it.
    void WantAgain();
    bool wantsAgain() const { return again_; }
    bool partnerWantsAgain() const { return partnerAgain_; }
    bool readyAgain() const { return again_ && partnerAgain_; }
    const LockstepOptions& options() const { return opt_; }

    State state() const { return state_; }
    NetEnd ended() const { return ended_; }
    bool inMatch() const { return state_ != State::Joining && state_ != State::Ended; }
    // Ended, and nothing more to send: a backend may let go of the link. After
    // a match that came to its end, only once the partner has acknowledged every
    // intent it needs to get there too (or after the lost time).
    bool settled() const;
    int inputDelay() const { return delay_; }
    // Smoothed round trip in seconds (0 before the first measure).
    double rtt() const { return srtt_; }
    long frame() const { return static_cast<long>(frame_); }
    const Stats& stats() const { return stats_; }
    // For a shell's status line: the text the players see now ("" while playing).
    const std::string& status() const { return engine_.net().status(); }

  private:
    struct Slot {
        bool set = false;
        std::uint32_t frame = 0;
        Intent in;
    };
    void Receive(const std::vector<std::uint8_t>& bytes);
    void Accept(const Packet& p);
    void BeginMatch(const NetStart& s);
    bool Ready() const;
    void RunOne();
    void Schedule();
    void Adapt();
    void CheckHashes();
    void Send();
    void Finish(NetEnd why);
    void UpdateStatus();
    void Count(Drop d) { ++stats_.dropped[static_cast<size_t>(d)]; }

    Engine& engine_;
    Link& link_;
    LockstepOptions opt_;
    std::function<Intent()> sample_;
    std::function<std::uint64_t()> hash_;
    State state_ = State::Joining;
    NetEnd ended_ = NetEnd::None;
    Stats stats_;
    double now_ = 0, acc_ = 0, lastSend_ = -1;
    double lastHeard_ = 0;
    bool heardValid_ = false;
    // Progress: seconds since a frame last ran, the debt of stood-still time,
    // and the match's holds in all.
    double stallRun_ = 0, stallDebt_ = 0, heldTotal_ = 0;
    bool again_ = false, partnerAgain_ = false;
    bool held_ = false, partnerHeld_ = false;
    double heldSince_ = 0, partnerHeldSince_ = 0;
    bool partnerStarted_ = false, partnerEnded_ = false;
    std::optional<NetStart> start_;
    int endPackets_ = 0;
    double endedAt_ = 0;

    std::uint32_t frame_ = 0;       // the next frame to run
    std::uint32_t nextLocal_ = 0;   // the first frame without a local intent
    std::uint32_t localAcked_ = 0;  // local frames the partner has, in a row from 0
    std::uint32_t remoteHeard_ = 0;
    std::array<Slot, kWindow> local_{}, remote_{};
    int delay_ = 4;

    // Sequence numbers, for duplicates, replays and the round trip.
    std::uint32_t seq_ = 0;
    std::uint32_t highestSeq_ = 0;
    std::uint64_t seenMask_ = 0;  // bit i: highestSeq_ - i was seen
    double heardAt_ = 0;          // when highestSeq_ came in
    std::uint32_t highestAck_ = 0;
    std::array<double, 256> sentAt_{};
    double srtt_ = 0, rttvar_ = 0;

    std::map<std::uint32_t, std::uint64_t> ownHashes_, partnerHashes_;
    std::uint32_t lastHashFrame_ = 0;
    std::uint64_t lastHash_ = 0;
    int hashSends_ = 0;
};

}  // namespace rally
