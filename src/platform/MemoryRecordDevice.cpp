/*
 * Plays the record store's disk as one map from path to bytes, with a step counter that a test can
 * let run out. The changing operations ask stopped() before they touch the map and count a step
 * only once something changed; rename() and keepCopy() share place() for this. put() and clear()
 * set the scene for a test, so they neither count nor stop.
 */
#include "platform/MemoryRecordDevice.h"

#include <utility>

namespace platform {

namespace fs = std::filesystem;

// Marks its folder locked while it lives; outlives its device safely.
class MemoryRecordDevice::FolderLock : public RecordDevice::Lock {
public:
    FolderLock(std::weak_ptr<std::set<fs::path>> locked, fs::path folder)
        : mLocked(std::move(locked)), mFolder(std::move(folder)) {}
    ~FolderLock() override {
        // The device owns the set. Once the device is gone the weak pointer yields nothing, and
        // there is no entry left to take out.
        if (auto locked = mLocked.lock()) locked->erase(mFolder);
    }

private:
    std::weak_ptr<std::set<fs::path>> mLocked;
    fs::path mFolder;
};

void MemoryRecordDevice::put(const fs::path& file, std::string bytes) { mFiles[file] = std::move(bytes); }

std::optional<std::string> MemoryRecordDevice::get(const fs::path& file) const {
    const auto it = mFiles.find(file);
    if (it == mFiles.end()) return std::nullopt;
    return it->second;
}

void MemoryRecordDevice::clear() { mFiles.clear(); }

RegularFile::Result MemoryRecordDevice::read(const fs::path& file, std::size_t maxBytes) {
    RegularFile::Result result;
    const auto it = mFiles.find(file);
    if (it == mFiles.end()) return result;
    // The limit is inclusive: with maxBytes 10, a file of 10 bytes is read and one of 11 gives
    // TooLarge without its bytes.
    if (it->second.size() > maxBytes) {
        result.status = RegularFile::Status::TooLarge;
        result.detail = std::to_string(it->second.size()) + " bytes where at most " + std::to_string(maxBytes) +
                        " are read";
        return result;
    }
    result.status = RegularFile::Status::Read;
    result.bytes = it->second;
    return result;
}

std::string MemoryRecordDevice::replace(const fs::path& file, const std::string& bytes) {
    if (stopped()) return STOPPED;
    mFiles[file] = bytes;
    // Counted after the change. With 3 steps made, stopAfter(2) sets the end at 5: the next two
    // changes succeed and the third returns STOPPED.
    ++mSteps;
    return "";
}

RecordDevice::RenameResult MemoryRecordDevice::rename(const fs::path& from, const fs::path& to) {
    return place(from, to, std::nullopt);
}

RecordDevice::RenameResult MemoryRecordDevice::keepCopy(const fs::path& from, const fs::path& to,
                                                        std::size_t maxBytes) {
    return place(from, to, maxBytes);
}

RecordDevice::RenameResult MemoryRecordDevice::place(const fs::path& from, const fs::path& to,
                                                     std::optional<std::size_t> copyBytes) {
    RenameResult result;
    if (stopped()) {
        result.detail = STOPPED;
        return result;
    }
    const auto it = mFiles.find(from);
    if (it == mFiles.end()) {
        result.detail = "No such file or directory";
        return result;
    }
    // An existing file is never overwritten here, so renaming a file to its own name also gives
    // Taken.
    if (mFiles.count(to) > 0) {
        result.status = RenameStatus::Taken;
        return result;
    }
    // Making the entry for `to` leaves `it` valid, as std::map insertions do not disturb
    // iterators.
    if (copyBytes) {
        mFiles[to] = it->second.substr(0, *copyBytes);
    } else {
        mFiles[to] = std::move(it->second);
        mFiles.erase(from);
    }
    ++mSteps;
    result.status = RenameStatus::Renamed;
    return result;
}

std::string MemoryRecordDevice::remove(const fs::path& file) {
    if (stopped()) return STOPPED;
    // Removing an absent file succeeds but is no step.
    if (mFiles.erase(file) > 0) ++mSteps;
    return "";
}

RecordDevice::LockResult MemoryRecordDevice::lockFolder(const fs::path& folder) {
    LockResult result;
    // insert() tests and claims at once; the entry stays until the returned FolderLock is
    // destroyed.
    if (!mLocked->insert(folder).second) {
        result.status = LockStatus::Busy;
        result.detail = "Resource temporarily unavailable";
        return result;
    }
    result.status = LockStatus::Taken;
    result.lock = std::make_unique<FolderLock>(mLocked, folder);
    return result;
}

}  // namespace platform
