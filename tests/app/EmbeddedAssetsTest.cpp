#include "platform/Assets.h"
#include "platform/ImageDecoder.h"

#include <gtest/gtest.h>

namespace {

// The game reads only what is compiled into it: every generated asset must be
// there under the name the game looks it up by.
TEST(EmbeddedAssets, EveryGeneratedFileIsEmbedded) {
    for (const char* name : {"atlas0.png", "atlas0.xml", "atlas1.png", "atlas1.xml", "gothic.xml", "version.txt",
                             "click", "powerup", "powerdown", "crash", "music_mono"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(platform::Assets::has(name));
        EXPECT_GT(platform::Assets::get(name).size(), 0u);
    }
    for (const char* atlas : {"atlas0.png", "atlas1.png"}) {
        SCOPED_TRACE(atlas);
        const platform::BitmapData bitmap = platform::ImageDecoder::decodeAsset(atlas);
        EXPECT_EQ(bitmap.width(), 2048);
        EXPECT_EQ(bitmap.height(), 2048);
    }
}

}  // namespace
