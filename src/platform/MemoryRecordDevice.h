#pragma once

#include "platform/RecordDevice.h"

#include <map>
#include <optional>
#include <set>
#include <string>

namespace platform {

// Record files in memory, for fuzzing and tests: the store's whole load and
// save without touching the disk. Files are bytes by path; folders need not
// exist to be written; there are no links. Folder locks exclude each other as
// DiskRecordDevice's do.
//
// Each change (a replace, rename, keepCopy or remove that changed something)
// is one step, whole or not at all, as the disk's are. stopAfter(n) ends the
// device after n more steps as killing the program would: a test then looks
// at what every instant of a save leaves behind.
class MemoryRecordDevice : public RecordDevice {
public:
    static constexpr const char* STOPPED = "the device stopped";

    MemoryRecordDevice() = default;

    void put(const std::filesystem::path& file, std::string bytes);
    [[nodiscard]] std::optional<std::string> get(const std::filesystem::path& file) const;
    [[nodiscard]] const std::map<std::filesystem::path, std::string>& files() const { return mFiles; }
    void clear();

    // After `steps` more changes, every change fails with STOPPED and
    // changes nothing; what the device holds stays as the last step left it.
    // Reads go on.
    void stopAfter(std::size_t steps) { mStopAt = mSteps + steps; }
    [[nodiscard]] bool stopped() const { return mStopAt.has_value() && mSteps >= *mStopAt; }
    // Changes made so far.
    [[nodiscard]] std::size_t steps() const { return mSteps; }

    [[nodiscard]] RegularFile::Result read(const std::filesystem::path& file, std::size_t maxBytes) override;
    [[nodiscard]] std::string replace(const std::filesystem::path& file, const std::string& bytes) override;
    [[nodiscard]] RenameResult rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    // Copies at most maxBytes (there are no hard links here).
    [[nodiscard]] RenameResult keepCopy(const std::filesystem::path& from, const std::filesystem::path& to,
                                        std::size_t maxBytes) override;
    [[nodiscard]] std::string remove(const std::filesystem::path& file) override;
    [[nodiscard]] LockResult lockFolder(const std::filesystem::path& folder) override;
    void removeLeftovers(const std::filesystem::path&) override {}

private:
    class FolderLock;

    // Gives `from` the name `to` (a copy of its first copyBytes bytes, when
    // given); fails when there is no `from`, the name is taken or the device
    // has stopped.
    RenameResult place(const std::filesystem::path& from, const std::filesystem::path& to,
                       std::optional<std::size_t> copyBytes);

    std::map<std::filesystem::path, std::string> mFiles;
    std::size_t mSteps = 0;
    std::optional<std::size_t> mStopAt;
    std::shared_ptr<std::set<std::filesystem::path>> mLocked = std::make_shared<std::set<std::filesystem::path>>();
};

}  // namespace platform
