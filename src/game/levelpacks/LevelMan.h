#pragma once

#include "game/levelpacks/LevelPacks.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class JsonValue;
}

namespace game {

// The game's 160 levels in 11 packs, the current pack and level, and the
// loading of level documents into the world.
//
// A level document is one JSON object: "optics", the list of elements in the
// order they act each step, and "screenHeight", the height the level was
// designed on. Each element names its class ("partClassName"), its place and
// size in design units (x across, y down and radius in diagonals of the 4:3
// design area that DesignArea places on the stage: full height and centred
// across a stage at least 4:3 wide, full width and centred down a narrower
// one), its "angle" when it is straight, its class's own keys and optional
// lock keys. The world's size correction is "screenHeight" over the area's
// height.
//
// A document is checked completely before the first element is built (class
// names, the number of constructor values, the JSON type of every value, flux
// limits, parameter types and their properties), so a bad one raises an
// engine::Error with a clear text and leaves the world empty instead of half
// built.
//
// One instance (INSTANCE), owned by whoever starts the game (or a test).
class LevelMan : public LevelPacks {
public:
    // The pack table (TOTAL_LEVEL_PACKS, LEVELPACK_TOTAL_LEVELS, ...) comes
    // from LevelPacks.

    // The most photons an emitter of a document may make per step.
    static constexpr double MAX_FLUX = 10000;
    // Milliseconds between the last level's win and the credits.
    static constexpr double CREDITS_DELAY = 400;

    static LevelMan* INSTANCE;

    // The text of the level document of an absolute id, or nothing.
    using DocumentSource = std::function<std::optional<std::string>(int id)>;

    // Becomes INSTANCE unless there is one already (then it stays inert: the
    // game has one level manager, the first one made).
    LevelMan();
    ~LevelMan();
    LevelMan(const LevelMan&) = delete;
    LevelMan& operator=(const LevelMan&) = delete;

    // Counts the levels; nothing when done already.
    void init();

    [[nodiscard]] int levelPackID() const { return currentLevelPackID; }
    // Selects a pack and shows its level buttons; an id outside 0..10 throws
    // "Level pack selection error:" followed by the id, and nothing changes.
    void setLevelPackID(int id);

    // Empties the world and builds the level of absolute id `id`, then the
    // tutorial (pack 0), the scrambling (all levels but the fixed ones) and the
    // screens. A missing document throws "CAN'T FIND LEVEL WITH ID " + id; a
    // bad one throws its error; either way the world is left empty and the
    // ids, tutorial and screens are as they were.
    void loadLevel(int id);
    // The level after the current one: the next pack's banner when a pack
    // ends, the menus and (CREDITS_DELAY ms later) the credits after the last.
    void loadNextLevel();
    // Passed levels of a pack, by the save record (0 without one).
    [[nodiscard]] int levelsClearedInPack(int pack) const;

    // Parses and builds a document into the world (emptied first).
    static void loadFromString(const std::string& text);
    static void loadFromObject(platform::JsonValue data);

    // Levels that start as their documents say (tutorial lessons whose point
    // is the misplaced value itself).
    [[nodiscard]] static bool isScrambled(int id);
    // The pack of an absolute id, or -1 outside the game.
    [[nodiscard]] static int packOfLevel(int id);
    // The absolute id of the first level of a pack.
    [[nodiscard]] static int firstLevelOfPack(int pack);

    // Where documents come from; by default the embedded files "level0" to
    // "level159". Tests and tools install their own; an empty one restores
    // the default.
    static void setDocumentSource(DocumentSource source);

    int totalLevels = 0;        // 160 after init()
    int currentLevelIDAbs = 0;  // absolute id of the current level; 160 after the last
    int currentLevelID = 0;     // id within its pack

private:
    int currentLevelPackID = 0;
    bool initialised = false;
};

}  // namespace game
