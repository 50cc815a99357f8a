#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Texture;
class TextureAtlas;
}  // namespace engine

namespace game {

// The game's two texture atlases and the lookup of every picture by region
// name. Atlas 0 holds what is drawn during play (element views, handles,
// photon dots, in-game bar, font), atlas 1 the menu pictures; a name is
// looked up in atlas 0 first, then in atlas 1.
//
// Owner: this store, for the whole run (the shell builds it once when its
// engine root reaches the stage, and forwards its own getTexture here).
// Every name answers one shared sub-texture, made on the first request and
// kept: all images of a region share it (a sub-texture is only a region of
// the atlas texture; nothing per image is lost by sharing). dispose() drops
// the atlases and that cache, for tests and tools that end their engine.
class AtlasTextures {
public:
    AtlasTextures() = delete;

    // Builds both atlases from the embedded "atlas0.mips"/"atlas0.xml" and
    // "atlas1.mips"/"atlas1.xml" (pages baked with their mipmaps); needs the engine's
    // GPU context. Does nothing when they are built already. A missing or
    // malformed atlas file is an Error naming it.
    static void build();
    // Drops both atlases and every handed-out sub-texture of the store (the
    // images that hold one keep it). Safe to call twice.
    static void dispose();
    [[nodiscard]] static bool built() { return texat0 != nullptr; }

    // The region `name` (exact, case-sensitive), atlas 0 first; null when
    // neither atlas has it. Error "The atlas textures are not built yet" before
    // build().
    [[nodiscard]] static std::shared_ptr<engine::Texture> getTexture(std::string_view name);
    // The region `name` for a picture that needs it: Error "No atlas region
    // named \"<name>\"" when neither atlas has it.
    [[nodiscard]] static std::shared_ptr<engine::Texture> requireTexture(std::string_view name);

    static std::unique_ptr<engine::TextureAtlas> texat0;  // atlas 0; null until built
    static std::unique_ptr<engine::TextureAtlas> texat1;  // atlas 1

private:
    static std::vector<std::string> names0;  // region names of atlas 0, as getNames gives them
    static std::vector<std::string> names1;
    static std::map<std::string, std::shared_ptr<engine::Texture>, std::less<>> sTextures;  // handed out, by name
};

}  // namespace game
