// The game's made-up sound clips, as the engine's audio hands them to a backend.
#include "scenes/sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace rally {
namespace {

TEST(Sounds, EveryClipIsAudibleInRangeAndStartsAndEndsInSilence) {
    Engine e;
    RegisterSounds(e);
    const Audio& audio = e.audio();
    ASSERT_EQ(audio.clipNames(), (std::vector<std::string>{"paddle", "wall", "miss", "lastlife",
                                                           "transition", "click"}));
    for (int rate : {22050, 44100, 48000})
        for (const std::string& name : audio.clipNames()) {
            std::vector<float> s = audio.MakeClip(name, rate);
            ASSERT_FALSE(s.empty()) << name;
            double seconds = static_cast<double>(s.size()) / rate;
            EXPECT_GT(seconds, 0.01) << name;
            EXPECT_LT(seconds, 1.5) << name;
            float peak = 0;
            for (float v : s) peak = std::max(peak, std::fabs(v));
            EXPECT_LE(peak, 1.0f) << name;
            EXPECT_GT(peak, 0.2f) << name;
            EXPECT_LT(std::fabs(s.front()), 0.01f) << name << " clicks at its start";
            EXPECT_LT(std::fabs(s.back()), 0.01f) << name << " clicks at its end";
        }
    EXPECT_TRUE(audio.MakeClip("boing", 44100).empty());
    EXPECT_TRUE(audio.MakeClip("paddle", 0).empty());
    EXPECT_NE(audio.MakeClip("paddle", 44100), audio.MakeClip("wall", 44100));
}

}  // namespace
}  // namespace rally
