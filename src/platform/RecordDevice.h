#pragma once

#include "platform/RegularFile.h"

#include <cstddef>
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
        Unsupported,  // the folder exists but its file system has no locks (detail); saving goes on without
        NoFolder,     // the folder does not exist and cannot be made (detail); try again later
        // The folder exists but cannot be opened to lock it (permission
        // denied, no file descriptor free: detail); nothing may be written
        // there without the lock, so try again later.
        CannotOpen,
        // The folder exists but this process may not write in it (a
        // read-only file system, no write permission: detail); no lock is
        // taken, and nothing can be saved there in this run.
        ReadOnly,
    };
    struct LockResult {
        LockStatus status = LockStatus::NoFolder;
        std::unique_ptr<Lock> lock;
        std::string detail;
    };
    // What rename() and keepCopy() did.
    enum class RenameStatus {
        Renamed,  // the new name holds the file (for keepCopy, a copy of it)
        Taken,    // something is at the new name already; nothing moved or made
        Failed,   // detail says why; nothing moved or made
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
    // Keeps a copy of the file's bytes under a new name in its folder, never
    // over anything (Taken, as for rename). The copy is a regular file that
    // later writes to the file leave alone, and it is on the device (synced)
    // before this returns, so the file may be replaced at once. A file that
    // is a symbolic link is copied from its target: the copy is a regular
    // file holding the target's bytes, and the link stays as it is. Only a
    // regular file (or a link to one) can be copied. A copy made byte by
    // byte holds no more than the file's first maxBytes bytes: past the
    // store's read bound a file holds nothing the game reads.
    [[nodiscard]] virtual RenameResult keepCopy(const std::filesystem::path& from, const std::filesystem::path& to,
                                                std::size_t maxBytes) = 0;
    // Deletes the file; nothing there is no failure.
    [[nodiscard]] virtual std::string remove(const std::filesystem::path& file) = 0;
    // Takes the advisory lock of a folder (making the folder when needed)
    // without waiting.
    [[nodiscard]] virtual LockResult lockFolder(const std::filesystem::path& folder) = 0;
    // Deletes what an interrupted replace or keepCopy of the file left
    // behind. Only the lock's holder may: another copy's may be under way.
    virtual void removeLeftovers(const std::filesystem::path& file) = 0;
};

}  // namespace platform
