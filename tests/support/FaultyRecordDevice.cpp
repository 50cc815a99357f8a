/*
 * Puts chosen failures in front of the disk's record operations and passes the call on when no
 * fault is set. The upper operations answer with a result holding a status or an error text, while
 * the lower ones imitate system calls through errno. Two faults are countdowns that use themselves
 * up; the others last until the test resets them.
 */
#include "support/FaultyRecordDevice.h"

#include <cerrno>
#include <fstream>

namespace test_support {

platform::RegularFile::Result FaultyRecordDevice::read(const std::filesystem::path& file, std::size_t maxBytes) {
    platform::RegularFile::Result result = DiskRecordDevice::read(file, maxBytes);
    // The disk is read first, so a missing file stays Missing even with readError set. Bytes that
    // were really read are dropped, as an unreadable file yields none.
    if (!readError.empty() && result.status != platform::RegularFile::Status::Missing) {
        result.status = platform::RegularFile::Status::Unreadable;
        result.bytes.clear();
        result.detail = readError;
    }
    return result;
}

bool FaultyRecordDevice::fault(const std::filesystem::path& to, RenameResult& result) {
    // This fault is tested before namesTaken, so a refused call creates no file and uses up none
    // of the count.
    if (!asideError.empty()) {
        result.detail = asideError;
        return true;
    }
    if (namesTaken > 0) {
        --namesTaken;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the disk operation meets it. With namesTaken at 2, the first call writes number 1, the
        // second number 2, and the third writes nothing.
        std::ofstream(to, std::ios::binary) << EARLIER_COPY << ++mNamesTakenSoFar;
    }
    return false;
}

platform::RecordDevice::RenameResult FaultyRecordDevice::rename(const std::filesystem::path& from,
                                                                const std::filesystem::path& to) {
    if (RenameResult failed; fault(to, failed)) return failed;
    return DiskRecordDevice::rename(from, to);
}

platform::RecordDevice::RenameResult FaultyRecordDevice::keepCopy(const std::filesystem::path& from,
                                                                  const std::filesystem::path& to,
                                                                  std::size_t maxBytes) {
    if (RenameResult failed; fault(to, failed)) return failed;
    return DiskRecordDevice::keepCopy(from, to, maxBytes);
}

platform::RecordDevice::LockResult FaultyRecordDevice::lockFolder(const std::filesystem::path& folder) {
    // The countdown comes before the read-only fault: with lockFailures at 2 and readOnlyFolder
    // set, two calls report NoFolder and the third ReadOnly.
    if (lockFailures > 0) {
        --lockFailures;
        LockResult result;
        result.status = LockStatus::NoFolder;
        result.detail = "cannot create " + folder.string() + ": Input/output error";
        return result;
    }
    if (readOnlyFolder) {
        LockResult result;
        result.status = LockStatus::ReadOnly;
        result.detail = "Read-only file system";
        return result;
    }
    return DiskRecordDevice::lockFolder(folder);
}

int FaultyRecordDevice::renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Counted before the fault is tested, so refused calls are included.
    ++renameNoReplaceCalls;
    if (renameNoReplaceErrno == 0) return DiskRecordDevice::renameNoReplace(from, to);
    // A refusal follows the system call convention, -1 with the reason in errno, so the caller
    // handles it like a real one.
    errno = renameNoReplaceErrno;
    return -1;
}

int FaultyRecordDevice::hardLink(const std::filesystem::path& from, const std::filesystem::path& to) {
    ++hardLinkCalls;
    if (hardLinkErrno == 0) return DiskRecordDevice::hardLink(from, to);
    errno = hardLinkErrno;
    return -1;
}

int FaultyRecordDevice::openFolder(const std::filesystem::path& folder) {
    if (openFolderErrno == 0) return DiskRecordDevice::openFolder(folder);
    errno = openFolderErrno;
    return -1;
}

int FaultyRecordDevice::syncFolder(const std::filesystem::path& folder) {
    if (syncFolderErrno == 0) return DiskRecordDevice::syncFolder(folder);
    errno = syncFolderErrno;
    return -1;
}

}  // namespace test_support
