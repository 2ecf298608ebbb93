#pragma once
// The files the program takes from outside and the ones it writes. A read
// takes only a regular file, never more than a stated number of bytes, and
// never blocks on a FIFO or a device that happens to sit at the path. A write
// goes only to a regular file of one name, or a new one: never through a
// symbolic link, never into a FIFO, a device or a folder.
#include <cstddef>
#include <cstdio>
#include <string>

namespace rally {

struct FileRead {
    enum Status { Ok, Missing, NotRegular, TooLarge, Failed };
    Status status = Failed;
    std::string text;  // the whole file when Ok
    int error = 0;     // errno of a failed open or read
    bool ok() const { return status == Ok; }
    // Why the read failed, for a message: "not a regular file", "larger than 65536 bytes"...
    std::string reason(std::size_t limit) const;
};

FileRead ReadRegularFile(const std::string& path, std::size_t limit);

// A regular file open for reading: opened once, checked as it is open, read
// from that one open (a FIFO swapped in at the path later changes nothing).
class InputFile {
  public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();
    // Ok, Missing, NotRegular or Failed (with `error`).
    FileRead::Status Open(const std::string& path, int& error);
    // Up to `n` bytes: how many, 0 at the end, -1 with errno set on a read error.
    long Read(char* to, std::size_t n);
    long long size() const { return size_; }  // when it was opened

  private:
    int fd_ = -1;
    long long size_ = 0;
};

// Opens `path` for writing from its start, or says why not in `why` ("a
// symbolic link", "not a regular file"...) and returns null having written
// nothing. A file with other names (hard links) is not cut through this one.
std::FILE* OpenOutputFile(const std::string& path, std::string& why);

// Holds `path` (a lock file beside what it guards) for other processes that
// take the same lock: the lock lives while the object does. The file is
// opened as an output file is (no link followed, no FIFO waited on) and
// never written. `Take` tries for up to `seconds`, then gives up.
class FileLock {
  public:
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();
    // True once held; false with `why` when the file cannot be opened or the
    // lock was not had in time.
    bool Take(const std::string& path, double seconds, std::string& why);
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// What names a file for comparing: its device and inode when it exists, else
// the path made absolute with its links resolved, so that two names of one
// file give the same key.
std::string FileKey(const std::string& path);

}  // namespace rally
