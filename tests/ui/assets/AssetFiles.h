#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Access to the files the asset build writes into the build tree, for the
// asset tests. LUMIVA_ASSET_BUILD_DIR is set by assets/CMakeLists.txt.
namespace assettest {

[[nodiscard]] std::string assetPath(const std::string& file);
[[nodiscard]] std::string readFile(const std::string& path);

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // straight alpha, rows top to bottom

    [[nodiscard]] const std::uint8_t* at(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }
};

// Reads a PNG; an empty picture when the file cannot be read.
[[nodiscard]] Picture loadPicture(const std::string& path);

struct Region {
    int atlas = 0;  // 0 or 1
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The regions of both atlas documents; a name in both atlases appears once per
// atlas in `duplicates`.
struct Atlases {
    Picture images[2];
    std::map<std::string, Region> regions;
    std::vector<std::string> duplicates;
    std::string error;  // non-empty when a document could not be read

    [[nodiscard]] Picture crop(const std::string& name) const;
};

[[nodiscard]] const Atlases& atlases();

// UTF-8 to UTF-16 code units, as the font document's glyph ids are.
[[nodiscard]] std::vector<char16_t> utf16(const std::string& utf8);

}  // namespace assettest
