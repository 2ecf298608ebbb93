#pragma once
// Two ends of a simulated network link for the tests and the benchmark: each
// packet is lost with a chance, or arrives after a delay plus a jitter drawn
// from a seeded generator (so packets overtake each other), on a clock the
// caller advances. A cut loses everything sent while it lasts.
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "engine/net/link.h"

namespace rally {

struct LinkProfile {
    double delay = 0;   // one way, seconds
    double jitter = 0;  // seconds, each packet's delay moves up to this either way
    double loss = 0;    // 0 to 1
};

class SimNetwork {
  public:
    SimNetwork(LinkProfile p, std::uint64_t seed) : profile_(p), rng_(seed) {}
    Link& end(int i) { return ends_[i == 1 ? 1 : 0]; }
    void Advance(double seconds) { now_ += seconds; }
    double now() const { return now_; }
    // Until Restore, every packet sent either way is lost.
    void Cut() { cut_[0] = cut_[1] = true; }
    // Until Restore, every packet end i sends is lost (one way only).
    void CutFrom(int i) { cut_[i == 1 ? 1 : 0] = true; }
    void Restore() { cut_[0] = cut_[1] = false; }
    // End i goes away for good (its page closed; `why` Lost: the transport
    // gave up on it): nothing it sends arrives any more, and its partner's end
    // says so.
    void Close(int i, NetEnd why = NetEnd::Left);
    // Bytes sent by end i, lost ones included.
    std::uint64_t bytesSent(int i) const { return ends_[i == 1 ? 1 : 0].sent; }
    // Hands a packet to end `to` as if its partner had sent it, due at once
    // (the hostile tests plant packets this way).
    void Inject(int to, std::vector<std::uint8_t> packet);
    // The last packet end i took in from its partner (a copy for replaying it).
    const std::vector<std::uint8_t>& lastDelivered(int i) const {
        return ends_[i == 1 ? 1 : 0].last;
    }

  private:
    struct InFlight {
        double at;
        std::uint64_t order;
        std::vector<std::uint8_t> bytes;
        bool planted = false;
    };
    struct End : Link {
        End(SimNetwork* n, int i) : net(n), index(i) {}
        SimNetwork* net;
        int index;
        std::uint64_t sent = 0;
        std::vector<InFlight> inbox;  // to this end
        std::vector<std::uint8_t> last;
        void Send(std::span<const std::uint8_t> packet) override;
        bool Receive(std::vector<std::uint8_t>& packet) override;
        NetEnd closed() const override { return gone; }
        NetEnd gone = NetEnd::None;
    };
    friend struct End;
    LinkProfile profile_;
    std::mt19937_64 rng_;
    double now_ = 0;
    bool cut_[2] = {false, false};
    bool closed_[2] = {false, false};
    std::uint64_t order_ = 0;
    End ends_[2] = {End(this, 0), End(this, 1)};
};

}  // namespace rally
