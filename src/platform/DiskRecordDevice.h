#pragma once

#include "platform/RecordDevice.h"

namespace platform {

// Record files on disk.
//
// replace() writes atomically: a temporary file in the same folder
// (".<file>.tmp-<pid>-<n>") is written, synced and renamed over the file,
// then the folder is synced, so a crash leaves either the old or the new
// file, never a broken one.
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
    [[nodiscard]] std::string rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    [[nodiscard]] std::string remove(const std::filesystem::path& file) override;
    [[nodiscard]] LockResult lockFolder(const std::filesystem::path& folder) override;
    void removeLeftovers(const std::filesystem::path& file) override;
};

}  // namespace platform
