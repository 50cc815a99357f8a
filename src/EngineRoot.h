#pragma once

#include "engine/display/Sprite.h"
#include "engine/events/EventListener.h"
#include "platform/NativeListener.h"

#include <memory>
#include <string_view>

namespace engine {
class Engine;
class Texture;
}  // namespace engine

namespace platform {
class NativeStage;
class PreloaderAnimation;
}  // namespace platform

// The root of the engine's display tree and the owner of the engine object
// and the shared graphic assets.
//
// init(stage) makes and starts the engine and shows the preloader on the
// engine's native overlay while the GPU context is made. When the context is
// ready the engine makes the one EngineRoot and adds it to its stage; the
// root then builds the two atlases, registers the font "gothic", sizes the
// world (Space::INSTANCE) to the stage and adds the UI root, which builds
// every screen. Only after that does onEngineReady (a lower-priority listener
// of the same "context3DCreate") take the preloader away.
//
// The engine belongs to whoever called init() (the entry object, Main),
// never to a static: it is released by its owner's code after shutdown(),
// not by whatever ends the process. The atlases and font live until
// shutdown() (the end of the run, or of a test).
class EngineRoot : public engine::Sprite {
public:
    static EngineRoot* INSTANCE;
    static engine::Engine* ENGINE;  // the engine from init() to shutdown(), else null; not owned

    // Makes and starts the engine and hands it to the caller, who keeps it
    // past shutdown(). Throws "Engine already initialized!" on a second call
    // (the first engine stays).
    [[nodiscard]] static std::shared_ptr<engine::Engine> init(platform::NativeStage& stage);
    // Region lookup in the two atlases (null for an unknown name).
    [[nodiscard]] static std::shared_ptr<engine::Texture> getTexture(std::string_view name);
    // The preloader while it is on the overlay, else null.
    [[nodiscard]] static const std::shared_ptr<platform::PreloaderAnimation>& preloader() { return sPreloader; }
    // Disposes the UI root, the engine (its owner then releases it), the
    // font and the atlases, so that a later init starts afresh (tests; the
    // program's end).
    static void shutdown();

    // Made by the engine; a second one throws "EngineRoot instance already
    // exists!".
    EngineRoot();
    ~EngineRoot() override;

private:
    static void onEngineReady();
    void onAdded();
    static void initAtlasesAndFonts();

    static std::shared_ptr<platform::PreloaderAnimation> sPreloader;
    static platform::NativeListenerPtr sReadyListener;
    engine::EventListenerPtr mAddedListener;
};
