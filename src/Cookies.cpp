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
#include <string>

namespace game {

namespace {

using platform::JsonDocument;
using platform::JsonValue;
using Table = std::vector<std::vector<bool>>;

constexpr std::size_t PACKS = LevelPacks::TOTAL_LEVEL_PACKS;

std::size_t packSize(std::size_t pack) { return static_cast<std::size_t>(LevelPacks::LEVELPACK_TOTAL_LEVELS[pack]); }

bool storedFlag(const JsonValue& data, const char* key) { return data.find(key).truthy(); }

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

// A stored table over the defaults: each stored row that is a list replaces
// the default row of its pack (flags by the truth test), cut to the pack's
// size; a shorter row keeps its stored length. What does not fit (a table or
// row that is not a list, flags past a pack's end, rows past the last pack) is
// left out and named in `dropped`. Returns the number of stored rows, or -1
// when the table is missing or not a list (the defaults stay).
long readTable(const JsonValue& data, const char* key, Table& table, std::vector<std::string>& dropped) {
    const JsonValue rows = data.find(key);
    if (!rows.exists()) return -1;
    if (!rows.isArray()) {
        dropped.push_back(std::string(key) + " is " + rows.excerpt());
        return -1;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i >= PACKS) {
            dropped.push_back(std::string(key) + " has " + std::to_string(rows.size()) + " rows");
            break;
        }
        const JsonValue stored = rows[i];
        if (!stored.isArray()) {
            dropped.push_back(std::string(key) + "[" + std::to_string(i) + "] is " + stored.excerpt());
            continue;
        }
        const std::size_t length = std::min(stored.size(), packSize(i));
        if (stored.size() > length) {
            dropped.push_back(std::string(key) + "[" + std::to_string(i) + "] has " + std::to_string(stored.size()) +
                              " flags for " + std::to_string(packSize(i)) + " levels");
        }
        std::vector<bool> row;
        row.reserve(length);
        for (std::size_t k = 0; k < length; ++k) row.push_back(stored[k].truthy());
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
    if (storedFlag(so->data().root(), "init")) {
        loadCookies();
    } else {
        // Not a record the game wrote, or one without its mark: a file there
        // is kept aside before the defaults take its name.
        so->keepAside("has no \"init\" mark; its progress is not read");
        so->clear();
        saveCookies();
    }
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
    // A read-only record said why once when it was opened.
    if (!so->flush() && so->writable())
        platform::trace("Cookies: the save record could not be written; the next save tries again");
}

const std::string& Cookies::saveProblem() const { return so->flushProblem(); }

void Cookies::loadCookies() {
    const JsonValue data = so->data().root();
    mmuted = storedFlag(data, "mmute");
    smuted = storedFlag(data, "smute");

    Table unlocked;
    Table passed;
    buildDefaults(unlocked, passed, true);
    std::vector<std::string> dropped;
    const long unlockedRows = readTable(data, "levelsUnlocked", unlocked, dropped);
    readTable(data, "levelsPassed", passed, dropped);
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
    } else if (!dropped.empty()) {
        reason = "holds what does not fit the game's packs (" + listed(dropped) + "); that is left out";
    }
    if (!reason.empty() && so->keepAside(reason)) saveCookies();
}

void Cookies::resetProgress() { buildDefaults(levelsUnlocked, levelsPassed, false); }

void Cookies::reset() {
    // Clearing drops whatever else the record held; the file is kept first.
    so->keepAside("is cleared by a reset; the fields are saved again");
    so->clear();
    saveCookies();
}

void Cookies::onExit() { saveCookies(); }

bool Cookies::isLevelUnlocked(std::size_t pack, std::size_t level) const { return read(levelsUnlocked, pack, level); }

bool Cookies::isLevelPassed(std::size_t pack, std::size_t level) const { return read(levelsPassed, pack, level); }

void Cookies::setLevelUnlocked(std::size_t pack, std::size_t level, bool value) {
    write(levelsUnlocked, pack, level, value);
}

void Cookies::setLevelPassed(std::size_t pack, std::size_t level, bool value) {
    write(levelsPassed, pack, level, value);
}

}  // namespace game
