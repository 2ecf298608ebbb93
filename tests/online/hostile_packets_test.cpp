// Packets from outside are data: whatever is planted on the link mid-match is
// dropped and counted by its reason, and the match plays on to the same end.
#include <gtest/gtest.h>

#include <functional>

#include "online/online_pair.h"

namespace rally::testing {
namespace {

using Drop = LockstepSession::Drop;
using Bytes = std::vector<std::uint8_t>;

// A packet the host really sent, changed: the guest must refuse it.
struct Hostile {
    const char* name;
    Drop reason;
    // Builds the packet to plant. The first argument is the link's last delivered packet, fetched
    // anew for each case; the second was delivered at least two seconds of play earlier.
    std::function<Bytes(const Bytes& real, const Bytes& old)> make;
};

// Opens a real packet so that a case can change a few fields and encode it again with the rest
// intact. It checks with EXPECT because gtest's ASSERT macros cannot be used in a function that
// returns a value.
Packet Decoded(const Bytes& b) {
    Packet p;
    EXPECT_EQ(Decode(b, kTestBuild, p), PacketError::None);
    return p;
}

TEST(HostilePackets, AreDroppedCountedAndNeverActedOn) {
    const std::vector<Hostile> cases = {
        {"wrong magic", Drop::BadMagic,
         [](const Bytes& r, const Bytes&) {
             Bytes b = r;
             b[0] = 'X';
             return b;
         }},
        {"another protocol version", Drop::OtherVersion,
         [](const Bytes& r, const Bytes&) {
             Bytes b = r;
             // Offset 4 is the version byte; the bytes before it are left alone so that the magic
             // still passes.
             b[4] = kProtocol + 1;
             return b;
         }},
        {"another build", Drop::OtherBuild,
         [](const Bytes& r, const Bytes&) {
             Packet p = Decoded(r);
             // Flipping the lowest bit gives a different build number whatever the real one is.
             p.build ^= 1;
             return Encode(p);
         }},
        {"truncated", Drop::Truncated,
         [](const Bytes& r, const Bytes&) { return Bytes(r.begin(), r.end() - 2); }},
        {"header cut short", Drop::Truncated,
         [](const Bytes& r, const Bytes&) { return Bytes(r.begin(), r.begin() + 12); }},
        {"oversized", Drop::Oversized,
         [](const Bytes& r, const Bytes&) {
             Bytes b = r;
             b.resize(kMaxPacketBytes + 1);
             return b;
         }},
        {"a byte left over", Drop::Malformed,
         [](const Bytes& r, const Bytes&) {
             Bytes b = r;
             b.push_back(0);
             return b;
         }},
        {"unknown intent kind", Drop::Malformed,
         [](const Bytes& r, const Bytes&) {
             Bytes b = r;
             b[kHeaderBytes] = 9;
             return b;
         }},
        {"duplicated", Drop::Duplicate, [](const Bytes& r, const Bytes&) { return r; }},
        {"replayed from seconds ago", Drop::Replayed,
         [](const Bytes&, const Bytes& old) { return old; }},
        {"far-future frame", Drop::OutOfWindow,
         [](const Bytes& r, const Bytes&) {
             Packet p = Decoded(r);
             // A fresh sequence number keeps this from being a mere repeat, which would be counted
             // as Duplicate like the unchanged packet above; only the frame is then out of place.
             p.seq += 1;
             p.firstFrame += 5000;
             return Encode(p);
         }},
        {"acknowledges what was never sent", Drop::OutOfWindow,
         [](const Bytes& r, const Bytes&) {
             Packet p = Decoded(r);
             p.seq += 1;
             p.ack += 100000;
             return Encode(p);
         }},
        {"a second start from the host", Drop::Unexpected,
         [](const Bytes& r, const Bytes&) {
             Packet p = Decoded(r);
             p.seq += 1;
             // The match has been running for seconds by now, so a start, even a well-formed one
             // with its own seed and arena, has to be refused rather than acted on.
             p.hasStart = true;
             p.start.seed = 1;
             p.start.arena = {640, 480, 1};
             return Encode(p);
         }},
    };
    // Both pairs get the same link, seed and mode, and each run or tick of one below is matched by
    // the other, so the planted packets are the only difference between them.
    OnlinePair pair({0.03, 0.02, 0.02}, 21, true);
    OnlinePair calm({0.03, 0.02, 0.02}, 21, true);  // the same match, left alone
    pair.RunSeconds(4);
    calm.RunSeconds(4);
    // Kept now and planted at least two seconds later, when it is old enough to count as Replayed
    // and not as Duplicate.
    const Bytes old = pair.net.lastDelivered(1);
    pair.RunSeconds(2);
    calm.RunSeconds(2);
    for (const Hostile& h : cases) {
        SCOPED_TRACE(h.name);
        const auto before = pair.session(1).stats().dropped;
        pair.net.Inject(1, h.make(pair.net.lastDelivered(1), old));
        pair.Tick();
        calm.Tick();
        const auto after = pair.session(1).stats().dropped;
        // Exactly one counter may move, and by one: for the truncated packet Truncated rises by 1
        // and every other difference is 0. The counts add up over the cases, hence the copy taken
        // before each.
        for (size_t k = 0; k < after.size(); ++k)
            EXPECT_EQ(after[k] - before[k], k == static_cast<size_t>(h.reason) ? 1 : 0)
                << "reason " << k;
        EXPECT_EQ(pair.session(1).state(), LockstepSession::State::Playing);
    }
    ASSERT_TRUE(pair.RunToMenu(240));
    ASSERT_TRUE(calm.RunToMenu(240));
    EXPECT_EQ(pair.session(1).ended(), NetEnd::None);
    // Nothing planted changed the match.
    EXPECT_EQ(MatchTrace(pair.peer[1].e), MatchTrace(calm.peer[1].e));
    EXPECT_EQ(MatchTrace(pair.peer[0].e), MatchTrace(pair.peer[1].e));
}

// Before it ever heard its partner in its own version, a peer that hears
// another build refuses to pair and says why.
TEST(HostilePackets, AnotherBuildRefusesToPair) {
    Engine e;
    SimNetwork net({0, 0, 0}, 1);
    LockstepOptions o;
    o.build = kTestBuild;
    LockstepSession guest(e, net.end(1), o, nullptr, nullptr);
    Packet p;
    p.build = kTestBuild + 1;
    p.seq = 1;
    p.hasStart = true;
    p.start.arena = {1280, 720, 1};
    net.Inject(1, Encode(p));
    guest.Tick(1.0 / 60);
    EXPECT_EQ(guest.ended(), NetEnd::OtherVersion);
    EXPECT_EQ(e.net().notice(), NetNotice::OtherVersion);  // the words are the game's
    // The refusal ends the session and is still counted as a drop.
    EXPECT_EQ(guest.stats().dropped[static_cast<size_t>(Drop::OtherBuild)], 1);
}

}  // namespace
}  // namespace rally::testing
