#pragma once

#include "platform/JsonDocument.h"
#include "platform/RecordDevice.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace platform {

// A named local record of JSON values kept in the user's data folder
// ($XDG_DATA_HOME/lumiva/, else ~/.local/share/lumiva/), one file
// "<name>.json" per record, on a RecordDevice (the disk unless a test or the
// fuzzer sets another). Nothing here ends the program or throws away what is
// on the device:
//
// - flush() replaces the file atomically (see DiskRecordDevice), as compact
//   JSON: one line. A record that is a symbolic link stays one; the save goes
//   to its target.
// - What is read can be written back: the size bound, MAX_RECORD_BYTES,
//   holds for the file read and for the record as flush() would write it
//   (numbers can write longer than they were read: 1e9 as 1000000000.0).
// - A record that is damaged (not JSON, not an object, too deep), over the
//   bound, or not a regular file (a folder, a FIFO, a device) is not read to
//   its end: it is reported on the debug log, moved aside as
//   "<name>.json.corrupt-<time>" and the record starts empty. keepAside()
//   does the same for a caller about to drop what a record holds. A file
//   kept aside never replaces another: when the name is taken (a clock set
//   back, a folder that cannot be locked), "-2", "-3"... is added.
// - A record that exists but cannot be read (permission denied, an I/O
//   error) is left untouched: the record starts empty and is read-only for
//   the rest of the run (flush and clear leave the device alone).
// - The first record opened in a folder takes the folder's advisory lock; a
//   copy of the game that finds it held by another plays read-only. Records
//   of one folder in one process share the lock. Nothing writes, moves or
//   deletes a record without it, unless the folder cannot be locked at all.
// - When a move aside fails, the record turns read-only too, so nothing
//   writes over what could not be kept.
// Read-only records say why once on the debug log.
//
// Names become file names, so only letters, digits, '_', '-' and '.' are
// allowed, not as the first character '.', at most 200 characters; anything
// else (path separators, "..", an empty name) is refused with
// std::invalid_argument.
class SharedObject {
public:
    static constexpr std::size_t MAX_NAME_LENGTH = 200;
    // Bytes. The game's record is about 4 KB; a record beyond this is damaged
    // and is neither read nor written.
    static constexpr std::size_t MAX_RECORD_BYTES = 1024 * 1024;

    // The record of that name; the same object for the same name, folder and
    // device while any holder keeps it. Reads the file on first use.
    [[nodiscard]] static std::shared_ptr<SharedObject> getLocal(const std::string& name);
    [[nodiscard]] static bool isValidName(const std::string& name);

    // The folder holding the records; tests point it at a scratch folder.
    // An empty path returns to the default. Records already open keep theirs.
    static void setDirectory(std::filesystem::path directory);
    [[nodiscard]] static std::filesystem::path directory();
    // The device of records opened from now on; null returns to the disk.
    // Records already open keep theirs.
    static void setDevice(std::shared_ptr<RecordDevice> device);
    [[nodiscard]] static std::shared_ptr<RecordDevice> device();

    struct PrivateTag {
    private:
        friend class SharedObject;
        PrivateTag() = default;
    };
    // Only getLocal makes records.
    SharedObject(PrivateTag, std::string name, std::filesystem::path folder, std::shared_ptr<RecordDevice> device);
    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;
    ~SharedObject();

    // The record's values: always a JSON object after getLocal and clear.
    [[nodiscard]] JsonDocument& data() { return mData; }
    [[nodiscard]] const JsonDocument& data() const { return mData; }

    // Writes data to the device. Returns false when it did not (logging why,
    // except for a read-only record, which said so once); never throws. The
    // record in memory is unchanged either way.
    bool flush();
    // Whether data, as flush() would write it, is JSON within
    // MAX_RECORD_BYTES. Always true right after getLocal and clear.
    [[nodiscard]] bool fits() const;
    // Empties data and deletes the file as loaded or last flushed (a file
    // this run has not seen stays, and so does any when read-only).
    void clear();
    // Moves the file as loaded or last flushed aside, as a damaged one is,
    // logging "Local store "<name>" <reason>. The old file is kept as ...".
    // False when there was no file to keep or it could not be moved (then the
    // record turns read-only).
    bool keepAside(const std::string& reason);

    // False for the rest of the run once the record must not be written.
    [[nodiscard]] bool writable() const { return mReadOnlyReason.empty(); }
    // Why not ("Local store "<name>" is in F, which another copy of the game
    // is using; ..."); empty while writable.
    [[nodiscard]] const std::string& readOnlyReason() const { return mReadOnlyReason; }
    // Why the last flush did not reach the device; empty after one that did
    // (and before any).
    [[nodiscard]] const std::string& flushProblem() const { return mFlushProblem; }

    [[nodiscard]] const std::string& name() const { return mName; }
    [[nodiscard]] const std::filesystem::path& path() const { return mPath; }

private:
    void load();
    void takeFolder();
    bool moveAside(const std::string& reason);
    // The bytes flush() writes, or "" with `problem` saying why there are none.
    [[nodiscard]] std::string encoded(std::string& problem) const;
    void makeReadOnly(const std::string& reason);

    std::string mName;
    std::filesystem::path mFolder;
    std::filesystem::path mPath;
    std::shared_ptr<RecordDevice> mDevice;
    std::shared_ptr<RecordDevice::Lock> mLock;  // shared by the folder's records in this process
    bool mLockUnsupported = false;  // the folder cannot be locked; saving goes on without
    bool mOnDevice = false;         // the file holds what was loaded or last flushed
    std::string mReadOnlyReason;
    std::string mFlushProblem;
    JsonDocument mData = JsonDocument::object();
};

}  // namespace platform
