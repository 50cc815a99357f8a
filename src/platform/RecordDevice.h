#pragma once

#include "platform/RegularFile.h"

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

// Where the local store keeps its record files: the seam between SharedObject
// (which decides what to keep, move aside or refuse) and the bytes. The game
// uses DiskRecordDevice; fuzzing and tests use MemoryRecordDevice or a fake
// that injects faults. Paths are the store's: <folder>/<name>.json.
//
// Every operation reports a failure as a text saying why ("" when it worked)
// and never throws.
class RecordDevice {
public:
    // Held while it lives: the folder is this copy's to write.
    class Lock {
    public:
        Lock() = default;
        virtual ~Lock() = default;
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
    };
    enum class LockStatus {
        Taken,        // lock holds it
        Busy,         // another holder (another copy of the game) has it
        Unsupported,  // the folder exists but cannot be locked (detail); saving goes on without
        NoFolder,     // the folder does not exist and cannot be made (detail); try again later
    };
    struct LockResult {
        LockStatus status = LockStatus::NoFolder;
        std::unique_ptr<Lock> lock;
        std::string detail;
    };
    enum class RenameStatus {
        Renamed,
        Taken,   // something is at the new name already; nothing moved
        Failed,  // detail says why; nothing moved
    };
    struct RenameResult {
        RenameStatus status = RenameStatus::Failed;
        std::string detail;
    };

    RecordDevice() = default;
    virtual ~RecordDevice() = default;
    RecordDevice(const RecordDevice&) = delete;
    RecordDevice& operator=(const RecordDevice&) = delete;

    // The file's bytes, as RegularFile::read reports them (at most maxBytes).
    [[nodiscard]] virtual RegularFile::Result read(const std::filesystem::path& file, std::size_t maxBytes) = 0;
    // Replaces the file by bytes in one step: afterwards it holds either its
    // old bytes or all the new ones, whatever happens meanwhile. Makes the
    // folder when needed. A file that is a symbolic link stays one: the bytes
    // go to the link's target.
    [[nodiscard]] virtual std::string replace(const std::filesystem::path& file, const std::string& bytes) = 0;
    // Renames a file (or whatever is at the path: a link itself, not its
    // target) within its folder, never over anything: when the new name is
    // taken, nothing moves and the result says Taken.
    [[nodiscard]] virtual RenameResult rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Deletes the file; nothing there is no failure.
    [[nodiscard]] virtual std::string remove(const std::filesystem::path& file) = 0;
    // Takes the advisory lock of a folder (making the folder when needed)
    // without waiting.
    [[nodiscard]] virtual LockResult lockFolder(const std::filesystem::path& folder) = 0;
    // Deletes what an interrupted replace of the file left behind. Only the
    // lock's holder may: another copy's replace may be under way.
    virtual void removeLeftovers(const std::filesystem::path& file) = 0;
};

}  // namespace platform
