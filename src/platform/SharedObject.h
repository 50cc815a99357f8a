#pragma once

#include "platform/JsonDocument.h"
#include "platform/RecordDevice.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
// - A record is never missing on the way to its repair: what the device
//   holds is first copied aside, and only then does a flush replace it, in
//   one step. A program killed at any instant leaves the old file or the
//   repaired one at the record's name.
// - A record that is damaged (not JSON, not an object) or over the
//   bound as read is not read to its end: it is reported on the debug log, a
//   copy is kept aside as "<name>.json.corrupt-<time>", and the record
//   starts empty; the file stays until the first flush replaces it. A record
//   holding one key twice in one object is kept aside the same way but read
//   (each such key with its last value), so the first flush writes it once.
//   So is a record with bytes after its object's end (a NUL byte, text),
//   read without them, and one whose object holds members whose values cannot
//   be read or written back (a number beyond a double's range or below it, a
//   lone surrogate, invalid UTF-8, nesting deeper than
//   JsonDocument::MAX_DEPTH, a value that is not JSON), read without those
//   members (unreadableKeys() names them, unreadableValues() holds what can
//   be read of them; the caller tells whether its own were among them).
//   keepAside() does the same for a caller about to drop what a record
//   holds. The copy of a symbolic link is a regular file holding the
//   target's bytes (no more than MAX_RECORD_BYTES of them: a file over the
//   bound holds nothing read); the link stays. One repair makes one copy. A file kept aside never replaces another:
//   when the name is taken (a clock set back), "-2", "-3"... is added.
// - A folder, a FIFO or a device at the record's name cannot be copied: it is
//   moved aside instead, named as a copy would be (it holds no progress to
//   lose),
//   and the name stays free until the first flush.
// - MAX_RECORD_BYTES bounds the file read and the record as flush() would
//   write it. Numbers can write longer than they were read (1e9 as
//   1000000000.0): a record within the bound as read but not as written is
//   read all the same, fits() says it is not, and flush() refuses it until
//   the caller makes room (the save record drops the keys it does not know).
// - A record that exists but cannot be read (permission denied, an I/O
//   error) is left untouched: the record starts empty and is read-only for
//   the rest of the run (flush and clear leave the device alone).
// - The first record opened in a folder takes the folder's advisory lock; a
//   copy of the game that finds it held by another plays read-only, and so
//   does one whose folder it may not write (a read-only file system, no
//   write permission). Records of one folder in one process share the
//   lock. Nothing writes, copies,
//   moves or deletes a record without it, unless the folder's file system
//   has no locks. A folder that is missing or cannot be opened to be locked
//   (permission denied, no file descriptor free) is tried again at the next
//   change, and nothing changes meanwhile: a flush fails saying why.
// - When keeping a file aside fails, the record turns read-only too, so
//   nothing writes over what could not be kept.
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
    // MAX_RECORD_BYTES. Always true right after clear, and after getLocal
    // unless the record read grows as it is written.
    [[nodiscard]] bool fits() const;
    // Empties data and deletes the file as loaded or last flushed (a file
    // this run has not seen stays, and so does any when read-only).
    void clear();
    // Keeps a copy of the file as loaded or last flushed aside, as a damaged
    // one is, logging "Local store "<name>" <reason>. The old file is kept as
    // ..."; the file stays until the next flush replaces it. False when there
    // was no file to keep, a copy of it is kept already (keptAside()), or it
    // could not be copied (then the record turns read-only).
    bool keepAside(const std::string& reason);
    // Whether a copy of the file as it is now is kept aside (it was damaged
    // or held a key twice when loaded, or keepAside() copied it): the next
    // flush may replace it, and should, lest the next start keep it again.
    [[nodiscard]] bool keptAside() const { return mKeptAside; }
    // The members of the record's object left out as it was read, their
    // values unreadable (kept aside, see above); empty for any other record.
    [[nodiscard]] const std::vector<std::string>& unreadableKeys() const { return mUnreadableKeys; }
    // What can be read of those members, by key, each piece that cannot be
    // read unreadable (JsonDocument::RecordReading::partialValues); a key
    // whose value is not even JSON's outline is missing. For reading only:
    // such a value is never written.
    [[nodiscard]] JsonValue unreadableValues() const { return mUnreadableValues.root(); }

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
    // How a file is kept aside: a copy in its place (the record stays), or
    // the thing itself under the new name (for what cannot be copied).
    enum class Aside { Copy, Move };

    void load();
    // Whether this copy of the game may change the folder now: it holds the
    // folder's lock (taking it if need be), or the folder cannot be locked at
    // all. Otherwise `problem` says why.
    bool takeFolder(std::string& problem);
    bool putAside(Aside way, const std::string& reason);
    // The bytes flush() writes, or "" with `problem` saying why there are none.
    [[nodiscard]] std::string encoded(std::string& problem) const;
    void makeReadOnly(const std::string& reason);

    std::string mName;
    std::filesystem::path mFolder;
    std::filesystem::path mPath;
    std::shared_ptr<RecordDevice> mDevice;
    std::shared_ptr<RecordDevice::Lock> mLock;  // shared by the folder's records in this process
    bool mLockUnsupported = false;  // the folder cannot be locked; saving goes on without
    bool mOnDevice = false;         // the file there is the one loaded (even damaged) or last flushed
    bool mKeptAside = false;        // a copy of that file is kept aside
    std::vector<std::string> mUnreadableKeys;
    JsonDocument mUnreadableValues;  // as loaded
    std::string mReadOnlyReason;
    std::string mFlushProblem;
    JsonDocument mData = JsonDocument::object();
};

}  // namespace platform
