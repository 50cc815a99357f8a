#include "platform/SharedObject.h"

#include "platform/Log.h"
#include "platform/PlatformError.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace platform {

namespace fs = std::filesystem;

namespace {

fs::path& directoryOverride() {
    static fs::path instance;
    return instance;
}

// Open records by folder and name, so getLocal hands out one object per file.
std::map<std::pair<fs::path, std::string>, std::weak_ptr<SharedObject>>& openRecords() {
    static std::map<std::pair<fs::path, std::string>, std::weak_ptr<SharedObject>> instance;
    return instance;
}

fs::path defaultDirectory() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return fs::path(xdg) / "lumiva";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return fs::path(home) / ".local" / "share" / "lumiva";
    }
    return fs::current_path() / ".lumiva";
}

std::string errnoText() { return std::strerror(errno); }

// Writes all bytes; false with errno set on failure.
bool writeAll(int fd, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

bool syncDirectory(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::string timestamp() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::string temporaryPrefix(const std::string& name) { return "." + name + ".json.tmp-"; }

}  // namespace

std::shared_ptr<SharedObject> SharedObject::getLocal(const std::string& name) {
    if (!isValidName(name)) {
        throw std::invalid_argument("Invalid local store name \"" + name +
                                    "\": use 1 to 200 letters, digits, '_', '-' or '.', not starting with '.'");
    }
    const fs::path folder = directory();
    auto& records = openRecords();
    const auto key = std::make_pair(folder, name);
    if (auto existing = records[key].lock()) return existing;
    auto record = std::make_shared<SharedObject>(PrivateTag{}, name, folder);
    record->load();
    records[key] = record;
    return record;
}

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

SharedObject::SharedObject(PrivateTag, std::string name, fs::path folder)
    : mName(std::move(name)), mFolder(std::move(folder)), mPath(mFolder / (mName + ".json")) {}

SharedObject::~SharedObject() {
    auto& records = openRecords();
    const auto it = records.find({mFolder, mName});
    if (it != records.end() && it->second.expired()) records.erase(it);
}

void SharedObject::load() {
    mData = JsonDocument::object();
    removeStaleTemporaries();
    std::error_code error;
    if (!fs::exists(mPath, error)) {
        if (error) Log::write("[platform] Local store \"" + mName + "\": cannot check " + mPath.string() + ": " + error.message());
        return;  // a first start: an empty record
    }
    std::ifstream in(mPath, std::ios::binary);
    if (!in) {
        moveAside("cannot be opened (" + errnoText() + ")");
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        moveAside("cannot be read");
        return;
    }
    JsonDocument parsed;
    try {
        parsed = JsonDocument::parse(text.str());
    } catch (const PlatformError& error) {
        // Too deep or not JSON: either way damaged, and a kept too-deep value
        // would overflow the stack at the next save.
        moveAside(std::string("is damaged: ") + error.what());
        return;
    }
    if (!parsed.root().isObject()) {
        moveAside("does not hold a JSON object");
        return;
    }
    mData = std::move(parsed);
}

void SharedObject::moveAside(const std::string& reason) {
    const fs::path aside = mFolder / (mName + ".json.corrupt-" + timestamp());
    std::error_code error;
    fs::rename(mPath, aside, error);
    if (error) {
        Log::write("[platform] Local store \"" + mName + "\" " + reason + "; starting empty. Could not move " +
                   mPath.string() + " aside: " + error.message());
    } else {
        Log::write("[platform] Local store \"" + mName + "\" " + reason + "; starting empty. The old file is kept as " +
                   aside.string());
    }
}

void SharedObject::removeStaleTemporaries() const {
    // Left by a write that crashed before its rename; the record itself is
    // whole (the old one), so the leftovers carry nothing worth keeping.
    std::error_code error;
    fs::directory_iterator it(mFolder, error);
    if (error) return;
    const std::string prefix = temporaryPrefix(mName);
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) return;
        const std::string file = it->path().filename().string();
        if (file.compare(0, prefix.size(), prefix) == 0) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

bool SharedObject::flush() {
    std::string bytes;
    try {
        bytes = mData.dump(1, '\t');
        bytes.push_back('\n');
    } catch (const std::exception& error) {
        Log::write("[platform] Local store \"" + mName + "\" not saved: its data cannot be written as JSON (" +
                   error.what() + ")");
        return false;
    }

    std::error_code error;
    fs::create_directories(mFolder, error);
    if (error) {
        Log::write("[platform] Local store \"" + mName + "\" not saved: cannot create " + mFolder.string() + ": " +
                   error.message());
        return false;
    }

    static unsigned sCounter = 0;
    const fs::path temporary =
        mFolder / (temporaryPrefix(mName) + std::to_string(::getpid()) + "-" + std::to_string(++sCounter));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::write("[platform] Local store \"" + mName + "\" not saved: cannot create " + temporary.string() + ": " +
                   errnoText());
        return false;
    }
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const std::string writeError = written ? std::string() : errnoText();
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        Log::write("[platform] Local store \"" + mName + "\" not saved: writing " + temporary.string() + " failed: " +
                   (written ? errnoText() : writeError));
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), mPath.c_str()) != 0) {
        Log::write("[platform] Local store \"" + mName + "\" not saved: cannot replace " + mPath.string() + ": " +
                   errnoText());
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename is durable only once the folder's entry is on disk; a failure
    // here still leaves a whole record, so it is only reported.
    if (!syncDirectory(mFolder)) {
        Log::write("[platform] Local store \"" + mName + "\": cannot sync " + mFolder.string() + ": " + errnoText());
    }
    return true;
}

void SharedObject::clear() {
    mData = JsonDocument::object();
    std::error_code error;
    fs::remove(mPath, error);
    if (error) {
        Log::write("[platform] Local store \"" + mName + "\": cannot delete " + mPath.string() + ": " + error.message());
    }
}

}  // namespace platform
