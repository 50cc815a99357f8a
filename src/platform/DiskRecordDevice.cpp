#include "platform/DiskRecordDevice.h"

#include "platform/Log.h"

#include "platform/RegularFile.h"
#include "platform/TextExcerpt.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string errnoText() { return std::strerror(errno); }

// Writes all bytes; false with errno set on failure.
bool writeAll(int fd, std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// A new temporary name in `folder` for a write to `file`, which
// removeLeftovers(file) deletes when the write is cut short.
fs::path temporaryFor(const fs::path& folder, const fs::path& file) {
    static unsigned sCounter = 0;
    return folder /
           (RegularFile::temporaryPrefix(file) + std::to_string(::getpid()) + "-" + std::to_string(++sCounter));
}

// Deletes what an interrupted replace of `file` left in its folder.
void removeTemporaries(const fs::path& file) {
    std::error_code error;
    fs::directory_iterator it(RegularFile::folderOf(file), error);
    if (error) return;
    const std::string prefix = RegularFile::temporaryPrefix(file);
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) return;
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

// The folder's descriptor, locked; closing it drops the lock.
class FolderLock : public RecordDevice::Lock {
public:
    explicit FolderLock(int fd) : mFd(fd) {}
    ~FolderLock() override { ::close(mFd); }

private:
    int mFd;
};

}  // namespace

RegularFile::Result DiskRecordDevice::read(const fs::path& file, std::size_t maxBytes) {
    return RegularFile::read(file, maxBytes);
}

std::string DiskRecordDevice::replace(const fs::path& file, const std::string& bytes) {
    const fs::path home = RegularFile::folderOf(file);
    std::error_code error;
    fs::create_directories(home, error);
    if (error) return "cannot create " + TextExcerpt::of(home.string()) + ": " + error.message();
    // Through a link the write happens at its target, so the rename below
    // stays within one folder and the link keeps pointing at the progress.
    std::string why;
    const fs::path target = RegularFile::linkTarget(file, why);
    if (target.empty()) return why;
    const fs::path folder = RegularFile::folderOf(target);

    const fs::path temporary = temporaryFor(folder, target);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot create " + TextExcerpt::of(temporary.string()) + ": " + errnoText();
    // A file the player gave other permissions (private, say) keeps them.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) (void)::fchmod(fd, old.st_mode & 07777);
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const std::string writeError = written ? std::string() : errnoText();
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        const std::string failure =
            "writing " + TextExcerpt::of(temporary.string()) + " failed: " + (written ? errnoText() : writeError);
        ::unlink(temporary.c_str());
        return failure;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const std::string failure = "cannot replace " + TextExcerpt::of(target.string()) + ": " + errnoText();
        ::unlink(temporary.c_str());
        return failure;
    }
    // The rename is durable only once the folder's entry is on disk; a
    // failure here still leaves a whole file, so it is only reported.
    if (syncFolder(folder) != 0)
        Log::write("[platform] Cannot sync " + TextExcerpt::of(folder.string()) + ": " + errnoText());
    return "";
}

std::string DiskRecordDevice::syncNewName(const fs::path& folder) {
    if (syncFolder(folder) == 0) return "";
    const int error = errno;
    const std::string why = "sync " + TextExcerpt::of(folder.string()) + ": " + std::strerror(error);
    // EINVAL: a file system that cannot sync folders at all (as replace()
    // finds too); refusing here would block every repair there.
    if (error != EINVAL) return "cannot " + why;
    Log::write("[platform] Cannot " + why);
    return "";
}

RecordDevice::RenameResult DiskRecordDevice::rename(const fs::path& from, const fs::path& to) {
    RenameResult result;
    const auto failed = [&result](const std::string& why) {
        result.status = RenameStatus::Failed;
        result.detail = why;
        return result;
    };
    const auto done = [&result](RenameStatus status) {
        result.status = status;
        return result;
    };
    if (renameNoReplace(from, to) == 0) return done(RenameStatus::Renamed);
    if (errno == EEXIST) return done(RenameStatus::Taken);
    // EINVAL, EOPNOTSUPP: the file system cannot refuse to replace in one
    // step; ENOSYS: an older kernel; EPERM: a sandbox that forbids the call.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EPERM) return failed(errnoText());
    // A second name for the file is made only where nothing is, then the old
    // one goes.
    if (hardLink(from, to) == 0) {
        if (::unlink(from.c_str()) == 0) return done(RenameStatus::Renamed);
        const std::string why = errnoText();
        ::unlink(to.c_str());
        return failed(why);
    }
    if (errno == EEXIST) return done(RenameStatus::Taken);
    if (errno == ENOENT) return failed(errnoText());
    // No hard link either (a folder, or a file system without them): a look
    // first; the folder lock keeps another copy of the game from racing it.
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0) return done(RenameStatus::Taken);
    if (errno != ENOENT) return failed(errnoText());
    if (::rename(from.c_str(), to.c_str()) != 0) return failed(errnoText());
    return done(RenameStatus::Renamed);
}

RecordDevice::RenameResult DiskRecordDevice::keepCopy(const fs::path& from, const fs::path& to,
                                                      std::size_t maxBytes) {
    RenameResult result;
    struct stat info {};
    if (::lstat(from.c_str(), &info) != 0) {
        result.detail = errnoText();
        return result;
    }
    if (S_ISREG(info.st_mode) && info.st_nlink == 1) {
        if (hardLink(from, to) == 0) {
            result.detail = syncNewName(RegularFile::folderOf(to));
            if (result.detail.empty()) {
                result.status = RenameStatus::Renamed;
                return result;
            }
            ::unlink(to.c_str());
            return result;
        }
        if (errno == EEXIST) {
            result.status = RenameStatus::Taken;
            return result;
        }
        if (errno == ENOENT) {
            result.detail = errnoText();
            return result;
        }
        // No hard link here (EPERM, EOPNOTSUPP, EMLINK...): the bytes are copied.
    }
    // Callers try one name after another: a taken one costs no copy. (The
    // rename after the copy still never replaces what appears meanwhile.)
    if (::lstat(to.c_str(), &info) == 0) {
        result.status = RenameStatus::Taken;
        return result;
    }
    return copyBytes(from, to, maxBytes);
}

RecordDevice::RenameResult DiskRecordDevice::copyBytes(const fs::path& from, const fs::path& to,
                                                       std::size_t maxBytes) {
    RenameResult result;
    // Non-blocking: a FIFO must not hold the copy up; it is refused below.
    const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in < 0) {
        result.detail = "cannot open " + TextExcerpt::of(from.string()) + ": " + errnoText();
        return result;
    }
    struct stat info {};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        result.detail = TextExcerpt::of(from.string()) + " is not a regular file";
        ::close(in);
        return result;
    }
    const fs::path folder = RegularFile::folderOf(to);
    const fs::path temporary = temporaryFor(folder, from);
    const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        result.detail = "cannot create " + TextExcerpt::of(temporary.string()) + ": " + errnoText();
        ::close(in);
        return result;
    }
    (void)::fchmod(out, info.st_mode & 0777);  // a private record's copy stays private
    bool copied = true;
    std::string buffer(64 * 1024, '\0');
    for (std::size_t left = maxBytes; left > 0;) {
        const ssize_t n = ::read(in, buffer.data(), std::min(buffer.size(), left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            copied = n == 0;
            break;
        }
        if (!writeAll(out, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
            copied = false;
            break;
        }
        left -= static_cast<std::size_t>(n);
    }
    copied = copied && ::fsync(out) == 0;
    const std::string copyError = copied ? std::string() : errnoText();
    const bool closed = ::close(out) == 0;
    ::close(in);
    if (!copied || !closed) {
        result.detail = "copying " + TextExcerpt::of(from.string()) + " to " + TextExcerpt::of(temporary.string()) +
                        " failed: " + (copied ? errnoText() : copyError);
        ::unlink(temporary.c_str());
        return result;
    }
    result = DiskRecordDevice::rename(temporary, to);
    if (result.status != RenameStatus::Renamed) {
        ::unlink(temporary.c_str());
        return result;
    }
    result.detail = syncNewName(folder);
    if (!result.detail.empty()) {
        result.status = RenameStatus::Failed;
        ::unlink(to.c_str());
    }
    return result;
}

std::string DiskRecordDevice::remove(const fs::path& file) {
    std::error_code error;
    fs::remove(file, error);
    // A folder on the way that is a file: there is no record to delete either.
    if (error == std::errc::not_a_directory) return "";
    return error ? error.message() : std::string();
}

RecordDevice::LockResult DiskRecordDevice::lockFolder(const fs::path& folder) {
    LockResult result;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        result.detail = "cannot create " + TextExcerpt::of(folder.string()) + ": " + error.message();
        return result;
    }
    // Read-only for this process: no copy of the game can save there, so
    // none needs the lock.
    if (::access(folder.c_str(), W_OK | X_OK) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        result.status = LockStatus::ReadOnly;
        result.detail = errnoText();
        return result;
    }
    const int fd = openFolder(folder);
    if (fd < 0) {
        // Gone again since it was made, or there but closed to this copy:
        // either way nothing may be written there without the lock.
        if (errno != ENOENT && errno != ENOTDIR) result.status = LockStatus::CannotOpen;
        result.detail = "cannot open " + TextExcerpt::of(folder.string()) + ": " + errnoText();
        return result;
    }
    int locked = 0;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        result.status = errno == EWOULDBLOCK ? LockStatus::Busy : LockStatus::Unsupported;
        result.detail = errnoText();
        ::close(fd);
        return result;
    }
    result.status = LockStatus::Taken;
    result.lock = std::make_unique<FolderLock>(fd);
    return result;
}

void DiskRecordDevice::removeLeftovers(const fs::path& file) {
    // Left by a write that crashed before its rename; the file itself is
    // whole (the old one), so the leftovers carry nothing worth keeping. A
    // write through a link leaves them beside the link's target.
    removeTemporaries(file);
    std::string ignored;
    const fs::path target = RegularFile::linkTarget(file, ignored);
    if (!target.empty() && target != file) removeTemporaries(target);
}

int DiskRecordDevice::renameNoReplace(const fs::path& from, const fs::path& to) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
}

int DiskRecordDevice::hardLink(const fs::path& from, const fs::path& to) {
    return ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0);
}

int DiskRecordDevice::openFolder(const fs::path& folder) {
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int DiskRecordDevice::syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    const int synced = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

}  // namespace platform
