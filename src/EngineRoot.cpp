/*
 * Starts and tears down the rendering engine, and is itself the root object the engine displays.
 * init() creates the engine and puts a preloader on the native overlay until the GPU context is
 * reported. Once the root reaches the stage, onAdded() prepares textures and font, sizes the Space
 * if one exists and adds the UI. The static pointers are shared by these steps, and shutdown()
 * clears all but INSTANCE, which the destructor resets.
 */
#include "EngineRoot.h"

#include "engine/core/Engine.h"
#include "engine/display/Stage.h"
#include "engine/errors/Error.h"
#include "engine/events/Event.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/TextField.h"
#include "game/Space.h"
#include "game/graphics/AtlasTextures.h"
#include "platform/Assets.h"
#include "platform/NativeEvent.h"
#include "platform/NativeOverlay.h"
#include "platform/NativeStage.h"
#include "platform/PreloaderAnimation.h"
#include "platform/gpu/Stage3D.h"
#include "ui/UI.h"

EngineRoot* EngineRoot::INSTANCE = nullptr;
// Does not own the engine: the caller of init() holds the returned pointer and must keep it until
// shutdown() has run.
engine::Engine* EngineRoot::ENGINE = nullptr;
std::shared_ptr<platform::PreloaderAnimation> EngineRoot::sPreloader;
platform::NativeListenerPtr EngineRoot::sReadyListener;

std::shared_ptr<engine::Engine> EngineRoot::init(platform::NativeStage& stage) {
    if (ENGINE) throw engine::Error("Engine already initialized!");
    // Shared: the engine hands out shared_from_this() as every dispatcher does.
    auto engine = std::make_shared<engine::Engine>(engine::RootClass::of<EngineRoot>("EngineRoot"), &stage, nullptr,
                                                   nullptr, "auto", "baselineConstrained");
    // Set before start(), so that shutdown() in the handler below can dispose an engine that
    // failed halfway.
    ENGINE = engine.get();
    // The engine goes with `engine` when the rest fails: nothing may point at
    // it then.
    try {
        ENGINE->start();
        // The engine's own context handler was registered at a higher priority:
        // the root and everything under it exist before this one runs.
        sReadyListener =
            ENGINE->stage3D().addEventListener(platform::NativeEvent::CONTEXT3D_CREATE, [](platform::NativeEvent&) {
                onEngineReady();
            });
        sPreloader = std::make_shared<platform::PreloaderAnimation>();
        ENGINE->nativeOverlay().addChild(sPreloader);
        sPreloader->x = stage.stageWidth() * 0.5;
        sPreloader->y = stage.stageHeight() * 0.5;
        const double ratio =
            platform::PreloaderAnimation::naturalWidth() / platform::PreloaderAnimation::naturalHeight();
        // A fifth of the stage's width, with the height following the natural proportions: a stage
        // 1000 wide and a ratio of 2 give 200 by 100.
        sPreloader->setWidth(stage.stageWidth() * 0.2);
        sPreloader->setHeight(sPreloader->width() / ratio);
    } catch (...) {
        shutdown();
        throw;
    }
    return engine;
}

std::shared_ptr<engine::Texture> EngineRoot::getTexture(std::string_view name) {
    return game::AtlasTextures::getTexture(name);
}

void EngineRoot::onEngineReady() {
    // The listener stays registered after the first context, so a later one finds no preloader and
    // ends here.
    if (!sPreloader || !ENGINE) return;
    ENGINE->nativeOverlay().removeChild(sPreloader.get());
    sPreloader.reset();
}

// Also cleans up after a failed init(), so the engine, listener and preloader may each be null.
// Both are detached while the engine still exists, before dispose().
void EngineRoot::shutdown() {
    if (ui::UI::INSTANCE != nullptr) ui::UI::destroyInstance();
    if (ENGINE) {
        if (sReadyListener) ENGINE->stage3D().removeEventListener(platform::NativeEvent::CONTEXT3D_CREATE, sReadyListener);
        if (sPreloader) ENGINE->nativeOverlay().removeChild(sPreloader.get());
        ENGINE->dispose();
        ENGINE = nullptr;
    }
    sReadyListener.reset();
    sPreloader.reset();
    // The font was built on an atlas texture, so it is unregistered before the atlases are
    // disposed.
    engine::TextField::unregisterBitmapFont("gothic");
    game::AtlasTextures::dispose();
}

EngineRoot::EngineRoot() {
    if (INSTANCE != nullptr) throw engine::Error("EngineRoot instance already exists!");
    INSTANCE = this;
    mAddedListener = engine::makeListener([this] { onAdded(); });
    addEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
}

EngineRoot::~EngineRoot() {
    if (INSTANCE == this) INSTANCE = nullptr;
}

void EngineRoot::onAdded() {
    // Removed first, so that adding the root to a stage again does not repeat this setup.
    removeEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
    initAtlasesAndFonts();
    const engine::Stage& engineStage = *stage();
    if (game::Space::INSTANCE != nullptr)
        game::Space::INSTANCE->init(static_cast<std::uint32_t>(engineStage.stageWidth()),
                                    static_cast<std::uint32_t>(engineStage.stageHeight()));
    addChild(ui::UI::instance());
}

void EngineRoot::initAtlasesAndFonts() {
    game::AtlasTextures::build();
    auto font = std::make_shared<engine::BitmapFont>(game::AtlasTextures::requireTexture("gothic"),
                                                     platform::Assets::text("gothic.xml"));
    engine::TextField::registerBitmapFont(font, "gothic");
}
