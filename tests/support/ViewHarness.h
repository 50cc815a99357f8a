#pragma once

#include "engine/display/Sprite.h"
#include "engine/events/EventListener.h"
#include "game/Space.h"
#include "game/graphics/ReferenceSizes.h"
#include "platform/BitmapData.h"
#include "support/EngineHarness.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace game {
class AbstractBody;
class AbstractOpt;
class SpaceRenderer;
}  // namespace game

namespace test_support {

// A headless engine stage with the game's view layer under it, for view
// tests: the engine harness (virtual clock, fixed seed, black stage of the
// given size), the random table refilled from the seed, one Space of the
// stage's size, both atlases built, and the reference sizes of a 132 dpi
// screen of that height. Views are built over elements with showView() and
// read back with renderFrame().
//
// Everything is put back by the destructor (atlases dropped, world gone,
// reference sizes restored). One harness at a time.
class ViewHarness {
public:
    struct Options {
        int width = 256;  // pixels: stage and world
        int height = 192;
        std::uint64_t seed = 1;
        // As EngineHarness::Options: fingers as touches of their own, and
        // whether the device has a mouse cursor (false plays a phone).
        bool multitouchEnabled = false;
        bool supportsCursor = true;
        bool readBack = true;  // as EngineHarness::Options
    };

    ViewHarness();
    explicit ViewHarness(const Options& options);
    ~ViewHarness();
    ViewHarness(const ViewHarness&) = delete;
    ViewHarness& operator=(const ViewHarness&) = delete;

    [[nodiscard]] EngineHarness& engine() { return *mEngine; }
    [[nodiscard]] game::Space& space() { return *mSpace; }
    // The engine's root sprite; views and layers go here.
    [[nodiscard]] engine::Sprite& root() { return *mEngine->root(); }

    // Builds the element and adds it to the world.
    template <typename Element, typename... Args>
    std::shared_ptr<Element> addElement(Args&&... args) {
        auto element = std::make_shared<Element>(std::forward<Args>(args)...);
        mSpace->addOpticPart(element);
        return element;
    }
    // The element's view as the game finds it (by name), on the root, after
    // its first update.
    std::shared_ptr<game::AbstractBody> showView(const std::shared_ptr<game::AbstractOpt>& element);

    // The photon renderer, registered with the world and added to the root
    // below everything else (built at once: the root is on the stage).
    std::shared_ptr<game::SpaceRenderer> addPhotonRenderer();
    // From now on every frame runs the game step at the stage's "enterFrame":
    // the element view layer's update (when there is one), one world step
    // (which updates the photon renderer once) and the photon renderer's
    // second update.
    void startGameStep();

    // Steps one frame and returns the frame read back from the GPU (top row
    // first, premultiplied).
    const platform::BitmapData& renderFrame() { return mEngine->renderFrame(); }

private:
    std::unique_ptr<EngineHarness> mEngine;
    std::unique_ptr<game::Space> mSpace;
    std::shared_ptr<game::SpaceRenderer> mRenderer;
    engine::EventListenerPtr mGameStep;
    game::ReferenceSizes mSizesBefore;
};

}  // namespace test_support
