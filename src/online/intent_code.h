#pragma once
// A paddle's intent as the rollback session carries it: two bytes. The top
// two bits are the kind (0 none, 1 a height to go to, 2 a speed); the low 14
// a signed value: a height in thousandths of a unit (to +-8.191, past either
// paddle limit, so a farther one means the same), a speed in hundredths of a
// unit a second (to +-32.76). Both peers play the decoded intent, the one
// who took it too, so the rounding is the same on both.
#include <cstdint>

#include "engine/net/net_play.h"
#include "engine/net/rollback_packet.h"

namespace rally {

inline constexpr std::size_t kIntentCodeBytes = 2;

IntentCode EncodeIntent(const Intent& in);
Intent DecodeIntent(IntentCode code);
// Whether a partner's code is one EncodeIntent gives (none has no value).
bool ValidIntentCode(IntentCode code);

}  // namespace rally
