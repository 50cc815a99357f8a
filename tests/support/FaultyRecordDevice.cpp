#include "support/FaultyRecordDevice.h"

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

std::string FaultyRecordDevice::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    return renameError.empty() ? DiskRecordDevice::rename(from, to) : renameError;
}

}  // namespace test_support
