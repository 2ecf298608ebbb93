// The game's made-up sound clips, as the engine's audio hands them to a backend.
#include "scenes/sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/game.h"
#include "engine/audio.h"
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
            EXPECT_GT(peak, 0.05f) << name;
            EXPECT_LT(std::fabs(s.front()), 0.01f) << name << " clicks at its start";
            EXPECT_LT(std::fabs(s.back()), 0.01f) << name << " clicks at its end";
        }
    EXPECT_TRUE(audio.MakeClip("boing", 44100).empty());
    EXPECT_TRUE(audio.MakeClip("paddle", 0).empty());
    EXPECT_NE(audio.MakeClip("paddle", 44100), audio.MakeClip("wall", 44100));
}

// Samples at full scale once the clips are 16-bit, as the mixer has them:
// alone, and added up the way the mixer adds the voices that sound at once.
int ClippedSamples(const std::vector<std::vector<float>>& voices) {
    // Each voice starts where its loudest sample meets the others': the worst moment.
    std::vector<size_t> peakAt;
    size_t lead = 0;
    for (const auto& v : voices) {
        size_t at = 0;
        for (size_t i = 0; i < v.size(); ++i)
            if (std::fabs(v[i]) > std::fabs(v[at])) at = i;
        peakAt.push_back(at);
        lead = std::max(lead, at);
    }
    std::vector<long> mix;
    for (size_t k = 0; k < voices.size(); ++k) {
        const size_t start = lead - peakAt[k];
        if (mix.size() < start + voices[k].size()) mix.resize(start + voices[k].size(), 0);
        for (size_t i = 0; i < voices[k].size(); ++i)
            mix[start + i] += std::lround(std::clamp(voices[k][i], -1.0f, 1.0f) * 32767);
    }
    int clipped = 0;
    for (long v : mix) clipped += v >= 32767 || v <= -32767;
    return clipped;
}

TEST(Sounds, NoSampleReachesFullScaleAloneOrWithTheClipsThatSoundWithIt) {
    Engine e;
    RegisterSounds(e);
    for (int rate : {22050, 44100, 48000}) {
        auto clip = [&](const char* n) { return e.audio().MakeClip(n, rate); };
        for (const std::string& name : e.audio().clipNames())
            EXPECT_EQ(ClippedSamples({e.audio().MakeClip(name, rate)}), 0) << name;
        // A ball's paddle and wall hits, a miss or the last life, the transition
        // of a match left with the back key, and a control's click.
        for (const char* loss : {"miss", "lastlife"})
            EXPECT_EQ(ClippedSamples({clip("paddle"), clip("wall"), clip(loss), clip("transition"),
                                      clip("click")}),
                      0)
                << loss << " at " << rate;
    }
}

// A device that counts what reaches it.
struct CountingDevice : Device {
    std::vector<std::string> played;
    void PlaySound(const std::string& clip, std::uint64_t) override { played.push_back(clip); }
};

TEST(Sounds, TheSoundOffFlagSilencesEveryClipAndTheTraceSaysSo) {
    struct Case {
        const char* name;
        bool stored;
        int value;
        bool muted;
    };
    const Case cases[] = {
        {"never stored", false, 0, false},
        {"on", true, 0, false},
        {"off", true, 1, true},
        {"another number", true, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e;
        RegisterSounds(e);
        CountingDevice device;
        e.SetDevice(&device);
        if (c.stored) e.store().Write(kSoundOffKey, c.value);
        SceneObject& o = e.CreateObject("Speaker");
        for (const std::string& name : e.audio().clipNames()) o.Add<SoundSource>(name).Play();
        const std::vector<TraceEvent> sounds = e.trace().Find("sound");
        ASSERT_EQ(sounds.size(), e.audio().clipNames().size());
        for (const TraceEvent& ev : sounds)
            EXPECT_EQ(ev.field("muted"), c.muted ? "true" : "") << ev.ToJsonLine();
        EXPECT_EQ(device.played.size(), c.muted ? 0 : sounds.size());
        e.SetDevice(nullptr);
    }
    // Read just before each sound: a switch between two sounds tells the second.
    Engine e;
    RegisterSounds(e);
    SceneObject& o = e.CreateObject("Speaker");
    auto& s = o.Add<SoundSource>("paddle");
    s.Play();
    e.store().Write(kSoundOffKey, 1);
    s.Play();
    const std::vector<TraceEvent> sounds = e.trace().Find("sound");
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].ToJsonLine().find("muted"), std::string::npos);
    EXPECT_EQ(sounds[1].field("muted"), "true");
}

}  // namespace
}  // namespace rally
