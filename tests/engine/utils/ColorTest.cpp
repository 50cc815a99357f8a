/*
 * Packs colour channels into integers, reads them back and checks the sixteen basic colour names.
 * Packing and reading are each held to written-out hex numbers, not to one another, so the same
 * wrong shift in both could not cancel out.
 */
#include "engine/utils/Color.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using engine::Color;

TEST(Color, PacksChannels) {
    struct Case { std::int32_t a; std::int32_t r; std::int32_t g; std::int32_t b; std::uint32_t rgb; std::uint32_t argb; };
    // One row feeds both packers. With alpha 0 they must agree even on channels above 255, since
    // neither masks its input: green 256 becomes 0x010000, the same number as red 1.
    constexpr Case kCases[] = {
        {0, 255, 128, 0, 0xff8000u, 0x00ff8000u},
        {128, 255, 0, 0, 0xff0000u, 0x80ff0000u},
        {255, 1, 2, 3, 0x010203u, 0xff010203u},
        {0, 0, 0, 0, 0u, 0u},
        {0, 0, 256, 0, 0x010000u, 0x010000u},        // spills into red
        {0, 256, 0, 0, 0x01000000u, 0x01000000u},    // spills into alpha
        {256, 0, 0, 0, 0u, 0u},                      // beyond 32 bits
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.a << "," << c.r << "," << c.g << "," << c.b);
        EXPECT_EQ(Color::rgb(c.r, c.g, c.b), c.rgb);
        EXPECT_EQ(Color::argb(c.a, c.r, c.g, c.b), c.argb);
    }
}

TEST(Color, ReadsChannels) {
    // The four bytes differ, so swapped shifts show up. The top bit is set, so an alpha read
    // through a sign-extending shift would not come out as 128.
    constexpr std::uint32_t color = 0x80ff4001u;
    EXPECT_EQ(Color::getAlpha(color), 128);
    EXPECT_EQ(Color::getRed(color), 255);
    EXPECT_EQ(Color::getGreen(color), 64);
    EXPECT_EQ(Color::getBlue(color), 1);
    // Nothing is set above bit 23, so a plain RGB number reads as alpha 0, not as opaque.
    EXPECT_EQ(Color::getAlpha(0xffffff), 0);
}

TEST(Color, BasicKeywords) {
    struct Case { const char* name; std::uint32_t value; std::uint32_t expected; };
    constexpr Case kCases[] = {
        {"WHITE", Color::WHITE, 0xffffff},  {"SILVER", Color::SILVER, 0xc0c0c0},
        {"GRAY", Color::GRAY, 0x808080},    {"BLACK", Color::BLACK, 0x000000},
        {"RED", Color::RED, 0xff0000},      {"MAROON", Color::MAROON, 0x800000},
        {"YELLOW", Color::YELLOW, 0xffff00}, {"OLIVE", Color::OLIVE, 0x808000},
        {"LIME", Color::LIME, 0x00ff00},    {"GREEN", Color::GREEN, 0x008000},
        {"AQUA", Color::AQUA, 0x00ffff},    {"TEAL", Color::TEAL, 0x008080},
        {"BLUE", Color::BLUE, 0x0000ff},    {"NAVY", Color::NAVY, 0x000080},
        {"FUCHSIA", Color::FUCHSIA, 0xff00ff}, {"PURPLE", Color::PURPLE, 0x800080},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value, c.expected);
    }
}

}  // namespace
