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
    // folder F" when its folder is not there, "cannot look into F (why)" when
    // it cannot be looked at (a name too long, a loop of links), "a folder,
    // not a file" when a folder has its name; "" when it can be tried. F is
    // quoted as a TextExcerpt.
    [[nodiscard]] static std::string writeProblem(const std::filesystem::path& path);

    // The folder holding path ("." for a bare name).
    [[nodiscard]] static std::filesystem::path folderOf(const std::filesystem::path& path);
    // The path a write that replaces path lands on: path itself, or, when it
    // is a symbolic link, the last target of its chain (which need not exist
    // yet, as for a link made before a first save), so that the link stays.
    // Empty, with `why`, when the chain cannot be read or does not end.
    [[nodiscard]] static std::filesystem::path linkTarget(const std::filesystem::path& path, std::string& why);
    // The start of the name of every temporary file that a write replacing
    // `file` makes beside it: ".NAME.tmp-" (then the writer's process id, a
    // dash and a number), so that what a killed write left can be found.
    [[nodiscard]] static std::string temporaryPrefix(const std::filesystem::path& file);
};

}  // namespace platform
