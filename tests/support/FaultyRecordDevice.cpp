#include "support/FaultyRecordDevice.h"

#include <fstream>

namespace test_support {

platform::RegularFile::Result FaultyRecordDevice::read(const std::filesystem::path& file, std::size_t maxBytes) {
    platform::RegularFile::Result result = DiskRecordDevice::read(file, maxBytes);
    if (!readError.empty() && result.status != platform::RegularFile::Status::Missing) {
        result.status = platform::RegularFile::Status::Unreadable;
        result.bytes.clear();
        result.detail = readError;
    }
    return result;
}

platform::RecordDevice::RenameResult FaultyRecordDevice::rename(const std::filesystem::path& from,
                                                                const std::filesystem::path& to) {
    if (!renameError.empty()) {
        RenameResult failed;
        failed.detail = renameError;
        return failed;
    }
    if (namesTaken > 0) {
        --namesTaken;
        std::ofstream(to, std::ios::binary) << EARLIER_COPY << ++mNamesTakenSoFar;
    }
    return DiskRecordDevice::rename(from, to);
}

platform::RecordDevice::LockResult FaultyRecordDevice::lockFolder(const std::filesystem::path& folder) {
    if (lockFailures > 0) {
        --lockFailures;
        LockResult result;
        result.status = LockStatus::NoFolder;
        result.detail = "cannot create " + folder.string() + ": Input/output error";
        return result;
    }
    return DiskRecordDevice::lockFolder(folder);
}

}  // namespace test_support
