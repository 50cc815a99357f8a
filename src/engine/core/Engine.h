#pragma once

#include "engine/events/EventDispatcher.h"
#include "platform/NativeListener.h"
#include "platform/geom/Rectangle.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {
class Context3D;
class NativeEvent;
class NativeOverlay;
class NativeStage;
class Program3D;
class Stage3D;
}  // namespace platform

namespace engine {

class DisplayObject;
class Juggler;
class RenderSupport;
class Stage;
class TouchProcessor;

// The class of the engine's root object: a name (for messages) and a factory
// that makes the root once the GPU context exists.
struct RootClass {
    std::string name;
    std::function<std::shared_ptr<DisplayObject>()> create;

    [[nodiscard]] explicit operator bool() const { return static_cast<bool>(create); }
    template <typename T>
    [[nodiscard]] static RootClass of(std::string name) {
        return {std::move(name), [] { return std::shared_ptr<DisplayObject>(std::make_shared<T>()); }};
    }
};

// The engine object: owns the engine's stage, the root made from the root
// class, the default juggler, the touch processor, the render support and the
// GPU context of its Stage3D, and runs one frame per native frame: touches,
// the stage's enter-frame broadcast, the juggler, then the render.
//
// Coordinate spaces: the viewport is in native stage pixels; the stage in
// points; the back buffer in pixels (the viewport clipped to the native stage).
//
// The current instance is reachable through the static accessors; in C++ the
// static forms of `context`, `juggler` and `contentScaleFactor` are named
// currentContext(), currentJuggler() and currentContentScaleFactor().
//
// A lost GPU context, unless handleLostContext was set before the first
// engine was made, ends in "Fatal error: The application lost the device
// context!" on the native overlay; the engine stops and draws nothing more.
//
// Make it with std::make_shared (it hands out weak references to itself).
class Engine : public EventDispatcher {
public:
    static constexpr const char* VERSION = "1.4.1";
    using ContextData = std::unordered_map<std::string, std::any>;

    // ArgumentError "Stage must not be null" / "Root class must not be null".
    // viewPort null: the whole native stage; stage3D null: the stage's first.
    Engine(RootClass rootClass, platform::NativeStage* stage, const platform::Rectangle* viewPort = nullptr,
           platform::Stage3D* stage3D = nullptr, std::string_view renderMode = "auto",
           std::string_view profile = "baselineConstrained");
    ~Engine() override;

    // Stops, removes every listener it added, disposes the stage, the render
    // support, the touch processor and (unless shared) the context. Safe twice.
    void dispose();
    void nextFrame();
    void advanceTime(double passedTime);  // seconds
    void render();
    void makeCurrent();
    void start();
    void stop(bool suspendRendering = false);

    // --- program registry (per context) --------------------------------
    // MissingContextError "Engine context is missing" without a valid
    // context (nothing is disposed then); a failed upload disposes the new
    // program, forgets the old one and rethrows.
    platform::Program3D* registerProgram(const std::string& name, std::span<const std::uint8_t> vertexProgram,
                                         std::span<const std::uint8_t> fragmentProgram);
    platform::Program3D* registerProgramFromSource(const std::string& name, std::string_view vertexProgram,
                                                   std::string_view fragmentProgram);
    void deleteProgram(const std::string& name);
    [[nodiscard]] platform::Program3D* getProgram(const std::string& name) const;
    [[nodiscard]] bool hasProgram(const std::string& name) const;
    // The per-context data of this engine's Stage3D (null when missing).
    [[nodiscard]] ContextData* contextData() const;

    // --- properties ------------------------------------------------------
    [[nodiscard]] bool isStarted() const { return mStarted; }
    [[nodiscard]] Juggler& juggler() const { return *mJuggler; }
    [[nodiscard]] platform::Context3D* context() const { return mContext.get(); }
    [[nodiscard]] bool contextValid() const;
    // The clipped viewport's size in pixels; 0 before the first viewport update.
    [[nodiscard]] int backBufferWidth() const;
    [[nodiscard]] int backBufferHeight() const;
    [[nodiscard]] bool simulateMultitouch() const { return mSimulateMultitouch; }
    void setSimulateMultitouch(bool value);
    [[nodiscard]] bool enableErrorChecking() const { return mEnableErrorChecking; }
    void setEnableErrorChecking(bool value);
    [[nodiscard]] int antiAliasing() const { return mAntiAliasing; }
    void setAntiAliasing(int value);
    // The stored rectangle; writing stores a copy, taken up at the next render.
    [[nodiscard]] const platform::Rectangle& viewPort() const { return mViewPort; }
    void setViewPort(const platform::Rectangle& value) { mViewPort = value; }
    // Back-buffer pixels per stage point (1 while the stage has no width).
    [[nodiscard]] double contentScaleFactor() const;
    [[nodiscard]] platform::NativeOverlay& nativeOverlay() const { return *mNativeOverlay; }
    [[nodiscard]] const std::shared_ptr<Stage>& stage() const { return mStage; }
    [[nodiscard]] platform::Stage3D& stage3D() const { return *mStage3D; }
    [[nodiscard]] platform::NativeStage& nativeStage() const { return *mNativeStage; }
    [[nodiscard]] const std::shared_ptr<DisplayObject>& root() const { return mRoot; }
    [[nodiscard]] bool shareContext() const { return mShareContext; }
    void setShareContext(bool value) { mShareContext = value; }
    [[nodiscard]] const std::string& profile() const { return mProfile; }
    [[nodiscard]] bool supportHighResolutions() const { return mSupportHighResolutions; }
    void setSupportHighResolutions(bool value);
    [[nodiscard]] TouchProcessor& touchProcessor() const { return *mTouchProcessor; }
    // Disposes the current processor when another one is given; null is
    // refused with ArgumentError.
    void setTouchProcessor(std::unique_ptr<TouchProcessor> value);
    [[nodiscard]] RenderSupport& renderSupport() const { return *mSupport; }

    // --- statics -----------------------------------------------------------
    [[nodiscard]] static Engine* current() { return sCurrent; }
    [[nodiscard]] static platform::Context3D* currentContext();
    [[nodiscard]] static Juggler* currentJuggler();
    [[nodiscard]] static double currentContentScaleFactor();
    [[nodiscard]] static bool multitouchEnabled();
    // IllegalOperationError once an engine exists.
    static void setMultitouchEnabled(bool value);
    [[nodiscard]] static bool handleLostContext() { return sHandleLostContext; }
    // IllegalOperationError once an engine exists.
    static void setHandleLostContext(bool value);

private:
    void initialize();
    void initializeGraphicsAPI();
    void initializeRoot();
    void updateViewPort(bool forceUpdate = false);
    void configureBackBuffer(int width, int height, int antiAlias, bool enableDepthAndStencil,
                             bool wantsBestResolution = false);
    void updateNativeOverlay();
    void showFatalError(const std::string& message);
    void onStage3DError(platform::NativeEvent& event);
    void onContextCreated(platform::NativeEvent& event);
    void onEnterFrame();
    void onKey(platform::NativeEvent& event);
    void onResize(platform::NativeEvent& event);
    void onMouseLeave();
    void onTouch(platform::NativeEvent& event);
    [[nodiscard]] static std::vector<std::string> touchEventTypes();
    [[nodiscard]] static double now();  // seconds of the platform clock

    using ProgramMap = std::unordered_map<std::string, std::unique_ptr<platform::Program3D>>;
    [[nodiscard]] ProgramMap* programs() const;

    platform::Stage3D* mStage3D;
    std::shared_ptr<Stage> mStage;
    RootClass mRootClass;
    std::shared_ptr<DisplayObject> mRoot;
    std::shared_ptr<Juggler> mJuggler;
    std::unique_ptr<RenderSupport> mSupport;
    std::unique_ptr<TouchProcessor> mTouchProcessor;
    int mAntiAliasing = 0;
    bool mSimulateMultitouch = false;
    bool mEnableErrorChecking = false;
    double mLastFrameTimestamp = 0.0;
    bool mLeftMouseDown = false;
    bool mShareContext = false;
    std::string mProfile;
    bool mSupportHighResolutions = false;
    std::shared_ptr<platform::Context3D> mContext;
    bool mStarted = false;
    bool mRendering = false;
    platform::Rectangle mViewPort;
    platform::Rectangle mPreviousViewPort;
    std::optional<platform::Rectangle> mClippedViewPort;
    platform::NativeStage* mNativeStage;
    std::unique_ptr<platform::NativeOverlay> mNativeOverlay;
    double mNativeStageContentScaleFactor = 1.0;

    // Native listeners, kept to remove exactly what was added.
    std::vector<std::string> mTouchEventTypes;  // the types registered at construction
    platform::NativeListenerPtr mTouchListener;
    platform::NativeListenerPtr mEnterFrameListener;
    platform::NativeListenerPtr mKeyListener;
    platform::NativeListenerPtr mResizeListener;
    platform::NativeListenerPtr mMouseLeaveListener;
    platform::NativeListenerPtr mContextCreatedListener;
    platform::NativeListenerPtr mStage3DErrorListener;
    unsigned mShareTimer = 0;
    bool mDisposed = false;

    static constexpr const char* PROGRAM_DATA_NAME = "Engine.programs";
    static Engine* sCurrent;
    static bool sHandleLostContext;
    static std::unordered_map<const platform::Stage3D*, std::shared_ptr<ContextData>> sContextData;
};

}  // namespace engine
