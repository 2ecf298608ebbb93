/*
 * Plays a source's clip through the engine's audio and hands out ids from 1 upward.
 */
#include "platform/audio.h"

#include "platform/engine.h"

namespace rally {

void AudioSource::Play() {
    engine().audio().Play(clip_, gameObject().name(), id_);
}

std::uint64_t AudioSource::NextId() {
    static std::uint64_t last = 0;
    return ++last;
}

}  // namespace rally
