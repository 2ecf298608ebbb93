#include "engine/net/lockstep.h"

#include <algorithm>
#include <cmath>

namespace rally {

namespace {
constexpr double kEps = 1e-9;
// A tick runs the frames its own time is due, up to this many (a display
// slower than 60 Hz, a hitch), and owes nothing after a stall: the stalled
// phone loses that time, which moves the two phones' frames apart just enough
// for the partner's intents to come in time. (Catching up would bring them
// back to the edge, and stall them again.)
constexpr int kMostPerTick = 4;
// Packets that carry a hash or an end, so that a loss or two cost nothing.
constexpr int kHashRepeats = 10;
constexpr int kEndPackets = 30;
constexpr size_t kKeptHashes = 8;
}  // namespace

long LockstepSession::Stats::droppedTotal() const {
    long n = 0;
    for (long d : dropped) n += d;
    return n;
}

LockstepSession::LockstepSession(Engine& e, Link& link, LockstepOptions o,
                                 std::function<Intent()> sample,
                                 std::function<std::uint64_t()> hash)
    : engine_(e), link_(link), opt_(o), sample_(std::move(sample)), hash_(std::move(hash)) {
    if (opt_.hashEvery < 1) opt_.hashEvery = 60;
    // Both peers use the density as it travels.
    opt_.start.arena.density = std::round(opt_.start.arena.density * 100) / 100;
    opt_.start.side = 0;
}

void LockstepSession::Tick(double realSeconds) {
    if (!(realSeconds >= 0) || !std::isfinite(realSeconds)) realSeconds = 0;
    now_ += realSeconds;
    if (opt_.host && state_ == State::Joining && !start_) BeginMatch(opt_.start);

    std::vector<std::uint8_t> bytes;
    // After a match that came to its end, the partner still speaks: its
    // acknowledgements say when it has every intent it needs to reach that end
    // too, and it may ask for another match.
    while ((state_ != State::Ended || ended_ == NetEnd::None) && link_.Receive(bytes))
        Receive(bytes);

    // A partner that has gone is told at once, whatever was still owed.
    if (const NetEnd gone = link_.closed(); gone != NetEnd::None && state_ != State::Ended) {
        Finish(gone);
        engine_.RunFrame(realSeconds);
        return;
    }

    if (state_ == State::Ended || state_ == State::Joining) {
        if (state_ == State::Joining && !heardValid_ && now_ >= opt_.lostAfter)
            Finish(NetEnd::Lost);
        Send();
        engine_.RunFrame(realSeconds);
        return;
    }

    const bool holding = held_ || partnerHeld_;
    if (holding) {
        acc_ = 0;  // a hold is no debt
        heldTotal_ += realSeconds;
    } else {
        // A display faster than 60 Hz keeps its fractions of a frame; one slower
        // runs up to kMostPerTick frames a tick.
        acc_ = std::min(acc_ + realSeconds, kMostPerTick * kStep);
        int ran = 0;
        while (acc_ + kEps >= kStep && ran < kMostPerTick && Ready() && state_ != State::Ended) {
            RunOne();
            acc_ -= kStep;
            ++ran;
        }
        // A stall is no debt to run later: the frames due are dropped, the
        // fraction kept.
        const bool stalled = acc_ + kEps >= kStep;
        if (stalled) acc_ = std::max(0.0, acc_ - kStep * std::floor((acc_ + kEps) / kStep));
        // Progress, whatever packets come: a frame due that could not run adds
        // its time to the debt, a frame run pays its own back.
        if (ran > 0) {
            stallRun_ = 0;
            stallDebt_ = std::max(0.0, stallDebt_ - ran * kStep);
        } else if (stalled) {
            if (stallRun_ < opt_.silentAfter) ++stats_.stallFrames;
            stallRun_ += realSeconds;
            stallDebt_ += realSeconds;
        }
    }
    if (state_ == State::Ended) return;

    if (stallDebt_ >= opt_.lostAfter - kEps || (held_ && now_ - heldSince_ >= opt_.lostAfter) ||
        (partnerHeld_ && now_ - partnerHeldSince_ >= opt_.lostAfter) ||
        heldTotal_ >= opt_.heldMost - kEps) {
        Finish(NetEnd::Lost);
        Send();
        return;
    }
    if (held_)
        state_ = State::Held;
    else if (partnerHeld_)
        state_ = State::PartnerHeld;
    else if (stallRun_ >= opt_.silentAfter - kEps)
        state_ = State::Waiting;
    else
        state_ = State::Playing;
    UpdateStatus();
    Send();
}

void LockstepSession::SetHeld(bool held) {
    if (held == held_) return;
    held_ = held;
    heldSince_ = now_;
    if (state_ != State::Ended && state_ != State::Joining) {
        lastSend_ = -1;  // tell the partner at once
        Send();
    }
}

void LockstepSession::Leave() {
    if (state_ == State::Ended) return;
    Finish(NetEnd::Quit);
    Send();
}

void LockstepSession::WantAgain() {
    if (state_ != State::Ended || ended_ != NetEnd::None || again_) return;
    again_ = true;
    lastSend_ = -1;  // tell the partner at once
    Send();
}

bool LockstepSession::settled() const {
    if (state_ != State::Ended) return false;
    if (link_.closed() != NetEnd::None) return true;  // no one to send to
    if (ended_ == NetEnd::OtherVersion) return true;
    if (ended_ != NetEnd::None) return endPackets_ <= 0;
    // A match that came to its end: the partner, perhaps frames behind, needs
    // every intent up to the last frame to reach the same end. They go again
    // until it says it has them (as long as a partner is given to answer).
    return (endPackets_ <= 0 && (localAcked_ >= frame_ || partnerEnded_)) ||
           now_ - endedAt_ >= opt_.lostAfter;
}

void LockstepSession::UpdateStatus() {
    NetNotice n = NetNotice::None;
    if (state_ == State::Waiting) n = NetNotice::Waiting;
    if (state_ == State::PartnerHeld) n = NetNotice::PartnerHeld;
    if (state_ == State::Held) n = NetNotice::Held;
    if (engine_.net().notice() != n) engine_.net().Tell(n);
}

void LockstepSession::BeginMatch(const NetStart& s) {
    start_ = s;
    start_->side = opt_.host ? 0 : 1;
    state_ = State::Playing;
    lastHeard_ = now_;
    acc_ = 0;
    // The first frames of both sides are known to both: nothing asked yet.
    for (std::uint32_t f = 0; f < static_cast<std::uint32_t>(delay_); ++f)
        local_[f % kWindow] = Slot{true, f, Intent{}};
    nextLocal_ = static_cast<std::uint32_t>(delay_);
    engine_.net().Start(*start_);
}

void LockstepSession::Receive(const std::vector<std::uint8_t>& bytes) {
    stats_.bytesReceived += bytes.size();
    ++stats_.packetsReceived;
    Packet p;
    switch (Decode(bytes, opt_.build, p)) {
        case PacketError::None:
            break;
        case PacketError::Oversized:
            Count(Drop::Oversized);
            return;
        case PacketError::Truncated:
            Count(Drop::Truncated);
            return;
        case PacketError::BadMagic:
            Count(Drop::BadMagic);
            return;
        case PacketError::OtherVersion:
        case PacketError::OtherBuild:
            Count(bytes[4] != kProtocol ? Drop::OtherVersion : Drop::OtherBuild);
            // A partner we never heard in our own version runs another one.
            if (!heardValid_) Finish(NetEnd::OtherVersion);
            return;
        case PacketError::Malformed:
            Count(Drop::Malformed);
            return;
    }
    // A packet of another match of this pairing: of the last one, still on its
    // way, or of the next, which the partner has begun because both wanted it.
    if (p.match != opt_.match % 2) {
        if (state_ == State::Ended && ended_ == NetEnd::None && again_)
            partnerAgain_ = true;
        else
            Count(Drop::OtherMatch);
        return;
    }
    // Sequence numbers: each is taken once, and only within the last 64.
    if (p.seq > highestSeq_) {
        const std::uint32_t shift = p.seq - highestSeq_;
        seenMask_ = shift >= 64 ? 0 : seenMask_ << shift;
        // A jump this far ahead of what we heard is no packet of our partner's.
        if (heardValid_ && shift > 1u << 20) {
            Count(Drop::OutOfWindow);
            return;
        }
    } else {
        const std::uint32_t back = highestSeq_ - p.seq;
        if (back >= 64) {
            Count(Drop::Replayed);
            return;
        }
        if (seenMask_ & (std::uint64_t{1} << back)) {
            Count(Drop::Duplicate);
            return;
        }
    }
    // Claims about what we sent must be about what we did send.
    const std::uint32_t firstUnknown = frame_ + kWindow;
    if (p.ack > seq_ || p.framesHeard > nextLocal_ ||
        (!p.inputs.empty() && p.firstFrame + p.inputs.size() > firstUnknown) ||
        (p.hasHash && p.hashFrame > firstUnknown)) {
        Count(Drop::OutOfWindow);
        return;
    }
    if ((p.hasStart && opt_.host) || (!opt_.host && !start_ && !p.hasStart) ||
        (p.hasStart && start_ && !opt_.host &&
         !(p.start.seed == start_->seed && p.start.arena == start_->arena &&
           p.start.choices == start_->choices))) {
        Count(Drop::Unexpected);
        return;
    }
    // Taken: mark it seen.
    if (p.seq > highestSeq_) {
        highestSeq_ = p.seq;
        seenMask_ |= 1;
        heardAt_ = now_;
    } else {
        seenMask_ |= std::uint64_t{1} << (highestSeq_ - p.seq);
    }
    Accept(p);
}

void LockstepSession::Accept(const Packet& p) {
    heardValid_ = true;
    lastHeard_ = now_;
    if (p.ended != NetEnd::None) {
        partnerEnded_ = true;  // it wants nothing more of ours
        Finish(p.ended == NetEnd::Quit ? NetEnd::Left : p.ended);
        return;
    }
    if (p.again) {
        partnerAgain_ = true;
        if (state_ == State::Ended) {  // both at the end: only what it has of ours matters
            localAcked_ = std::max(localAcked_, p.framesHeard);
            return;
        }
    }
    if (p.hasStart && !start_) BeginMatch(p.start);
    if (p.started) partnerStarted_ = true;
    if (p.held != partnerHeld_) {
        partnerHeld_ = p.held;
        partnerHeldSince_ = now_;
    }
    // The round trip, from the newest packet of ours it answers.
    if (p.ack > highestAck_) {
        highestAck_ = p.ack;
        if (seq_ - p.ack < sentAt_.size()) {
            const double sample =
                std::max(0.0, now_ - sentAt_[p.ack % sentAt_.size()] - p.ackDelayMs / 1000.0);
            if (srtt_ == 0) {
                srtt_ = sample;
                rttvar_ = sample / 2;
            } else {
                rttvar_ = 0.75 * rttvar_ + 0.25 * std::fabs(srtt_ - sample);
                srtt_ = 0.875 * srtt_ + 0.125 * sample;
            }
        }
    }
    localAcked_ = std::max(localAcked_, p.framesHeard);
    for (size_t i = 0; i < p.inputs.size(); ++i) {
        const std::uint32_t f = p.firstFrame + static_cast<std::uint32_t>(i);
        if (f < frame_) continue;  // used already
        Slot& s = remote_[f % kWindow];
        if (!s.set || s.frame != f) s = Slot{true, f, p.inputs[i]};
    }
    while (true) {
        const Slot& s = remote_[remoteHeard_ % kWindow];
        if (!s.set || s.frame != remoteHeard_) break;
        ++remoteHeard_;
    }
    if (p.hasHash) {
        partnerHashes_[p.hashFrame] = p.hash;
        while (partnerHashes_.size() > kKeptHashes) partnerHashes_.erase(partnerHashes_.begin());
        CheckHashes();
    }
}

bool LockstepSession::Ready() const {
    const Slot& r = remote_[frame_ % kWindow];
    // The resend run must fit a packet.
    return r.set && r.frame == frame_ && nextLocal_ + 2 - localAcked_ <= kMaxInputs;
}

void LockstepSession::Schedule() {
    const std::uint32_t target = frame_ + static_cast<std::uint32_t>(delay_);
    if (nextLocal_ > target) return;  // the delay came down: this frame's intent is set
    const Intent now = sample_ ? sample_() : Intent{};
    while (nextLocal_ <= target) {
        local_[nextLocal_ % kWindow] = Slot{true, nextLocal_, now};
        ++nextLocal_;
    }
}

void LockstepSession::RunOne() {
    Schedule();
    const int side = start_->side;
    NetPlay& net = engine_.net();
    net.SetIntent(side, local_[frame_ % kWindow].in);
    net.SetIntent(1 - side, remote_[frame_ % kWindow].in);
    engine_.RunFrame(kStep);
    ++frame_;
    ++stats_.frames;
    if (!net.active()) {  // the match is over: the game went back to its menu
        Finish(NetEnd::None);
        return;
    }
    if (frame_ % static_cast<std::uint32_t>(opt_.hashEvery) == 0) {
        lastHashFrame_ = frame_;
        // The frame number goes in too: two peers a frame apart never agree.
        lastHash_ = (hash_ ? hash_() : 0) ^ (std::uint64_t{frame_} * 0x9e3779b97f4a7c15ull);
        hashSends_ = kHashRepeats;
        ownHashes_[frame_] = lastHash_;
        while (ownHashes_.size() > kKeptHashes) ownHashes_.erase(ownHashes_.begin());
        Adapt();
        CheckHashes();
    }
}

void LockstepSession::Adapt() {
    if (srtt_ <= 0) return;
    // Half the round trip, with room for its jitter, in frames; plus one.
    const double oneWay = (srtt_ + 2 * rttvar_) / 2;
    const int want =
        std::clamp(static_cast<int>(std::ceil(oneWay / kStep)) + 1, kMinDelay, kMaxDelay);
    if (want > delay_) ++delay_;
    if (want < delay_) --delay_;
}

void LockstepSession::CheckHashes() {
    for (auto it = partnerHashes_.begin(); it != partnerHashes_.end();) {
        auto own = ownHashes_.find(it->first);
        if (own == ownHashes_.end()) {
            ++it;
            continue;
        }
        if (own->second != it->second) {
            Finish(NetEnd::Desync);
            return;
        }
        it = partnerHashes_.erase(it);
    }
}

void LockstepSession::Finish(NetEnd why) {
    if (state_ == State::Ended) return;
    state_ = State::Ended;
    ended_ = why;
    endPackets_ = kEndPackets;
    endedAt_ = now_;
    lastSend_ = -1;
    if (why == NetEnd::None) return;
    if (engine_.net().active())
        engine_.net().End(why);
    else  // before a match (a refusal to pair): no match to leave, only words
        engine_.net().Tell(NoticeOf(why));
}

void LockstepSession::Send() {
    if (now_ - lastSend_ + kEps < kStep * 0.9) return;
    Packet p;
    p.build = opt_.build;
    p.match = opt_.match;
    // After the end: a second of packets with the end's reason or, after a
    // match that came to its end, the last intents until the partner has them.
    if (state_ == State::Ended) {
        if (settled() && !again_) return;
        if (endPackets_ > 0) --endPackets_;
        p.ended = ended_ == NetEnd::Quit ? NetEnd::Left : ended_;
        p.again = again_;
    }
    if (!opt_.host && !start_ && state_ != State::Ended) return;  // nothing to say yet
    lastSend_ = now_;
    p.seq = ++seq_;
    sentAt_[p.seq % sentAt_.size()] = now_;
    p.ack = highestSeq_;
    p.ackDelayMs =
        static_cast<std::uint8_t>(std::clamp(std::lround((now_ - heardAt_) * 1000), 0L, 255L));
    p.framesHeard = remoteHeard_;
    p.firstFrame = localAcked_;
    for (std::uint32_t f = localAcked_; f < nextLocal_ && p.inputs.size() < kMaxInputs; ++f)
        p.inputs.push_back(local_[f % kWindow].in);
    if (hashSends_ > 0 && state_ != State::Ended) {
        --hashSends_;
        p.hasHash = true;
        p.hashFrame = lastHashFrame_;
        p.hash = lastHash_;
    }
    // The host repeats the start until the guest plays.
    if (opt_.host && !partnerStarted_ && start_ && state_ != State::Ended) {
        p.hasStart = true;
        p.start = *start_;
    }
    p.started = start_.has_value();
    p.held = held_;
    const std::vector<std::uint8_t> bytes = Encode(p);
    stats_.bytesSent += bytes.size();
    ++stats_.packetsSent;
    link_.Send(bytes);
}

}  // namespace rally
