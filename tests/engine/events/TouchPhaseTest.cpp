/*
 * Checks that phase names and phase kinds translate into each other without loss for the five
 * known phases, and that text outside that set falls to Kind::Other. It then checks that a Touch
 * keeps its name and kind in step, whichever of the two it is given.
 */
#include "engine/events/TouchPhase.h"

#include "engine/events/Touch.h"

#include <gtest/gtest.h>

#include <string_view>

namespace engine {
namespace {

using Kind = TouchPhase::Kind;

TEST(TouchPhase, NamesAndKindsMatchBothWays) {
    struct Case { std::string_view name; Kind kind; };
    constexpr Case kCases[] = {{TouchPhase::HOVER, Kind::Hover},
                               {TouchPhase::BEGAN, Kind::Began},
                               {TouchPhase::MOVED, Kind::Moved},
                               {TouchPhase::STATIONARY, Kind::Stationary},
                               {TouchPhase::ENDED, Kind::Ended}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TouchPhase::kindOf(c.name), c.kind);
        EXPECT_EQ(TouchPhase::nameOf(c.kind), c.name);
    }
    // Outside the set: no kind of its own, and no name to give back.
    for (std::string_view other : {"wiggle", "", "Began", "began "}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(TouchPhase::kindOf(other), Kind::Other);
    }
    EXPECT_EQ(TouchPhase::nameOf(Kind::Other), "");
}

// A new touch starts out hovering. Setting the kind updates the name and setting the name updates
// the kind, so neither can go stale.
TEST(TouchPhase, ATouchKeepsNameAndKindTogether) {
    Touch touch(3);
    EXPECT_EQ(touch.phaseKind(), Kind::Hover);
    touch.setPhase(Kind::Stationary);
    EXPECT_EQ(touch.phase(), "stationary");
    touch.setPhase(TouchPhase::BEGAN);
    EXPECT_EQ(touch.phaseKind(), Kind::Began);
    // Unknown text is kept word for word although its kind is Other.
    touch.setPhase("wiggle");
    EXPECT_EQ(touch.phaseKind(), Kind::Other);
    EXPECT_EQ(touch.phase(), "wiggle");
}

}  // namespace
}  // namespace engine
