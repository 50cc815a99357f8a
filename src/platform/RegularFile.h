#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace platform {

// Reads a small file that the game keeps or that a user names, without
// trusting what is at the path: only a regular file (or a link to one) is
// read, never more than a limit, and nothing can block. A FIFO, a device, a
// socket or a folder is reported by what it is without being read; a file
// over the limit is reported by its size without being read to its end.
class RegularFile {
public:
    enum class Status {
        Read,        // bytes hold the whole file
        Missing,     // nothing at the path (a dangling link counts as nothing)
        NotRegular,  // a folder, FIFO, device or socket; detail names which
        TooLarge,    // more than the limit; detail gives the size
        Unreadable,  // there, but it cannot be opened or read; detail says why
    };
    struct Result {
        Status status = Status::Missing;
        std::string bytes;
        std::string detail;  // what the path is, or why it cannot be read
    };

    RegularFile() = delete;

    [[nodiscard]] static Result read(const std::filesystem::path& path, std::size_t maxBytes);

    // Why a file cannot be written at path before anything is made: "no
    // folder F" when its folder is not there, "a folder, not a file" when a
    // folder has its name; "" when it can be tried.
    [[nodiscard]] static std::string writeProblem(const std::filesystem::path& path);
};

}  // namespace platform
