/*
 * Maps blend mode names to small numbers for batching and to pairs of GPU factors for drawing. The
 * two lookups are independent: idOf hands out a number for any name, while getBlendFactors accepts
 * only names present in the tables. registerMode extends those tables, which are shared by the
 * whole process.
 */
#include "engine/display/BlendMode.h"

#include "engine/errors/AbstractClassError.h"
#include "engine/errors/ArgumentError.h"
#include "engine/errors/RangeError.h"

#include <string>
#include <vector>

namespace engine {

namespace {

constexpr const char* ONE = "one";
constexpr const char* ZERO = "zero";
constexpr const char* SOURCE_ALPHA = "sourceAlpha";
constexpr const char* ONE_MINUS_SOURCE_ALPHA = "oneMinusSourceAlpha";
constexpr const char* ONE_MINUS_SOURCE_COLOR = "oneMinusSourceColor";
constexpr const char* DESTINATION_ALPHA = "destinationAlpha";
constexpr const char* DESTINATION_COLOR = "destinationColor";

}  // namespace

BlendMode::BlendMode() { throw AbstractClassError(); }

BlendMode::Mode BlendMode::idOf(std::string_view name) {
    // The position found is the enumerator's value, so NAMES must keep the order of Mode; the
    // assertion in the class compares only their lengths.
    for (std::size_t i = 0; i < NAMES.size(); ++i) {
        if (name == NAMES[i]) return static_cast<Mode>(i);
    }
    // Names beyond the seven, in order of first sight.
    static std::vector<std::string> sOtherNames;
    // The first unfamiliar name gets 7, the next 8, and asking again for either finds the same
    // number here.
    for (std::size_t i = 0; i < sOtherNames.size(); ++i) {
        if (name == sOtherNames[i]) return static_cast<Mode>(static_cast<std::size_t>(Mode::COUNT) + i);
    }
    // Mode is stored in one byte. The limit allows 248 further names, numbered 7 to 254.
    if (sOtherNames.size() >= 255 - static_cast<std::size_t>(Mode::COUNT)) throw RangeError("Too many blend modes");
    sOtherNames.emplace_back(name);
    return static_cast<Mode>(static_cast<std::size_t>(Mode::COUNT) + sOtherNames.size() - 1);
}

std::array<BlendMode::Table, 2>& BlendMode::blendFactors() {
    // Straight colours are multiplied by alpha during blending, premultiplied ones already are.
    // For "normal" with colour 0.8 and alpha 0.5, the first table computes 0.8 * 0.5 and the
    // second 0.4 * 1, so both add 0.4 to the target's remaining half.
    static std::array<Table, 2> sBlendFactors = {
        Table{
            {NONE, {ONE, ZERO}},
            {NORMAL, {SOURCE_ALPHA, ONE_MINUS_SOURCE_ALPHA}},
            {ADD, {SOURCE_ALPHA, DESTINATION_ALPHA}},
            {MULTIPLY, {DESTINATION_COLOR, ONE_MINUS_SOURCE_ALPHA}},
            {SCREEN, {SOURCE_ALPHA, ONE}},
            {ERASE, {ZERO, ONE_MINUS_SOURCE_ALPHA}},
        },
        Table{
            {NONE, {ONE, ZERO}},
            {NORMAL, {ONE, ONE_MINUS_SOURCE_ALPHA}},
            {ADD, {ONE, ONE}},
            {MULTIPLY, {DESTINATION_COLOR, ONE_MINUS_SOURCE_ALPHA}},
            {SCREEN, {ONE, ONE_MINUS_SOURCE_COLOR}},
            {ERASE, {ZERO, ONE_MINUS_SOURCE_ALPHA}},
        },
    };
    return sBlendFactors;
}

const BlendMode::Factors& BlendMode::getBlendFactors(std::string_view mode, bool premultipliedAlpha) {
    const Table& table = blendFactors()[premultipliedAlpha ? 1 : 0];
    auto it = table.find(mode);
    // "auto" ends here too, since neither table has an entry for it; it has to be resolved to a
    // real mode beforehand.
    if (it == table.end()) throw ArgumentError("Invalid blend mode");
    // Refers into the map, whose entries do not move when others are added. Registering the same
    // name again changes the pair behind the reference.
    return it->second;
}

void BlendMode::registerMode(std::string_view name, std::string_view sourceFactor,
                             std::string_view destinationFactor, bool premultipliedAlpha) {
    auto& tables = blendFactors();
    Factors factors{std::string(sourceFactor), std::string(destinationFactor)};
    Table& own = tables[premultipliedAlpha ? 1 : 0];
    Table& other = tables[premultipliedAlpha ? 0 : 1];
    own.insert_or_assign(std::string(name), factors);
    // A mode whose factors differ by alpha kind needs two calls, in either order: the first fills
    // both tables, the second overwrites only its own.
    if (other.find(name) == other.end()) other.emplace(std::string(name), std::move(factors));
}

}  // namespace engine
