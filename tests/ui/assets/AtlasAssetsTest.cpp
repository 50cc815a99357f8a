/*
 * Checks the packed picture atlases the asset build produced: region sizes, spacing, the pixels
 * extruded around regions, and colours that run-time tinting relies on. The tests share the one
 * read-only object that atlases() returns and keep no state of their own, so they can run in any
 * order. Tests about a region's surroundings read the atlas image with the region's offset; tests
 * about a picture's own content take crop() and count from 0,0. Tables at the top list the names
 * to look up. A name passed to regions.at() that is absent throws, which fails that test instead
 * of skipping the name.
 */
#include "AssetFiles.h"

#include "game/graphics/TutorialLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using assettest::atlases;
using assettest::Picture;
using assettest::Region;

// Size limits for one region, both ends included. Equal minimum and maximum demand an exact size:
// "grid" must be 64 by 64. `square` comes on top of the ranges, so 128 to 256 with `square` takes
// 200 by 200 but not 200 by 201.
struct SizeClass {
    const char* name;
    int minW, maxW, minH, maxH;
    bool square;
};

// Every region the game looks up, with the size its users need: exact sizes
// where a pivot is given in picture pixels, ranges elsewhere.
constexpr SizeClass kInventory[] = {
    {"red", 8, 32, 8, 32, true}, {"green", 8, 32, 8, 32, true}, {"blue", 8, 32, 8, 32, true},
    {"white", 8, 32, 8, 32, true},
    {"buttonBG0000", 128, 256, 128, 256, true},
    {"moveButton0000", 64, 256, 64, 256, false}, {"rotationButton0000", 64, 256, 64, 256, false},
    {"scaleButton0000", 64, 256, 64, 256, false},
    {"OnewayBlackBack1", 64, 256, 64, 256, false}, {"OnewayBlackBack2", 64, 256, 64, 256, false},
    {"OnewayBlackBack3", 64, 256, 64, 256, false},
    {"color3", 64, 256, 64, 256, false}, {"color4", 64, 256, 64, 256, false},
    {"speed0", 64, 256, 64, 256, false}, {"speed1", 64, 256, 64, 256, false},
    {"speed2", 64, 256, 64, 256, false}, {"speed3", 64, 256, 64, 256, false},
    {"magnet0", 64, 256, 64, 256, false}, {"magnet1", 64, 256, 64, 256, false},
    {"magnet2", 64, 256, 64, 256, false}, {"magnet3", 64, 256, 64, 256, false},
    {"magnet4", 64, 256, 64, 256, false}, {"magnet5", 64, 256, 64, 256, false},
    {"magnet6", 64, 256, 64, 256, false}, {"magnet7", 64, 256, 64, 256, false},
    {"concentrator0", 64, 256, 64, 256, false}, {"concentrator1", 64, 256, 64, 256, false},
    {"concentrator2", 64, 256, 64, 256, false}, {"concentrator3", 64, 256, 64, 256, false},
    {"spread0", 64, 256, 64, 256, false}, {"spread1", 64, 256, 64, 256, false},
    {"spread2", 64, 256, 64, 256, false}, {"spread3", 64, 256, 64, 256, false},
    {"ior0", 64, 256, 64, 256, false}, {"ior1", 64, 256, 64, 256, false},
    {"ior2", 64, 256, 64, 256, false}, {"ior3", 64, 256, 64, 256, false},
    {"flux0", 64, 256, 64, 256, false}, {"flux1", 64, 256, 64, 256, false},
    {"flux2", 64, 256, 64, 256, false}, {"flux3", 64, 256, 64, 256, false},
    {"separation0", 64, 256, 64, 256, false}, {"separation1", 64, 256, 64, 256, false},
    {"separation2", 64, 256, 64, 256, false}, {"separation3", 64, 256, 64, 256, false},
    {"hitThis0000", 48, 256, 24, 256, false},
    {"tip", 8, 64, 16, 128, false}, {"half_tip", 8, 64, 16, 128, false},
    {"tip_short", 4, 64, 16, 128, false}, {"lumi_bar_tip", 8, 64, 16, 128, false},
    {"segment", 16, 256, 16, 128, false}, {"half_segment", 16, 256, 16, 128, false},
    {"lumi_bar", 16, 256, 16, 128, false}, {"bars_luminophore", 16, 256, 16, 128, false},
    {"stabilizer", 16, 256, 16, 128, false}, {"bars_asimm", 16, 256, 16, 128, false},
    {"tris", 16, 256, 16, 128, false},
    {"lens_convex", 32, 512, 16, 256, false}, {"lens_concave", 32, 512, 16, 256, false},
    {"prism", 32, 512, 16, 256, false},
    {"bars_convex", 32, 512, 8, 256, false}, {"bars_concave", 32, 512, 8, 256, false},
    {"tris_convex", 32, 512, 8, 256, false}, {"tris_concave", 32, 512, 8, 256, false},
    {"line", 4, 64, 2, 32, false}, {"emittingLine", 64, 512, 2, 32, false},
    {"blackRing0000", 128, 512, 128, 512, true}, {"blackRingSmall0000", 48, 128, 48, 128, true},
    {"triangle", 16, 128, 16, 128, false},
    {"receiverGlow0000", 64, 512, 64, 512, true}, {"blackCross0000", 32, 256, 32, 256, true},
    {"redTriangle0000", 16, 128, 16, 128, false}, {"greenTriangle0000", 16, 128, 16, 128, false},
    {"blueTriangle0000", 16, 128, 16, 128, false}, {"speedButton0000", 16, 128, 16, 128, false},
    {"gothic", 256, 2048, 64, 2048, false},
    {"bg", 1024, 2048, 768, 1536, false}, {"grid", 64, 64, 64, 64, true},
    {"corvanel_logo_mini", 64, 512, 32, 256, false},
    {"gameTitle0000", 256, 2048, 64, 512, false},
    {"loop_00000", 838, 838, 294, 294, false}, {"loop_00001", 838, 838, 294, 294, false},
    {"loop_00002", 838, 838, 294, 294, false},
    {"buttonGlow0000", 64, 512, 64, 512, true}, {"lock0000", 32, 200, 32, 200, false},
    {"readyButton0000", 32, 256, 32, 256, true},
    {"nextLevelButton0000", 64, 256, 64, 256, false}, {"menuButton0000", 64, 256, 64, 256, false},
    {"clock0000", 140, 256, 140, 256, false}, {"clockSand0000", 30, 140, 60, 80, false},
    {"char1", 320, 320, 1075, 1075, false}, {"hand1", 40, 300, 100, 400, false},
    {"hand2", 300, 450, 40, 160, false}, {"char2", 550, 550, 1256, 1256, false},
    {"tutorialTextField0000", 400, 1024, 150, 512, false},
};
// Adding or removing a row means changing this number too. The inventory test also compares the
// table's size with the number of packed regions, so a new picture needs a row here before that
// test passes.
static_assert(std::size(kInventory) == 95);

// Icons drawn on "buttonBG0000" by the round icon button.
constexpr const char* kRoundButtonIcons[] = {
    "moveButton0000", "rotationButton0000", "scaleButton0000", "OnewayBlackBack1", "OnewayBlackBack2",
    "OnewayBlackBack3", "color3", "color4", "speed0", "speed1", "speed2", "speed3", "magnet0", "magnet1",
    "magnet2", "magnet3", "magnet4", "magnet5", "magnet6", "magnet7", "concentrator0", "concentrator1",
    "concentrator2", "concentrator3", "spread0", "spread1", "spread2", "spread3", "ior0", "ior1", "ior2", "ior3",
    "flux0", "flux1", "flux2", "flux3", "separation0", "separation1", "separation2", "separation3",
    "nextLevelButton0000", "menuButton0000", "clock0000",
};

// Pictures repeated edge to edge by the tiled image, and in which directions.
struct Tiled {
    const char* name;
    // Asks for the seam between bottom and top rows to be checked as well. The seam between right
    // and left columns is checked whatever this says.
    bool wrapY;
};
constexpr Tiled kTiled[] = {
    {"segment", false}, {"half_segment", false}, {"lumi_bar", false}, {"bars_luminophore", false},
    {"stabilizer", false}, {"bars_asimm", false}, {"tris", false}, {"grid", true},
};

constexpr int EXTRUSION = 4;  // pixels the packer extrudes tiled pictures by
// Together with the extrusion on both sides this puts two regions at least 4 + 4 + 4 = 12 pixels
// apart.
constexpr int MIN_GAP = 4;    // transparent pixels at least between two regions' extrusions

// v & (v - 1) clears the lowest set bit, so only a power of two leaves nothing: 64 & 63 is 0,
// while 96 & 95 is 64. Zero would pass the bit test too, hence v > 0; that also makes an empty
// picture, with width 0, fail.
bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

TEST(AtlasAssets, BothAtlasesAreReadableAndWithinTheGpuLimit) {
    const auto& a = atlases();
    // Stops here with the reader's own message, since sizes of pictures that were not loaded would
    // only add noise.
    ASSERT_TRUE(a.error.empty()) << a.error;
    for (const Picture& image : a.images) {
        EXPECT_TRUE(isPowerOfTwo(image.width) && image.width <= 2048) << image.width;
        EXPECT_TRUE(isPowerOfTwo(image.height) && image.height <= 2048) << image.height;
    }
    // `regions` holds one Region per name, so a name present in both atlases could be looked up in
    // only one of them.
    EXPECT_TRUE(a.duplicates.empty()) << "first duplicate: " << (a.duplicates.empty() ? "" : a.duplicates[0]);
}

TEST(AtlasAssets, EveryInventoryRegionExistsOnceWithItsSize) {
    const auto& a = atlases();
    for (const SizeClass& s : kInventory) {
        SCOPED_TRACE(s.name);
        const auto it = a.regions.find(s.name);
        // Must be an ASSERT: the iterator is dereferenced next, which is undefined for end(). It
        // ends the whole test, so rows after the first absent name are not reported.
        ASSERT_NE(it, a.regions.end());
        const Region& r = it->second;
        EXPECT_GE(r.width, s.minW);
        EXPECT_LE(r.width, s.maxW);
        EXPECT_GE(r.height, s.minH);
        EXPECT_LE(r.height, s.maxH);
        if (s.square) {
            EXPECT_EQ(r.width, r.height);
        }
        const Picture& image = a.images[r.atlas];
        // The far edge is exclusive: a region at x 1984 with width 64 ends at 2048 and just fits
        // an atlas 2048 wide.
        EXPECT_LE(r.x + r.width, image.width);
        EXPECT_LE(r.y + r.height, image.height);
    }
    // Each row was found above, so with distinct names in the table an equal count means that the
    // atlases hold no region without a row.
    EXPECT_EQ(a.regions.size(), std::size(kInventory));
}

TEST(AtlasAssets, RoundButtonIconsAreNoWiderThanTheButtonDisc) {
    const auto& a = atlases();
    const int disc = a.regions.at("buttonBG0000").width;
    for (const char* name : kRoundButtonIcons) {
        SCOPED_TRACE(name);
        EXPECT_LE(a.regions.at(name).width, disc);
    }
}

TEST(AtlasAssets, PartsOfOneBarShareTheirHeight) {
    const auto& a = atlases();
    const std::vector<std::vector<std::string>> groups = {
        {"segment", "tip", "half_tip", "half_segment", "stabilizer", "bars_asimm", "tris"},
        {"lumi_bar", "lumi_bar_tip", "bars_luminophore", "tip_short"},
        {"speedButton0000", "redTriangle0000", "greenTriangle0000", "blueTriangle0000"},
    };
    for (const auto& group : groups) {
        for (const std::string& name : group) {
            SCOPED_TRACE(name);
            // The first name of a group sets the height for the rest, and is itself compared with
            // itself. No absolute height is fixed here; that is left to the ranges in the
            // inventory.
            EXPECT_EQ(a.regions.at(name).height, a.regions.at(group[0]).height);
        }
    }
    // Receiver triangles swap textures and keep their size.
    for (const char* name : {"redTriangle0000", "greenTriangle0000", "blueTriangle0000"}) {
        EXPECT_EQ(a.regions.at(name).width, a.regions.at("speedButton0000").width) << name;
    }
}

// Regions lie apart: every pixel outside all regions and their extrusion is
// transparent, and two regions' extrusions keep a transparent gap.
TEST(AtlasAssets, RegionsAreSeparatedByTransparentPadding) {
    const auto& a = atlases();
    for (int atlas = 0; atlas < 2; ++atlas) {
        SCOPED_TRACE(atlas);
        const Picture& image = a.images[atlas];
        // Pointers into the map's own nodes; they stay valid because the map is not changed while
        // the test runs.
        std::vector<const Region*> inAtlas;
        for (const auto& [name, r] : a.regions) {
            if (r.atlas == atlas) inAtlas.push_back(&r);
        }
        // One flag per atlas pixel, row by row with the same indexing as Picture::at without the
        // factor 4.
        std::vector<bool> covered(static_cast<size_t>(image.width) * image.height, false);
        for (const Region* r : inAtlas) {
            // Clamped to the image, as the extrusion may reach past its edge: a region at y 2
            // would start at -2 and index before the flags.
            for (int y = std::max(0, r->y - EXTRUSION); y < std::min(image.height, r->y + r->height + EXTRUSION); ++y) {
                for (int x = std::max(0, r->x - EXTRUSION); x < std::min(image.width, r->x + r->width + EXTRUSION); ++x) {
                    covered[static_cast<size_t>(y) * image.width + x] = true;
                }
            }
        }
        int stray = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                // Channel 3 is alpha. Strays are counted and reported once per atlas, since a
                // failure per pixel could run into the millions.
                if (!covered[static_cast<size_t>(y) * image.width + x] && image.at(x, y)[3] != 0) ++stray;
            }
        }
        EXPECT_EQ(stray, 0);
        // Distance from one region's far edge to the next one's near edge. A region at x 4 with
        // width 64 ends at 68, so a neighbour beside it may start at 80 but not at 79.
        const int apart = 2 * EXTRUSION + MIN_GAP;
        for (size_t i = 0; i < inAtlas.size(); ++i) {
            const Region& p = *inAtlas[i];
            // Leaves room for the extrusion at the left and top. The extrusion tests read up to 4
            // pixels left of a region, and a negative x there would land in the previous row or
            // before the buffer.
            EXPECT_GE(p.x, EXTRUSION);
            EXPECT_GE(p.y, EXTRUSION);
            for (size_t j = i + 1; j < inAtlas.size(); ++j) {
                const Region& q = *inAtlas[j];
                // A wide enough gap along one axis is enough, in either order; regions in the same
                // column may share their x range. The inner loop starts at i + 1, so each pair is
                // tested once.
                const bool separate = p.x + p.width + apart <= q.x || q.x + q.width + apart <= p.x ||
                                      p.y + p.height + apart <= q.y || q.y + q.height + apart <= p.y;
                EXPECT_TRUE(separate) << "regions at " << p.x << "," << p.y << " and " << q.x << "," << q.y;
            }
        }
    }
}

// Sum of the absolute differences of all four channels, averaged over the rows: columns differing
// by 1 in each channel give 4.0, and the largest result is 4 * 255 = 1020. The average makes tall
// and short pictures comparable. The picture needs at least one row, as the sum is divided by the
// height.
double columnDifference(const Picture& p, int a, int b) {
    double sum = 0.0;
    for (int y = 0; y < p.height; ++y) {
        for (int c = 0; c < 4; ++c) sum += std::abs(int(p.at(a, y)[c]) - int(p.at(b, y)[c]));
    }
    return sum / p.height;
}

// The same measure for two rows, averaged over the width.
double rowDifference(const Picture& p, int a, int b) {
    double sum = 0.0;
    for (int x = 0; x < p.width; ++x) {
        for (int c = 0; c < 4; ++c) sum += std::abs(int(p.at(x, a)[c]) - int(p.at(x, b)[c]));
    }
    return sum / p.width;
}

// Where a tile meets the next copy of itself, the last and the first column
// must differ no more than two neighbouring columns inside the picture do.
TEST(AtlasAssets, TiledPicturesWrapSeamlessly) {
    const auto& a = atlases();
    constexpr double TOLERANCE = 2.0;  // mean channel difference per pixel, 0..255 per channel summed
    for (const Tiled& t : kTiled) {
        SCOPED_TRACE(t.name);
        const Picture p = a.crop(t.name);
        // Rejects an empty crop and leaves at least two pairs of neighbouring columns to compare
        // the seam with.
        ASSERT_GT(p.width, 2);
        double inside = 0.0;
        // The picture's own strongest column step is the yardstick, so a picture with hard stripes
        // may have an equally hard seam. With a strongest step of 3.0 the seam may reach 5.0.
        for (int x = 0; x + 1 < p.width; ++x) inside = std::max(inside, columnDifference(p, x, x + 1));
        EXPECT_LE(columnDifference(p, p.width - 1, 0), inside + TOLERANCE);
        if (t.wrapY) {
            double insideRows = 0.0;
            for (int y = 0; y + 1 < p.height; ++y) insideRows = std::max(insideRows, rowDifference(p, y, y + 1));
            EXPECT_LE(rowDifference(p, p.height - 1, 0), insideRows + TOLERANCE);
        }
    }
}

// Bilinear sampling at a tile's edge reads the pixels beside the region; the
// packer puts there the columns from the opposite edge.
TEST(AtlasAssets, TiledPicturesAreExtrudedByWrapping) {
    const auto& a = atlases();
    for (const Tiled& t : kTiled) {
        SCOPED_TRACE(t.name);
        const Region& r = a.regions.at(t.name);
        const Picture& image = a.images[r.atlas];
        for (int y = r.y; y < r.y + r.height; ++y) {
            for (int k = 1; k <= EXTRUSION; ++k) {
                // Left side: k steps out must show the column k steps in from the right edge. For
                // x 10 and width 64, pixel 9 equals 73 and pixel 6 equals 70. All four bytes
                // count, alpha included.
                ASSERT_EQ(std::memcmp(image.at(r.x - k, y), image.at(r.x + r.width - k, y), 4), 0) << y;
                // Right side, the mirror case: with the same numbers pixel 74 equals 10 and pixel
                // 77 equals 13.
                ASSERT_EQ(std::memcmp(image.at(r.x + r.width - 1 + k, y), image.at(r.x + k - 1, y), 4), 0) << y;
            }
        }
    }
}

// Pictures whose edge meets another picture on screen (a lens half meets its
// twin at the centre, a tip meets its bar) and the opaque background repeat
// their edge pixels outward, so the join samples no transparency.
TEST(AtlasAssets, JoiningPicturesAreExtrudedByClamping) {
    const auto& a = atlases();
    for (const char* name : {"lens_convex", "lens_concave", "prism", "tip", "lumi_bar_tip", "bg"}) {
        SCOPED_TRACE(name);
        const Region& r = a.regions.at(name);
        const Picture& image = a.images[r.atlas];
        for (int y = r.y; y < r.y + r.height; ++y) {
            for (int k = 1; k <= EXTRUSION; ++k) {
                // Unlike the wrapped tiles, all k compare with the one edge column: for x 10 and
                // width 64, pixels 6 to 9 equal 10, and below, 74 to 77 equal 73. Rows above and
                // below the region are not compared.
                ASSERT_EQ(std::memcmp(image.at(r.x - k, y), image.at(r.x, y), 4), 0) << y;
                ASSERT_EQ(std::memcmp(image.at(r.x + r.width - 1 + k, y), image.at(r.x + r.width - 1, y), 4), 0) << y;
            }
        }
    }
}

// Pictures that colour-matrix filters recolour at run time are drawn red.
TEST(AtlasAssets, HueShiftedPicturesAreRed) {
    const auto& a = atlases();
    for (const char* name : {"lumi_bar", "lumi_bar_tip", "bars_luminophore", "receiverGlow0000"}) {
        SCOPED_TRACE(name);
        const Picture p = a.crop(name);
        int visible = 0;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                const std::uint8_t* px = p.at(x, y);
                // Faint pixels, below about a quarter of full alpha, may have any colour.
                if (px[3] < 64) continue;
                ++visible;
                ASSERT_GE(px[0], 200) << x << "," << y;
                // Relative to red: at red 200 green may reach 120, at 255 it may reach 153. The
                // next check ties blue to green within 16, so the hue leans neither to orange nor
                // to magenta.
                ASSERT_LE(px[1], px[0] * 0.6) << x << "," << y;
                ASSERT_LE(std::abs(int(px[1]) - int(px[2])), 16) << x << "," << y;
            }
        }
        // Without this a fully transparent picture would pass, as the loop would have checked
        // nothing.
        EXPECT_GT(visible, 0);
    }
}

TEST(AtlasAssets, GlyphSheetIsWhite) {
    const Picture p = atlases().crop("gothic");
    int inked = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* px = p.at(x, y);
            // Colour under zero alpha is free. Partly transparent edge pixels must still be pure
            // white, because alpha is straight: softness belongs in the alpha channel, not in a
            // greyer colour.
            if (px[3] == 0) continue;
            ++inked;
            ASSERT_TRUE(px[0] == 255 && px[1] == 255 && px[2] == 255) << x << "," << y;
        }
    }
    // Keeps a blank sheet from passing.
    EXPECT_GT(inked, 1000);
}

TEST(AtlasAssets, MenuBackgroundIsOpaqueAndColourful) {
    const Picture p = atlases().crop("bg");
    // An aspect of 4:3, cross-multiplied to avoid rounding: 1024 by 768 gives 3072 on both sides.
    // An empty crop passes this line but fails the last check, where 0 is not greater than 0.
    EXPECT_EQ(p.width * 3, p.height * 4);
    int saturated = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* px = p.at(x, y);
            ASSERT_EQ(px[3], 255) << x << "," << y;
            const int hi = std::max({px[0], px[1], px[2]});
            const int lo = std::min({px[0], px[1], px[2]});
            // The spread between the strongest and weakest colour channel: 90, 60, 50 spreads 40
            // and counts, 120, 100, 90 spreads 30 and does not.
            if (hi - lo >= 40) ++saturated;
        }
    }
    // A hue rotation changes nothing on grey: most of the picture has colour.
    EXPECT_GT(saturated, p.width * p.height / 2);
}

// The level button's glow is tinted by tripling its green channel.
TEST(AtlasAssets, LevelButtonGlowHasGreen) {
    const Picture p = atlases().crop("buttonGlow0000");
    int greenest = 0;
    // Steps pixel by pixel and takes the second byte, green. Tripling leaves zero at zero, so the
    // picture must bring green of its own.
    for (size_t i = 0; i < p.rgba.size(); i += 4) greenest = std::max(greenest, int(p.rgba[i + 1]));
    EXPECT_GE(greenest, 128);
}

// The tutorial writes its text into the centred band of the speech box's
// picture that TutorialLayout gives, also mirrored for the left guide, and a
// text that fills the band reaches its edges: the bubble's body, not its
// outline or the tail's empty corner, lies under all of that band, but for
// the last 7 pixels above the picture's bottom edge, where the outline runs.
TEST(AtlasAssets, SpeechBubbleBodyCoversTheTextBand) {
    using game::TutorialLayout;
    const Picture p = atlases().crop("tutorialTextField0000");
    ASSERT_GT(p.width, 0);
    // Half of the width left over by the text goes to each side: a share of 0.75 on a picture 400
    // wide gives columns 50 to 349. Rounding down can only widen the checked band. Being
    // symmetric, it covers the same pixels when the picture is mirrored.
    const int left = static_cast<int>(std::floor(p.width * (1 - TutorialLayout::TEXT_WIDTH_SHARE) / 2));
    const int right = p.width - left;
    // The whole leftover height lies above the band, so the band reaches down to the picture's
    // bottom, less the 7 outline rows.
    const int top = static_cast<int>(std::floor(p.height * (1 - TutorialLayout::TEXT_HEIGHT_SHARE)));
    const int bottom = p.height - 7;
    int outside = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const std::uint8_t* px = p.at(x, y);
            // Opaque and dark blue; the cyan outline and its glow are bright green.
            const bool bodyFill = px[3] >= 230 && px[1] < 150;
            // Only the first five misses are printed in detail, but the counter runs on for each
            // one, so the final check reports the full number.
            if (!bodyFill && outside++ < 5)
                ADD_FAILURE() << "not the bubble's body at " << x << "," << y << ": rgba " << int(px[0]) << " "
                              << int(px[1]) << " " << int(px[2]) << " " << int(px[3]);
        }
    }
    EXPECT_EQ(outside, 0);
}

}  // namespace
