#include "game/graphics/optics/BodyRegistry.h"

#include "game/graphics/optics/AbstractBody.h"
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
    std::function<std::shared_ptr<game::AbstractOpt>(test_support::ViewHarness&)> make;
};

std::vector<Row> viewRows() {
    return {};
}

TEST(BodyRegistry, EveryGameViewIsFoundByItsElementsClassName) {
    test_support::ViewHarness harness;
    std::vector<std::string> expected;
    for (const Row& row : viewRows()) {
        SCOPED_TRACE(row.className);
        const std::shared_ptr<game::AbstractOpt> element = row.make(harness);
        ASSERT_EQ(element->toString(), row.className);
        const std::string name = AbstractBody::viewName(row.className);
        EXPECT_TRUE(BodyRegistry::has(name));
        const std::shared_ptr<AbstractBody> view = harness.showView(element);
        EXPECT_EQ(view->element(), element);
        EXPECT_DOUBLE_EQ(view->x(), element->x());
        EXPECT_DOUBLE_EQ(view->y(), element->y());
        harness.renderFrame();  // draws without error
        view->destroy();
        expected.push_back(name);
    }
    // No view is registered without a row above.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(BodyRegistry::names(), expected);
}

}  // namespace
