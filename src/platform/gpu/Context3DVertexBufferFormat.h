#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

namespace platform {

// Attribute formats for Context3D::setVertexBufferAt. FLOAT_n reads n floats
// (missing components arrive as 0 for y and z, 1 for w); BYTES_4 reads four
// bytes of one 32-bit value as 0..1. The names are the text form at the
// edges; the context works with Format.
struct Context3DVertexBufferFormat {
    enum class Format : std::uint8_t { FLOAT_1, FLOAT_2, FLOAT_3, FLOAT_4, BYTES_4, COUNT };

    static constexpr const char* FLOAT_1 = "float1";
    static constexpr const char* FLOAT_2 = "float2";
    static constexpr const char* FLOAT_3 = "float3";
    static constexpr const char* FLOAT_4 = "float4";
    static constexpr const char* BYTES_4 = "bytes4";

    // Indexed by Format.
    static constexpr std::array<const char*, 5> NAMES = {FLOAT_1, FLOAT_2, FLOAT_3, FLOAT_4, BYTES_4};
    static_assert(std::size(NAMES) == static_cast<std::size_t>(Format::COUNT));

    [[nodiscard]] static constexpr const char* nameOf(Format format) { return NAMES[static_cast<std::size_t>(format)]; }
    // Empty for a name that is not one of the five (case-sensitive).
    [[nodiscard]] static constexpr std::optional<Format> parse(std::string_view name) {
        for (std::size_t i = 0; i < NAMES.size(); ++i) {
            if (name == NAMES[i]) return static_cast<Format>(i);
        }
        return std::nullopt;
    }
};

}  // namespace platform
