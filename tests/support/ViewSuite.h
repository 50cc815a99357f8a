#pragma once

#include "game/graphics/optics/AbstractBody.h"
#include "support/ViewHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace test_support {

// A fixture whose tests share one view harness, because building the atlases
// takes seconds: the harness is made before the suite's first test and
// dropped after its last. Every view a test shows is destroyed after that
// test; the elements stay in the harness's world (nothing steps it).
class ViewSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sHarness = std::make_unique<ViewHarness>(); }
    static void TearDownTestSuite() { sHarness.reset(); }
    void TearDown() override {
        for (const auto& view : mViews) view->destroy();
        mViews.clear();
    }

    [[nodiscard]] static ViewHarness& harness() { return *sHarness; }

    // The element's view as the game finds it, on the stage, after its first update.
    template <typename View>
    std::shared_ptr<View> show(const std::shared_ptr<game::AbstractOpt>& element) {
        std::shared_ptr<game::AbstractBody> view = sHarness->showView(element);
        mViews.push_back(view);
        auto typed = std::dynamic_pointer_cast<View>(view);
        EXPECT_NE(typed, nullptr) << "the view of " << element->toString() << " is of another class";
        return typed;
    }
    // Elements are added to the world like the game's.
    template <typename Element, typename... Args>
    static std::shared_ptr<Element> add(Args&&... args) {
        return sHarness->addElement<Element>(std::forward<Args>(args)...);
    }
    // The text button height of the harness's screen, points.
    [[nodiscard]] static double T() { return game::ReferenceSizes::current().textButtonHeight; }

private:
    inline static std::unique_ptr<ViewHarness> sHarness;
    std::vector<std::shared_ptr<game::AbstractBody>> mViews;
};

}  // namespace test_support
