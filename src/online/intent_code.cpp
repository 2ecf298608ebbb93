/*
 * Packs a paddle's intent into 16 bits and back. EncodeIntent clamps what does not fit, and
 * DecodeIntent puts a code through ValidIntentCode first, giving a default Intent for one it
 * refuses. All three share the limits below, so changing one changes which codes a peer accepts.
 */
#include "online/intent_code.h"

#include <algorithm>
#include <cmath>

namespace rally {

namespace {
constexpr int kValueBits = 14;
constexpr std::int32_t kMostHeight = (1 << (kValueBits - 1)) - 1;  // thousandths
constexpr std::int32_t kMostSpeed = 3276;  // hundredths: ten times it fits an Intent
constexpr IntentCode kValueMask = (1u << kValueBits) - 1;
}  // namespace

IntentCode EncodeIntent(const Intent& in) {
    std::int32_t v = 0;
    switch (in.kind) {
        case Intent::Kind::None:
            return 0;
        case Intent::Kind::Target:
            v = std::clamp<std::int32_t>(in.milli, -kMostHeight, kMostHeight);
            break;
        // Rounded to the nearest hundredth: 1234 becomes 123 and decodes as 1230.
        case Intent::Kind::Velocity:
            v = std::clamp<std::int32_t>(
                static_cast<std::int32_t>(std::lround(static_cast<double>(in.milli) / 10)),
                -kMostSpeed, kMostSpeed);
            break;
    }
    // The mask drops a negative value's upper bits, which would overwrite the kind: height -1
    // becomes 0x3FFF, and with kind 1 the code is 0x7FFF.
    return (static_cast<IntentCode>(in.kind) << kValueBits) |
           (static_cast<IntentCode>(v) & kValueMask);
}

Intent DecodeIntent(IntentCode code) {
    if (!ValidIntentCode(code)) return {};
    const auto kind = static_cast<Intent::Kind>(code >> kValueBits);
    // Sign-extend the 14 bits.
    std::int32_t v = static_cast<std::int32_t>(code & kValueMask);
    // 0x3FFF is 16383 with its sign bit set, so 16383 - 16384 gives -1.
    if (v & (1 << (kValueBits - 1))) v -= 1 << kValueBits;
    if (kind == Intent::Kind::Velocity) v *= 10;
    return Intent{kind, static_cast<std::int16_t>(v)};
}

bool ValidIntentCode(IntentCode code) {
    if (code > 0xFFFF) return false;
    const IntentCode kind = code >> kValueBits;
    std::int32_t v = static_cast<std::int32_t>(code & kValueMask);
    if (v & (1 << (kValueBits - 1))) v -= 1 << kValueBits;
    switch (kind) {
        case 0:
            return v == 0;
        case 1:
            return v >= -kMostHeight;  // -8192 is never written
        case 2:
            return v >= -kMostSpeed && v <= kMostSpeed;
        default:
            return false;
    }
}

}  // namespace rally
