/*
 * Hands a source's clip to its engine's audio.
 */
#include "engine/audio.h"

#include "engine/engine.h"

namespace rally {

void SoundSource::Play() {
    Audio& audio = engine().audio();
    // 0 means no number taken yet.
    if (id_ == 0) id_ = audio.NewSourceId();
    audio.Play(clip_, object().name(), id_);
}

}  // namespace rally
