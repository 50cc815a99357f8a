#include "engine/textures/MipChainData.h"
#include "platform/Assets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The game reads only what is compiled into it: every generated asset must be
// there under the name the game looks it up by.
TEST(EmbeddedAssets, EveryGeneratedFileIsEmbedded) {
    for (const char* name : {"atlas0.mips", "atlas0.xml", "atlas1.mips", "atlas1.xml", "gothic.xml", "version.txt",
                             "click", "powerup", "powerdown", "crash", "music_mono"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(platform::Assets::has(name));
        EXPECT_GT(platform::Assets::get(name).size(), 0u);
    }
    // The atlas pages come baked, every mip level down to 1 x 1 pixel.
    for (const char* atlas : {"atlas0.mips", "atlas1.mips"}) {
        SCOPED_TRACE(atlas);
        const engine::MipChainData chain(platform::Assets::get(atlas));
        EXPECT_EQ(chain.width(), 2048);
        EXPECT_EQ(chain.height(), 2048);
        EXPECT_EQ(chain.numLevels(), 12);
        std::vector<std::uint8_t> pixels;
        for (int level = 0; level < chain.numLevels(); ++level) chain.decodeLevel(level, pixels);
    }
}

}  // namespace
