// Sound sources as the device sees them.
#include "engine/audio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"

namespace rally {
namespace {

struct SourceLog : Device {
    std::vector<std::pair<std::string, std::uint64_t>> played;
    void PlaySound(const std::string& clip, std::uint64_t source) override {
        played.emplace_back(clip, source);
    }
};

// Two sources on one object and one of the same name elsewhere are three
// voices; a source keeps its number; and every engine numbers its own, so
// what a device is told does not hang on the engines run before.
TEST(SoundSource, EachSourceIsItsOwnVoiceNumberedByItsEngine) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Engine e;
        SourceLog log;
        e.SetDevice(&log);
        SceneObject& ball = e.CreateObject("Ball");
        SoundSource& paddle = ball.Add<SoundSource>("paddle");
        SoundSource& wall = ball.Add<SoundSource>("wall");
        SoundSource& namesake = e.CreateObject("Ball").Add<SoundSource>("miss");
        wall.Play();
        paddle.Play();
        wall.Play();
        namesake.Play();
        using Played = std::vector<std::pair<std::string, std::uint64_t>>;
        EXPECT_EQ(log.played, (Played{{"wall", 1}, {"paddle", 2}, {"wall", 1}, {"miss", 3}}));
        e.SetDevice(nullptr);
    }
}

}  // namespace
}  // namespace rally
