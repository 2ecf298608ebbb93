// The script parser on any text: it accepts or refuses with a line number,
// and every event it accepts lies within the limits it states.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/headless/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<rally::ScriptEvent> events;
    std::string error;
    if (!rally::ParseScript(text, events, error)) {
        if (error.rfind("line ", 0) != 0) std::abort();  // every refusal names its line
        return 0;
    }
    double last = 0;
    for (const rally::ScriptEvent& e : events) {
        if (!(e.t >= last && e.t <= rally::kMaxScriptSeconds)) std::abort();
        if (!std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.value)) std::abort();
        last = e.t;
    }
    return 0;
}
