#include "engine/net/rollback.h"

#include <algorithm>
#include <cmath>

namespace rally {

namespace {
constexpr double kEps = 1e-9;
// A tick runs the frames its own time is due, up to this many (a display
// slower than 60 Hz, a hitch), and owes nothing after a stall.
constexpr int kMostPerTick = 4;
// Packets each intent rides in before it waits for a round trip's silence.
constexpr int kIntentRepeats = 3;
constexpr int kHashRepeats = 3;
constexpr int kEndPackets = 30;
constexpr std::size_t kKeptHashes = 8;
// Guessed frames the local delay aims to keep to: past them an intent waits
// a frame or two rather than be guessed.
constexpr double kGuessAim = 6;
// Frames between two waits for the partner to come level.
constexpr std::uint32_t kLevelEvery = 20;

// A 16-bit sequence number as the one nearest `near` (0 or less: before the first).
std::uint64_t Fnv(std::span<const std::uint8_t> s) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint8_t b : s) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

std::int64_t Unwrap16(std::uint16_t v, std::uint32_t near) {
    const auto d = static_cast<std::int16_t>(static_cast<std::uint16_t>(v - (near & 0xFFFF)));
    return static_cast<std::int64_t>(near) + d;
}
}  // namespace

long RollbackSession::Stats::droppedTotal() const {
    long n = 0;
    for (long d : dropped) n += d;
    return n;
}

RollbackSession::RollbackSession(Link& link, RollbackOptions o, RollbackGame game)
    : link_(link), opt_(std::move(o)), game_(std::move(game)), force_(opt_.forceRollbackSeed) {
    opt_.intentBytes = std::clamp<std::size_t>(opt_.intentBytes, 1, kMaxIntentBytes);
    if (opt_.hashEvery < 1) opt_.hashEvery = 30;
    if (!(opt_.sendEvery > 0)) opt_.sendEvery = 1.0 / 30;
    if (opt_.start.size() > kMaxStartBytes) opt_.start.resize(kMaxStartBytes);
    if (opt_.start.empty()) opt_.start.push_back(0);
    side_ = opt_.host ? 0 : 1;
    if (opt_.host) start_ = opt_.start;
}

void RollbackSession::Tick(double realSeconds) {
    if (!(realSeconds >= 0) || !std::isfinite(realSeconds)) realSeconds = 0;
    now_ += realSeconds;

    // After a match that came to its end, the partner's acknowledgements still
    // count: they say when it has every intent it needs to get there too.
    std::vector<std::uint8_t> bytes;
    while ((state_ != State::Ended || (ended_ == RollbackEnd::None && !settled())) &&
           link_.Receive(bytes))
        Receive(bytes);

    if (state_ == State::Joining && now_ - lastHeard_ >= opt_.lostAfter) Finish(RollbackEnd::Lost);
    if (state_ == State::Joining || state_ == State::Ended) {
        Send();
        return;
    }
    if (firstWrong_) {
        const std::uint32_t f = *firstWrong_;
        firstWrong_.reset();
        RollBackTo(f);
    }
    Confirm();
    if (state_ == State::Ended) {
        Send();
        return;
    }
    UpdateTimers(realSeconds);

    if (state_ == State::Playing || state_ == State::Waiting) {
        // A display faster than 60 Hz keeps its fractions of a frame; one slower
        // runs up to kMostPerTick frames a tick.
        acc_ = std::min(acc_ + realSeconds, kMostPerTick * kStep);
        int ran = 0;
        bool stalled = false;
        while (acc_ + kEps >= kStep && ran < kMostPerTick && state_ != State::Ended) {
            if (frame_ >= nextLevel_ && (lead_ - partnerLead_) / 2 >= 1) {
                ++stats_.levelTicks;  // no progress, but none owed
                nextLevel_ = frame_ + kLevelEvery;
                acc_ -= kStep;
                break;
            }
            if (!CanRun()) {
                stalled = true;
                break;
            }
            RunNext();
            acc_ -= kStep;
            ++ran;
        }
        // A stall is no debt: the frames due are dropped, the fraction kept.
        if (stalled) acc_ = std::max(0.0, acc_ - kStep * std::floor((acc_ + kEps) / kStep));
        if (stalled && ran == 0) {
            ++stats_.stallTicks;
            stalledFor_ += realSeconds;
        } else if (ran > 0) {
            stalledFor_ = 0;
        }
    } else {
        acc_ = 0;  // a hold is no debt
    }
    Send();
}

void RollbackSession::UpdateTimers(double realSeconds) {
    if (held_ || partnerHeld_) {
        holdFor_ += realSeconds;
        holdsUsed_ += realSeconds;
        state_ = held_ ? State::Held : State::PartnerHeld;
        if (holdFor_ >= opt_.lostAfter || holdsUsed_ >= opt_.holdBudget) Finish(RollbackEnd::Lost);
        return;
    }
    holdFor_ = 0;
    state_ = stalledFor_ >= opt_.waitingAfter ? State::Waiting : State::Playing;
    if (stalledFor_ >= opt_.lostAfter) Finish(RollbackEnd::Lost);
}

void RollbackSession::SetHeld(bool held) {
    if (held == held_) return;
    held_ = held;
    if (inMatch()) {
        nextSend_ = now_;  // tell the partner at once
        Send();
    }
}

void RollbackSession::Leave() {
    if (state_ == State::Ended) return;
    Finish(RollbackEnd::Quit);
    Send();
}

void RollbackSession::Complete() {
    if (state_ == State::Ended) return;
    completeAt_ = confirmed_;
    Finish(RollbackEnd::None);
}

bool RollbackSession::settled() const {
    if (state_ != State::Ended) return false;
    if (ended_ != RollbackEnd::None) return endPackets_ <= 0;
    return (endPackets_ <= 0 && (localAcked_ >= completeAt_ || partnerEnded_)) ||
           now_ - endedAt_ >= opt_.lostAfter;
}

void RollbackSession::BeginMatch() {
    begun_ = true;
    state_ = State::Playing;
    lastHeard_ = now_;
    acc_ = 0;
    if (game_.begin) game_.begin(start_, side_);
    currentSaved_ = false;
    // The first frames' local intents are known to both: nothing asked yet.
    for (std::uint32_t f = 0; f < static_cast<std::uint32_t>(delay_); ++f)
        local_[f % kRing] = Slot{true, f, opt_.idle};
    nextLocal_ = static_cast<std::uint32_t>(delay_);
}

void RollbackSession::Receive(const std::vector<std::uint8_t>& bytes) {
    stats_.bytesReceived += bytes.size();
    ++stats_.packetsReceived;
    RollbackPacket p;
    switch (DecodeRollback(bytes, opt_.intentBytes, p)) {
        case RollbackPacketError::None:
            break;
        case RollbackPacketError::Oversized:
            return Count(Drop::Oversized);
        case RollbackPacketError::Truncated:
            return Count(Drop::Truncated);
        case RollbackPacketError::BadMagic:
            return Count(Drop::BadMagic);
        case RollbackPacketError::OtherVersion:
            Count(Drop::OtherVersion);
            // A partner never heard in our own version runs another one.
            if (!heardValid_) Finish(RollbackEnd::OtherVersion);
            return;
        case RollbackPacketError::Malformed:
            return Count(Drop::Malformed);
    }
    if (Check(p)) Accept(p);
}

bool RollbackSession::Check(const RollbackPacket& p) {
    if (p.hello && p.build != opt_.build) {
        Count(Drop::OtherBuild);
        if (!heardValid_) Finish(RollbackEnd::OtherVersion);
        return false;
    }
    if (!helloHeard_ && !p.hello) {
        Count(Drop::Unexpected);  // its build is not known yet
        return false;
    }
    // Sequence numbers: each is taken once, and only within the last 64.
    const std::int64_t full = highestSeq_ == 0 ? p.seq : Unwrap16(p.seq, highestSeq_);
    if (full <= 0) {
        Count(Drop::Replayed);
        return false;
    }
    const auto seq = static_cast<std::uint32_t>(full);
    if (seq <= highestSeq_) {
        const std::uint32_t back = highestSeq_ - seq;
        if (back >= 64) {
            Count(Drop::Replayed);
            return false;
        }
        if (seenMask_ & (std::uint64_t{1} << back)) {
            Count(Drop::Duplicate);
            return false;
        }
    }
    // Claims about what we sent must be about what we did send, and the
    // partner cannot be further on than our intents let it.
    const auto behind = static_cast<std::uint16_t>((seq_ & 0xFFFF) - p.ack);
    const std::uint32_t end = p.firstFrame + static_cast<std::uint32_t>(p.intents.size());
    if ((p.ack != 0 && (behind >= 0x8000 || behind >= seq_)) || p.framesHeard > nextLocal_ ||
        p.frame > nextLocal_ + kMaxGuess || (!p.intents.empty() && end > frame_ + kWindow) ||
        (p.hasHash && p.hashFrame >= p.frame)) {
        Count(Drop::OutOfWindow);
        return false;
    }
    if (game_.validIntent)
        for (IntentCode c : p.intents)
            if (!game_.validIntent(c)) {
                Count(Drop::BadIntent);
                return false;
            }
    if ((!p.start.empty() && opt_.host) || (!opt_.host && !begun_ && p.start.empty()) ||
        (!p.start.empty() && begun_ && p.start != start_)) {
        Count(Drop::Unexpected);
        return false;
    }
    if (!begun_ && !p.start.empty() && game_.validStart && !game_.validStart(p.start)) {
        Count(Drop::BadStart);
        return false;
    }
    // Taken: mark it seen.
    if (seq > highestSeq_) {
        const std::uint32_t shift = seq - highestSeq_;
        seenMask_ = (shift >= 64 ? 0 : seenMask_ << shift) | 1;
        highestSeq_ = seq;
        heardAt_ = now_;
    } else {
        seenMask_ |= std::uint64_t{1} << (highestSeq_ - seq);
    }
    return true;
}

void RollbackSession::Accept(const RollbackPacket& p) {
    heardValid_ = true;
    helloHeard_ = true;
    lastHeard_ = now_;
    if (p.ended != RollbackEnd::None) {
        partnerEnded_ = true;  // it wants nothing more of ours
        Finish(p.ended);
        return;
    }
    if (!opt_.host && !begun_ && !p.start.empty()) {
        start_ = p.start;
        BeginMatch();
    }
    if (p.started) {
        partnerStarted_ = true;
        if (opt_.host && !begun_ && state_ == State::Joining) BeginMatch();
    }
    partnerHeld_ = p.held;
    // The round trip, from the newest packet of ours it answers.
    if (p.ack != 0) {
        const std::uint32_t ack = seq_ - static_cast<std::uint16_t>((seq_ & 0xFFFF) - p.ack);
        if (ack > highestAck_) {
            highestAck_ = ack;
            if (seq_ - ack < sentAt_.size()) {
                const double sample =
                    std::max(0.0, now_ - sentAt_[ack % sentAt_.size()] - p.ackDelayMs / 1000.0);
                if (srtt_ == 0) {
                    srtt_ = sample;
                    rttvar_ = sample / 2;
                } else {
                    rttvar_ = 0.75 * rttvar_ + 0.25 * std::fabs(srtt_ - sample);
                    srtt_ = 0.875 * srtt_ + 0.125 * sample;
                }
            }
        }
    }
    localAcked_ = std::max(localAcked_, p.framesHeard);
    if (!begun_) return;
    const double lead = static_cast<double>(frame_) - (p.frame + srtt_ / 2 / kStep);
    lead_ = 0.8 * lead_ + 0.2 * lead;
    partnerLead_ = p.lead;
    for (std::size_t i = 0; i < p.intents.size(); ++i) {
        const std::uint32_t f = p.firstFrame + static_cast<std::uint32_t>(i);
        if (f < remoteHeard_) continue;
        Slot& s = remote_[f % kRing];
        if (s.set && s.frame == f) continue;
        s = Slot{true, f, p.intents[i]};
        // Run already on a guess: a wrong one sends the game back there.
        if (f < frame_ && used_[f % kRing].code != s.code)
            firstWrong_ = std::min(firstWrong_.value_or(f), f);
    }
    while (true) {
        const Slot& s = remote_[remoteHeard_ % kRing];
        if (!s.set || s.frame != remoteHeard_) break;
        ++remoteHeard_;
    }
    if (p.hasHash) {
        partnerHashes_[p.hashFrame] = p.hash;
        while (partnerHashes_.size() > kKeptHashes) partnerHashes_.erase(partnerHashes_.begin());
        CheckHashes();
    }
}

IntentCode RollbackSession::Guess(std::uint32_t f) const {
    const Slot& s = remote_[f % kRing];
    if (s.set && s.frame == f) return s.code;
    if (remoteHeard_ == 0) return opt_.idle;
    return remote_[(remoteHeard_ - 1) % kRing].code;
}

bool RollbackSession::CanRun() const {
    const std::uint32_t guesses = opt_.neverGuess ? 0 : kMaxGuess;
    return frame_ + kWindow < kMaxFrameNumber && frame_ + 1 <= remoteHeard_ + guesses &&
           // The resend run must fit a packet.
           frame_ + kMaxLocalDelay + 1 <= localAcked_ + kMaxPacketIntents;
}

void RollbackSession::Schedule() {
    const std::uint32_t target = frame_ + static_cast<std::uint32_t>(delay_);
    if (nextLocal_ > target) return;  // the delay came down: this frame's intent is set
    const IntentCode now = game_.sample ? game_.sample() : opt_.idle;
    while (nextLocal_ <= target) {
        local_[nextLocal_ % kRing] = Slot{true, nextLocal_, now};
        sendCount_[nextLocal_ % kRing] = 0;
        ++nextLocal_;
    }
}

void RollbackSession::SaveCurrent() {
    Saved& s = states_[frame_ % kStates];
    if (game_.save) game_.save(s.bytes);
    s.valid = true;
    s.frame = frame_;
    currentSaved_ = true;
}

void RollbackSession::RunFrame(std::uint32_t f, bool again) {
    Saved& s = states_[f % kStates];
    if (!currentSaved_) {
        if (game_.save) game_.save(s.bytes);
        s.valid = true;
        s.frame = f;
    }
    RollbackFrame run;
    run.frame = f;
    const Slot& r = remote_[f % kRing];
    run.final = r.set && r.frame == f;
    const IntentCode remote = Guess(f);
    used_[f % kRing] = Slot{true, f, remote};
    run.intents[static_cast<std::size_t>(side_)] = local_[f % kRing].code;
    run.intents[static_cast<std::size_t>(1 - side_)] = remote;
    run.again = again;
    if (again)
        ++stats_.framesAgain;
    else if (!run.final)
        ++stats_.guessedFrames;
    currentSaved_ = false;
    if (game_.advance) game_.advance(run);
}

void RollbackSession::RollBackTo(std::uint32_t f) {
    const Saved& s = states_[f % kStates];
    if (f >= frame_ || !s.valid || s.frame != f) return;  // nothing run from there
    const std::uint32_t to = frame_;
    if (game_.load) game_.load(s.bytes);
    frame_ = f;
    currentSaved_ = true;
    ++stats_.rollbacks;
    stats_.deepest = std::max<long>(stats_.deepest, to - f);
    for (; frame_ < to; ++frame_) RunFrame(frame_, true);
}

void RollbackSession::RunNext() {
    Schedule();
    RunFrame(frame_, false);
    ++frame_;
    ++stats_.frames;
    if (frame_ % 60 == 0) Adapt();
    if (opt_.forceRollbackSeed != 0) {
        const auto most = static_cast<int>(std::min<std::uint32_t>(kMaxGuess, frame_));
        const int back = std::uniform_int_distribution<int>(1, most)(force_);
        RollBackTo(frame_ - static_cast<std::uint32_t>(back));
    }
    Confirm();
}

void RollbackSession::Confirm() {
    const std::uint32_t upto = std::min(frame_, remoteHeard_);
    while (confirmed_ < upto && state_ != State::Ended) {
        const std::uint32_t f = confirmed_;
        if (f + 1 == frame_ && !currentSaved_) SaveCurrent();
        const Saved& s = states_[(f + 1) % kStates];
        if (!s.valid || s.frame != f + 1) return;  // cannot be: every frame run saves
        ConfirmedFrame c;
        c.frame = f;
        c.intents[static_cast<std::size_t>(side_)] = local_[f % kRing].code;
        c.intents[static_cast<std::size_t>(1 - side_)] = remote_[f % kRing].code;
        c.state = s.bytes;
        ++confirmed_;
        if (game_.confirmed) game_.confirmed(c);
        if ((f + 1) % static_cast<std::uint32_t>(opt_.hashEvery) == 0) {
            const std::uint64_t h = game_.hash ? game_.hash(c) : Fnv(c.state);
            ownHashes_[f] = h;
            while (ownHashes_.size() > kKeptHashes) ownHashes_.erase(ownHashes_.begin());
            lastHashFrame_ = f;
            lastHash_ = h;
            hashSends_ = kHashRepeats;
        }
        CheckHashes();
    }
}

void RollbackSession::Adapt() {
    if (srtt_ <= 0) return;
    // Frames a partner's intent is guessed for: its way here, with room for
    // the jitter, and the wait for a packet.
    const double guessed = (srtt_ / 2 + 2 * rttvar_ + opt_.sendEvery) / kStep;
    const int want =
        std::clamp(static_cast<int>(std::ceil(guessed - kGuessAim)), 0, kMaxLocalDelay);
    if (want > delay_) ++delay_;
    if (want < delay_) --delay_;
}

void RollbackSession::CheckHashes() {
    for (auto it = partnerHashes_.begin(); it != partnerHashes_.end();) {
        auto own = ownHashes_.find(it->first);
        if (own == ownHashes_.end()) {
            ++it;
            continue;
        }
        if (own->second != it->second) {
            Finish(RollbackEnd::Desync);
            return;
        }
        it = partnerHashes_.erase(it);
    }
}

void RollbackSession::Finish(RollbackEnd why) {
    if (state_ == State::Ended) return;
    state_ = State::Ended;
    ended_ = why;
    endPackets_ = kEndPackets;
    endedAt_ = now_;
    nextSend_ = now_;
}

void RollbackSession::Send() {
    if (now_ + kEps < nextSend_) return;
    nextSend_ = std::max(nextSend_ + opt_.sendEvery, now_ + opt_.sendEvery / 2);
    RollbackPacket p;
    // After the end: a second of packets with the end's reason or, after a
    // match that came to its end, the last intents until the partner has them.
    if (state_ == State::Ended) {
        if (settled()) return;
        if (endPackets_ > 0) --endPackets_;
        p.ended = ended_ == RollbackEnd::Quit ? RollbackEnd::Left : ended_;
    } else if (!opt_.host && !begun_) {
        return;  // nothing to say before the host's start
    }
    seq_ += (seq_ & 0xFFFF) == 0xFFFF ? 2 : 1;  // 0 means "none heard"
    p.seq = static_cast<std::uint16_t>(seq_);
    sentAt_[seq_ % sentAt_.size()] = now_;
    p.ack = static_cast<std::uint16_t>(highestSeq_);
    p.ackDelayMs =
        static_cast<std::uint8_t>(std::clamp(std::lround((now_ - heardAt_) * 1000), 0L, 255L));
    p.frame = frame_;
    p.lead = static_cast<std::int8_t>(std::clamp(std::lround(lead_), -127L, 127L));
    p.framesHeard = remoteHeard_;
    // The intents the partner may lack: from the first that has not been in
    // enough packets, or has waited a round trip for its acknowledgement.
    const double again = std::max(0.1, srtt_ + 4 * rttvar_ + opt_.sendEvery);
    std::uint32_t from = nextLocal_;
    for (std::uint32_t f = localAcked_; f < nextLocal_; ++f)
        if (sendCount_[f % kRing] < kIntentRepeats || now_ - lastSentAt_[f % kRing] >= again) {
            from = f;
            break;
        }
    from = std::max(from, nextLocal_ - std::min<std::uint32_t>(nextLocal_, kMaxPacketIntents));
    p.firstFrame = from;
    for (std::uint32_t f = from; f < nextLocal_; ++f) {
        p.intents.push_back(local_[f % kRing].code);
        ++sendCount_[f % kRing];
        lastSentAt_[f % kRing] = now_;
    }
    p.hello = highestAck_ == 0;  // until the partner has taken one of ours
    p.build = opt_.build;
    if (hashSends_ > 0 && state_ != State::Ended) {
        --hashSends_;
        p.hasHash = true;
        p.hashFrame = lastHashFrame_;
        p.hash = lastHash_;
    }
    // The host repeats the start until the guest plays.
    if (opt_.host && !partnerStarted_ && state_ != State::Ended) p.start = start_;
    p.started = begun_;
    p.held = held_;
    const std::vector<std::uint8_t> bytes = EncodeRollback(p, opt_.intentBytes);
    stats_.bytesSent += bytes.size();
    ++stats_.packetsSent;
    link_.Send(bytes);
}

}  // namespace rally
