/*
 * Loads two atlases from embedded assets and answers region names with cached sub-textures.
 * build() has to run first; getTexture() then tries the cache, the name list of atlas 0 and last
 * atlas 1, and requireTexture() turns a null answer into an error. The state is static, so callers
 * share one pair of atlases and one cache until dispose() empties them.
 */
#include "game/graphics/AtlasTextures.h"

#include "engine/errors/Error.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureAtlas.h"
#include "platform/Assets.h"

#include <algorithm>
#include <exception>

namespace game {

std::unique_ptr<engine::TextureAtlas> AtlasTextures::texat0;
std::unique_ptr<engine::TextureAtlas> AtlasTextures::texat1;
std::vector<std::string> AtlasTextures::names0;
std::vector<std::string> AtlasTextures::names1;
std::map<std::string, std::shared_ptr<engine::Texture>, std::less<>> AtlasTextures::sTextures;

namespace {

// One atlas from its embedded page (baked with its mip levels by the build
// tools) and document.
std::unique_ptr<engine::TextureAtlas> buildAtlas(const std::string& name) {
    const std::string picture = name + ".mips";
    const std::string document = name + ".xml";
    // Checked before reading, so the error can give both expected file names even when just one of
    // them is absent.
    if (!platform::Assets::has(picture) || !platform::Assets::has(document)) {
        throw engine::Error("The texture atlas " + name + " is missing from the program (" + picture + ", " +
                            document + ")");
    }
    try {
        auto texture = engine::Texture::fromEmbeddedAsset(picture, true, false, 1.0, "bgra");
        return std::make_unique<engine::TextureAtlas>(std::move(texture), platform::Assets::text(document));
    } catch (const std::exception& e) {
        throw engine::Error("The texture atlas " + name + " cannot be read: " + e.what());
    }
}

}  // namespace

void AtlasTextures::build() {
    if (built()) return;
    // Both atlases go into locals first: if either throws, the static members are untouched,
    // built() still answers false and build() can be called again. texat0, which built() tests, is
    // set after the name lists for the same reason.
    auto atlas0 = buildAtlas("atlas0");
    auto atlas1 = buildAtlas("atlas1");
    names0 = atlas0->getNames();
    names1 = atlas1->getNames();
    texat0 = std::move(atlas0);
    texat1 = std::move(atlas1);
}

void AtlasTextures::dispose() {
    sTextures.clear();
    // The null checks allow a call before build() or a second one. Once texat0 is reset,
    // getTexture() throws until build() has run again.
    if (texat0) texat0->dispose();
    if (texat1) texat1->dispose();
    texat0.reset();
    texat1.reset();
    names0.clear();
    names1.clear();
}

std::shared_ptr<engine::Texture> AtlasTextures::getTexture(std::string_view name) {
    if (!built()) throw engine::Error("The atlas textures are not built yet");
    if (auto found = sTextures.find(name); found != sTextures.end()) return found->second;
    // The linear search is paid on the first request of a region; later ones are answered from
    // sTextures.
    const bool inAtlas0 = std::find(names0.begin(), names0.end(), name) != names0.end();
    std::shared_ptr<engine::Texture> texture = inAtlas0 ? texat0->getTexture(name) : texat1->getTexture(name);
    // A null answer is not cached, so a name found in neither atlas is searched for again on the
    // next call.
    if (texture) sTextures.emplace(std::string(name), texture);
    return texture;
}

std::shared_ptr<engine::Texture> AtlasTextures::requireTexture(std::string_view name) {
    std::shared_ptr<engine::Texture> texture = getTexture(name);
    if (!texture) throw engine::Error("No atlas region named \"" + std::string(name) + "\"");
    return texture;
}

}  // namespace game
