/*
 * Loads built assets for the tests: raw files, PNG pictures and two texture atlases with their XML
 * region lists. The atlases are read once and shared, and single named pictures can be cut out of
 * them. A further helper turns UTF-8 text into UTF-16 units. The PNG decoder is compiled into this
 * translation unit with internal linkage, so it cannot clash with another copy at link time.
 */
#include "AssetFiles.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <pugixml.hpp>

#include <cstring>
#include <fstream>
#include <iterator>

namespace assettest {

std::string assetPath(const std::string& file) { return std::string(LUMIVA_ASSET_BUILD_DIR) + "/" + file; }

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Picture loadPicture(const std::string& path) {
    Picture p;
    int channels = 0;
    // The final 4 asks for RGBA whatever the file holds, so the buffer is always width * height *
    // 4 bytes; channels receives the file's own count and is not used.
    stbi_uc* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 4);
    if (data == nullptr) return {};
    p.rgba.assign(data, data + static_cast<size_t>(p.width) * p.height * 4);
    stbi_image_free(data);
    return p;
}

// An unknown name gives an empty picture instead of an error.
Picture Atlases::crop(const std::string& name) const {
    const auto it = regions.find(name);
    if (it == regions.end()) return {};
    const Region& r = it->second;
    const Picture& image = images[r.atlas];
    Picture out;
    out.width = r.width;
    out.height = r.height;
    out.rgba.resize(static_cast<size_t>(r.width) * r.height * 4);
    for (int y = 0; y < r.height; ++y) {
        // Copied row by row, since a region's rows are not adjacent in the wider atlas. For a
        // region 10 pixels wide, row 2 goes to byte 80 and takes 40 bytes.
        std::memcpy(&out.rgba[static_cast<size_t>(y) * r.width * 4], image.at(r.x, r.y + y),
                    static_cast<size_t>(r.width) * 4);
    }
    return out;
}

// Loading happens on the first call; later calls return the same object, which lives until the
// program ends.
const Atlases& atlases() {
    static const Atlases loaded = [] {
        Atlases a;
        for (int i = 0; i < 2; ++i) {
            const std::string base = "atlas" + std::to_string(i);
            a.images[i] = loadPicture(assetPath(base + ".png"));
            pugi::xml_document doc;
            if (!doc.load_file(assetPath(base + ".xml").c_str())) {
                a.error = "cannot read " + base + ".xml";
                // The other atlas is still tried. If both fail, error names the later one.
                continue;
            }
            for (pugi::xml_node sub : doc.document_element().children("SubTexture")) {
                const std::string name = sub.attribute("name").as_string();
                // Noted before the assignment below, which lets the last region of a repeated name
                // win.
                if (a.regions.count(name) != 0) a.duplicates.push_back(name);
                a.regions[name] = Region{i, sub.attribute("x").as_int(), sub.attribute("y").as_int(),
                                         sub.attribute("width").as_int(), sub.attribute("height").as_int()};
            }
        }
        return a;
    }();
    return loaded;
}

std::vector<char16_t> utf16(const std::string& s) {
    std::vector<char16_t> out;
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        char32_t c = 0;
        int extra = 0;
        // The lead byte tells how many bytes follow and supplies the top bits. For D0 98, c starts
        // as 0x10 with one extra byte, and the loop makes it 0x418.
        if (b < 0x80) c = b;
        else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; }
        else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; }
        else { c = b & 0x07; extra = 3; }
        // The size check keeps a sequence cut off at the end of the string from reading beyond it.
        for (int k = 1; k <= extra && i + k < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += static_cast<size_t>(extra) + 1;
        // Code points above 0xFFFF need a surrogate pair: 0x1F600 becomes 0xF600 after the
        // subtraction, then D83D and DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

}  // namespace assettest
