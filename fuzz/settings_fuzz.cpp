// The settings reader on any file: it reads as values or as defaults, and
// what it read is written back and read again the same.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/engine.h"

namespace {

std::string Folder() {
    static const std::string dir = [] {
        std::string d = "/tmp/rally_fuzz_settings_" + std::to_string(::getpid());
        ::mkdir(d.c_str(), 0700);
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = Folder() + "/settings.txt";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    rally::Engine e;
    e.store().Open(path);
    const auto values = e.store().values();
    if (!values.empty()) {
        // Written back as it is, it reads the same.
        e.store().Write(values.begin()->first, values.begin()->second);
        rally::Engine again;
        again.store().Open(path);
        if (again.store().values() != values) std::abort();
    }
    return 0;
}
