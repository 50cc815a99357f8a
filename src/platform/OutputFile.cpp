#include "platform/OutputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Removes the regular file described by `written` if `path` (through links)
// still names it: a file that took the path's place meanwhile is kept.
void removeWritten(const std::filesystem::path& path, const struct stat& written) {
    if (!S_ISREG(written.st_mode)) return;
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    if (error) return;
    struct stat there {};
    if (::lstat(real.c_str(), &there) != 0 || there.st_dev != written.st_dev || there.st_ino != written.st_ino) return;
    (void)::unlink(real.c_str());
}

}  // namespace

std::string OutputFile::write(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return std::strerror(errno);
    struct stat written {};
    if (::fstat(fd, &written) != 0) {
        const std::string why = std::strerror(errno);
        ::close(fd);
        return why;
    }
    // Non-blocking only to open: a FIFO with a reader is then written as a
    // pipe is, waiting for the reader.
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    std::string why;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = n < 0 ? std::strerror(errno) : "the file took no more bytes";
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // The close reports what a delayed write could not store (a network file
    // system, a full disk met late). On Linux the descriptor is gone even
    // when close fails with EINTR, and nothing is lost then.
    if (::close(fd) != 0 && errno != EINTR && why.empty()) why = std::strerror(errno);
    if (!why.empty()) removeWritten(path, written);
    return why;
}

}  // namespace platform
