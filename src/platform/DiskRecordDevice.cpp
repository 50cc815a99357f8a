#include "platform/DiskRecordDevice.h"

#include "platform/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string errnoText() { return std::strerror(errno); }

// Writes all bytes; false with errno set on failure.
bool writeAll(int fd, const std::string& bytes) {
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

bool syncDirectory(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::string temporaryPrefix(const fs::path& file) { return "." + file.filename().string() + ".tmp-"; }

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
    const fs::path folder = file.parent_path();
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return "cannot create " + folder.string() + ": " + error.message();

    static unsigned sCounter = 0;
    const fs::path temporary =
        folder / (temporaryPrefix(file) + std::to_string(::getpid()) + "-" + std::to_string(++sCounter));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot create " + temporary.string() + ": " + errnoText();
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const std::string writeError = written ? std::string() : errnoText();
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        const std::string why = "writing " + temporary.string() + " failed: " + (written ? errnoText() : writeError);
        ::unlink(temporary.c_str());
        return why;
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        const std::string why = "cannot replace " + file.string() + ": " + errnoText();
        ::unlink(temporary.c_str());
        return why;
    }
    // The rename is durable only once the folder's entry is on disk; a
    // failure here still leaves a whole file, so it is only reported.
    if (!syncDirectory(folder)) Log::write("[platform] Cannot sync " + folder.string() + ": " + errnoText());
    return "";
}

std::string DiskRecordDevice::rename(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::rename(from, to, error);
    return error ? error.message() : std::string();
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
        result.detail = "cannot create " + folder.string() + ": " + error.message();
        return result;
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        result.detail = "cannot open " + folder.string() + ": " + errnoText();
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
    // whole (the old one), so the leftovers carry nothing worth keeping.
    std::error_code error;
    fs::directory_iterator it(file.parent_path(), error);
    if (error) return;
    const std::string prefix = temporaryPrefix(file);
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) return;
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

}  // namespace platform
