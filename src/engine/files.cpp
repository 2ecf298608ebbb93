/*
 * Files are opened first and judged afterwards by fstat on the open descriptor, so the file that
 * passes the checks is the one then read, cut or locked. Reading goes through InputFile, which
 * ReadRegularFile drives in a loop under a byte limit. Output and lock files are opened without
 * following a final symbolic link. Failures come back as a status or a message, not as exceptions.
 */
#include "engine/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace rally {

// The result does not keep its limit, so pass the one the read was given. Only Failed reaches
// strerror.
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

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

FileRead::Status InputFile::Open(const std::string& path, int& error) {
    if (fd_ >= 0) ::close(fd_);
    // Non-blocking, so that opening a FIFO returns at once; a regular file reads the same.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) {
        error = errno;
        return errno == ENOENT ? FileRead::Missing : FileRead::Failed;
    }
    struct stat st {};
    FileRead::Status s = FileRead::Ok;
    if (::fstat(fd_, &st) != 0) {
        error = errno;
        s = FileRead::Failed;
    } else if (!S_ISREG(st.st_mode)) {
        s = FileRead::NotRegular;
    }
    if (s != FileRead::Ok) {
        ::close(fd_);
        // Keeps the destructor and Read away from a descriptor number that is already closed and
        // may be reused.
        fd_ = -1;
        return s;
    }
    size_ = static_cast<long long>(st.st_size);
    return s;
}

// With nothing open this returns 0, just as at the end of a file. A read interrupted by a signal
// is tried again, so callers never see EINTR.
long InputFile::Read(char* to, std::size_t n) {
    if (fd_ < 0) return 0;
    for (;;) {
        ssize_t got = ::read(fd_, to, n);
        if (got < 0 && errno == EINTR) continue;
        return static_cast<long>(got);
    }
}

FileRead ReadRegularFile(const std::string& path, std::size_t limit) {
    FileRead r;
    InputFile f;
    r.status = f.Open(path, r.error);
    if (r.status != FileRead::Ok) return r;
    // Turned away by its size before any memory is taken for it.
    if (static_cast<unsigned long long>(f.size()) > limit) {
        r.status = FileRead::TooLarge;
        return r;
    }
    // The file may grow while it is read: never take more than one byte past the limit.
    r.text.resize(static_cast<std::size_t>(f.size()));
    std::size_t got = 0;
    for (;;) {
        // A 10-byte file with limit 65536 fills its 10 bytes, grows to 4106, then reads 0 and
        // ends. With limit 10 it grows to 11: the spare byte tells a file that ends there from one
        // that goes on.
        if (got == r.text.size()) r.text.resize(std::min(limit + 1, got + 4096));
        // Still full after growing means limit + 1 bytes have arrived.
        if (got == r.text.size()) {
            r.status = FileRead::TooLarge;
            break;
        }
        long n = f.Read(r.text.data() + got, r.text.size() - got);
        if (n < 0) {
            r.error = errno;
            r.status = FileRead::Failed;
            break;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // Trims the unused room, or drops a partial text when the read failed.
    r.text.resize(r.ok() ? got : 0);
    return r;
}

std::FILE* OpenOutputFile(const std::string& path, std::string& why) {
    if (path.empty()) {
        why = "no file name";
        return nullptr;
    }
    // No O_TRUNC: nothing is cut before the open file is known to be ours to
    // cut. Non-blocking, so that a FIFO without a reader fails at once.
    int fd = ::open(path.c_str(),
                    O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        // Saved because lstat may overwrite errno.
        const int e = errno;
        struct stat st {};
        const bool link = ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
        why = link          ? "a symbolic link: name the file itself"
              : e == EISDIR ? "a folder"
              : e == ENXIO  ? "not a regular file"  // a FIFO without a reader, a socket
                            : std::strerror(e);
        return nullptr;
    }
    // The order matters: type and link count are checked before ftruncate destroys the contents,
    // and O_NONBLOCK is dropped before the stream is handed out.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
    } else if (st.st_nlink > 1) {
        why = "a file with " + std::to_string(st.st_nlink) +
              " names (hard links), not cut through this one";
    } else if (::ftruncate(fd, 0) != 0) {
        why = std::strerror(errno);
    } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        why = std::strerror(errno);
    } else if (std::FILE* f = ::fdopen(fd, "wb")) {
        // The stream now owns the descriptor, so the caller's fclose closes it; the other branches
        // fall through to the close below.
        return f;
    } else {
        why = std::strerror(errno);
    }
    ::close(fd);
    return nullptr;
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
}

bool FileLock::Take(const std::string& path, double seconds, std::string& why) {
    // A lock already held is kept, without looking at the path.
    if (fd_ >= 0) return true;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                    0666);
    if (fd < 0) {
        why = errno == ELOOP ? "a symbolic link" : std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        ::close(fd);
        return false;
    }
    // Polled rather than waited on, so that a lock held by a stuck process
    // costs a bounded wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The lock is tried before the clock is checked, so even zero seconds gives one try.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            why = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (std::chrono::steady_clock::now() >= until) {
            why = "held by another copy of the game";
            ::close(fd);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Stored only once locked, so held() is never true for a file merely opened.
    fd_ = fd;
    return true;
}

// The key changes form when the file is created, so compare keys taken while its existence is
// unchanged.
std::string FileKey(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return "inode " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    std::error_code ec;
    std::filesystem::path p =
        std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return "path " + (ec ? path : p.lexically_normal().string());
}

}  // namespace rally
