#include "engine/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rally {

std::string FileRead::reason(std::size_t limit) const {
    switch (status) {
        case Ok:
            return "";
        case Missing:
            return "no such file";
        case NotRegular:
            return "not a regular file";
        case TooLarge:
            return "larger than " + std::to_string(limit) + " bytes";
        case Failed:
            break;
    }
    return std::strerror(error);
}

FileRead ReadRegularFile(const std::string& path, std::size_t limit) {
    FileRead r;
    // Non-blocking, so that opening a FIFO returns at once; a regular file reads the same.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        r.error = errno;
        r.status = errno == ENOENT ? FileRead::Missing : FileRead::Failed;
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        r.error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        r.status = FileRead::NotRegular;
    } else if (static_cast<unsigned long long>(st.st_size) > limit) {
        r.status = FileRead::TooLarge;
    } else {
        // The file may grow while it is read: never take more than one byte past the limit.
        r.text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        r.status = FileRead::Ok;
        for (;;) {
            if (got == r.text.size()) r.text.resize(std::min(limit + 1, got + 4096));
            if (got == r.text.size()) {
                r.status = FileRead::TooLarge;
                break;
            }
            ssize_t n = ::read(fd, r.text.data() + got, r.text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                r.error = errno;
                r.status = FileRead::Failed;
                break;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        r.text.resize(r.ok() ? got : 0);
    }
    ::close(fd);
    return r;
}

}  // namespace rally
