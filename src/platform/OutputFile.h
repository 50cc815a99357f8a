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
// at the end of the link chain is replaced and the link is kept.
//
// A file the user may not write (its mode, a read-only file system) is
// refused with the system's reason, as an open for writing would refuse it.
// A file that is replaced keeps its mode and, where the process may give it
// (root, or a group the user is in), its owner and group; a new one gets
// 0666 less the umask. The name gets a new file, so other hard links to the
// old one keep the old contents: no name but the one given is ever written.
// Where no file can be made in the folder (a read-only folder) or the name
// cannot be replaced (a folder with the sticky bit and another user's file,
// a file mounted on its name), an existing file is written in place; a
// failed write there can leave it cut off.
//
// The writer holds a lock on its temporary file while it works; a temporary
// file whose writer was killed holds none, and the next write of the same
// target removes it. One whose writer is still running is left alone.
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
