#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Writes a whole file that a user names on a command line (a screenshot, a
// picture, a touch script), checking every write, the flush to disk and the
// close, so that a full disk, a file size limit or a device that takes
// nothing (/dev/full) is reported, not taken for success.
//
// A regular file (or a name not yet taken) is written to a temporary file
// in the same folder, ".NAME.tmp-PID-N", and renamed over the name only once
// every byte is on disk and the file is closed: a failed write removes the
// temporary file and leaves whatever the name held before untouched, and a
// reader never sees a half-written file. Through a symbolic link the file
// at the end of the link chain is replaced and the link is kept. A file
// that is replaced keeps its permissions; a new one gets 0666 less the
// umask. Replacing needs the right to create files in the folder, and it
// gives the name a new file, so other hard links keep the old contents.
//
// Anything else at the path (a device, a FIFO) is opened as it is and
// written in place, without blocking on the open: a FIFO without a reader is
// an error, not a wait. It is left as it was on a failure.
class OutputFile {
public:
    OutputFile() = delete;

    // "" when every byte reached the file and it closed cleanly; else why
    // (the system's text, "No space left on device", "File too large").
    [[nodiscard]] static std::string write(const std::filesystem::path& path, std::string_view bytes);
};

}  // namespace platform
