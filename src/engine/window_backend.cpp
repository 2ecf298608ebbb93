#include "engine/window_backend.h"

#ifdef RALLY_WINDOW_MODULE
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#endif

namespace rally {

#ifdef RALLY_WINDOW_MODULE
// Beside the program itself, wherever it was started from.
const WindowBackend* LoadWindowBackend(std::string& error) {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = RALLY_WINDOW_MODULE;
    if (n > 0) {
        std::string exe(self, static_cast<size_t>(n));
        path = exe.substr(0, exe.rfind('/') + 1) + path;
    }
    // Lazy: of the many libraries it brings, the run binds only what it calls.
    void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        error = why ? why : path + " did not load";
        return nullptr;
    }
    // Kept open to the end: the backend's code runs until the program exits.
    using Entry = const WindowBackend* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(module, "rally_window_backend"));
    if (!entry) {
        error = path + " has no rally_window_backend";
        return nullptr;
    }
    return entry();
}
#else
const WindowBackend* LoadWindowBackend(std::string&) {
    return rally_window_backend();
}
#endif

}  // namespace rally
