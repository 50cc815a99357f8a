/*
 * Keeps two tables under the same names, one of regions and one of optional frames, and cuts
 * sub-textures out of a single atlas texture on request. The tables are filled from the XML
 * document or by addRegion(), which the parser uses as well. Lookups by prefix collect sorted
 * names first and then fetch a texture for each.
 */
#include "engine/textures/TextureAtlas.h"

#include "engine/errors/ArgumentError.h"
#include "engine/textures/Texture.h"
#include "platform/XmlDocument.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace engine {

namespace {

// Compares character by character, so "walk_10" comes before "walk_2"; numbered names need leading
// zeros to sort in numeric order. The casts matter because tolower() is undefined for negative
// char values.
bool lessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

TextureAtlas::TextureAtlas(std::shared_ptr<Texture> texture, std::optional<std::string_view> atlasXml)
    : mAtlasTexture(std::move(texture)) {
    if (!mAtlasTexture) throw ArgumentError("Texture cannot be null");
    // Needs the texture to be in place, as parsing reads its scale. During construction this
    // virtual call reaches this class's own version, not an override in a derived class.
    if (atlasXml) parseAtlasXml(*atlasXml);
}

void TextureAtlas::dispose() {
    mAtlasTexture->dispose();
}

// Scans the text by hand to find where the number ends, then converts just that part. "12.5px"
// gives 12.5, "0x10" gives 0, and "inf" or a lone "." gives NaN.
double TextureAtlas::parseNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    }
    if (digits == 0) return std::numeric_limits<double>::quiet_NaN();
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        // The exponent counts only if a digit follows it, so "3e" and "3e+" both read as 3.
        if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
            i = j;
        }
    }
    // strtod() needs a terminated string, which a string_view does not guarantee.
    const std::string prefix(text.substr(start, i - start));
    return std::strtod(prefix.c_str(), nullptr);
}

void TextureAtlas::parseAtlasXml(std::string_view atlasXml) {
    const platform::XmlElement root = platform::XmlDocument::parse(atlasXml, "texture atlas");
    const double scale = mAtlasTexture->scale();
    const auto number = [&](const platform::XmlElement& element, std::string_view name) {
        const std::string* text = element.attribute(name);
        // A missing attribute becomes NaN and stays NaN through the division. At scale 2, a width
        // of 32 pixels becomes 16 points.
        return (text ? parseNumber(*text) : std::numeric_limits<double>::quiet_NaN()) / scale;
    };
    for (const platform::XmlElement& sub : root.children) {
        if (sub.name != "SubTexture") continue;
        const std::string* nameText = sub.attribute("name");
        const std::string name = nameText ? *nameText : std::string();
        const platform::Rectangle region(number(sub, "x"), number(sub, "y"), number(sub, "width"),
                                         number(sub, "height"));
        const double frameWidth = number(sub, "frameWidth");
        const double frameHeight = number(sub, "frameHeight");
        std::optional<platform::Rectangle> frame;
        // Comparisons with NaN are false, so a missing or unreadable frame size also means no
        // frame.
        if (frameWidth > 0.0 && frameHeight > 0.0)
            frame = platform::Rectangle(number(sub, "frameX"), number(sub, "frameY"), frameWidth, frameHeight);
        addRegion(name, region, frame);
    }
}

std::shared_ptr<Texture> TextureAtlas::getTexture(std::string_view name) const {
    const auto region = mTextureRegions.find(name);
    if (region == mTextureRegions.end()) return nullptr;
    // The stored value is itself optional, so a missing entry and an empty one both lead to a
    // texture without a frame.
    const auto frame = mTextureFrames.find(name);
    return Texture::fromTexture(mAtlasTexture, region->second,
                                frame != mTextureFrames.end() ? frame->second : std::nullopt);
}

std::vector<std::shared_ptr<Texture>>& TextureAtlas::getTextures(std::string_view prefix,
                                                                 std::vector<std::shared_ptr<Texture>>& result) const {
    // A separate list keeps the sorting in getNames() away from the caller's textures, which stay
    // in front in their old order.
    std::vector<std::string> names;
    getNames(prefix, names);
    for (const std::string& name : names) result.push_back(getTexture(name));
    return result;
}

std::vector<std::shared_ptr<Texture>> TextureAtlas::getTextures(std::string_view prefix) const {
    std::vector<std::shared_ptr<Texture>> result;
    getTextures(prefix, result);
    return result;
}

std::vector<std::string>& TextureAtlas::getNames(std::string_view prefix, std::vector<std::string>& result) const {
    for (const auto& [name, region] : mTextureRegions) {
        if (name.starts_with(prefix)) result.push_back(name);
    }
    // Being stable, the sort leaves names that differ only in case in the order they had, which
    // for names from the map is byte order: "Btn" before "btn".
    std::stable_sort(result.begin(), result.end(), lessIgnoringCase);
    return result;
}

std::vector<std::string> TextureAtlas::getNames(std::string_view prefix) const {
    std::vector<std::string> result;
    getNames(prefix, result);
    return result;
}

std::optional<platform::Rectangle> TextureAtlas::getRegion(std::string_view name) const {
    const auto it = mTextureRegions.find(name);
    if (it == mTextureRegions.end()) return std::nullopt;
    return it->second;
}

// An empty result can mean an unknown name or a region without a frame; getRegion() tells the two
// apart.
std::optional<platform::Rectangle> TextureAtlas::getFrame(std::string_view name) const {
    const auto it = mTextureFrames.find(name);
    if (it == mTextureFrames.end()) return std::nullopt;
    return it->second;
}

void TextureAtlas::addRegion(std::string_view name, const platform::Rectangle& region,
                             const std::optional<platform::Rectangle>& frame) {
    // Both tables are written every time, so replacing a region without giving a frame also clears
    // the old frame. With duplicate names in a document, the last one wins.
    mTextureRegions.insert_or_assign(std::string(name), region);
    mTextureFrames.insert_or_assign(std::string(name), frame);
}

void TextureAtlas::removeRegion(std::string_view name) {
    // Finding first lets the string_view serve as the key without building a string, which erasing
    // by key would need in C++20.
    if (auto it = mTextureRegions.find(name); it != mTextureRegions.end()) mTextureRegions.erase(it);
    if (auto it = mTextureFrames.find(name); it != mTextureFrames.end()) mTextureFrames.erase(it);
}

}  // namespace engine
