/*
 * Carries packets between the two ends: Send puts one in the other end's inbox with its arrival
 * time, and Receive hands over, one a call, those whose time has come on the network's clock.
 */
#include "engine/net/sim_link.h"

#include <algorithm>

namespace rally {

void SimNetwork::End::Send(std::span<const std::uint8_t> packet) {
    sent += packet.size();
    SimNetwork& n = *net;
    std::uniform_real_distribution<double> chance(0, 1);
    std::uniform_real_distribution<double> jitter(-n.profile_.jitter, n.profile_.jitter);
    // Both draws come before the return, so a cut or a loss doesn't shift the random numbers of
    // later packets.
    const bool lost = chance(n.rng_) < n.profile_.loss;
    const double delay = std::max(0.0, n.profile_.delay + jitter(n.rng_));
    // Tested at sending: packets already in flight still arrive.
    if (lost || n.cut_[index] || n.closed_[index]) return;
    n.ends_[1 - index].inbox.push_back(
        {n.now_ + delay, n.order_++, std::vector<std::uint8_t>(packet.begin(), packet.end())});
}

bool SimNetwork::End::Receive(std::vector<std::uint8_t>& packet) {
    // Picks the earliest due packet; `order` settles equal times, so those arrive as sent.
    auto due = inbox.end();
    for (auto it = inbox.begin(); it != inbox.end(); ++it)
        if (it->at <= net->now_ && (due == inbox.end() || it->at < due->at ||
                                    (it->at == due->at && it->order < due->order)))
            due = it;
    if (due == inbox.end()) return false;
    packet = std::move(due->bytes);
    if (!due->planted) last = packet;
    inbox.erase(due);
    return true;
}

void SimNetwork::Close(int i, NetEnd why) {
    const int from = i == 1 ? 1 : 0;
    closed_[from] = true;
    ends_[1 - from].gone = why;
}

void SimNetwork::Inject(int to, std::vector<std::uint8_t> packet) {
    ends_[to == 1 ? 1 : 0].inbox.push_back({now_, order_++, std::move(packet), true});
}

}  // namespace rally
