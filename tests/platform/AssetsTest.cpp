/*
 * Checks lookup of files embedded in the program by name, including empty, missing and twice
 * registered ones.
 */
#include "platform/Assets.h"

#include "platform/PlatformError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using platform::Assets;

// The files are embedded into this test program by the build (lumiva_embed).
TEST(Assets, EmbeddedFilesAreFoundByNameWithTheirExactBytes) {
    const Assets::Bytes bytes = Assets::get("test/all-bytes.bin");
    ASSERT_EQ(bytes.size(), 256U);
    // Covers every byte value, so zero bytes and line ends must survive embedding unchanged.
    for (std::size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], i);

    const auto empty = Assets::find("test/empty.txt");
    // An empty file is still found, which sets it apart from a missing one.
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(Assets::text("test/empty.txt"), "");

    const auto names = Assets::names();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_NE(std::find(names.begin(), names.end(), "test/pixels.png"), names.end());
}

// has and find report a missing name quietly, while get throws an error that names it.
TEST(Assets, MissingNameIsAClearErrorOrNothing) {
    EXPECT_FALSE(Assets::has("test/nope.png"));
    EXPECT_FALSE(Assets::find("test/nope.png").has_value());
    try {
        (void)Assets::get("test/nope.png");
        FAIL() << "no error";
    } catch (const platform::PlatformError& error) {
        EXPECT_STREQ(error.what(), "Embedded asset not found: test/nope.png");
    }
}

TEST(Assets, ARepeatedRegistrationKeepsTheFirst) {
    // Static storage keeps these bytes alive after the test returns.
    static const std::uint8_t other[] = {1, 2, 3};
    EXPECT_FALSE(Assets::add("test/all-bytes.bin", Assets::Bytes(other, 3)));
    EXPECT_EQ(Assets::get("test/all-bytes.bin").size(), 256U);
}

}  // namespace
