/*
 * Builds the game's view layer on a headless engine and takes it apart again before the engine
 * goes. The constructor sets up the engine, the world, the atlases and the reference sizes; the
 * photon renderer and the per-frame game step are added later on request. Teardown therefore
 * checks these two first, and ends by dropping the engine whose stage and root sprite the earlier
 * steps still use.
 */
#include "support/ViewHarness.h"

#include "game/GameServices.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "game/graphics/AtlasTextures.h"
#include "game/graphics/SpaceRenderer.h"
#include "game/graphics/optics/Optics.h"
#include "game/graphics/optics/AbstractBody.h"
#include "game/math.h"

namespace test_support {

namespace {

EngineHarness::Options engineOptions(const ViewHarness::Options& options) {
    EngineHarness::Options result;
    result.width = options.width;
    result.height = options.height;
    result.seed = options.seed;
    result.multitouchEnabled = options.multitouchEnabled;
    result.supportsCursor = options.supportsCursor;
    result.readBack = options.readBack;
    return result;
}

}  // namespace

ViewHarness::ViewHarness() : ViewHarness(Options{}) {}

ViewHarness::ViewHarness(const Options& options)
    : mEngine(std::make_unique<EngineHarness>(engineOptions(options))),
      mSizesBefore(game::ReferenceSizes::current()) {
    // The engine has been built with the seed by now, so the refilled table follows this harness's
    // seed and not an earlier test's draws.
    game::math::reset();
    mSpace = std::make_unique<game::Space>();
    mSpace->init(static_cast<std::uint32_t>(options.width), static_cast<std::uint32_t>(options.height));
    game::AtlasTextures::build();
    game::ReferenceSizes::setCurrent(game::ReferenceSizes::forStage(options.width, options.height, 132.0));
}

ViewHarness::~ViewHarness() {
    // The listener captures this harness, so it leaves the stage before the world and the renderer
    // it updates are gone.
    if (mGameStep) mEngine->stage().removeEventListener(engine::Event::ENTER_FRAME, mGameStep);
    if (mRenderer) mRenderer->dispose();
    mRenderer.reset();
    if (engine::Sprite* root = mEngine->root()) root->removeChildren(0, -1, true);
    mSpace.reset();
    game::GameServices::clear();
    game::AtlasTextures::dispose();
    game::ReferenceSizes::setCurrent(mSizesBefore);
    mEngine.reset();
}

std::shared_ptr<game::SpaceRenderer> ViewHarness::addPhotonRenderer() {
    mRenderer = std::make_shared<game::SpaceRenderer>();
    root().addChildAt(mRenderer, 0);
    game::GameServices::setPhotonRenderer(mRenderer.get());
    return mRenderer;
}

void ViewHarness::startGameStep() {
    // A second listener would step the world twice in each frame.
    if (mGameStep) return;
    mGameStep = engine::makeListener([this] {
        if (game::Optics::INSTANCE != nullptr) game::Optics::INSTANCE->update();
        mSpace->update();
        // Looked up anew in each frame, so a renderer added after startGameStep() is updated too.
        if (mRenderer) mRenderer->update();
    });
    mEngine->stage().addEventListener(engine::Event::ENTER_FRAME, mGameStep);
}

std::shared_ptr<game::AbstractBody> ViewHarness::showView(const std::shared_ptr<game::AbstractOpt>& element) {
    std::shared_ptr<game::AbstractBody> view = game::AbstractBody::GET_BODY(element);
    root().addChild(view);
    view->update();
    return view;
}

}  // namespace test_support
