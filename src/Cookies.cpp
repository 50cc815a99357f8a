#include "Cookies.h"

#include "engine/errors/Error.h"
#include "game/levelpacks/LevelPacks.h"
#include "platform/JsonDocument.h"
#include "platform/Log.h"
#include "platform/NativeApplication.h"
#include "platform/NativeEvent.h"
#include "platform/SharedObject.h"
#include "platform/TimerQueue.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace game {

namespace {

using platform::JsonDocument;
using platform::JsonValue;
using Table = std::vector<std::vector<bool>>;

constexpr std::size_t PACKS = LevelPacks::TOTAL_LEVEL_PACKS;

std::size_t packSize(std::size_t pack) { return static_cast<std::size_t>(LevelPacks::LEVELPACK_TOTAL_LEVELS[pack]); }

// The keys the game writes; any other is kept only while there is room.
constexpr const char* KEYS[] = {"init", "mmute", "smute", "levelsUnlocked", "levelsPassed"};

// A stored flag counts only as the game writes it, a JSON boolean: anything
// else, and a value that cannot be read, reads as false and is named in
// `misread` ("mmute is \"yes\"", "levelsPassed[2][5] cannot be read").
bool readFlag(const JsonValue& value, const std::string& name, std::vector<std::string>& misread) {
    if (value.isBoolean()) return value.asBoolean();
    if (value.isUnreadable()) {
        misread.push_back(name + " cannot be read");
    } else if (value.exists()) {
        misread.push_back(name + " is " + value.excerpt());
    }
    return false;
}

// What the store holds of one of the game's keys. A member the store left
// out (its value held something it cannot read, and the file is kept aside)
// is read as far as it can be: each piece that cannot be read is a flag that
// reads as false, or a row or table that is no list. One that is not even
// JSON's outline reads as missing, named in `dropped`.
JsonValue stored(const platform::SharedObject& so, const char* key, std::vector<std::string>& dropped) {
    const std::vector<std::string>& leftOut = so.unreadableKeys();
    if (std::find(leftOut.begin(), leftOut.end(), key) == leftOut.end()) return so.data().root().find(key);
    const JsonValue partial = so.unreadableValues().find(key);
    if (!partial.exists()) dropped.push_back(std::string(key) + " cannot be read");
    return partial;
}

// Level 0 of every pack playable; the other levels as given; nothing passed.
void buildDefaults(Table& unlocked, Table& passed, bool othersUnlocked) {
    unlocked.assign(PACKS, {});
    passed.assign(PACKS, {});
    for (std::size_t i = 0; i < PACKS; ++i) {
        unlocked[i].assign(packSize(i), othersUnlocked && i > 0);
        passed[i].assign(packSize(i), false);
        unlocked[i][0] = true;
    }
}

// Names a stored value that is not the list it should be in `dropped`.
void notAList(const JsonValue& value, const std::string& name, std::vector<std::string>& dropped) {
    dropped.push_back(name + (value.isUnreadable() ? " cannot be read" : " is " + value.excerpt()));
}

// A stored table (`rows`, stored as `key`) over the defaults: each stored row
// that is a list replaces the default row of its pack (a flag that is no
// boolean reads as false), cut to the pack's size; a shorter row keeps its
// stored length. What does not fit (a table or row that is not a list, a
// flag that is no boolean, flags past a pack's end, rows past the last pack)
// is named in `dropped`. Returns the number of stored rows, or -1 when the
// table is missing or not a list (the defaults stay).
long readTable(const JsonValue& rows, const char* key, Table& table, std::vector<std::string>& dropped) {
    if (!rows.exists()) return -1;
    if (!rows.isArray()) {
        notAList(rows, key, dropped);
        return -1;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i >= PACKS) {
            dropped.push_back(std::string(key) + " has " + std::to_string(rows.size()) + " rows");
            break;
        }
        const JsonValue stored = rows[i];
        if (!stored.isArray()) {
            notAList(stored, std::string(key) + "[" + std::to_string(i) + "]", dropped);
            continue;
        }
        const std::size_t length = std::min(stored.size(), packSize(i));
        if (stored.size() > length) {
            dropped.push_back(std::string(key) + "[" + std::to_string(i) + "] has " + std::to_string(stored.size()) +
                              " flags for " + std::to_string(packSize(i)) + " levels");
        }
        std::vector<bool> row;
        row.reserve(length);
        const std::string rowName = std::string(key) + "[" + std::to_string(i) + "]";
        for (std::size_t k = 0; k < length; ++k)
            row.push_back(readFlag(stored[k], rowName + "[" + std::to_string(k) + "]", dropped));
        table[i] = std::move(row);
    }
    return static_cast<long>(rows.size());
}

// The first few items, for one log line of bounded length.
std::string listed(const std::vector<std::string>& items) {
    constexpr std::size_t SHOWN = 4;
    std::string text;
    for (std::size_t i = 0; i < items.size() && i < SHOWN; ++i) text += (i > 0 ? ", " : "") + items[i];
    if (items.size() > SHOWN) text += " and " + std::to_string(items.size() - SHOWN) + " more";
    return text;
}

JsonDocument toJson(const Table& table) {
    JsonDocument rows = JsonDocument::array();
    for (const std::vector<bool>& row : table) {
        JsonDocument list = JsonDocument::array();
        for (bool v : row) list.push(JsonDocument(v));
        rows.push(std::move(list));
    }
    return rows;
}

bool read(const Table& table, std::size_t pack, std::size_t level) {
    return pack < table.size() && level < table[pack].size() && table[pack][level];
}

void write(Table& table, std::size_t pack, std::size_t level, bool value) {
    if (pack >= table.size()) table.resize(pack + 1);
    std::vector<bool>& row = table[pack];
    if (level >= row.size()) row.resize(level + 1, false);
    row[level] = value;
}

}  // namespace

Cookies* Cookies::INSTANCE = nullptr;

Cookies::Cookies() {
    if (INSTANCE) throw engine::Error("Singleton can only be accessed through Singleton.INSTANCE");
    INSTANCE = this;
    init();
}

Cookies::~Cookies() {
    platform::clearInterval(saveInterval);
    if (exitListener) platform::NativeApplication::nativeApplication().removeEventListener(platform::NativeEvent::EXITING, exitListener);
    if (INSTANCE == this) INSTANCE = nullptr;
}

void Cookies::init() {
    so = platform::SharedObject::getLocal(STORE_NAME);
    buildDefaults(levelsUnlocked, levelsPassed, true);
    const JsonValue mark = so->data().root().find("init");
    if (mark.isBoolean() && mark.asBoolean()) {
        loadCookies();
    } else {
        // Not a record the game wrote, or one without its mark: a file there
        // is kept aside before the defaults take its name.
        so->keepAside(std::string("has no \"init\" mark") +
                      (mark.exists() ? " (\"init\" is " + mark.excerpt() + ")" : std::string()) +
                      "; its progress is not read");
        startAfresh();
    }
    warnIfNotSaving();
    exitListener = platform::NativeApplication::nativeApplication().addEventListener(
        platform::NativeEvent::EXITING, [this](platform::NativeEvent&) { onExit(); });
    saveInterval = platform::setInterval([this] { saveCookies(); }, SAVE_INTERVAL);
}

void Cookies::saveCookies() {
    JsonDocument& data = so->data();
    data.set("init", JsonDocument(true));
    data.set("mmute", JsonDocument(mmuted));
    data.set("smute", JsonDocument(smuted));
    data.set("levelsUnlocked", toJson(levelsUnlocked));
    data.set("levelsPassed", toJson(levelsPassed));
    if (!so->fits()) leaveOutUnknownKeys();
    // A read-only record said why once when it was opened.
    if (!so->flush() && so->writable())
        platform::trace("Cookies: the save record could not be written; the next save tries again");
}

void Cookies::leaveOutUnknownKeys() {
    JsonDocument& data = so->data();
    std::vector<std::string> unknown;
    for (const std::string& key : data.root().keys()) {
        if (std::find_if(std::begin(KEYS), std::end(KEYS), [&key](const char* k) { return key == k; }) ==
            std::end(KEYS))
            unknown.push_back(key);
    }
    if (unknown.empty()) return;  // the progress alone is too large: the flush says so
    std::vector<std::string> named;
    for (const std::string& key : unknown) named.push_back(JsonDocument(key).root().excerpt());
    const std::string reason = "holds keys the game does not read (" + listed(named) +
                               ") that leave its progress no room within the " +
                               std::to_string(platform::SharedObject::MAX_RECORD_BYTES) +
                               " bytes a record may hold; they are left out";
    // Usually the file holding them is kept aside here; when it was kept
    // aside already (by the repair at the start), they are in that copy.
    if (!so->keepAside(reason)) {
        if (!so->writable()) return;  // nothing is written in this run anyway
        platform::trace("Cookies: the save record " + reason);
    }
    for (const std::string& key : unknown) data.erase(key);
}

void Cookies::warnIfNotSaving() const {
    if (so->writable()) return;
    platform::Log::write("lumiva: warning: progress is not saved in this run: " + so->readOnlyReason());
}

const std::string& Cookies::saveProblem() const { return so->flushProblem(); }

void Cookies::loadCookies() {
    std::vector<std::string> dropped;
    mmuted = readFlag(stored(*so, "mmute", dropped), "mmute", dropped);
    smuted = readFlag(stored(*so, "smute", dropped), "smute", dropped);

    Table unlocked;
    Table passed;
    buildDefaults(unlocked, passed, true);
    const long unlockedRows =
        readTable(stored(*so, "levelsUnlocked", dropped), "levelsUnlocked", unlocked, dropped);
    readTable(stored(*so, "levelsPassed", dropped), "levelsPassed", passed, dropped);
    levelsUnlocked = std::move(unlocked);
    levelsPassed = std::move(passed);

    // Whatever is dropped from the device's record is kept aside first, and
    // the repaired record takes its name at once.
    std::string reason;
    if (unlockedRows >= 0 && static_cast<std::size_t>(unlockedRows) != PACKS) {
        // A record made for another set of packs: its progress cannot be mapped.
        resetProgress();
        reason = "has " + std::to_string(unlockedRows) + " packs in levelsUnlocked where the game has " +
                 std::to_string(PACKS) + "; its progress is reset";
    }
    if (!dropped.empty()) {
        reason += std::string(reason.empty() ? "" : "; and it ") + "holds what does not fit the game's record (" +
                  listed(dropped) + "); a flag that is not true or false reads as false, the rest is left out";
    }
    // The store may have kept the file aside as it loaded it (it held a key
    // twice); then the copy holds what this repair drops, and the log says
    // what that is.
    if (!reason.empty() && !so->keepAside(reason) && so->keptAside())
        platform::trace("Cookies: the save record " + reason);
    // A file kept aside is replaced at once, lest the next start keep it
    // again; so is a record that only fits without the keys the game does
    // not know (its numbers write longer than they were read).
    if (so->writable() && (so->keptAside() || !so->fits())) saveCookies();
}

void Cookies::resetProgress() { buildDefaults(levelsUnlocked, levelsPassed, false); }

void Cookies::reset() {
    // Clearing drops whatever else the record held; the file is kept first.
    so->keepAside("is cleared by a reset; the fields are saved again");
    startAfresh();
}

void Cookies::startAfresh() {
    // The store is cleared in memory only: the save replaces the file in one
    // step, where deleting it first would leave a moment without a record
    // (and would break a record that is a link).
    so->data() = JsonDocument::object();
    saveCookies();
}

void Cookies::onExit() {
    saveCookies();
    warnIfNotSaving();
}

bool Cookies::isLevelUnlocked(std::size_t pack, std::size_t level) const { return read(levelsUnlocked, pack, level); }

bool Cookies::isLevelPassed(std::size_t pack, std::size_t level) const { return read(levelsPassed, pack, level); }

void Cookies::setLevelUnlocked(std::size_t pack, std::size_t level, bool value) {
    write(levelsUnlocked, pack, level, value);
}

void Cookies::setLevelPassed(std::size_t pack, std::size_t level, bool value) {
    write(levelsPassed, pack, level, value);
}

}  // namespace game
