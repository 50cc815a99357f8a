#pragma once

#include "platform/DiskRecordDevice.h"

#include <string>

namespace test_support {

// The disk's record device with faults on demand, for what a test as root
// cannot make happen: a record that exists but cannot be read (permission
// denied, an I/O error), a folder it may not write in, a file that cannot
// be kept aside, a name to keep a file aside under that is taken already (a
// clock set back), a folder that
// cannot be locked for a while, and system calls that a file system or a
// sandbox refuses. A fault is the error text (or errno) the operation
// reports; empty (0) means the disk's own result. Everything else reaches the
// disk, so the test sees what stayed there.
class FaultyRecordDevice : public platform::DiskRecordDevice {
public:
    std::string readError;   // read() reports the file as there but unreadable
    std::string asideError;  // rename() and keepCopy() fail and make nothing
    // The next renames and copies find a file already at their new name:
    // each puts one there first, holding EARLIER_COPY followed by its number
    // (1, 2...).
    int namesTaken = 0;
    // The next lockFolder() calls report that the folder cannot be made.
    int lockFailures = 0;
    // lockFolder() reports the folder read-only ("Read-only file system"),
    // as the disk does for a folder this process may not write in.
    bool readOnlyFolder = false;
    // errno of the system calls below the disk's operations, while not 0:
    int renameNoReplaceErrno = 0;  // renameat2(RENAME_NOREPLACE)
    int hardLinkErrno = 0;         // linkat
    int openFolderErrno = 0;       // opening the folder to lock it
    int syncFolderErrno = 0;       // fsync of a folder
    int hardLinkCalls = 0;         // linkat calls made or refused so far
    int renameNoReplaceCalls = 0;  // renameat2 calls made or refused so far

    static constexpr const char* EARLIER_COPY = "a copy kept aside earlier, number ";

    [[nodiscard]] platform::RegularFile::Result read(const std::filesystem::path& file,
                                                     std::size_t maxBytes) override;
    [[nodiscard]] RenameResult rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    [[nodiscard]] RenameResult keepCopy(const std::filesystem::path& from, const std::filesystem::path& to,
                                        std::size_t maxBytes) override;
    [[nodiscard]] LockResult lockFolder(const std::filesystem::path& folder) override;

protected:
    int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) override;
    int hardLink(const std::filesystem::path& from, const std::filesystem::path& to) override;
    int openFolder(const std::filesystem::path& folder) override;
    int syncFolder(const std::filesystem::path& folder) override;

private:
    // The asideError or namesTaken fault of a rename or copy to `to`; false
    // when there is none.
    bool fault(const std::filesystem::path& to, RenameResult& result);

    int mNamesTakenSoFar = 0;
};

}  // namespace test_support
