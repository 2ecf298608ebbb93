#pragma once
// Where a lockstep session's packets go: an unordered, unreliable channel to
// the partner (a WebRTC data channel in the browser, a simulated link in the
// tests). Packets may be lost, duplicated or come in any order.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/net/net_play.h"

namespace rally {

class Link {
  public:
    virtual ~Link() = default;
    virtual void Send(std::span<const std::uint8_t> packet) = 0;
    // The next packet that has come in; false when none is waiting.
    virtual bool Receive(std::vector<std::uint8_t>& packet) = 0;
    // Whether the partner is gone for good: Left when it left (closed its page,
    // left the room), Lost when the transport gave up on it; None while it may
    // still be heard. A transport that cannot tell says None.
    virtual NetEnd closed() const { return NetEnd::None; }
};

}  // namespace rally
