#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

namespace engine {

// The names of the ways a drawn pixel combines with the target, and the GPU
// blend factors of each, once for straight and once for premultiplied alpha.
// "auto" has no factors: an object in "auto" draws in its parent's mode.
class BlendMode {
public:
    static constexpr const char* AUTO = "auto";
    static constexpr const char* NONE = "none";
    static constexpr const char* NORMAL = "normal";
    static constexpr const char* ADD = "add";
    static constexpr const char* MULTIPLY = "multiply";
    static constexpr const char* SCREEN = "screen";
    static constexpr const char* ERASE = "erase";

    // A mode inside the engine, so batching compares numbers, not names. The
    // seven named modes are the enumerators; any other name (one added with
    // registerMode, or an unknown one) receives a number from COUNT upwards
    // the first time it is seen, kept for the life of the process.
    enum class Mode : std::uint8_t { AUTO, NONE, NORMAL, ADD, MULTIPLY, SCREEN, ERASE, COUNT };
    // Indexed by Mode.
    static constexpr std::array<const char*, 7> NAMES = {AUTO, NONE, NORMAL, ADD, MULTIPLY, SCREEN, ERASE};
    static_assert(std::size(NAMES) == static_cast<std::size_t>(Mode::COUNT));
    [[nodiscard]] static Mode idOf(std::string_view name);

    // [source factor, destination factor], as the GPU context's factor names.
    using Factors = std::array<std::string, 2>;

    // Static members only: constructing one raises AbstractClassError.
    BlendMode();

    // The stored pair for the mode; ArgumentError "Invalid blend mode" for a
    // name without an entry (names are case-sensitive).
    [[nodiscard]] static const Factors& getBlendFactors(std::string_view mode, bool premultipliedAlpha = true);
    // Sets the pair for that alpha kind; the other kind receives it too when
    // it has no entry of that name yet.
    static void registerMode(std::string_view name, std::string_view sourceFactor,
                             std::string_view destinationFactor, bool premultipliedAlpha = true);

private:
    using Table = std::map<std::string, Factors, std::less<>>;
    // [0] straight alpha, [1] premultiplied alpha.
    static std::array<Table, 2>& blendFactors();
};

}  // namespace engine
