/*
 * Holds a fixed table that pairs each element class name with its constructor's parameter kinds,
 * defaults, document keys and reachable properties, and with a function that builds the element.
 * The table is built on first use and then shared. The level loader looks a row up by name, checks
 * a document entry against it, converts the values to the row's kinds and then calls the row's
 * factory. The factories index their arguments without checking, so the loader must pass one
 * converted value for each parameter.
 */
#include "game/levelpacks/ElementRegistry.h"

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
#include "game/toInt32.h"

#include <algorithm>
#include <limits>

namespace game {

namespace {

using Kind = ElementRegistry::Kind;
using Args = std::vector<double>;

// Marks a parameter without a default. It is not meant as a value: the loader refuses an entry
// with fewer values than the row's required count, so it fills only from the entries after these.
constexpr double REQUIRED = std::numeric_limits<double>::quiet_NaN();
constexpr Kind N = Kind::Number;
constexpr Kind I = Kind::Int;
constexpr Kind U = Kind::Uint;
constexpr Kind B = Kind::Boolean;

bool flag(double v) { return v != 0; }  // arguments arrive converted: flags are exactly 1 or 0

// In each row the markers without a default come first and their number equals the required count.
// Kinds and defaults are equally long: 3 shared parameters, or 4 for a straight class, plus one
// per key. Mirror has 4 + 1 = 5, Receiver 3 + 5 = 8. A new row must keep these sums and stay
// within MAX_ARGUMENTS.
std::vector<ElementRegistry::ElementClass> makeClasses() {
    return {
        {"Emitter", true, {"spread", "speed", "color", "flux"}, {I, I, N, N, N, N, U, U},
         {REQUIRED, REQUIRED, REQUIRED, REQUIRED, REQUIRED, REQUIRED, REQUIRED, 1}, 7,
         {"color", "flux", "spread", "speed"},
         [](const Args& a) -> std::shared_ptr<AbstractOpt> {
             // Position x and y are of kind Int here, unlike in the other rows, so an emitter at
             // 412.7 pixels is built at 412. The casts only change the C++ type, as the loader has
             // already truncated the values.
             return std::make_shared<Emitter>(toInt32(a[0]), toInt32(a[1]), a[2], a[3], a[4], a[5], toUint32(a[6]),
                                              toUint32(a[7]));
         }},
        {"Receiver", false, {"color", "targetPhotonsPerFrame", "transparent", "breakable", "speedSensitive"},
         {N, N, N, U, N, B, B, B}, {REQUIRED, REQUIRED, REQUIRED, REQUIRED, 1, 0, 0, 0}, 4, {"color", "transparent"},
         [](const Args& a) -> std::shared_ptr<AbstractOpt> {
             return std::make_shared<Receiver>(a[0], a[1], a[2], toUint32(a[3]), a[4], flag(a[5]), flag(a[6]),
                                               flag(a[7]));
         }},
        {"Mirror", true, {"backState"}, {N, N, N, N, I}, {REQUIRED, REQUIRED, REQUIRED, REQUIRED, 1}, 4, {"backState"},
         [](const Args& a) -> std::shared_ptr<AbstractOpt> {
             return std::make_shared<Mirror>(a[0], a[1], a[2], a[3], toInt32(a[4]));
         }},
        {"LensMirror", true, {"ior", "backState"}, {N, N, N, N, N, I}, {REQUIRED, REQUIRED, REQUIRED, REQUIRED, 1, 1},
         4, {"ior", "backState"},
         [](const Args& a) -> std::shared_ptr<AbstractOpt> {
             return std::make_shared<LensMirror>(a[0], a[1], a[2], a[3], a[4], toInt32(a[5]));
         }},
        {"Lens", true, {"ior"}, {N, N, N, N, N}, {REQUIRED, REQUIRED, REQUIRED, REQUIRED, 1}, 4, {"ior"},
         [](const Args& a) -> std::shared_ptr<AbstractOpt> {
             return std::make_shared<Lens>(a[0], a[1], a[2], a[3], a[4]);
         }},
        {"Prism", true, {"spread", "separation"}, {N, N, N, N, N, N},
         {REQUIRED, REQUIRED, REQUIRED, REQUIRED, 0.4, 10}, 4, {"spread", "separation"},
         [](const Args& a) -> std::shared_ptr<AbstractOpt> {
             return std::make_shared<Prism>(a[0], a[1], a[2], a[3], a[4], a[5]);
         }},
        {"Luminophore", true, {"color", "diffuse"}, {N, N, N, N, U, N},
         {REQUIRED, REQUIRED, REQUIRED, REQUIRED, REQUIRED, 0}, 5, {"color", "diffuse"},
         [](const Args& a) -> std::shared_ptr<AbstractOpt> {
             return std::make_shared<Luminophore>(a[0], a[1], a[2], a[3], toUint32(a[4]), a[5]);
         }},
        {"ColorFilter", true, {"color", "diffuse"}, {N, N, N, N, U, N},
         {REQUIRED, REQUIRED, REQUIRED, REQUIRED, REQUIRED, 0}, 5, {"color", "diffuse"},
         [](const Args& a) -> std::shared_ptr<AbstractOpt> {
             return std::make_shared<ColorFilter>(a[0], a[1], a[2], a[3], toUint32(a[4]), a[5]);
         }},
        {"Director", true, {"concentration", "isConcentrator"}, {N, N, N, N, N, B},
         {REQUIRED, REQUIRED, REQUIRED, REQUIRED, 0, 0}, 4,
         {"isConcentrator", "concentrationWidthPerc", "concentrationWidth"},
         [](const Args& a) -> std::shared_ptr<AbstractOpt> {
             return std::make_shared<Director>(a[0], a[1], a[2], a[3], a[4], flag(a[5]));
         }},
        {"Moderator", true, {"speed"}, {N, N, N, N, N}, {REQUIRED, REQUIRED, REQUIRED, REQUIRED, 1.5}, 4, {"speed"},
         [](const Args& a) -> std::shared_ptr<AbstractOpt> {
             return std::make_shared<Moderator>(a[0], a[1], a[2], a[3], a[4]);
         }},
        {"Stabilisator", true, {"speed"}, {N, N, N, N, N}, {REQUIRED, REQUIRED, REQUIRED, REQUIRED, 3}, 4, {"speed"},
         [](const Args& a) -> std::shared_ptr<AbstractOpt> {
             return std::make_shared<Stabilisator>(a[0], a[1], a[2], a[3], a[4]);
         }},
        {"SegmentBlackBody", true, {"oneway"}, {N, N, N, N, B}, {REQUIRED, REQUIRED, REQUIRED, REQUIRED, 0}, 4,
         {"oneway"},
         [](const Args& a) -> std::shared_ptr<AbstractOpt> {
             return std::make_shared<SegmentBlackBody>(a[0], a[1], a[2], a[3], flag(a[4]));
         }},
        {"RoundBlackBody", false, {}, {N, N, N}, {REQUIRED, REQUIRED, REQUIRED}, 3, {},
         [](const Args& a) -> std::shared_ptr<AbstractOpt> {
             return std::make_shared<RoundBlackBody>(a[0], a[1], a[2]);
         }},
        {"Magnet", false, {"force"}, {N, N, N, N}, {REQUIRED, REQUIRED, REQUIRED, 1}, 3, {"force"},
         [](const Args& a) -> std::shared_ptr<AbstractOpt> {
             return std::make_shared<Magnet>(a[0], a[1], a[2], a[3]);
         }},
    };
}

}  // namespace

bool ElementRegistry::ElementClass::hasProperty(std::string_view property) const {
    // These three are reachable on every class and so are left out of the rows' property lists.
    // The angle exists only on straight elements.
    if (property == "x" || property == "y" || property == "radius") return true;
    if (property == "angle") return straight;
    return std::find(properties.begin(), properties.end(), property) != properties.end();
}

ElementRegistry::Kind ElementRegistry::ElementClass::keyKind(std::size_t keyIndex) const {
    // Skips the parameters that come before the class keys. For Receiver, which is round, key 2
    // ("transparent") is parameter 3 + 2 = 5, a Boolean. The index must be below keys.size(), as
    // nothing is checked here.
    return parameters[(straight ? 4 : 3) + keyIndex];
}

const std::vector<ElementRegistry::ElementClass>& ElementRegistry::all() {
    // Built once, on the first call, and never changed afterwards. Pointers handed out by find()
    // therefore stay valid for the rest of the program, and a planned element may keep one.
    static const std::vector<ElementClass> classes = makeClasses();
    return classes;
}

const ElementRegistry::ElementClass* ElementRegistry::find(std::string_view name) {
    // The match is exact, including case. A linear scan is enough for a table this short.
    for (const ElementClass& c : all()) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

}  // namespace game
