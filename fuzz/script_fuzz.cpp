// The script parser on any text: it accepts or refuses with a line number;
// times never decrease and stay within the limit, and every input it accepts
// is written as a recording line that reads back as the same line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/headless/script.h"
#include "engine/input_line.h"
#include "engine/recording.h"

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
        last = e.t;
        const std::string line = rally::InputLineText(e.input);
        if (line.empty()) continue;
        rally::InputLine back;
        if (!rally::ParseInputLine(line, rally::kRecordedLines, back, error)) std::abort();
        if (rally::InputLineText(back) != line) std::abort();
    }
    return 0;
}
