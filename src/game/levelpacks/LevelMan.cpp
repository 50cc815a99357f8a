/*
 * Turns level documents into elements in the Space and keeps track of the current level and pack.
 * Loading runs in two passes: each entry is first checked and converted into a PlannedElement, and
 * only when the whole document has passed are the elements built and added. Any failure on the way
 * throws and leaves the space empty. On top of this, loadLevel picks the document by id, updates
 * the level numbers, shows or hides the tutorial and scrambles the level unless it is fixed, while
 * loadNextLevel moves through the packs to the credits.
 */
#include "game/levelpacks/LevelMan.h"

#include "Cookies.h"
#include "engine/errors/Error.h"
#include "game/DesignArea.h"
#include "game/GameServices.h"
#include "game/HandleRules.h"
#include "game/IElementLayers.h"
#include "game/IGameScreens.h"
#include "game/Space.h"
#include "game/levelpacks/ElementRegistry.h"
#include "game/optics/AbstractOpt.h"
#include "game/toInt32.h"
#include "platform/Assets.h"
#include "platform/JsonDocument.h"
#include "platform/Log.h"
#include "platform/PlatformError.h"
#include "platform/Random.h"
#include "platform/TimerQueue.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace game {

namespace {

using platform::JsonValue;
using Kind = ElementRegistry::Kind;

// Stands for "not given" throughout the loading code. Ordered comparisons with it are false, so
// the range checks below let a missing value through.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Absolute level ids that isScrambled() exempts, so these levels start exactly as their documents
// place them.
constexpr int FIXED_LEVELS[] = {1, 3, 10, 12, 15};
constexpr double DEFAULT_SCREEN_HEIGHT = 600;

// Kept inside a function so that it exists at the first call, whatever the order of static
// initialisation. While it is empty, loadLevel reads the embedded documents.
LevelMan::DocumentSource& documentSource() {
    static LevelMan::DocumentSource source;
    return source;
}

// Id 7 reads the asset "level7". Absence is returned rather than thrown, so that loadLevel reports
// both kinds of source in the same way.
std::optional<std::string> embeddedDocument(int id) {
    const std::string name = "level" + std::to_string(id);
    if (!platform::Assets::has(name)) return std::nullopt;
    return platform::Assets::text(name);
}

// Reads one element entry, checking each value as it goes. Every problem is
// an engine::Error naming the element and the key.
class EntryReader {
public:
    EntryReader(JsonValue entry, std::size_t index) : mEntry(entry), mIndex(index) {}

    // Gives texts such as "Level document: element 3 (Mirror): ...", with the index counted from
    // 0. The class is left out until setClassName has been called. It never returns, so callers
    // need no return after it.
    [[noreturn]] void fail(const std::string& what) const {
        std::string where = "Level document: element " + std::to_string(mIndex);
        if (!mClassName.empty()) where += " (" + mClassName + ")";
        throw engine::Error(where + ": " + what);
    }

    void setClassName(std::string name) { mClassName = std::move(name); }

    [[nodiscard]] JsonValue get(const char* key) const { return mEntry.find(key); }

    // A value meant as a number: a JSON number (finite), null (0) or missing
    // (not-a-number); anything else is refused.
    [[nodiscard]] double number(const char* key) const {
        const JsonValue v = get(key);
        if (!v.exists()) return NaN;
        if (v.isNull()) return 0;
        if (!v.isNumber()) fail("\"" + std::string(key) + "\" must be a number");
        const double d = v.asNumber();
        // Not-a-number already means "missing" to the callers, so a value that is present must be
        // finite to be told apart from it.
        if (!std::isfinite(d)) fail("\"" + std::string(key) + "\" must be a finite number");
        return d;
    }

    // A flag of the element's class: a boolean, a number or null.
    void checkFlag(const char* key) const {
        // Only checks. The value itself is converted later by Argument::as, which also turns a
        // number into 1 or 0.
        const JsonValue v = get(key);
        if (v.exists() && !v.isBoolean() && !v.isNumber() && !v.isNull()) {
            fail("\"" + std::string(key) + "\" must be true or false");
        }
    }

private:
    JsonValue mEntry;
    std::size_t mIndex;
    std::string mClassName;
};

// One constructor value as the document gives it, before its parameter's
// conversion: not given, null, a flag or a number.
struct Argument {
    enum class Type { Missing, Null, Flag, Number } type = Type::Missing;
    double value = 0;

    // Whatever is not missing, null or a flag is read as a number, so strings, lists and objects
    // must have been refused beforehand, as readClassKeys does through number() and checkFlag().
    static Argument of(JsonValue v) {
        if (!v.exists()) return {};
        if (v.isNull()) return {Type::Null, 0};
        if (v.isBoolean()) return {Type::Flag, v.asBoolean() ? 1.0 : 0.0};
        return {Type::Number, v.asNumber()};
    }

    // The value as the parameter's type: missing is not-a-number for Number and
    // 0 otherwise, null 0, a flag 1 or 0; a number is truncated and wrapped
    // into 32 bits for Int and Uint, and true for Boolean unless 0 or NaN.
    [[nodiscard]] double as(Kind kind) const {
        // For example, 3.9 becomes 3 for Int and 1 for Boolean, and -1 becomes 4294967295 for
        // Uint. A missing value does not turn into the parameter's default here; defaults are
        // filled in by planElement only.
        switch (type) {
            case Type::Missing:
                return kind == Kind::Number ? NaN : 0;
            case Type::Null:
                return 0;
            case Type::Flag:
                return value;
            case Type::Number:
                switch (kind) {
                    case Kind::Number:
                        return value;
                    case Kind::Int:
                        return toInt32(value);
                    case Kind::Uint:
                        return toUint32(value);
                    case Kind::Boolean:
                        return value != 0 && !std::isnan(value) ? 1 : 0;
                }
        }
        // Not reached for any enumerator, as each case above returns.
        return NaN;
    }
};

// An element as checked and converted, waiting to be built.
struct PlannedElement {
    // Points into the registry's table, which outlives every plan.
    const ElementRegistry::ElementClass* type = nullptr;
    std::vector<double> arguments;  // one per constructor parameter, converted

    // Each group of lock values below means something only while its flag is set; build() copies a
    // group only then. Limits the document leaves out stay not-a-number.
    bool parameterLocked = false;
    std::string lockedParameterType;
    double lockedParameterMin = NaN;
    double lockedParameterMax = NaN;
    bool rotationLocked = false;
    double lockedMaxDeltaRotation = NaN;
    bool positionLocked = false;
    double lockedPositionRadius = NaN;
    double lockedPositionX = NaN;
    double lockedPositionY = NaN;
    bool diameterLocked = false;
    double lockedMaxDiameter = NaN;
    double lockedMinDiameter = NaN;
};

// The class keys' values in constructor order, then the flux limits.
void readClassKeys(const EntryReader& reader, const ElementRegistry::ElementClass& type,
                   std::vector<Argument>& arguments) {
    // Every key adds one argument, even when the document lacks it. This keeps the later values in
    // their places, since the arguments are matched to parameters by position alone.
    for (std::size_t k = 0; k < type.keys.size(); ++k) {
        const std::string key(type.keys[k]);
        if (type.keyKind(k) == Kind::Boolean) {
            reader.checkFlag(key.c_str());
        } else {
            (void)reader.number(key.c_str());  // refuses anything but a number or null
        }
        arguments.push_back(Argument::of(reader.get(key.c_str())));
    }
    if (type.name == "Emitter") {
        // A negative flux wraps to four billion photons a step; far fewer
        // than that already stall the world.
        const double flux = reader.number("flux");
        // A missing flux passes this check and becomes 0 in Argument::as; null has already been
        // read as 0.
        if (!std::isnan(flux) && (flux < 0 || flux > LevelMan::MAX_FLUX)) {
            reader.fail("\"flux\" must lie between 0 and " + std::to_string(static_cast<int>(LevelMan::MAX_FLUX)) +
                        " photons per step");
        }
    }
}

// A value for an error text: a short string as it stands, anything else as a
// bounded excerpt; never a full dump, as the value may be of any size or depth.
std::string shown(JsonValue value) {
    // The size is tested before the string is returned, so a long string also goes through the
    // excerpt.
    if (value.isString() && value.asString().size() <= JsonValue::EXCERPT_LENGTH) return value.asString();
    return value.excerpt();
}

void readLocks(const EntryReader& reader, const ElementRegistry::ElementClass& type, PlannedElement& plan) {
    const JsonValue parameterType = reader.get("lockedParameterType");
    // Without a parameter type there is no parameter lock, and the limits are not even read.
    if (parameterType.truthy()) {
        if (!parameterType.isString()) throw engine::Error("Unhandled parameter: " + shown(parameterType));
        plan.parameterLocked = true;
        plan.lockedParameterType = parameterType.asString();
        // Asks which property the lock type drives on this class. No result means the type is
        // unknown; an empty name means there is no property to look for, so the check against the
        // class is skipped.
        const std::optional<std::string> property =
            AbstractOpt::parameterProperty(plan.lockedParameterType, type.name, type.straight);
        if (!property) throw engine::Error("Unhandled parameter: " + shown(parameterType));
        if (!property->empty() && !type.hasProperty(*property)) {
            reader.fail("the parameter type " + plan.lockedParameterType + " needs a property \"" + *property +
                        "\", which this class does not have");
        }
        plan.lockedParameterMin = reader.number("lockedParameterMin");
        plan.lockedParameterMax = reader.number("lockedParameterMax");
        // A limit on flux must obey the same bound as the flux itself, or a handle could later
        // move the emitter past it. A limit that was not given passes, because both comparisons
        // are false for not-a-number.
        if (*property == "flux") {
            for (double limit : {plan.lockedParameterMin, plan.lockedParameterMax}) {
                if (limit < 0 || limit > LevelMan::MAX_FLUX) {
                    reader.fail("the flux range must lie between 0 and " +
                                std::to_string(static_cast<int>(LevelMan::MAX_FLUX)) + " photons per step");
                }
            }
        }
    }
    // As with the other locks, the numbers are read only when the flag is set, so a malformed
    // "maxDeltaRotation" beside an unset flag raises no error.
    if (reader.get("rotationLocked").truthy()) {
        plan.rotationLocked = true;
        plan.lockedMaxDeltaRotation = reader.number("maxDeltaRotation");
    }
    if (reader.get("positionLocked").truthy()) {
        plan.positionLocked = true;
        // The radius is kept as the document gives it, and so is the centre for now; build()
        // converts the centre to stage coordinates.
        plan.lockedPositionRadius = reader.number("positionRadius");
        plan.lockedPositionX = reader.number("lockedPositionX");
        plan.lockedPositionY = reader.number("lockedPositionY");
    }
    if (reader.get("diameterLocked").truthy()) {
        plan.diameterLocked = true;
        // Unlike the element's radius, the diameter limits are not multiplied by the area's
        // diagonal, neither here nor in build().
        plan.lockedMaxDiameter = reader.number("maxDiameter");
        plan.lockedMinDiameter = reader.number("minDiameter");
    }
}

PlannedElement planElement(JsonValue entry, std::size_t index, const DesignArea& area) {
    EntryReader reader(entry, index);
    // Comes before any key is looked up. The reader already exists, so the error can name the
    // entry's index.
    if (!entry.isObject()) reader.fail("must be an object");

    const JsonValue className = reader.get("partClassName");
    // Error texts quote a bounded excerpt: the value may be any size or depth.
    const std::string name = className.isString() ? className.asString() : "";
    const ElementRegistry::ElementClass* type = ElementRegistry::find(name);
    if (type == nullptr) {
        const bool absent = !className.exists() || className.isNull();
        reader.fail("unknown element class " + (absent ? std::string("\"null\"") : className.excerpt()));
    }
    reader.setClassName(name);

    // Design units to pixels: x across the 4:3 area, y down it, radius in
    // diagonals of the area.
    std::vector<Argument> given;
    given.push_back({Argument::Type::Number, area.stageX(reader.number("x"))});
    given.push_back({Argument::Type::Number, area.stageY(reader.number("y"))});
    // With a diagonal of 1000 pixels a radius of 0.05 becomes 50. A missing radius stays
    // not-a-number through the product.
    given.push_back({Argument::Type::Number, area.diagonal * reader.number("radius")});
    const JsonValue angle = reader.get("angle");
    // The angle is the only value that is left out of the list when absent or null, so it alone
    // makes the number of values vary within a class.
    if (angle.exists() && !angle.isNull()) {
        if (!angle.isNumber()) reader.fail("\"angle\" must be a number");
        given.push_back({Argument::Type::Number, reader.number("angle")});
    }
    readClassKeys(reader, *type, given);

    // The count is 3, plus 1 for an angle, plus one per class key. A Receiver gives 3 + 5 = 8,
    // which is its maximum; with an angle it would give 9 and be refused.
    const std::size_t count = given.size();
    const std::size_t most = std::min(type->parameters.size(), ElementRegistry::MAX_ARGUMENTS);
    if (count < type->required || count > most) {
        std::string what = "gives " + std::to_string(count) + " constructor values where the class takes " +
                           std::to_string(type->required) + " to " + std::to_string(most);
        if (!type->straight && angle.exists() && !angle.isNull()) what += " (a round element has no \"angle\")";
        reader.fail(what);
    }

    PlannedElement plan;
    plan.type = type;
    // Runs over the parameters, not the given values, so the factory gets exactly one argument for
    // each. Defaults fill the tail and need no conversion, as the table stores them in converted
    // form.
    for (std::size_t i = 0; i < type->parameters.size(); ++i) {
        plan.arguments.push_back(i < count ? given[i].as(type->parameters[i]) : type->defaults[i]);
    }
    readLocks(reader, *type, plan);
    return plan;
}

std::shared_ptr<AbstractOpt> build(const PlannedElement& plan, const DesignArea& area) {
    // Relies on planElement having checked the plan: the factory reads its arguments by index
    // without testing their number.
    std::shared_ptr<AbstractOpt> element = plan.type->make(plan.arguments);
    if (plan.parameterLocked) {
        element->parameterLocked = true;
        element->lockedParameterType = plan.lockedParameterType;
        element->lockedParameterMin = plan.lockedParameterMin;
        element->lockedParameterMax = plan.lockedParameterMax;
        // The steps are derived from the limits, so they have to be computed again whenever the
        // limits change.
        element->lockedParameterValues = HandleRules::parameterSteps(plan.lockedParameterMin, plan.lockedParameterMax);
    }
    if (plan.rotationLocked) {
        element->rotationLocked = true;
        element->lockedMaxDeltaRotation = plan.lockedMaxDeltaRotation;
    }
    if (plan.positionLocked) {
        element->positionLocked = true;
        element->lockedPositionRadius = plan.lockedPositionRadius;
        // In the design area, like the element itself: on a wider stage the
        // circle stays on the field the elements are laid out in, not
        // stretched across the whole world (on 4:3 the two are one).
        element->lockedPositionCenter = platform::Point(area.lockX(plan.lockedPositionX), area.stageY(plan.lockedPositionY));
    }
    if (plan.diameterLocked) {
        element->diameterLocked = true;
        element->lockedMaxDiameter = plan.lockedMaxDiameter;
        element->lockedMinDiameter = plan.lockedMinDiameter;
    }
    return element;
}

}  // namespace

LevelMan* LevelMan::INSTANCE = nullptr;

LevelMan::LevelMan() {
    // The first object becomes the shared instance. A later one returns here without running
    // init(), and its destructor leaves INSTANCE alone.
    if (INSTANCE) return;
    INSTANCE = this;
    init();
}

LevelMan::~LevelMan() {
    if (INSTANCE == this) INSTANCE = nullptr;
}

void LevelMan::init() {
    if (initialised) return;
    initialised = true;
    int total = 0;
    // The sum over the packs is also the first id past the last level, which is how loadNextLevel
    // uses it.
    for (int size : LEVELPACK_TOTAL_LEVELS) total += size;
    totalLevels = total;
}

void LevelMan::setLevelPackID(int id) {
    // Checked before anything changes, so a refused id leaves the current pack selected. The id
    // also indexes the table of pack sizes below.
    if (id < 0 || id >= TOTAL_LEVEL_PACKS) throw engine::Error("Level pack selection error:" + std::to_string(id));
    currentLevelPackID = id;
    if (IGameScreens* screens = GameServices::screens()) {
        const std::string title = screens->getStringByID("LEVELPACK_" + std::to_string(id));
        screens->showLevelPack(LEVELPACK_TOTAL_LEVELS[static_cast<std::size_t>(id)], firstLevelOfPack(id), title);
    }
}

void LevelMan::loadLevel(int id) {
    Space& space = *Space::INSTANCE;
    // Clears the old level before the document is looked up, so a missing document leaves an empty
    // space rather than the previous level.
    space.reset();
    const DocumentSource& source = documentSource();
    // A source that has been set replaces the embedded documents completely; an id it does not
    // know is an error, with no second look in the assets.
    const std::optional<std::string> text = source ? source(id) : embeddedDocument(id);
    if (!text) throw engine::Error("CAN'T FIND LEVEL WITH ID " + std::to_string(id));
    loadFromString(*text);

    // Set only after the document has loaded, so an exception above leaves the level numbers as
    // they were on entry.
    currentLevelIDAbs = id;
    currentLevelID = id;
    // Subtracts the sizes of the packs before the current one. With packs of 20 and 15 levels
    // ahead, absolute id 37 becomes 37 - 20 - 15 = 2. currentLevelPackID must therefore already be
    // the pack of this level, as it is not derived from the id here.
    for (int n = currentLevelPackID - 1; n >= 0; --n) currentLevelID -= LEVELPACK_TOTAL_LEVELS[static_cast<std::size_t>(n)];

    IGameScreens* screens = GameServices::screens();
    if (currentLevelPackID != 0) {
        if (screens) screens->hideTutorial();
    } else {
        // Help belongs to the first pack only. Without a Cookies object nothing asks to skip it,
        // so it is shown.
        const bool skip = Cookies::INSTANCE != nullptr && Cookies::INSTANCE->skipTutorial;
        if (!skip && screens) screens->showHelp(currentLevelIDAbs);
    }
    if (isScrambled(currentLevelIDAbs)) {
        // Where the generator stood: level_runner --draws replays this start.
        platform::trace("level", currentLevelIDAbs, "scrambled at draw", platform::Random::drawCount(), "of seed",
                        platform::Random::currentSeed());
        // Has to follow loadFromString, since it works on the elements that call has placed, and
        // the trace, which records the draw count before this uses the generator.
        space.applyRandomValues();
    }
    if (screens) screens->focus();
}

void LevelMan::loadNextLevel() {
    currentLevelIDAbs += 1;
    const int a = currentLevelIDAbs;
    // Ids start at 0, so the last level is totalLevels - 1 and the step past it goes on to the
    // ending below.
    if (a < totalLevels) {
        const int n = packOfLevel(a);
        // The pack is switched before loadLevel runs, because loadLevel computes the level's
        // number within the pack from it.
        if (n != currentLevelPackID) {
            currentLevelPackID = n;
            if (IGameScreens* screens = GameServices::screens()) {
                screens->showUnlockedLevelPackTitle("LEVELPACK_" + std::to_string(n));
            }
        }
        loadLevel(a);
        return;
    }
    IGameScreens* screens = GameServices::screens();
    if (screens) screens->showBackground(false);
    // No level is loaded on this path, so the finished one has to be cleared here.
    Space::INSTANCE->reset();
    if (IElementLayers* layers = GameServices::elementLayers()) {
        layers->hideControllers();
        layers->hideOptics();
    }
    if (screens) {
        screens->hideTopMenuGameplay();
        screens->placeTitleButtons(false);
    }
    platform::setTimeout(
        [] {
            // The screens are looked up again when the timer fires, since the pointer held above
            // may no longer be valid by then.
            if (IGameScreens* s = GameServices::screens()) s->showAbout();
        },
        CREDITS_DELAY);
}

int LevelMan::levelsClearedInPack(int pack) const {
    if (pack < 0 || pack >= TOTAL_LEVEL_PACKS || Cookies::INSTANCE == nullptr) return 0;
    const auto& passed = Cookies::INSTANCE->levelsPassed;
    // The saved progress may hold fewer packs than the game has; a pack without a row counts as
    // not started.
    if (static_cast<std::size_t>(pack) >= passed.size()) return 0;
    const std::vector<bool>& row = passed[static_cast<std::size_t>(pack)];
    int sum = 0;
    const int count = LEVELPACK_TOTAL_LEVELS[static_cast<std::size_t>(pack)];
    // Bounded by both the pack's size and the saved row. A row of true, false, true in a pack of
    // at least three levels gives 2, and entries beyond the pack's size are ignored.
    for (int i = 0; i < count && static_cast<std::size_t>(i) < row.size(); ++i) {
        if (row[static_cast<std::size_t>(i)]) ++sum;
    }
    return sum;
}

void LevelMan::loadFromString(const std::string& text) {
    // Declared outside the try block so that the document is still alive while loadFromObject
    // reads from its root.
    platform::JsonDocument data;
    try {
        data = platform::JsonDocument::parse(text);
    } catch (const platform::PlatformError& e) {
        // Translated so that callers meet a parse failure as the same error type as every other
        // problem with a document.
        throw engine::Error(std::string("Level document is not valid JSON: ") + e.what());
    }
    loadFromObject(data.root());
}

void LevelMan::loadFromObject(JsonValue data) {
    Space& space = *Space::INSTANCE;
    // Repeated here because this method can also be entered without loadLevel. It comes before the
    // checks, so a refused document leaves the space empty.
    space.reset();

    const DesignArea area = DesignArea::of(space.w, space.h);

    if (!data.isObject()) throw engine::Error("Level document: the top level must be an object");
    // Filled completely before the first element is built, so an error in the last entry is found
    // while nothing has been added yet.
    std::vector<PlannedElement> plans;
    // A missing or null list is a level without elements, not an error.
    if (const JsonValue optics = data.find("optics"); optics.exists() && !optics.isNull()) {
        if (!optics.isArray()) throw engine::Error("Level document: \"optics\" must be a list of elements");
        plans.reserve(optics.size());
        for (std::size_t i = 0; i < optics.size(); ++i) plans.push_back(planElement(optics[i], i, area));
    }
    double screenHeight = DEFAULT_SCREEN_HEIGHT;
    if (const JsonValue given = data.find("screenHeight"); given.truthy()) {
        if (!given.isNumber() || !std::isfinite(given.asNumber())) {
            throw engine::Error("Level document: \"screenHeight\" must be a number");
        }
        screenHeight = given.asNumber();
    }

    try {
        // Elements are added in document order.
        for (const PlannedElement& plan : plans) space.addOpticPart(build(plan, area));
    } catch (...) {
        // Building can still throw after some elements were added. They are removed again so that
        // no half-built level remains, and the error goes on to the caller.
        space.reset();
        throw;
    }
    // The ratio of the height the document was made for to the height of the area in use: 600 over
    // an area 1200 high gives 0.5.
    space.screenSizeCorrectionFactor = screenHeight / area.height;
}

bool LevelMan::isScrambled(int id) {
    for (int fixed : FIXED_LEVELS) {
        if (id == fixed) return false;
    }
    return true;
}

int LevelMan::packOfLevel(int id) {
    if (id < 0) return -1;
    // Holds the first id past pack n. With packs of 20 and 15 levels, id 20 is not below 20 but is
    // below 35, so it lies in pack 1. Ids past the last pack give -1, like negative ones.
    int end = 0;
    for (int n = 0; n < TOTAL_LEVEL_PACKS; ++n) {
        end += LEVELPACK_TOTAL_LEVELS[static_cast<std::size_t>(n)];
        if (id < end) return n;
    }
    return -1;
}

int LevelMan::firstLevelOfPack(int pack) {
    int start = 0;
    // Pack 0 starts at 0. A pack number past the end gives the total number of levels, as the loop
    // stops at the last pack.
    for (int n = 0; n < pack && n < TOTAL_LEVEL_PACKS; ++n) start += LEVELPACK_TOTAL_LEVELS[static_cast<std::size_t>(n)];
    return start;
}

// Takes effect at the next loadLevel; setting an empty source brings the embedded documents back.
void LevelMan::setDocumentSource(DocumentSource source) { documentSource() = std::move(source); }

}  // namespace game
