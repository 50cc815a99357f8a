#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

namespace platform {

// Which register file Context3D::setProgramConstantsFrom* writes. The names
// are the text form at the edges; the context works with Type.
struct Context3DProgramType {
    enum class Type : std::uint8_t { VERTEX, FRAGMENT, COUNT };

    static constexpr const char* VERTEX = "vertex";
    static constexpr const char* FRAGMENT = "fragment";

    // Indexed by Type.
    static constexpr std::array<const char*, 2> NAMES = {VERTEX, FRAGMENT};
    static_assert(std::size(NAMES) == static_cast<std::size_t>(Type::COUNT));

    [[nodiscard]] static constexpr const char* nameOf(Type type) { return NAMES[static_cast<std::size_t>(type)]; }
    // Empty for a name that is neither (case-sensitive).
    [[nodiscard]] static constexpr std::optional<Type> parse(std::string_view name) {
        for (std::size_t i = 0; i < NAMES.size(); ++i) {
            if (name == NAMES[i]) return static_cast<Type>(i);
        }
        return std::nullopt;
    }
};

}  // namespace platform
