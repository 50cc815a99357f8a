#pragma once

#include "platform/geom/Rectangle.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Texture;

// One texture holding many named regions, read from an atlas document:
//   <TextureAtlas> <SubTexture name="btn" x="0" y="0" width="32" height="32"
//       frameX="-2" frameY="-3" frameWidth="36" frameHeight="38"/> ... </TextureAtlas>
// Only direct SubTexture children of the root are read. Numbers are read
// leniently (the longest decimal prefix; none gives not-a-number) and divided
// by the atlas texture's scale, so regions and frames are in points. A frame
// exists only when its width and height are both above 0.
class TextureAtlas {
public:
    // The document is parsed when given; a document that is not XML is a
    // PlatformError naming the reason, and the atlas is not made.
    explicit TextureAtlas(std::shared_ptr<Texture> texture, std::optional<std::string_view> atlasXml = std::nullopt);
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;
    virtual ~TextureAtlas() = default;

    // Disposes the atlas texture; the region tables stay.
    virtual void dispose();
    // A new sub-texture per call; null for an unknown name.
    [[nodiscard]] virtual std::shared_ptr<Texture> getTexture(std::string_view name) const;
    // The textures of getNames(prefix), appended to `result`.
    virtual std::vector<std::shared_ptr<Texture>>& getTextures(std::string_view prefix,
                                                               std::vector<std::shared_ptr<Texture>>& result) const;
    [[nodiscard]] std::vector<std::shared_ptr<Texture>> getTextures(std::string_view prefix = {}) const;
    // Appends the names beginning with `prefix` (case-sensitive), then sorts
    // the whole list ascending without regard to letter case.
    virtual std::vector<std::string>& getNames(std::string_view prefix, std::vector<std::string>& result) const;
    [[nodiscard]] std::vector<std::string> getNames(std::string_view prefix = {}) const;
    [[nodiscard]] virtual std::optional<platform::Rectangle> getRegion(std::string_view name) const;
    [[nodiscard]] virtual std::optional<platform::Rectangle> getFrame(std::string_view name) const;
    virtual void addRegion(std::string_view name, const platform::Rectangle& region,
                           const std::optional<platform::Rectangle>& frame = std::nullopt);
    virtual void removeRegion(std::string_view name);
    [[nodiscard]] const std::shared_ptr<Texture>& texture() const { return mAtlasTexture; }

    // The lenient number rule of atlas attributes.
    [[nodiscard]] static double parseNumber(std::string_view text);

protected:
    virtual void parseAtlasXml(std::string_view atlasXml);

private:
    std::shared_ptr<Texture> mAtlasTexture;
    std::map<std::string, platform::Rectangle, std::less<>> mTextureRegions;
    std::map<std::string, std::optional<platform::Rectangle>, std::less<>> mTextureFrames;
};

}  // namespace engine
