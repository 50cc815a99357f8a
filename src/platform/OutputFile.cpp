#include "platform/OutputFile.h"

#include "platform/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

namespace fs = std::filesystem;

std::string errnoText() { return std::strerror(errno); }

// Writes every byte to fd; "" or why not.
std::string writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errnoText();
        if (n == 0) return "the file took no more bytes";
        done += static_cast<std::size_t>(n);
    }
    return "";
}

// A device or a FIFO, written where it is.
std::string writeInPlace(const fs::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errnoText();
    // Non-blocking only to open: a FIFO with a reader is then written as a
    // pipe is, waiting for the reader.
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::string why = writeAll(fd, bytes);
    // The close reports what a delayed write could not store. On Linux the
    // descriptor is gone even when close fails with EINTR, and nothing is
    // lost then.
    if (::close(fd) != 0 && errno != EINTR && why.empty()) why = errnoText();
    return why;
}

// A regular file (or a new one) at `target`, through a temporary file in its
// folder renamed over it when complete.
std::string replaceFile(const fs::path& target, std::string_view bytes, const struct stat* old) {
    const fs::path folder = RegularFile::folderOf(target);
    const std::string prefix = "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-";
    // A name of this process not in use: one left by an earlier process with
    // the same id, or another thread's write of the same file, is stepped over.
    constexpr int MAX_TRIES = 100;
    fs::path temporary;
    int fd = -1;
    for (int n = 0; n < MAX_TRIES && fd < 0; ++n) {
        temporary = folder / (prefix + std::to_string(n));
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return errnoText();
    }
    if (fd < 0) return "no free name for a temporary file in " + folder.string();
    if (old != nullptr) (void)::fchmod(fd, old->st_mode & 07777);

    std::string why = writeAll(fd, bytes);
    // On disk before the rename, so that the name never holds a file whose
    // bytes are lost by a crash; the flush also reports what a delayed write
    // could not store (a full disk met late, a network file system).
    if (why.empty() && ::fsync(fd) != 0 && errno != EINVAL) why = errnoText();
    if (::close(fd) != 0 && errno != EINTR && why.empty()) why = errnoText();
    if (why.empty() && ::rename(temporary.c_str(), target.c_str()) != 0) why = errnoText();
    if (!why.empty()) (void)::unlink(temporary.c_str());
    return why;
}

}  // namespace

std::string OutputFile::write(const fs::path& path, std::string_view bytes) {
    std::string why;
    const fs::path target = RegularFile::linkTarget(path, why);
    if (target.empty()) return why;
    struct stat there {};
    if (::stat(target.c_str(), &there) == 0) {
        if (S_ISREG(there.st_mode)) return replaceFile(target, bytes, &there);
        return writeInPlace(path, bytes);
    }
    if (errno != ENOENT) return errnoText();
    return replaceFile(target, bytes, nullptr);
}

}  // namespace platform
