#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Writes a whole file that a user names on a command line (a screenshot, a
// picture, a touch script), checking every write and the close, so that a
// full disk or a device that takes nothing (/dev/full) is reported, not
// taken for success.
//
// The path is opened as it is (through a link), without blocking: a FIFO
// without a reader is an error, not a wait. On a failure a regular file is
// removed, so no cut-off file is left behind looking like a result (the open
// has already emptied whatever it held); anything else at the path (a device,
// a FIFO) is left as it was.
class OutputFile {
public:
    OutputFile() = delete;

    // "" when every byte reached the file and it closed cleanly; else why
    // (the system's text, "No space left on device").
    [[nodiscard]] static std::string write(const std::filesystem::path& path, std::string_view bytes);
};

}  // namespace platform
