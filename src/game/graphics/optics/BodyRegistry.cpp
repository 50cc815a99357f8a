/*
 * Maps view names to factories in one table shared by the whole program. The table is filled from
 * the game's rows on first use, and add() and remove() change it afterwards. A second list, built
 * from the same rows, remembers which names belong to the game so that remove() can refuse them.
 * create() looks a name up and hands the element to the stored factory, which checks its class
 * before building the view.
 */
#include "game/graphics/optics/BodyRegistry.h"

#include "engine/errors/ArgumentError.h"
#include "game/graphics/optics/AbstractBody.h"
#include "game/graphics/optics/ColorFilterBody.h"
#include "game/graphics/optics/DirectorBody.h"
#include "game/graphics/optics/EmitterBody.h"
#include "game/graphics/optics/LensBody.h"
#include "game/graphics/optics/LensMirrorBody.h"
#include "game/graphics/optics/LuminophoreBody.h"
#include "game/graphics/optics/MagnetBody.h"
#include "game/graphics/optics/MirrorBody.h"
#include "game/graphics/optics/ModeratorBody.h"
#include "game/graphics/optics/PrismBody.h"
#include "game/graphics/optics/ReceiverBody.h"
#include "game/graphics/optics/RoundBlackBodyBody.h"
#include "game/graphics/optics/SegmentBlackBodyBody.h"
#include "game/graphics/optics/StabilisatorBody.h"
#include "game/optics/AbstractOpt.h"
#include "game/optics/ColorFilter.h"
#include "game/optics/Director.h"
#include "game/optics/Emitter.h"
#include "game/optics/Lens.h"
#include "game/optics/LensMirror.h"
#include "game/optics/Luminophore.h"
#include "game/optics/Magnet.h"
#include "game/optics/Mirror.h"
#include "game/optics/Moderator.h"
#include "game/optics/Prism.h"
#include "game/optics/Receiver.h"
#include "game/optics/RoundBlackBody.h"
#include "game/optics/SegmentBlackBody.h"
#include "game/optics/Stabilisator.h"

#include <algorithm>
#include <utility>

namespace game {

namespace {

struct Row {
    const char* className;  // the element class the view draws
    BodyRegistry::Factory factory;
};

// The game's element views, one row per element class.
std::vector<Row> gameViews() {
    // Each name here has to equal the element's toString(), because GET_BODY builds its lookup key
    // from that. A mismatch still compiles and shows up as create()'s error when such an element
    // is drawn.
    return {
        {"Mirror", BodyRegistry::factory<MirrorBody, Mirror>()},
        {"SegmentBlackBody", BodyRegistry::factory<SegmentBlackBodyBody, SegmentBlackBody>()},
        {"Stabilisator", BodyRegistry::factory<StabilisatorBody, Stabilisator>()},
        {"Moderator", BodyRegistry::factory<ModeratorBody, Moderator>()},
        {"Director", BodyRegistry::factory<DirectorBody, Director>()},
        {"Luminophore", BodyRegistry::factory<LuminophoreBody, Luminophore>()},
        {"ColorFilter", BodyRegistry::factory<ColorFilterBody, ColorFilter>()},
        {"Emitter", BodyRegistry::factory<EmitterBody, Emitter>()},
        {"Lens", BodyRegistry::factory<LensBody, Lens>()},
        {"LensMirror", BodyRegistry::factory<LensMirrorBody, LensMirror>()},
        {"Prism", BodyRegistry::factory<PrismBody, Prism>()},
        {"Magnet", BodyRegistry::factory<MagnetBody, Magnet>()},
        {"RoundBlackBody", BodyRegistry::factory<RoundBlackBodyBody, RoundBlackBody>()},
        {"Receiver", BodyRegistry::factory<ReceiverBody, Receiver>()},
    };
}

}  // namespace

std::map<std::string, BodyRegistry::Factory, std::less<>>& BodyRegistry::table() {
    // Filled once, on the first call from anywhere, so even an add() made during static
    // initialisation finds the game's rows already in place.
    static std::map<std::string, Factory, std::less<>> views = [] {
        std::map<std::string, Factory, std::less<>> result;
        // The rows are a temporary list that lives until the loop ends, so their factories can be
        // moved out instead of copied.
        for (Row& row : gameViews()) result.emplace(AbstractBody::viewName(row.className), std::move(row.factory));
        return result;
    }();
    return views;
}

// Kept apart from table(), whose keys also include views registered through add() and so cannot
// tell which names are the game's own.
const std::vector<std::string>& BodyRegistry::builtInNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> result;
        for (const Row& row : gameViews()) result.push_back(AbstractBody::viewName(row.className));
        return result;
    }();
    return names;
}

std::shared_ptr<AbstractBody> BodyRegistry::create(std::string_view viewName,
                                                   const std::shared_ptr<AbstractOpt>& element) {
    // Checked before the lookup, so a null element gives ArgumentError even under an unknown name,
    // and the factory may call element->toString() in its own error.
    if (!element) throw engine::ArgumentError("An element view needs an element");
    // The map's std::less<> comparison lets a string_view be looked up without building a
    // std::string.
    const auto found = table().find(viewName);
    if (found == table().end()) {
        throw engine::Error("No element view is registered as " + std::string(viewName));
    }
    return found->second(element);
}

bool BodyRegistry::has(std::string_view viewName) { return table().contains(viewName); }

std::vector<std::string> BodyRegistry::names() {
    std::vector<std::string> result;
    // The map iterates in key order, which is what sorts the result.
    for (const auto& entry : table()) result.push_back(entry.first);
    return result;
}

bool BodyRegistry::add(std::string_view viewName, Factory factory) {
    // emplace leaves an existing entry alone, so replacing an added view takes a remove() first,
    // and a built-in name cannot be replaced.
    return table().emplace(std::string(viewName), std::move(factory)).second;
}

void BodyRegistry::remove(std::string_view viewName) {
    const std::vector<std::string>& builtIn = builtInNames();
    if (std::find(builtIn.begin(), builtIn.end(), viewName) != builtIn.end()) return;
    // An unknown name is ignored. Erasing through the iterator reuses the string_view lookup.
    if (auto found = table().find(viewName); found != table().end()) table().erase(found);
}

}  // namespace game
