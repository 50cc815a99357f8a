#include "platform/OutputFile.h"

#include "platform/RegularFile.h"
#include "platform/TextExcerpt.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// How a file is written where it is.
enum class InPlace {
    Device,   // a device or FIFO: opened as it is, never truncated
    Regular,  // a regular file that cannot be replaced: cut to the new bytes and synced
};

// A device, a FIFO or a regular file that cannot be replaced, written where
// it is.
std::string writeInPlace(const fs::path& path, std::string_view bytes, InPlace kind) {
    const int flags = kind == InPlace::Regular ? O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC
                                               : O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) return errnoText();
    // Non-blocking only to open: a FIFO with a reader is then written as a
    // pipe is, waiting for the reader.
    if (const int now = ::fcntl(fd, F_GETFL); now >= 0) (void)::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
    std::string why = writeAll(fd, bytes);
    if (why.empty() && kind == InPlace::Regular && ::fsync(fd) != 0 && errno != EINVAL) why = errnoText();
    // The close reports what a delayed write could not store. On Linux the
    // descriptor is gone even when close fails with EINTR, and nothing is
    // lost then.
    if (::close(fd) != 0 && errno != EINTR && why.empty()) why = errnoText();
    return why;
}

// Whether name is stem followed by "PID-N".
bool isTemporaryName(std::string_view name, std::string_view stem) {
    if (name.substr(0, stem.size()) != stem) return false;
    const std::string_view rest = name.substr(stem.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return false;
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (i != dash && (rest[i] < '0' || rest[i] > '9')) return false;
    return true;
}

// A temporary file is marked as being written by an exclusive flock held by
// its writer from just after it is made until it is renamed or removed. A
// left one (its writer killed) is removed by the next write of the same
// target: it is opened, and removed only when its lock can be taken, it is
// still linked and its name still holds it. A live writer's file is never
// taken, whatever process now has the id in its name. A writer whose lock a
// cleaner took in the instant between making and locking its file finds it
// unlinked once it has the lock, and makes another.

struct DirCloser {
    void operator()(DIR* dir) const { (void)::closedir(dir); }
};

void removeLeftTemporaries(const fs::path& folder, const std::string& stem) {
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) return;
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(dir.get()))
        if (isTemporaryName(entry->d_name, stem)) found.emplace_back(entry->d_name);
    const int at = ::dirfd(dir.get());
    for (const std::string& name : found) {
        const int fd = ::openat(at, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;  // a link, or not ours to open: left alone
        struct stat held {};
        struct stat named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            held.st_nlink > 0 && ::fstatat(at, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            (void)::unlinkat(at, name.c_str(), 0);
        (void)::close(fd);
    }
}

// Takes the writer's lock on a file it has just made. A cleaner holds it
// only for the moment it takes to look; false when something else keeps it
// (about a second). A file system without flock has no cleaner that can
// take it either, so the file is written unlocked there.
bool lockAsWriter(int fd) {
    constexpr int MAX_TRIES = 1000;
    constexpr timespec PAUSE{0, 1000000};  // 1 ms
    for (int tries = 0; tries < MAX_TRIES; ++tries) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return true;
        (void)::nanosleep(&PAUSE, nullptr);
    }
    return false;
}

// Gives the file at fd the owner, where this process may, and the mode of
// the file it replaces. The owner first: a change of owner clears the
// set-id bits.
void keepOwnerAndMode(int fd, const struct stat& old) {
    struct stat made {};
    if (::fstat(fd, &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);  // a group the user is in
    (void)::fchmod(fd, old.st_mode & 07777);
}

bool cannotMakeHere(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// A regular file (or a new one) at `target`, through a temporary file in its
// folder renamed over it when complete. Where the folder takes no new file,
// or the name cannot be replaced (a folder with the sticky bit, a file
// mounted on its name), an existing file is written in place.
std::string replaceFile(const fs::path& target, std::string_view bytes, const struct stat* old) {
    const fs::path folder = RegularFile::folderOf(target);
    const std::string stem = RegularFile::temporaryPrefix(target);
    removeLeftTemporaries(folder, stem);

    const std::string prefix = stem + std::to_string(::getpid()) + "-";
    // A name of this process not in use: one a live writer holds (another
    // thread writing the same file) is stepped over.
    constexpr int MAX_TRIES = 100;
    fs::path temporary;
    int fd = -1;
    for (int n = 0; n < MAX_TRIES && fd < 0; ++n) {
        temporary = folder / (prefix + std::to_string(n));
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0 && old != nullptr && cannotMakeHere(errno)) return writeInPlace(target, bytes, InPlace::Regular);
        if (fd < 0) return errnoText();
        struct stat made {};
        if (!lockAsWriter(fd) || ::fstat(fd, &made) != 0 || made.st_nlink == 0) {
            (void)::close(fd);  // removed by a cleaner, or held by another process
            fd = -1;
        }
    }
    if (fd < 0) return "no free name for a temporary file in " + TextExcerpt::of(folder.string());
    if (old != nullptr) keepOwnerAndMode(fd, *old);

    // The lock lives as long as the open file: a second descriptor keeps it
    // past the checked close until the rename is done.
    const int lockFd = ::dup(fd);
    std::string why = writeAll(fd, bytes);
    // On disk before the rename, so that the name never holds a file whose
    // bytes are lost by a crash; the flush also reports what a delayed write
    // could not store (a full disk met late, a network file system).
    if (why.empty() && ::fsync(fd) != 0 && errno != EINVAL) why = errnoText();
    if (::close(fd) != 0 && errno != EINTR && why.empty()) why = errnoText();
    bool inPlace = false;
    if (why.empty() && ::rename(temporary.c_str(), target.c_str()) != 0) {
        inPlace = old != nullptr && (errno == EACCES || errno == EPERM || errno == EBUSY);
        why = errnoText();
    }
    if (!why.empty()) (void)::unlink(temporary.c_str());
    if (lockFd >= 0) (void)::close(lockFd);
    if (inPlace) return writeInPlace(target, bytes, InPlace::Regular);
    return why;
}

}  // namespace

std::string OutputFile::write(const fs::path& path, std::string_view bytes) {
    std::string why;
    const fs::path target = RegularFile::linkTarget(path, why);
    if (target.empty()) return why;
    struct stat there {};
    if (::stat(target.c_str(), &there) != 0) {
        if (errno != ENOENT) return errnoText();
        return replaceFile(target, bytes, nullptr);
    }
    if (!S_ISREG(there.st_mode)) return writeInPlace(path, bytes, InPlace::Device);
    // A file the user may not write is refused, as opening it for writing
    // would be: replacing it through its folder would get round its mode.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return errnoText();
    return replaceFile(target, bytes, &there);
}

}  // namespace platform
