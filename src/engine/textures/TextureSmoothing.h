#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

namespace engine {

// The texture smoothing names: how a texture is sampled when it is drawn
// larger or smaller than its pixels.
//   "none":      nearest pixel (nearest mip level on a mipmapped texture)
//   "bilinear":  linear filtering (nearest mip level)
//   "trilinear": linear filtering, blended between mip levels
//
// Inside the engine a smoothing is a Mode; the names are its text form at the
// edges (the public API, errors).
class TextureSmoothing {
public:
    enum class Mode : std::uint8_t { NONE, BILINEAR, TRILINEAR, COUNT };

    static constexpr const char* NONE = "none";
    static constexpr const char* BILINEAR = "bilinear";
    static constexpr const char* TRILINEAR = "trilinear";

    // Indexed by Mode.
    static constexpr std::array<const char*, 3> NAMES = {NONE, BILINEAR, TRILINEAR};
    static_assert(std::size(NAMES) == static_cast<std::size_t>(Mode::COUNT));

    [[nodiscard]] static constexpr const char* nameOf(Mode mode) { return NAMES[static_cast<std::size_t>(mode)]; }
    // Empty for anything but the three names (case-sensitive).
    [[nodiscard]] static constexpr std::optional<Mode> parse(std::string_view smoothing) {
        for (std::size_t i = 0; i < NAMES.size(); ++i) {
            if (smoothing == NAMES[i]) return static_cast<Mode>(i);
        }
        return std::nullopt;
    }

    // Static members only: constructing one raises AbstractClassError.
    TextureSmoothing();

    // Exactly one of the three names (case-sensitive).
    [[nodiscard]] static bool isValid(std::string_view smoothing);
};

}  // namespace engine
