#pragma once
// Reading the few files the program takes from outside: only regular files,
// never more than a stated number of bytes, and never blocking on a FIFO or a
// device that happens to sit at the path.
#include <cstddef>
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

}  // namespace rally
