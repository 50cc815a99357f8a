#pragma once

#include "platform/RecordDevice.h"

namespace platform {

// Record files on disk.
//
// replace() writes atomically: a temporary file in the same folder
// (".<file>.tmp-<pid>-<n>") is written, synced and renamed over the file,
// then the folder is synced, so a crash leaves either the old or the new
// file, never a broken one. When the file is a symbolic link (a chain of
// them), all of that happens at the last target instead, in its folder, and
// the link stays.
//
// rename() never replaces: renameat2(RENAME_NOREPLACE); where the file system
// or a sandbox refuses that call, a hard link to the new name and the old
// name's removal; where it cannot link either (a folder), a look at the new
// name before a plain rename, which the folder lock keeps from racing with
// another copy.
//
// keepCopy() of a regular file with one name is a hard link: replace() never
// writes a file in place, so the second name keeps the bytes it had. A link's
// target (which a synchronising tool may write in place), a file with other
// names, or a file system without hard links gets a byte copy instead (of
// at most maxBytes), written and synced under a temporary name and then
// renamed as above; a name already taken is seen before any byte is copied.
// The folder is synced either way.
//
// A folder sync that the file system refuses because it cannot sync folders
// (EINVAL) is logged and the operation goes on; any other failed folder sync
// fails keepCopy() (replace() only logs it: its file is whole either way).
//
// lockFolder() takes flock(LOCK_EX | LOCK_NB) on the folder itself: no lock
// file is left behind, the kernel drops the lock when the process ends
// however it ends, and each lockFolder call is a separate holder (two calls
// in one process exclude each other as two processes do).
class DiskRecordDevice : public RecordDevice {
public:
    DiskRecordDevice() = default;

    [[nodiscard]] RegularFile::Result read(const std::filesystem::path& file, std::size_t maxBytes) override;
    [[nodiscard]] std::string replace(const std::filesystem::path& file, const std::string& bytes) override;
    [[nodiscard]] RenameResult rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    [[nodiscard]] RenameResult keepCopy(const std::filesystem::path& from, const std::filesystem::path& to,
                                        std::size_t maxBytes) override;
    [[nodiscard]] std::string remove(const std::filesystem::path& file) override;
    [[nodiscard]] LockResult lockFolder(const std::filesystem::path& folder) override;
    void removeLeftovers(const std::filesystem::path& file) override;

protected:
    // The system calls whose refusal leads rename(), keepCopy() and
    // lockFolder() down another way; a test overrides them to take those
    // ways. Each returns what the call returns, with errno set on failure.
    // renameat2(RENAME_NOREPLACE):
    virtual int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
    // linkat without following a link at `from`:
    virtual int hardLink(const std::filesystem::path& from, const std::filesystem::path& to);
    // open(O_RDONLY | O_DIRECTORY): the descriptor, or -1.
    virtual int openFolder(const std::filesystem::path& folder);
    // fsync of the folder (opened as above): 0, or -1.
    virtual int syncFolder(const std::filesystem::path& folder);

private:
    // The byte copy of keepCopy().
    RenameResult copyBytes(const std::filesystem::path& from, const std::filesystem::path& to, std::size_t maxBytes);
    // The folder sync that makes a new name durable; "" when done, or when
    // the file system cannot sync folders (logged), else why not.
    std::string syncNewName(const std::filesystem::path& folder);
};

}  // namespace platform
