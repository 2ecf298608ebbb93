/*
 * Checks the two-byte intent code in both directions: chosen intents show the clamping and
 * rounding, then a sweep over the codes shows that each accepted one survives decoding and
 * encoding again.
 */
#include "online/intent_code.h"

#include <gtest/gtest.h>

namespace rally {
namespace {

TEST(IntentCode, IntentsTravelInTwoBytesRoundedAlike) {
    struct Case {
        Intent in, out;
    };
    using K = Intent::Kind;
    // Speeds round to the nearest ten, so 4567 gives 4570, but 32767 gives the top speed 32760 and
    // not 32770.
    const Case cases[] = {
        {{K::None, 0}, {K::None, 0}},
        {{K::Target, 1234}, {K::Target, 1234}},
        {{K::Target, -3200}, {K::Target, -3200}},
        {{K::Target, 9500}, {K::Target, 8191}},  // past the limit either way
        {{K::Target, -32767}, {K::Target, -8191}},
        {{K::Velocity, 9000}, {K::Velocity, 9000}},
        {{K::Velocity, -9000}, {K::Velocity, -9000}},
        {{K::Velocity, 4567}, {K::Velocity, 4570}},  // hundredths
        {{K::Velocity, 32767}, {K::Velocity, 32760}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.milli);
        const IntentCode code = EncodeIntent(c.in);
        EXPECT_LE(code, 0xFFFFu);
        EXPECT_TRUE(ValidIntentCode(code));
        EXPECT_EQ(DecodeIntent(code), c.out);
        // The decoded intent, as both peers play it, travels unchanged.
        EXPECT_EQ(EncodeIntent(DecodeIntent(code)), code);
    }
}

TEST(IntentCode, EveryCodeIsOneTheGameWritesOrRefused) {
    long valid = 0;
    // Goes on for 65536 codes past two bytes, so that wider values are tried too.
    for (IntentCode code = 0; code <= 0x1FFFF; ++code) {
        if (!ValidIntentCode(code)) {
            EXPECT_EQ(DecodeIntent(code), Intent{}) << code;
            continue;
        }
        ++valid;
        // Coming back to the same code also proves that no two accepted codes decode to the same
        // intent.
        ASSERT_EQ(EncodeIntent(DecodeIntent(code)), code) << code;
    }
    // None once, every height but -8192, the speeds to +-32.76.
    EXPECT_EQ(valid, 1 + (16384 - 1) + (2 * 3276 + 1));
}

}  // namespace
}  // namespace rally
