#pragma once

#include "platform/NativeListener.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class SharedObject;
}

namespace game {

// The save record: which levels of each pack may be played and which have
// been won, and whether music and sound effects are muted. It lives in the
// local store "lumiva_1" as five keys: "init" (always true), "mmute",
// "smute", "levelsUnlocked" and "levelsPassed" (one list of flags per pack).
//
// It is loaded when the instance is made (a first start writes the defaults
// at once), and saved every 30 seconds, when the application exits, and when
// a screen calls saveCookies() (after a win or a mute switch).
//
// A stored record is repaired as it is read, never trusted blindly. Only
// what the game writes counts: the mark, the switches and every flag are JSON
// booleans, and any other value there (the text "false", a number, a list)
// reads as false, so "init" must be true itself. A "levelsUnlocked" with
// another number of packs than the game's loses its progress
// (resetProgress); a table that is missing or not a list of lists, or a
// "levelsPassed" with fewer rows than packs, is completed from the
// first-start defaults, keeping every value present. A row longer than its
// pack is cut to the pack's size; a shorter one keeps its stored length, and
// the setters below grow it. Keys the game does not know are kept as they
// are, as long as they leave the progress room within the store's size
// bound; when they do not, a save drops them (at once when the record read
// is over the bound only as it would be written), and the progress stays.
// A key whose value the store cannot read or write back (a number beyond or
// below a double's range, a lone surrogate, invalid UTF-8, nesting too deep)
// is left out by the store, the file kept aside first: an unknown one costs
// nothing else. One of the game's is read as far as it can be: a flag that
// cannot be read reads as false, as one of the wrong type does, and the other
// flags of its table stay; one whose brackets and commas make no JSON reads
// as missing. Progress is reset only when it cannot be read itself.
//
// Progress is never thrown away unseen: before a record from the device is
// dropped (no "init" mark, another number of packs, reset()), loses anything
// in the repair (a value of the wrong type, too many flags, the first value
// of a key held twice) or loses keys at a save, a copy of its file is kept
// aside as a damaged one is ("lumiva_1.json.corrupt-<time>", see
// platform::SharedObject), the log says why, and the repaired record is
// saved at once, replacing the file in one step: the record is never
// missing, and a record that is a link stays one. A record the store keeps
// read-only (it cannot be read, or another copy of the game uses the folder)
// is never written in this run: the game plays and saves nothing, and says
// so on standard error ("lumiva: warning: ...") at the start and at exit.
//
// One instance (INSTANCE), owned by whoever starts the game (or a test).
class Cookies {
public:
    static constexpr const char* STORE_NAME = "lumiva_1";
    static constexpr double SAVE_INTERVAL = 30000;  // milliseconds

    static Cookies* INSTANCE;

    // Becomes INSTANCE and loads the record; a second one throws
    // "Singleton can only be accessed through Singleton.INSTANCE".
    Cookies();
    ~Cookies();
    Cookies(const Cookies&) = delete;
    Cookies& operator=(const Cookies&) = delete;

    // Writes everything but skipTutorial to the store and flushes it; a
    // failed write is logged and the next save tries again.
    void saveCookies();
    // Why the last save did not reach the device (the store's text); empty
    // after one that did.
    [[nodiscard]] const std::string& saveProblem() const;
    // Reads the store into the fields (repairing it, see above).
    void loadCookies();
    // Only level 0 of each pack playable, nothing passed. Not saved until the
    // next save.
    void resetProgress();
    // Clears the store (its file kept aside first), then saves the fields
    // again, replacing the file in one step.
    void reset();

    // The mute switches as the sound manager reads them at each request
    // (false while there is no save record). Start-up installs them with
    // ui::SoundMan::setSwitches(&Cookies::musicMuted, &Cookies::effectsMuted).
    [[nodiscard]] static bool musicMuted() { return INSTANCE != nullptr && INSTANCE->mmuted; }
    [[nodiscard]] static bool effectsMuted() { return INSTANCE != nullptr && INSTANCE->smuted; }

    // Reading beyond a row's end (or a missing pack) gives false.
    [[nodiscard]] bool isLevelUnlocked(std::size_t pack, std::size_t level) const;
    [[nodiscard]] bool isLevelPassed(std::size_t pack, std::size_t level) const;
    // Writing beyond a row's end grows the row with false first.
    void setLevelUnlocked(std::size_t pack, std::size_t level, bool value = true);
    void setLevelPassed(std::size_t pack, std::size_t level, bool value = true);

    bool skipTutorial = false;  // the player skipped the tutorial in this run; never stored
    bool mmuted = false;        // music muted
    bool smuted = false;        // sound effects muted
    std::vector<std::vector<bool>> levelsUnlocked;  // per pack, per level
    std::vector<std::vector<bool>> levelsPassed;

private:
    void init();
    void onExit();
    // Empties the store and saves the fields into it.
    void startAfresh();
    // When the progress does not fit the record beside keys the game does not
    // read, keeps the file aside and drops those keys.
    void leaveOutUnknownKeys();
    // "lumiva: warning: ..." on standard error while the record is read-only.
    void warnIfNotSaving() const;

    std::shared_ptr<platform::SharedObject> so;
    platform::NativeListenerPtr exitListener;
    unsigned saveInterval = 0;  // TimerQueue id of the 30-second save
};

}  // namespace game
