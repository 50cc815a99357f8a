/*
 * Keeps named JSON records, each in a file of its own, and guards what the device already holds.
 * getLocal finds a live record in a process-wide table or makes one and loads it; the caller edits
 * the data and flush writes it back. Whatever changes the device passes takeFolder first, which
 * takes or shares the folder's lock. mOnDevice and mKeptAside describe the file at the record's
 * name and decide whether clear may delete it and keepAside needs to copy it. Once mReadOnlyReason
 * is set nothing resets it, so the record stays read-only.
 */
#include "platform/SharedObject.h"

#include "platform/DiskRecordDevice.h"
#include "platform/Log.h"
#include "platform/PlatformError.h"
#include "platform/TextExcerpt.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

// An empty path stands for no override. The static is built on first use, so start-up code in
// other files may call this too.
fs::path& directoryOverride() {
    static fs::path instance;
    return instance;
}

std::shared_ptr<RecordDevice>& deviceOverride() {
    static std::shared_ptr<RecordDevice> instance;
    return instance;
}

// Open records by device, folder and name, so getLocal hands out one object
// per file.
using RecordKey = std::tuple<const RecordDevice*, fs::path, std::string>;
// Weak pointers, so the table does not keep a record alive; the record's destructor erases its
// entry.
std::map<RecordKey, std::weak_ptr<SharedObject>>& openRecords() {
    static std::map<RecordKey, std::weak_ptr<SharedObject>> instance;
    return instance;
}

// The folder locks this process holds, by device and folder.
using FolderKey = std::pair<const RecordDevice*, fs::path>;
// Weak as well: the records own the lock, and it goes when the last record of the folder drops its
// share.
std::map<FolderKey, std::weak_ptr<RecordDevice::Lock>>& folderLocks() {
    static std::map<FolderKey, std::weak_ptr<RecordDevice::Lock>> instance;
    return instance;
}

fs::path defaultDirectory() {
    // A relative value is passed over, as the XDG rules ask: "/data" gives "/data/lumiva", while
    // "data" falls through to HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return fs::path(xdg) / "lumiva";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return fs::path(home) / ".local" / "share" / "lumiva";
    }
    return fs::current_path() / ".lumiva";
}

// Milliseconds since the epoch: the first name tried for a file kept aside.
std::string asideTime() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// Names tried for one file kept aside before giving up ("<time>", then
// "<time>-2" to "<time>-<n>"); more are taken only by a folder filled on
// purpose.
constexpr int ASIDE_NAMES = 1000;

// Keys held twice, for one log line of bounded length: "the key "a"" or
// "the keys "a", "b" and 3 more".
std::string keysNamed(const std::vector<std::string>& keys) {
    // Repeats are dropped in the order first seen. The keys a, b, a, c, d, e, f leave six distinct
    // ones: four are shown, followed by "and 2 more".
    constexpr std::size_t SHOWN = 4;
    std::vector<std::string> distinct;
    std::set<std::string> seen;
    for (const std::string& key : keys) {
        if (seen.insert(key).second) distinct.push_back(key);
    }
    std::string text = distinct.size() == 1 ? "the key " : "the keys ";
    for (std::size_t i = 0; i < distinct.size() && i < SHOWN; ++i)
        text += (i > 0 ? ", " : "") + JsonDocument(distinct[i]).root().excerpt();
    if (distinct.size() > SHOWN) text += " and " + std::to_string(distinct.size() - SHOWN) + " more";
    return text;
}

std::string overBound(std::size_t bytes) {
    return std::to_string(bytes) + " bytes, over the " + std::to_string(SharedObject::MAX_RECORD_BYTES) +
           " a record may hold";
}

}  // namespace

std::shared_ptr<SharedObject> SharedObject::getLocal(const std::string& name) {
    if (!isValidName(name)) {
        throw std::invalid_argument("Invalid local store name \"" + name +
                                    "\": use 1 to 200 letters, digits, '_', '-' or '.', not starting with '.'");
    }
    const fs::path folder = directory();
    const std::shared_ptr<RecordDevice> store = device();
    auto& records = openRecords();
    const RecordKey key{store.get(), folder, name};
    // Indexing adds an empty entry for a new key; lock() gives null for that one as for an expired
    // one, and a new record is made.
    if (auto existing = records[key].lock()) return existing;
    auto record = std::make_shared<SharedObject>(PrivateTag{}, name, folder, store);
    record->load();
    // Entered only after load has returned, so a half-loaded record is not handed out. If load
    // throws, the destructor finds the entry still empty and erases it.
    records[key] = record;
    return record;
}

// Without separators or a leading '.', the name cannot lead out of the folder: "save-1.bak"
// passes, "../x" fails on its first character and "a/b" on the slash. The ranges are spelled out
// so that the locale has no say.
bool SharedObject::isValidName(const std::string& name) {
    if (name.empty() || name.size() > MAX_NAME_LENGTH || name.front() == '.') return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

void SharedObject::setDirectory(fs::path folder) { directoryOverride() = std::move(folder); }

fs::path SharedObject::directory() {
    return directoryOverride().empty() ? defaultDirectory() : directoryOverride();
}

void SharedObject::setDevice(std::shared_ptr<RecordDevice> device) { deviceOverride() = std::move(device); }

std::shared_ptr<RecordDevice> SharedObject::device() {
    // One disk device for the whole process: its address is part of the table keys, so a second
    // instance would give the same file a second record.
    static const std::shared_ptr<RecordDevice> disk = std::make_shared<DiskRecordDevice>();
    return deviceOverride() ? deviceOverride() : disk;
}

// Touches no file; load does that. mPath is built from mFolder and mName, which must therefore
// stay declared before it in the class.
SharedObject::SharedObject(PrivateTag, std::string name, fs::path folder, std::shared_ptr<RecordDevice> device)
    : mName(std::move(name)),
      mFolder(std::move(folder)),
      mPath(mFolder / (mName + ".json")),
      mDevice(std::move(device)) {}

// Does not flush: changes made since the last flush are lost. An entry that still points to a live
// record belongs to another object and stays.
SharedObject::~SharedObject() {
    auto& records = openRecords();
    const auto it = records.find({mDevice.get(), mFolder, mName});
    if (it != records.end() && it->second.expired()) records.erase(it);
    // Dropped before the lock table is looked at; this record's own share would otherwise keep the
    // entry from counting as expired.
    mLock.reset();
    auto& locks = folderLocks();
    const auto lock = locks.find({mDevice.get(), mFolder});
    if (lock != locks.end() && lock->second.expired()) locks.erase(lock);
}

// Starts from an empty object, so each early return leaves valid data. The file is read even when
// the folder's lock was refused, which lets a second copy of the game play from the saved record
// without writing.
void SharedObject::load() {
    mData = JsonDocument::object();
    std::string lockProblem;
    (void)takeFolder(lockProblem);  // said again by whatever needs the lock
    // Only under the lock, since without it another process may be at work in this folder.
    if (mLock) mDevice->removeLeftovers(mPath);
    RegularFile::Result file = mDevice->read(mPath, MAX_RECORD_BYTES);
    switch (file.status) {
        case RegularFile::Status::Missing:
            return;  // a first start: an empty record
        case RegularFile::Status::Unreadable:
            makeReadOnly("exists but cannot be read (" + file.detail +
                         "); this run starts with an empty record and will not write over " +
                         TextExcerpt::of(mPath.string()));
            return;
        case RegularFile::Status::NotRegular:
            // A folder, a FIFO or a device cannot be copied, and holds no
            // progress: it is moved aside whole.
            (void)putAside(Aside::Move, "is " + file.detail + ", not a record file; starting empty");
            return;
        case RegularFile::Status::TooLarge:
            // True only when the copy was made, and then clear may delete the file. A false result
            // leaves the record read-only, so the original stays where it is.
            mOnDevice = putAside(Aside::Copy, "is too large (" + file.detail + "); starting empty");
            return;
        case RegularFile::Status::Read:
            break;
    }
    JsonDocument parsed;
    JsonDocument::RecordReading reading;
    try {
        // Parsed into a local, so a failure here leaves mData the empty object set above.
        parsed = JsonDocument::parseRecord(file.bytes, reading);
    } catch (const PlatformError& error) {
        // No object that ends, or not JSON: damaged.
        mOnDevice = putAside(Aside::Copy, std::string("is damaged: ") + error.what() + "; starting empty");
        return;
    }
    if (!parsed.root().isObject()) {
        mOnDevice = putAside(Aside::Copy, "does not hold a JSON object; starting empty");
        return;
    }
    // A record that only fits as it was read (its numbers write longer) is
    // read all the same: fits() tells the caller, who can make room without
    // losing what it needs.
    mData = std::move(parsed);
    mOnDevice = true;
    // Copied, not moved: the report below still names these keys. The partial values are not
    // needed again and can be moved.
    mUnreadableKeys = reading.unreadableKeys;
    mUnreadableValues = std::move(reading.partialValues);
    // What the next flush loses (the first value of a key held twice, the
    // members that cannot be read, bytes after the end) is in the file: it
    // is kept as it is first.
    std::vector<std::string> found;
    if (!reading.duplicateKeys.empty())
        found.push_back("holds " + keysNamed(reading.duplicateKeys) + " twice in one object; the last value is read");
    if (!reading.unreadableKeys.empty()) {
        found.push_back("holds " + keysNamed(reading.unreadableKeys) +
                        " with a value that cannot be read or written back (a number out of range, a lone "
                        "surrogate, invalid UTF-8, nesting deeper than " +
                        std::to_string(JsonDocument::MAX_DEPTH) + " levels, not JSON); left out");
    }
    if (reading.trailingBytes > 0) {
        found.push_back("has " + std::to_string(reading.trailingBytes) +
                        " bytes after the end of its object; they are not read");
    }
    // All findings go into one reason and so one copy, for example "holds the key "a" twice in one
    // object; the last value is read; and it has 3 bytes after the end of its object; they are not
    // read". If the copy fails, the data read stays in memory and the record turns read-only.
    std::string reason;
    for (const std::string& part : found) reason += (reason.empty() ? "" : "; and it ") + part;
    if (!reason.empty()) (void)putAside(Aside::Copy, reason);
}

// On false, callers ask writable() to tell two cases apart: still writable means a passing problem
// worth another try, not writable means the refusal holds for the rest of the run and has been
// logged.
bool SharedObject::takeFolder(std::string& problem) {
    if (!writable()) {
        problem = mReadOnlyReason;
        return false;
    }
    if (mLock || mLockUnsupported) return true;
    auto& locks = folderLocks();
    const FolderKey key{mDevice.get(), mFolder};
    // Another record of this folder holds the lock already, so it is shared and the device is not
    // asked again.
    if (auto held = locks[key].lock()) {
        mLock = std::move(held);
        return true;
    }
    RecordDevice::LockResult result = mDevice->lockFolder(mFolder);
    switch (result.status) {
        case RecordDevice::LockStatus::Taken:
            mLock = std::move(result.lock);
            locks[key] = mLock;
            return true;
        case RecordDevice::LockStatus::Busy:
            makeReadOnly("is in " + TextExcerpt::of(mFolder.string()) +
                         ", which another copy of the game is using; this run plays without saving");
            problem = mReadOnlyReason;
            return false;
        case RecordDevice::LockStatus::ReadOnly:
            makeReadOnly("is in " + TextExcerpt::of(mFolder.string()) + ", a folder this run cannot write (" +
                         result.detail + "); this run plays without saving");
            problem = mReadOnlyReason;
            return false;
        case RecordDevice::LockStatus::Unsupported:
            // Remembered so that later calls return early, without asking the device or logging
            // again.
            mLockUnsupported = true;
            Log::write("[platform] Local store \"" + mName + "\": cannot lock " + TextExcerpt::of(mFolder.string()) +
                       " (" + result.detail + "); saving without a lock");
            return true;
        case RecordDevice::LockStatus::NoFolder:
            problem = result.detail;  // tried again at the next change
            return false;
        case RecordDevice::LockStatus::CannotOpen:
            problem = "its folder cannot be locked (" + result.detail + "); nothing is written there without the lock";
            return false;
    }
    return false;
}

// Returns true only when the old file is kept under a new name. After a false the record is
// read-only, whichever step failed, so no later flush can replace what was not kept.
bool SharedObject::putAside(Aside way, const std::string& reason) {
    const std::string what = "[platform] Local store \"" + mName + "\" " + reason + ". ";
    const std::string cannot = std::string("Could not ") + (way == Aside::Copy ? "copy " : "move ") +
                               TextExcerpt::of(mPath.string()) + " aside: ";
    const auto giveUp = [this, &what, &cannot](const std::string& why) {
        Log::write(what + cannot + why);
        makeReadOnly("could not be kept aside; this run will not write over " + TextExcerpt::of(mPath.string()));
        return false;
    };
    // A passing lock problem is made final here through giveUp, because the file could not be kept
    // when it had to be. A record already read-only needs just the log line.
    if (std::string problem; !takeFolder(problem)) {
        if (writable()) return giveUp(problem);
        Log::write(what + "The file is left as it is: the record is read-only in this run");
        return false;
    }
    // With a name of 200 characters and a 13-digit time, the longest result is 200 + 14 + 13 + 5 =
    // 232 characters, the 5 being "-1000".
    const std::string base = mName + ".json.corrupt-" + asideTime();
    for (int n = 1; n <= ASIDE_NAMES; ++n) {
        const fs::path aside = mFolder / (n == 1 ? base : base + "-" + std::to_string(n));
        // Past the read bound a file holds nothing the game reads: a byte
        // copy keeps its first MAX_RECORD_BYTES.
        const RecordDevice::RenameResult kept = way == Aside::Copy ? mDevice->keepCopy(mPath, aside, MAX_RECORD_BYTES)
                                                                   : mDevice->rename(mPath, aside);
        // Only a taken name moves on to the next, so a second file in the same millisecond gets
        // "-2". Any other failure ends the attempt at once.
        if (kept.status == RecordDevice::RenameStatus::Taken) continue;
        if (kept.status == RecordDevice::RenameStatus::Failed) return giveUp(kept.detail);
        if (way == Aside::Copy) {
            mKeptAside = true;
        } else {
            // The move has freed the record's name, so clear has nothing to delete there. After a
            // copy the file is still in place, and mOnDevice is left to the caller.
            mOnDevice = false;
        }
        Log::write(what + "The old file is kept as " + TextExcerpt::of(aside.filename().string()) + " in " +
                   TextExcerpt::of(mFolder.string()));
        return true;
    }
    return giveUp(std::to_string(ASIDE_NAMES) + " names from " + base + " on are taken");
}

// The first reason wins: later calls neither replace it nor log again.
void SharedObject::makeReadOnly(const std::string& reason) {
    if (!writable()) return;
    mReadOnlyReason = "Local store \"" + mName + "\" " + reason;
    Log::write("[platform] " + mReadOnlyReason);
}

bool SharedObject::keepAside(const std::string& reason) {
    if (!mOnDevice || mKeptAside) return false;
    return putAside(Aside::Copy, reason);
}

// "" can mark failure because JSON text is never empty; even a record without values gives "{}".
std::string SharedObject::encoded(std::string& problem) const {
    std::string bytes;
    try {
        bytes = mData.dump();
    } catch (const std::exception& error) {
        problem = std::string("its data cannot be written as JSON (") + error.what() + ")";
        return "";
    }
    // The bound itself is allowed: 1048576 bytes pass and go out without a line end, 1048575 bytes
    // get one and reach the bound exactly.
    if (bytes.size() > MAX_RECORD_BYTES) {
        problem = overBound(bytes.size());
        return "";
    }
    // Ends the line where there is room: a record read at the bound still fits.
    if (bytes.size() < MAX_RECORD_BYTES) bytes.push_back('\n');
    return bytes;
}

// Encodes the whole record to find out, so it costs as much as that part of a flush.
bool SharedObject::fits() const {
    std::string problem;
    return !encoded(problem).empty();
}

bool SharedObject::flush() {
    mFlushProblem.clear();
    if (!writable()) {
        mFlushProblem = mReadOnlyReason;
        return false;
    }
    const auto fail = [this](const std::string& why) {
        mFlushProblem = "Local store \"" + mName + "\" not saved: " + why;
        Log::write("[platform] " + mFlushProblem);
        return false;
    };
    std::string problem;
    // Encoded before the folder is touched, so data that cannot be written never reaches the
    // device or its lock.
    const std::string bytes = encoded(problem);
    if (bytes.empty()) return fail(problem);
    if (!takeFolder(problem)) {
        if (writable()) return fail(problem);
        mFlushProblem = mReadOnlyReason;  // said once already
        return false;
    }
    if (const std::string error = mDevice->replace(mPath, bytes); !error.empty()) return fail(error);
    mOnDevice = true;
    // The copy kept aside is of the file just replaced; keepAside may now copy the new one.
    mKeptAside = false;
    return true;
}

// The data in memory is emptied first, whatever then happens on the device. Failures are logged,
// not returned.
void SharedObject::clear() {
    mData = JsonDocument::object();
    // Only a file this run read or wrote is deleted: nothing unseen, and not
    // a link waiting for the first save to write its target.
    if (!mOnDevice) return;
    if (std::string problem; !takeFolder(problem)) {
        if (writable()) {
            Log::write("[platform] Local store \"" + mName + "\": cannot delete " + TextExcerpt::of(mPath.string()) +
                       ": " + problem);
        }
        return;
    }
    // On failure both flags stay as they are, so a later clear tries the deletion again.
    if (const std::string error = mDevice->remove(mPath); !error.empty()) {
        Log::write("[platform] Local store \"" + mName + "\": cannot delete " + TextExcerpt::of(mPath.string()) +
                   ": " + error);
        return;
    }
    mOnDevice = false;
    mKeptAside = false;
}

}  // namespace platform
