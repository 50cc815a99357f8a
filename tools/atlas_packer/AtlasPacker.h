#pragma once

#include "ToolImage.h"

#include <string>
#include <vector>

namespace tools {

// How the pixels around a region are filled so that bilinear sampling and the
// smaller mipmap levels at the region's border read sensible colours.
enum class Extrude {
    NONE,    // transparent surroundings (pictures with transparent borders)
    CLAMP,   // border pixels repeated outward (opaque pictures drawn alone)
    WRAP_X,  // opposite columns copied across the left/right border, rows clamped (bars tiled along x)
    WRAP_XY  // opposite columns and rows copied across (tiles repeated in both directions)
};

struct AtlasRegion {
    std::string name;
    ToolImage image;
    Extrude extrude = Extrude::NONE;
    int x = 0;  // placement in the atlas, pixels; set by pack()
    int y = 0;
};

struct AtlasResult {
    int width = 0;
    int height = 0;
    ToolImage image;
};

// Packs the regions untrimmed into the smallest power-of-two atlas not larger
// than maxSize x maxSize. Every region is surrounded by `extrude` pixels of
// extrusion (or transparency) and then `gap` transparent pixels, so two
// neighbours are at least 2 * (extrude + gap) apart and at least 2 * gap of
// that stays transparent. Throws std::runtime_error when they do not fit.
[[nodiscard]] AtlasResult pack(std::vector<AtlasRegion>& regions, int maxSize, int extrude, int gap);

// The atlas document: one SubTexture element per region, sorted by name.
[[nodiscard]] std::string atlasXml(const std::vector<AtlasRegion>& regions, const std::string& imagePath);

[[nodiscard]] Extrude parseExtrude(const std::string& text);

}  // namespace tools
