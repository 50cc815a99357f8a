#include "platform/RegularFile.h"

#include "platform/TextExcerpt.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

RegularFile::Result failure(RegularFile::Status status, std::string detail) {
    RegularFile::Result result;
    result.status = status;
    result.detail = std::move(detail);
    return result;
}

RegularFile::Result tooLarge(unsigned long long size, std::size_t maxBytes) {
    return failure(RegularFile::Status::TooLarge,
                   (size > 0 ? std::to_string(size) + " bytes" : std::string("more bytes")) + " where at most " +
                       std::to_string(maxBytes) + " are read");
}

}  // namespace

RegularFile::Result RegularFile::read(const std::filesystem::path& path, std::size_t maxBytes) {
    // stat first: opening a FIFO or a device could block or never end.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return failure(Status::Missing, std::strerror(errno));
        return failure(Status::Unreadable, std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) return failure(Status::NotRegular, kindOf(info.st_mode));
    if (static_cast<unsigned long long>(info.st_size) > maxBytes)
        return tooLarge(static_cast<unsigned long long>(info.st_size), maxBytes);

    // Non-blocking, in case something else took the path's place since stat.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return failure(Status::Missing, std::strerror(errno));
        return failure(Status::Unreadable, std::strerror(errno));
    }
    if (::fstat(fd, &info) != 0) {
        const std::string why = std::strerror(errno);
        ::close(fd);
        return failure(Status::Unreadable, why);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return failure(Status::NotRegular, kindOf(info.st_mode));
    }
    // Reads up to one byte past the limit, which tells a file that grew since
    // stat; the buffer grows with what is there, not with the limit, and the
    // size fstat gives is that of whatever took the path's place, so it only
    // sizes the buffer within the limit.
    constexpr std::size_t CHUNK = 64 * 1024;
    Result result;
    std::size_t got = 0;
    result.bytes.reserve(std::min(static_cast<std::size_t>(info.st_size), maxBytes) + 1);
    while (got <= maxBytes) {
        result.bytes.resize(got + std::min(CHUNK, maxBytes + 1 - got));
        const ssize_t n = ::read(fd, result.bytes.data() + got, result.bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            const std::string why = std::strerror(errno);
            ::close(fd);
            return failure(Status::Unreadable, why);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got > maxBytes) return tooLarge(0, maxBytes);
    result.bytes.resize(got);
    result.status = Status::Read;
    return result;
}

std::string RegularFile::writeProblem(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path folder = path.parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
        if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
            return "cannot look into " + TextExcerpt::of(folder.string()) + " (" + error.message() + ")";
        return "no folder " + TextExcerpt::of(folder.string());
    }
    if (std::filesystem::is_directory(path, error)) return "a folder, not a file";
    return "";
}

std::filesystem::path RegularFile::folderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

std::string RegularFile::temporaryPrefix(const std::filesystem::path& file) {
    return "." + file.filename().string() + ".tmp-";
}

std::filesystem::path RegularFile::linkTarget(const std::filesystem::path& path, std::string& why) {
    // The kernel's own limit (MAXSYMLINKS): it follows a chain of 40 links
    // to what the last one names, and refuses a 41st link.
    constexpr int MAX_LINKS = 40;
    std::filesystem::path at = path;
    for (int hop = 0; hop <= MAX_LINKS; ++hop) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
        if (hop == MAX_LINKS) break;
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(at, error);
        if (error) {
            why = "cannot read the link " + TextExcerpt::of(at.string()) + ": " + error.message();
            return {};
        }
        at = target.is_absolute() ? target : folderOf(at) / target;
    }
    why = "cannot follow " + TextExcerpt::of(path.string()) + ": more than " + std::to_string(MAX_LINKS) +
          " symbolic links";
    return {};
}

}  // namespace platform
