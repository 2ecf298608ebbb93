#pragma once
// A sound source: plays its preset clip through the engine's audio.
#include <cstdint>
#include <string>

#include "engine/object.h"

namespace rally {

class SoundSource : public Component {
  public:
    SoundSource() : id_(NextId()) {}
    explicit SoundSource(std::string clip) : clip_(std::move(clip)), id_(NextId()) {}
    const std::string& clip() const { return clip_; }
    void SetClip(std::string c) { clip_ = std::move(c); }
    void Play();

  private:
    static std::uint64_t NextId();

    std::string clip_;
    std::uint64_t id_;  // the device tells sources apart by this, never reused
};

}  // namespace rally
