// The device that plays the game's clips through the engine.
#include "engine/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio.h"
#include "engine/engine.h"
#include "scenes/sounds.h"

namespace rally {
namespace {

// Picks SDL's audio driver for one test, and puts the old choice back.
class DeviceTest : public ::testing::Test {
  protected:
    void UseDriver(const char* driver) { SDL_setenv("SDL_AUDIODRIVER", driver, 1); }
    void SetUp() override { RegisterSounds(e); }
    void TearDown() override { SDL_setenv("SDL_AUDIODRIVER", "", 1); }

    int LogLinesWith(const std::string& part) {
        return static_cast<int>(std::count_if(e.log().lines().begin(), e.log().lines().end(),
                                              [&](auto& l) { return l.find(part) != l.npos; }));
    }
    SoundSource& Source(const std::string& clip) {
        return e.CreateObject("speaker").Add<SoundSource>(clip);
    }

    Engine e;
};

TEST_F(DeviceTest, WithoutAnAudioDeviceItPlaysSilentlyAndSaysSoOnce) {
    UseDriver("no-such-driver");
    SdlDevice device(e);
    e.SetDevice(&device);
    EXPECT_FALSE(device.audioOpen());
    testing::internal::CaptureStderr();
    Source("paddle").Play();
    Source("miss").Play();
    e.vibrator().Vibrate(100);  // no rumble here either: nothing happens
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(LogLinesWith("no audio device"), 1);
    EXPECT_NE(err.find("no audio device"), std::string::npos);
    EXPECT_EQ(err.find("no audio device"), err.rfind("no audio device"));
    e.SetDevice(nullptr);
}

TEST_F(DeviceTest, PlaysKnownClipsAndNamesAnUnknownOneOnce) {
    UseDriver("dummy");
    SdlDevice device(e);
    e.SetDevice(&device);
    ASSERT_TRUE(device.audioOpen()) << SDL_GetError();
    for (const std::string& name : e.audio().clipNames()) {
        Source(name).Play();
        EXPECT_GE(Mix_Playing(-1), 1) << name;
    }
    Source("boing").Play();
    Source("boing").Play();
    EXPECT_EQ(LogLinesWith("boing"), 1);
    EXPECT_EQ(LogLinesWith("no audio device"), 0);
    e.SetDevice(nullptr);
}

// Synthesis waits for the frames: none at start, one clip each time, and a
// clip played before its turn is made on the spot.
TEST_F(DeviceTest, ClipsAreMadeOneAtATimeAfterTheStart) {
    UseDriver("dummy");
    SdlDevice device(e);
    e.SetDevice(&device);
    ASSERT_TRUE(device.audioOpen()) << SDL_GetError();
    EXPECT_EQ(device.clipsMade(), 0u);
    const std::vector<std::string>& names = e.audio().clipNames();
    Source(names.back()).Play();
    EXPECT_GE(Mix_Playing(-1), 1);
    EXPECT_EQ(device.clipsMade(), 1u);
    for (size_t i = 1; i < names.size(); ++i) {
        device.MakeNextClip();
        EXPECT_EQ(device.clipsMade(), i + 1);
    }
    device.MakeNextClip();
    EXPECT_EQ(device.clipsMade(), names.size());
    EXPECT_EQ(LogLinesWith("could not be made"), 0);
    e.SetDevice(nullptr);
}

// A window opens the audio after its first frame and the haptics after its
// second, one thing a frame before any clip; a sound or a vibration that
// comes earlier opens its device at once, and still plays.
TEST_F(DeviceTest, DevicesOpenedLaterOpenAfterTheFirstFramesOrWhenFirstUsed) {
    UseDriver("dummy");
    {
        SdlDevice device(e, SdlDevice::Opening::kLater);
        e.SetDevice(&device);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO | SDL_INIT_HAPTIC), 0u);
        device.MakeNextClip();
        ASSERT_TRUE(device.audioOpen()) << SDL_GetError();
        EXPECT_EQ(SDL_WasInit(SDL_INIT_HAPTIC), 0u);
        device.MakeNextClip();
        EXPECT_NE(SDL_WasInit(SDL_INIT_HAPTIC), 0u) << SDL_GetError();
        EXPECT_EQ(device.clipsMade(), 0u);
        device.MakeNextClip();
        EXPECT_EQ(device.clipsMade(), 1u);
        e.SetDevice(nullptr);
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO | SDL_INIT_HAPTIC), 0u);
    {
        SdlDevice device(e, SdlDevice::Opening::kLater);
        e.SetDevice(&device);
        Source("paddle").Play();
        ASSERT_TRUE(device.audioOpen()) << SDL_GetError();
        EXPECT_EQ(Mix_Playing(-1), 1);
        EXPECT_EQ(LogLinesWith("no audio device"), 0);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_HAPTIC), 0u);
        e.vibrator().Vibrate(100);
        EXPECT_NE(SDL_WasInit(SDL_INIT_HAPTIC), 0u) << SDL_GetError();
        e.SetDevice(nullptr);
    }
}

// Without an audio device, opened later or not, the first sound says so once.
TEST_F(DeviceTest, AudioOpenedLaterWithoutADeviceSaysSoOnce) {
    UseDriver("no-such-driver");
    SdlDevice device(e, SdlDevice::Opening::kLater);
    e.SetDevice(&device);
    testing::internal::CaptureStderr();
    device.MakeNextClip();
    EXPECT_FALSE(device.audioOpen());
    Source("paddle").Play();
    Source("miss").Play();
    for (int i = 0; i < 3; ++i) device.MakeNextClip();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(LogLinesWith("no audio device"), 1);
    EXPECT_EQ(device.clipsMade(), 0u);
    e.SetDevice(nullptr);
}

// The ball carries both the paddle and the wall sound: a wall hit right after a
// paddle hit must not cut the paddle sound short, while a source that plays again
// restarts its clip rather than stacking a second copy.
TEST_F(DeviceTest, EachSourceHasItsOwnVoiceEvenOnOneObject) {
    UseDriver("dummy");
    SdlDevice device(e);
    e.SetDevice(&device);
    ASSERT_TRUE(device.audioOpen()) << SDL_GetError();
    Mix_HaltChannel(-1);
    SceneObject& ball = e.CreateObject("Ball");
    SoundSource& paddle = ball.Add<SoundSource>("paddle");
    SoundSource& wall = ball.Add<SoundSource>("wall");
    SoundSource& namesake = e.CreateObject("Ball").Add<SoundSource>("miss");
    paddle.Play();
    wall.Play();
    EXPECT_EQ(Mix_Playing(-1), 2);
    paddle.Play();
    EXPECT_EQ(Mix_Playing(-1), 2);
    namesake.Play();
    EXPECT_EQ(Mix_Playing(-1), 3);
    e.SetDevice(nullptr);
}

}  // namespace
}  // namespace rally
