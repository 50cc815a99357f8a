/*
 * Checks how named textures are found across two atlases held in static state that the tests
 * share. Lookups run while a ViewHarness is alive, since the atlases are gone once it is
 * destroyed. An unknown name gives null from getTexture but an engine::Error from requireTexture,
 * and getTexture throws too when no atlases are built.
 */
#include "game/graphics/AtlasTextures.h"

#include "engine/display/Image.h"
#include "engine/errors/Error.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureAtlas.h"
#include "support/ViewHarness.h"

#include <gtest/gtest.h>

namespace {

using game::AtlasTextures;

TEST(AtlasTextures, LooksUpAtlasZeroThenAtlasOne) {
    test_support::ViewHarness harness;
    struct Case {
        const char* name;
        const engine::TextureAtlas* atlas;  // the atlas expected to answer; null: none
    };
    // Filled after the harness is up: an atlas pointer still null here would turn its row into one
    // that expects no texture.
    const Case kCases[] = {
        {"red", AtlasTextures::texat0.get()},       // photon dot, atlas 0
        {"tip", AtlasTextures::texat0.get()},       // element bar, atlas 0
        {"bg", AtlasTextures::texat1.get()},        // menu background, only in atlas 1
        {"RED", nullptr},                           // the names are case-sensitive
        {"no such region", nullptr},
        {"", nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<engine::Texture> texture = AtlasTextures::getTexture(c.name);
        if (c.atlas == nullptr) {
            EXPECT_EQ(texture, nullptr);
            continue;
        }
        ASSERT_NE(texture, nullptr);
        // A region's texture shares its atlas's root, so equal roots show which of the two atlases
        // answered.
        EXPECT_EQ(texture->root(), c.atlas->texture()->root());
        const auto region = c.atlas->getRegion(c.name);
        ASSERT_TRUE(region.has_value());
        EXPECT_DOUBLE_EQ(texture->width(), region->width);
        EXPECT_DOUBLE_EQ(texture->height(), region->height);
    }
}

TEST(AtlasTextures, OneSharedTexturePerNameUntilDisposed) {
    test_support::ViewHarness harness;
    const auto first = AtlasTextures::getTexture("white");
    EXPECT_EQ(AtlasTextures::getTexture("white"), first);
    EXPECT_NE(AtlasTextures::getTexture("red"), first);
    // An image keeps its texture alive when the store lets go.
    auto image = std::make_shared<engine::Image>(first);
    AtlasTextures::dispose();
    EXPECT_FALSE(AtlasTextures::built());
    EXPECT_EQ(image->texture(), first);
    AtlasTextures::build();
    // Asks only that the name resolves after a rebuild, not whether it yields the earlier object,
    // which first still holds.
    EXPECT_NE(AtlasTextures::getTexture("white"), nullptr);
}

TEST(AtlasTextures, MissingRegionsAndMissingAtlasesAreClearErrors) {
    {
        test_support::ViewHarness harness;
        try {
            (void)AtlasTextures::requireTexture("photon_purple");
            // FAIL returns from the test, so the catch below sees only errors thrown by the
            // lookup.
            FAIL() << "no error for a missing region";
        } catch (const engine::Error& e) {
            EXPECT_STREQ(e.what(), "No atlas region named \"photon_purple\"");
        }
        // A failed lookup leaves the store usable for names that exist.
        EXPECT_NE(AtlasTextures::requireTexture("green"), nullptr);
    }
    // The harness has dropped the atlases again.
    EXPECT_FALSE(AtlasTextures::built());
    try {
        (void)AtlasTextures::getTexture("red");
        FAIL() << "no error before the atlases are built";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "The atlas textures are not built yet");
    }
}

}  // namespace
