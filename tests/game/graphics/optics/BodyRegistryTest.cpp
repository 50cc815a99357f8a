/*
 * Checks that each kind of optical element in the table has a registered view that can be found
 * from the element's class name, built and drawn. The table pairs a class name with a function
 * that makes such an element, and the single test walks through it in one shared harness. It
 * collects the view names as it goes and compares them with the whole registry at the end, so a
 * gap on either side fails.
 */
#include "game/graphics/optics/BodyRegistry.h"

#include "game/graphics/optics/AbstractBody.h"
#include "game/Space.h"
#include "game/optics/ColorFilter.h"
#include "game/optics/Director.h"
#include "game/optics/Emitter.h"
#include "game/optics/Lens.h"
#include "game/optics/LensMirror.h"
#include "game/optics/Luminophore.h"
#include "game/optics/Magnet.h"
#include "game/optics/Mirror.h"
#include "game/optics/Moderator.h"
#include "game/optics/Prism.h"
#include "game/optics/Receiver.h"
#include "game/optics/RoundBlackBody.h"
#include "game/optics/SegmentBlackBody.h"
#include "game/optics/Stabilisator.h"
#include "support/ViewHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using game::AbstractBody;
using game::BodyRegistry;

// One row per element class whose view exists: the class name and an element
// of it in the harness's world. A view added to the game gets its row here.
struct Row {
    const char* className;
    // A function rather than a ready element, because the element has to be added to the harness's
    // world, which the test creates.
    std::function<std::shared_ptr<game::AbstractOpt>(test_support::ViewHarness&)> make;
};

std::vector<Row> viewRows() {
    using H = test_support::ViewHarness;
    return {
        {"Mirror", [](H& h) { return h.addElement<game::Mirror>(100, 80, 40, 0.3); }},
        {"SegmentBlackBody", [](H& h) { return h.addElement<game::SegmentBlackBody>(100, 80, 40, 0.3, true); }},
        {"Stabilisator", [](H& h) { return h.addElement<game::Stabilisator>(100, 80, 40, 0.3); }},
        {"Moderator", [](H& h) { return h.addElement<game::Moderator>(100, 80, 40, 0.3); }},
        {"Director", [](H& h) { return h.addElement<game::Director>(100, 80, 40, 0.3, 0.5, true); }},
        {"Luminophore", [](H& h) { return h.addElement<game::Luminophore>(100, 80, 40, 0.3, game::Space::GREEN); }},
        {"ColorFilter", [](H& h) { return h.addElement<game::ColorFilter>(100, 80, 40, 0.3, game::Space::BLUE); }},
        {"Emitter",
         [](H& h) { return h.addElement<game::Emitter>(100, 80, 40, 0.3, 0.1, 3, game::Space::RED); }},
        {"Lens", [](H& h) { return h.addElement<game::Lens>(100, 80, 40, 0.3, -0.5); }},
        {"LensMirror", [](H& h) { return h.addElement<game::LensMirror>(100, 80, 40, 0.3, 0.5, 3); }},
        {"Prism", [](H& h) { return h.addElement<game::Prism>(100, 80, 40, 0.3); }},
        {"Magnet", [](H& h) { return h.addElement<game::Magnet>(100, 80, 40, -1.0); }},
        {"RoundBlackBody", [](H& h) { return h.addElement<game::RoundBlackBody>(100, 80, 30); }},
        {"Receiver", [](H& h) {
             return h.addElement<game::Receiver>(100, 80, 30, game::Space::GREEN, 1.0, true, true, true);
         }},
    };
}

TEST(BodyRegistry, EveryGameViewIsFoundByItsElementsClassName) {
    test_support::ViewHarness harness;
    std::vector<std::string> expected;
    for (const Row& row : viewRows()) {
        SCOPED_TRACE(row.className);
        const std::shared_ptr<game::AbstractOpt> element = row.make(harness);
        // Makes sure the row really builds the class it names; otherwise the lookup below would
        // test another view.
        ASSERT_EQ(element->toString(), row.className);
        const std::string name = AbstractBody::viewName(row.className);
        // Asked before the view is built, so a missing registration shows up as such.
        EXPECT_TRUE(BodyRegistry::has(name));
        const std::shared_ptr<AbstractBody> view = harness.showView(element);
        EXPECT_EQ(view->element(), element);
        EXPECT_DOUBLE_EQ(view->x(), element->x());
        EXPECT_DOUBLE_EQ(view->y(), element->y());
        harness.renderFrame();  // draws without error
        // Taken down before the next row, since every element stands at the same place in the
        // shared harness.
        view->destroy();
        expected.push_back(name);
    }
    // No view is registered without a row above.
    std::sort(expected.begin(), expected.end());
    // Relies on names() returning its entries sorted. Comparing whole lists also catches a
    // registered view that has no row, which the loop alone could not notice.
    EXPECT_EQ(BodyRegistry::names(), expected);
}

}  // namespace
