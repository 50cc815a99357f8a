/*
 * Checks how blend mode names map to pairs of source and destination factors, one pair for
 * straight and one for premultiplied alpha. The modes live in a static table shared by the whole
 * process, so what one test registers stays visible to later ones.
 */
#include "engine/display/BlendMode.h"

#include "engine/errors/AbstractClassError.h"
#include "engine/errors/ArgumentError.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using F = BlendMode::Factors;

TEST(BlendMode, FactorTable) {
    struct Case {
        const char* mode;
        F straight;
        F premultiplied;
    };
    const Case cases[] = {
        {"none", {"one", "zero"}, {"one", "zero"}},
        {"normal", {"sourceAlpha", "oneMinusSourceAlpha"}, {"one", "oneMinusSourceAlpha"}},
        {"add", {"sourceAlpha", "destinationAlpha"}, {"one", "one"}},
        {"multiply", {"destinationColor", "oneMinusSourceAlpha"}, {"destinationColor", "oneMinusSourceAlpha"}},
        {"screen", {"sourceAlpha", "one"}, {"one", "oneMinusSourceColor"}},
        {"erase", {"zero", "oneMinusSourceAlpha"}, {"zero", "oneMinusSourceAlpha"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(BlendMode::getBlendFactors(c.mode, false), c.straight);
        // Called without the flag, the lookup must give the premultiplied pair.
        EXPECT_EQ(BlendMode::getBlendFactors(c.mode), c.premultiplied);
    }
}

TEST(BlendMode, UnknownNamesAndConstruction) {
    // Names are case-sensitive, and "auto" is refused because it has no factors of its own.
    for (const char* bad : {"auto", "Normal", ""}) {
        SCOPED_TRACE(bad);
        try {
            (void)BlendMode::getBlendFactors(bad);
            FAIL();
        } catch (const ArgumentError& e) {
            EXPECT_STREQ(e.what(), "Invalid blend mode");
        }
    }
    EXPECT_THROW(BlendMode(), AbstractClassError);
}

TEST(BlendMode, RegisterFillsTheOtherKindOnlyWhenMissing) {
    BlendMode::registerMode("testMode", "zero", "one", true);
    EXPECT_EQ(BlendMode::getBlendFactors("testMode", true), F({"zero", "one"}));
    EXPECT_EQ(BlendMode::getBlendFactors("testMode", false), F({"zero", "one"}));
    // Both kinds exist by now, so this replaces the straight pair and leaves the premultiplied one
    // alone.
    BlendMode::registerMode("testMode", "one", "zero", false);
    EXPECT_EQ(BlendMode::getBlendFactors("testMode", true), F({"zero", "one"}));
    EXPECT_EQ(BlendMode::getBlendFactors("testMode", false), F({"one", "zero"}));

    const F straightAdd = BlendMode::getBlendFactors("add", false);
    // Registers the premultiplied pair that "add" already has, so the shared table stays as the
    // factor test expects it.
    BlendMode::registerMode("add", "one", "one", true);
    EXPECT_EQ(BlendMode::getBlendFactors("add", false), straightAdd);
}

}  // namespace
}  // namespace engine
