// The stage layer's return to its container: on top without a stacking slot,
// in slot order among the slotted layers whatever the order of their returns.

#include "engine/display/Sprite.h"
#include "support/EngineHarness.h"
#include "widgets/display/StageLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace widgets {
namespace {

using test_support::EngineHarness;

// Carries a label to recognise the layer by, and makes returnToContainer() callable from the test.
class NamedLayer : public StageLayer {
public:
    // The slot is set during construction, so it is known before the layer first joins a
    // container.
    NamedLayer(std::string layerName, int slot) : label(std::move(layerName)) { setStackSlot(slot); }
    using StageLayer::returnToContainer;
    const std::string label;
};

// Slots decide the order only among slotted layers; a layer without one comes back on top. Take
// "the views return after the tutorial": handles, screen and bar remain, tutorial (4) goes in
// below bar (5), and views (2) goes in below handles (3), while the screen keeps its place between
// them.
TEST(StageLayer, SlottedLayersKeepTheirOrderWhateverTheOrderOfTheirReturns) {
    struct Case {
        const char* name;
        std::vector<const char*> leave;   // taken off the container, in this order
        std::vector<const char*> back;    // returned, in this order
        std::vector<const char*> expected;  // the container's children, bottom to top
    };
    // Built as views(2), handles(3), screen (no slot), tutorial(4), bar(5).
    const Case cases[] = {
        {"the views return after the tutorial", {"views", "tutorial"}, {"tutorial", "views"},
         {"views", "handles", "screen", "tutorial", "bar"}},
        {"all four return top first", {"views", "handles", "tutorial", "bar"}, {"bar", "tutorial", "handles", "views"},
         {"screen", "views", "handles", "tutorial", "bar"}},
        {"all four return bottom first", {"views", "handles", "tutorial", "bar"},
         {"views", "handles", "tutorial", "bar"}, {"screen", "views", "handles", "tutorial", "bar"}},
        {"layers still on the list stay in place", {}, {"views", "tutorial"},
         {"views", "handles", "screen", "tutorial", "bar"}},
        {"the screen returns on top", {"screen"}, {"screen"}, {"views", "handles", "tutorial", "bar", "screen"}},
        {"the bar returns over a screen that returned", {"bar", "screen"}, {"screen", "bar"},
         {"views", "handles", "tutorial", "screen", "bar"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own stage and container, so no order is carried over from the case
        // before.
        EngineHarness harness;
        const std::shared_ptr<engine::Sprite> container = std::make_shared<engine::Sprite>();
        harness.root()->addChild(container);
        std::vector<std::shared_ptr<NamedLayer>> layers = {
            std::make_shared<NamedLayer>("views", 2), std::make_shared<NamedLayer>("handles", 3),
            std::make_shared<NamedLayer>("screen", StageLayer::NO_SLOT), std::make_shared<NamedLayer>("tutorial", 4),
            std::make_shared<NamedLayer>("bar", 5)};
        for (const auto& layer : layers) container->addChild(layer);
        // Looks a layer up by its label. A name mistyped in the table is reported as a failure,
        // and the first layer is returned so that the caller still has an object to call.
        const auto find = [&layers](const char* name) {
            for (const auto& layer : layers)
                if (layer->label == name) return layer;
            ADD_FAILURE() << "no layer " << name;
            return layers.front();
        };
        for (const char* name : c.leave) find(name)->removeFromParent();
        // No container is passed in, so a removed layer has to remember the one it was taken from.
        for (const char* name : c.back) find(name)->returnToContainer();
        std::vector<std::string> order;
        // Child 0 is the bottom one, so the names are collected in the same direction as in the
        // table. A child of another type would make the reference cast throw.
        for (int i = 0; i < container->numChildren(); ++i)
            order.push_back(dynamic_cast<const NamedLayer&>(*container->getChildAt(i)).label);
        EXPECT_EQ(order, std::vector<std::string>(c.expected.begin(), c.expected.end()));
    }
}

}  // namespace
}  // namespace widgets
