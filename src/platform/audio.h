#pragma once
// A sound source: plays its preset clip through the engine's audio.
#include <string>

#include "platform/object.h"

namespace rally {

class AudioSource : public Component {
  public:
    AudioSource() = default;
    explicit AudioSource(std::string clip) : clip_(std::move(clip)) {}
    const std::string& clip() const { return clip_; }
    void SetClip(std::string c) { clip_ = std::move(c); }
    void Play();

  private:
    std::string clip_;
};

}  // namespace rally
