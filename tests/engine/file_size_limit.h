#pragma once
// A disk that fills up, for the tests of writers: while one lives, no file
// of this process grows past `bytes`, and a write beyond fails (EFBIG)
// instead of raising SIGXFSZ.
#include <sys/resource.h>

#include <csignal>

namespace rally {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        old_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &was_);
        rlimit now = was_;
        now.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &now);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &was_);
        std::signal(SIGXFSZ, old_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit was_{};
    void (*old_)(int) = nullptr;
};

}  // namespace rally
