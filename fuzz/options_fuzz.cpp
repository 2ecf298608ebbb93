// The command-line parser on any arguments (NUL-separated): it answers with
// options or an exit status and a message, never anything in between.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    const rally::ParsedOptions p = rally::ParseOptions(args);
    if (p.exitCode > 0 && p.message.empty()) std::abort();  // a refusal says why
    if (p.exitCode < 0) {
        const rally::Options& o = p.options;
        if (o.fps <= 0 || o.width <= 0 || o.height <= 0) std::abort();
    }
    return 0;
}
