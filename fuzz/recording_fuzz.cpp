// The recording reader on any text: a header is taken or refused, then frames
// come one at a time until the end line or the first damage, each numbered
// one after the last.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/recording.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    rally::RecordingReader reader;
    std::string error;
    if (!reader.OpenText(text, error)) {
        if (error.empty()) std::abort();  // a refusal says why
        return 0;
    }
    rally::RecordedFrame frame;
    long last = 0;
    for (;;) {
        const rally::RecordingReader::Next next = reader.NextFrame(frame);
        if (next == rally::RecordingReader::Next::Damaged && reader.problem().empty()) std::abort();
        if (next != rally::RecordingReader::Next::Frame) break;
        // In order, none skipped, from wherever the first scene's opening left off.
        if (last != 0 && frame.number != last + 1) std::abort();
        if (!(std::isfinite(frame.realSeconds) && frame.realSeconds >= 0)) std::abort();
        last = frame.number;
    }
    return 0;
}
