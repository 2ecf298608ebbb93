#include "platform/audio.h"

#include "platform/engine.h"

namespace rally {

void AudioSource::Play() {
    engine().audio().Play(clip_, gameObject().name());
}

}  // namespace rally
