/*
 * Brings a hidden native stage and an engine up as one unit, and takes them down as one. start()
 * and stop() do that work for the constructor, the destructor and prepareToDraw(), which restarts
 * by calling one after the other. Resizing goes through the native stage alone: its event updates
 * the engine's stage, which the size getters read. The size the window was made with is kept
 * apart, and comparing the two tells whether a restart is due before drawing.
 */
#include "LevelEngine.h"

#include "InputError.h"

#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/events/ResizeEvent.h"
#include "engine/events/TouchProcessor.h"
#include "game/graphics/AtlasTextures.h"
#include "game/graphics/optics/AbstractBody.h"
#include "game/graphics/optics/BodyRegistry.h"
#include "game/optics/AbstractOpt.h"
#include "platform/Input.h"
#include "platform/Mouse.h"
#include "platform/NativeStage.h"
#include "platform/geom/Rectangle.h"

#include <algorithm>
#include <exception>
#include <iostream>

namespace level_runner {

LevelEngine::LevelEngine(int width, int height, bool touches) : mTouches(touches) {
    if (touches) {
        // A phone: every finger is a touch of its own.
        engine::Engine::setMultitouchEnabled(true);
        platform::Mouse::setSupportsCursor(false);
    }
    start(width, height);
}

LevelEngine::~LevelEngine() {
    // The names in mFilledViews outlast a restart, as stop() leaves them alone; their
    // registrations are withdrawn only here, once the engine is gone.
    stop();
    for (const std::string& name : mFilledViews) game::BodyRegistry::remove(name);
}

void LevelEngine::start(int width, int height) {
    try {
        platform::NativeStage::Options options;
        options.width = width;
        options.height = height;
        options.hidden = true;
        mStage = std::make_unique<platform::NativeStage>(options);
        mStage->setColor(0x000000);
        mSurfaceWidth = mStage->stageWidth();
        mSurfaceHeight = mStage->stageHeight();
        if (mTouches) mInput = std::make_unique<platform::Input>(*mStage);
        mEngine = std::make_shared<engine::Engine>(engine::RootClass::of<engine::Sprite>("Sprite"), mStage.get());
        // The GPU context arrives with the first frame.
        for (int frame = 0; frame < 10 && !mEngine->root(); ++frame) mStage->step();
        if (!mEngine->root()) throw InputError("the engine got no GPU context");
        mEngine->start();
        game::AtlasTextures::build();
        // The engine leaves its stage's size and its viewport to its owner:
        // both follow the native stage.
        mResize = engine::makeListener([this](engine::ResizeEvent& event) {
            mEngine->stage()->setStageWidth(event.width());
            mEngine->stage()->setStageHeight(event.height());
            mEngine->setViewPort(platform::Rectangle(0, 0, event.width(), event.height()));
        });
        mEngine->stage()->addEventListener(engine::ResizeEvent::RESIZE, mResize);
    } catch (const InputError&) {
        // A throw out of the constructor skips the destructor, so what was started so far is taken
        // down here. This separate catch also keeps the message free of the prefix added below.
        stop();
        throw;
    } catch (const std::exception& e) {
        stop();
        throw InputError(std::string("cannot start the engine: ") + e.what());
    }
}

// Works on a half-finished start and when called twice: a null engine skips the first block, and
// resetting an empty pointer does nothing. The input and the engine were built on the native
// stage, so it goes last.
void LevelEngine::stop() {
    if (mEngine) {
        if (mResize) mEngine->stage()->removeEventListener(engine::ResizeEvent::RESIZE, mResize);
        game::AtlasTextures::dispose();
        mEngine->dispose();
        mEngine.reset();
    }
    mResize.reset();
    mInput.reset();
    mStage.reset();
}

int LevelEngine::stageWidth() const { return mEngine->stage()->stageWidth(); }

int LevelEngine::stageHeight() const { return mEngine->stage()->stageHeight(); }

void LevelEngine::setStage(int width, int height) {
    try {
        mStage->resize(width, height);
    } catch (const std::exception& e) {
        throw InputError(std::string("cannot size the stage: ") + e.what());
    }
    // What earlier runs left: touches under way, taps to count, tweens and
    // delayed calls of views that are gone.
    mEngine->juggler().purge();
    mEngine->setTouchProcessor(std::make_unique<engine::TouchProcessor>(*mEngine->stage()));
    if (mInput) {
        // Emptied first because plain assignment would build the new input while the old one still
        // exists on the same stage.
        mInput.reset();
        mInput = std::make_unique<platform::Input>(*mStage);
    }
}

void LevelEngine::prepareToDraw() {
    if (drawsExactly()) return;
    // Copied before stop(), since both getters read through the engine it destroys.
    const int width = stageWidth();
    const int height = stageHeight();
    stop();
    start(width, height);
}

// Made at 1024 x 768 and then set to 800 x 600, this is false until prepareToDraw() restarts;
// setting 1024 x 768 again makes it true without one.
bool LevelEngine::drawsExactly() const { return stageWidth() == mSurfaceWidth && stageHeight() == mSurfaceHeight; }

bool LevelEngine::hasOwnView(const std::string& elementClass) {
    const std::string name = game::AbstractBody::viewName(elementClass);
    // Asked before the registry, which also knows the names filled in below and would pass a bare
    // body off as a view of its own.
    if (std::find(mFilledViews.begin(), mFilledViews.end(), name) != mFilledViews.end()) return false;
    if (game::BodyRegistry::has(name)) return true;
    std::cerr << "level_runner: warning: no element view is registered as " << name << "; " << elementClass
              << " elements are left undrawn\n";
    (void)game::BodyRegistry::add(name, game::BodyRegistry::factory<game::AbstractBody, game::AbstractOpt>());
    mFilledViews.push_back(name);
    return false;
}

}  // namespace level_runner
