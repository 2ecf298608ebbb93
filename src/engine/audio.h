#pragma once
// A sound source: plays its preset clip through the engine's audio.
#include <cstdint>
#include <string>

#include "engine/object.h"

namespace rally {

class SoundSource : public Component {
  public:
    SoundSource() = default;
    explicit SoundSource(std::string clip) : clip_(std::move(clip)) {}
    const std::string& clip() const { return clip_; }
    void SetClip(std::string c) { clip_ = std::move(c); }
    void Play();

  private:
    std::string clip_;
    // The device tells sources apart by this: its engine's next number, taken
    // at the first sound and never reused in that engine.
    std::uint64_t id_ = 0;
};

}  // namespace rally
