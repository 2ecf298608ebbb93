/*
 * Hands the engine's audio a clip, its object's name and an id counted from 1.
 */
#include "engine/audio.h"

#include "engine/engine.h"

namespace rally {

void SoundSource::Play() {
    engine().audio().Play(clip_, object().name(), id_);
}

std::uint64_t SoundSource::NextId() {
    static std::uint64_t last = 0;
    return ++last;
}

}  // namespace rally
