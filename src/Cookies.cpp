#include "Cookies.h"

#include "engine/errors/Error.h"
#include "game/levelpacks/LevelPacks.h"
#include "platform/JsonDocument.h"
#include "platform/Log.h"
#include "platform/NativeApplication.h"
#include "platform/NativeEvent.h"
#include "platform/SharedObject.h"
#include "platform/TimerQueue.h"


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
// the default row of its pack (flags by the truth test, the stored length
// kept); rows beyond the defaults are kept as well. Nothing usable keeps the
// defaults. The number of stored rows is returned (-1 when the table itself is
// missing or not a list).
long readTable(const JsonValue& data, const char* key, Table& table) {
    const JsonValue rows = data.find(key);
    if (!rows.isArray()) return -1;
    if (rows.size() > table.size()) table.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const JsonValue stored = rows[i];
        if (!stored.isArray()) continue;
        std::vector<bool> row;
        row.reserve(stored.size());
        for (std::size_t k = 0; k < stored.size(); ++k) row.push_back(stored[k].truthy());
        table[i] = std::move(row);
    }
    return static_cast<long>(rows.size());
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
    if (!so->flush()) platform::trace("Cookies: the save record could not be written; the next save tries again");
}

void Cookies::loadCookies() {
    const JsonValue data = so->data().root();
    mmuted = storedFlag(data, "mmute");
    smuted = storedFlag(data, "smute");

    Table unlocked;
    Table passed;
    buildDefaults(unlocked, passed, true);
    const long unlockedRows = readTable(data, "levelsUnlocked", unlocked);
    readTable(data, "levelsPassed", passed);
    levelsUnlocked = std::move(unlocked);
    levelsPassed = std::move(passed);
    // A record made for another set of packs: its progress cannot be mapped.
    if (unlockedRows >= 0 && static_cast<std::size_t>(unlockedRows) != PACKS) resetProgress();
}

void Cookies::resetProgress() { buildDefaults(levelsUnlocked, levelsPassed, false); }

void Cookies::reset() {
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
