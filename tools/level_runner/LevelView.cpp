#include "LevelView.h"

#include "ToolImage.h"

#include "engine/core/Engine.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "engine/events/EventListener.h"
#include "game/GameServices.h"
#include "game/Space.h"
#include "game/graphics/AtlasTextures.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/graphics/SpaceRenderer.h"
#include "game/graphics/optics/AbstractBody.h"
#include "game/graphics/optics/BodyRegistry.h"
#include "game/graphics/optics/Optics.h"
#include "game/optics/AbstractOpt.h"
#include "platform/BitmapData.h"
#include "platform/Capabilities.h"
#include "platform/NativeStage.h"
#include "platform/gpu/Context3D.h"

#include <exception>
#include <iostream>
#include <utility>

namespace level_runner {

struct LevelView::Parts {
    std::unique_ptr<platform::NativeStage> stage;
    std::shared_ptr<engine::Engine> engine;
    std::shared_ptr<game::SpaceRenderer> renderer;
    std::shared_ptr<game::Optics> optics;
    engine::EventListenerPtr gameStep;
};

LevelView::LevelView(int width, int height, std::string pngPath)
    : mParts(std::make_unique<Parts>()), mPngPath(std::move(pngPath)) {
    try {
        platform::NativeStage::Options options;
        options.width = width;
        options.height = height;
        options.hidden = true;
        mParts->stage = std::make_unique<platform::NativeStage>(options);
        mParts->stage->setColor(0x000000);
        mParts->engine = std::make_shared<engine::Engine>(engine::RootClass::of<engine::Sprite>("Sprite"),
                                                          mParts->stage.get());
        // The GPU context arrives with the first frame.
        for (int frame = 0; frame < 10 && !mParts->engine->root(); ++frame) mParts->stage->step();
        if (!mParts->engine->root()) throw InputError("the engine got no GPU context");
        mParts->engine->start();
        game::AtlasTextures::build();
        game::ReferenceSizes::setCurrent(game::ReferenceSizes::compute(height, platform::Capabilities::screenDPI()));
    } catch (const InputError&) {
        throw;
    } catch (const std::exception& e) {
        throw InputError(std::string("cannot start the engine for --view: ") + e.what());
    }
}

LevelView::~LevelView() {
    game::GameServices::setPhotonRenderer(nullptr);
    if (mParts->engine) {
        if (mParts->gameStep) mParts->engine->stage()->removeEventListener(engine::Event::ENTER_FRAME, mParts->gameStep);
        if (mParts->optics) mParts->optics->dispose();
        if (mParts->renderer) mParts->renderer->dispose();
        mParts->optics.reset();
        mParts->renderer.reset();
        game::AtlasTextures::dispose();
        mParts->engine->dispose();
        mParts->engine.reset();
    }
    mParts->stage.reset();
}

void LevelView::begin(game::Space& space) {
    // The run has put the clock back to virtual zero since the engine started
    // (on the wall clock): restart the frame timing from now, so the first
    // frame advances the juggler by one virtual frame, not by a negative,
    // machine-dependent span, and animated views draw the same every run.
    mParts->engine->start();
    auto* root = dynamic_cast<engine::Sprite*>(mParts->engine->root().get());
    mParts->renderer = std::make_shared<game::SpaceRenderer>();
    root->addChild(mParts->renderer);
    game::GameServices::setPhotonRenderer(mParts->renderer.get());
    mParts->optics = std::make_shared<game::Optics>();
    root->addChild(mParts->optics);
    // An element class without a view of its own is left undrawn (with a
    // warning naming the view) rather than refusing the whole picture.
    for (const auto& element : space.optics()) {
        const std::string name = game::AbstractBody::viewName(element->toString());
        if (game::BodyRegistry::has(name)) continue;
        std::cerr << "level_runner: warning: no element view is registered as " << name << "; "
                  << element->toString() << " elements are left undrawn\n";
        (void)game::BodyRegistry::add(name, game::BodyRegistry::factory<game::AbstractBody, game::AbstractOpt>());
    }
    try {
        mParts->optics->focus();
    } catch (const std::exception& e) {
        throw InputError(std::string("cannot draw the level: ") + e.what());
    }
    // The game step, as the UI root runs it every frame.
    mParts->gameStep = engine::makeListener([this, &space] {
        mParts->optics->update();
        space.update();
        mParts->renderer->update();
    });
    mParts->engine->stage()->addEventListener(engine::Event::ENTER_FRAME, mParts->gameStep);
}

void LevelView::step(game::Space&) { mParts->stage->step(); }

void LevelView::end(game::Space&) {
    mParts->engine->stage()->removeEventListener(engine::Event::ENTER_FRAME, mParts->gameStep);
    mParts->gameStep.reset();
    platform::Context3D* context = mParts->engine->context();
    platform::BitmapData frame(context->backBufferWidth(), context->backBufferHeight(), false, 0xFF000000);
    // The last frame once more, read back before it is presented.
    auto capture = mParts->stage->addBeforePresent([&] { context->drawToBitmapData(frame); });
    mParts->engine->render();
    mParts->stage->removeBeforePresent(capture);

    tools::ToolImage image(frame.width(), frame.height());
    image.pixels = frame.pixels();
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 0xFF;
    try {
        tools::savePng(image, mPngPath);
    } catch (const std::exception& e) {
        throw InputError(std::string("cannot write the picture: ") + e.what());
    }
}

}  // namespace level_runner
