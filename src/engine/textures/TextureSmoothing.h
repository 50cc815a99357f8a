#pragma once

#include <string_view>

namespace engine {

// The texture smoothing names: how a texture is sampled when it is drawn
// larger or smaller than its pixels.
//   "none":      nearest pixel (nearest mip level on a mipmapped texture)
//   "bilinear":  linear filtering (nearest mip level)
//   "trilinear": linear filtering, blended between mip levels
class TextureSmoothing {
public:
    static constexpr const char* NONE = "none";
    static constexpr const char* BILINEAR = "bilinear";
    static constexpr const char* TRILINEAR = "trilinear";

    // Static members only: constructing one raises AbstractClassError.
    TextureSmoothing();

    // Exactly one of the three names (case-sensitive).
    [[nodiscard]] static bool isValid(std::string_view smoothing);
};

}  // namespace engine
