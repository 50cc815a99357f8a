#pragma once

#include "platform/JsonDocument.h"

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

// A named local record of JSON values kept in the user's data folder
// ($XDG_DATA_HOME/lumiva/, else ~/.local/share/lumiva/), one file
// "<name>.json" per record.
//
// flush() writes atomically: a temporary file in the same folder is written,
// synced and renamed over the record, then the folder is synced, so a crash
// leaves either the old or the new record, never a broken one. A record that
// cannot be read or parsed is reported on the debug log, moved aside as
// "<name>.json.corrupt-<time>" and treated as empty; nothing here ends the
// program.
//
// Names become file names, so only letters, digits, '_', '-' and '.' are
// allowed, not as the first character '.', at most 200 characters; anything
// else (path separators, "..", an empty name) is refused with
// std::invalid_argument.
class SharedObject {
public:
    static constexpr std::size_t MAX_NAME_LENGTH = 200;

    // The record of that name; the same object for the same name while any
    // holder keeps it. Reads the file on first use.
    [[nodiscard]] static std::shared_ptr<SharedObject> getLocal(const std::string& name);
    [[nodiscard]] static bool isValidName(const std::string& name);

    // The folder holding the records; tests point it at a scratch folder.
    // An empty path returns to the default. Records already open keep theirs.
    static void setDirectory(std::filesystem::path directory);
    [[nodiscard]] static std::filesystem::path directory();

    struct PrivateTag {
    private:
        friend class SharedObject;
        PrivateTag() = default;
    };
    // Only getLocal makes records.
    SharedObject(PrivateTag, std::string name, std::filesystem::path folder);
    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;
    ~SharedObject();

    // The record's values: always a JSON object after getLocal and clear.
    [[nodiscard]] JsonDocument& data() { return mData; }
    [[nodiscard]] const JsonDocument& data() const { return mData; }

    // Writes data to the device. Returns false (and logs why) when it could
    // not; never throws. The record in memory is unchanged either way.
    bool flush();
    // Empties data and deletes the file.
    void clear();

    [[nodiscard]] const std::string& name() const { return mName; }
    [[nodiscard]] const std::filesystem::path& path() const { return mPath; }

private:
    void load();
    void moveAside(const std::string& reason);
    void removeStaleTemporaries() const;

    std::string mName;
    std::filesystem::path mFolder;
    std::filesystem::path mPath;
    JsonDocument mData = JsonDocument::object();
};

}  // namespace platform
