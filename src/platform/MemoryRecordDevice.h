#pragma once

#include "platform/RecordDevice.h"

#include <map>
#include <optional>
#include <set>
#include <string>

namespace platform {

// Record files in memory, for fuzzing and tests: the store's whole load and
// save without touching the disk. Files are bytes by path; folders need not
// exist to be written. Folder locks exclude each other as DiskRecordDevice's
// do.
class MemoryRecordDevice : public RecordDevice {
public:
    MemoryRecordDevice() = default;

    void put(const std::filesystem::path& file, std::string bytes);
    [[nodiscard]] std::optional<std::string> get(const std::filesystem::path& file) const;
    [[nodiscard]] const std::map<std::filesystem::path, std::string>& files() const { return mFiles; }
    void clear();

    [[nodiscard]] RegularFile::Result read(const std::filesystem::path& file, std::size_t maxBytes) override;
    [[nodiscard]] std::string replace(const std::filesystem::path& file, const std::string& bytes) override;
    [[nodiscard]] RenameResult rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    [[nodiscard]] std::string remove(const std::filesystem::path& file) override;
    [[nodiscard]] LockResult lockFolder(const std::filesystem::path& folder) override;
    void removeLeftovers(const std::filesystem::path&) override {}

private:
    class FolderLock;

    std::map<std::filesystem::path, std::string> mFiles;
    std::shared_ptr<std::set<std::filesystem::path>> mLocked = std::make_shared<std::set<std::filesystem::path>>();
};

}  // namespace platform
