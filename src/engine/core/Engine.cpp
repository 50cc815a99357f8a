/*
 * Connects a display tree to a native stage and its GPU context, and runs the frame loop. The
 * constructor hooks the native events and then either adopts a live context or requests one; once
 * it is there, initialize prepares the graphics state and creates the root object. On each frame,
 * queued touches, the stage and the juggler advance before the tree is drawn. Static accessors go
 * through sCurrent, which is why the entry points switch it to their own instance before running
 * tree code. GPU programs are stored per Stage3D in a static map, outside the instance.
 */
#include "engine/core/Engine.h"

#include "engine/animation/Juggler.h"
#include "engine/core/RenderSupport.h"
#include "engine/core/StatsDisplay.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Stage.h"
#include "engine/errors/ArgumentError.h"
#include "engine/errors/Error.h"
#include "engine/errors/IllegalOperationError.h"
#include "engine/errors/MissingContextError.h"
#include "engine/events/Event.h"
#include "engine/events/KeyboardEvent.h"
#include "engine/events/ResizeEvent.h"
#include "engine/events/TouchPhase.h"
#include "engine/events/TouchProcessor.h"
#include "engine/utils/HAlign.h"
#include "engine/utils/RectangleUtil.h"
#include "engine/utils/VAlign.h"
#include "engine/utils/toInt32.h"
#include "platform/Capabilities.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Mouse.h"
#include "platform/Multitouch.h"
#include "platform/MultitouchInputMode.h"
#include "platform/NativeEvent.h"
#include "platform/NativeKeyboardEvent.h"
#include "platform/NativeMouseEvent.h"
#include "platform/NativeOverlay.h"
#include "platform/NativeStage.h"
#include "platform/NativeTextField.h"
#include "platform/NativeTouchEvent.h"
#include "platform/TimerQueue.h"
#include "platform/gpu/Context3D.h"
#include "platform/gpu/ErrorEvent.h"
#include "platform/gpu/Program3D.h"
#include "platform/gpu/Stage3D.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Not owned. The instance that last called makeCurrent; dispose clears it so that it does not
// outlive its object.
Engine* Engine::sCurrent = nullptr;
// Decides in onContextCreated whether a second context is a recovery or a fatal error.
bool Engine::sHandleLostContext = false;
std::unordered_map<const platform::Stage3D*, std::shared_ptr<Engine::ContextData>> Engine::sContextData;

namespace {

const platform::NativeStage& requireStage(const platform::NativeStage* stage, const RootClass& rootClass) {
    if (!stage) throw ArgumentError("Stage must not be null");
    if (!rootClass) throw ArgumentError("Root class must not be null");
    return *stage;
}

}  // namespace

Engine::Engine(RootClass rootClass, platform::NativeStage* stage, const platform::Rectangle* viewPort,
               platform::Stage3D* stage3D, std::string_view renderMode, std::string_view profile)
    : mStage3D(nullptr), mNativeStage(stage) {
    // Must come first: the lines below dereference the stage.
    requireStage(stage, rootClass);
    mViewPort = viewPort ? *viewPort : platform::Rectangle(0.0, 0.0, stage->stageWidth(), stage->stageHeight());
    mStage3D = stage3D ? stage3D : &stage->stage3D(0);
    makeCurrent();
    mRootClass = std::move(rootClass);
    mPreviousViewPort = platform::Rectangle();
    mStage = std::make_shared<Stage>(static_cast<int>(mViewPort.width), static_cast<int>(mViewPort.height),
                                     stage->color());
    mNativeOverlay = std::make_unique<platform::NativeOverlay>(*stage);
    mNativeStageContentScaleFactor = 1.0;
    mTouchProcessor = std::make_unique<TouchProcessor>(*mStage);
    mJuggler = std::make_shared<Juggler>();
    mProfile = profile;
    mLastFrameTimestamp = now();
    mSupport = std::make_unique<RenderSupport>();

    // A fresh entry replaces one left by an earlier instance on the same Stage3D, so its programs
    // are no longer found by name.
    auto data = std::make_shared<ContextData>();
    (*data)[PROGRAM_DATA_NAME] = std::make_shared<ProgramMap>();
    sContextData[mStage3D] = data;

    stage->setScaleMode("noScale");
    stage->setAlign("TL");

    mTouchEventTypes = touchEventTypes();
    // One listener object serves all the touch and mouse types, and it is kept because dispose
    // needs the same object to remove it.
    mTouchListener = std::make_shared<platform::NativeListener>([this](platform::NativeEvent& e) { onTouch(e); });
    for (const std::string& type : mTouchEventTypes) stage->addEventListener(type, mTouchListener);
    mEnterFrameListener = stage->addEventListener(platform::NativeEvent::ENTER_FRAME,
                                                  [this](platform::NativeEvent&) { onEnterFrame(); });
    mKeyListener = std::make_shared<platform::NativeListener>([this](platform::NativeEvent& e) { onKey(e); });
    stage->addEventListener(platform::NativeEvent::KEY_DOWN, mKeyListener);
    stage->addEventListener(platform::NativeEvent::KEY_UP, mKeyListener);
    mResizeListener =
        stage->addEventListener(platform::NativeEvent::RESIZE, [this](platform::NativeEvent& e) { onResize(e); });
    mMouseLeaveListener = stage->addEventListener(platform::NativeEvent::MOUSE_LEAVE,
                                                  [this](platform::NativeEvent&) { onMouseLeave(); });
    mContextCreatedListener = mStage3D->addEventListener(
        platform::NativeEvent::CONTEXT3D_CREATE, [this](platform::NativeEvent& e) { onContextCreated(e); }, 10);
    mStage3DErrorListener = mStage3D->addEventListener(
        platform::NativeEvent::ERROR, [this](platform::NativeEvent& e) { onStage3DError(e); }, 10);

    const std::shared_ptr<platform::Context3D>& existing = mStage3D->context3D();
    // A live context belongs to someone else. In shared mode this class does not clear, present,
    // configure or dispose it, and the owner has to call nextFrame or render.
    if (existing && existing->driverInfo() != "Disposed") {
        mShareContext = true;
        // Deferred so that the constructor returns first and the caller can still add listeners
        // for the context and root events that initialize dispatches.
        mShareTimer = platform::setTimeout(
            [this] {
                // Zero means no timer is pending; dispose relies on this when it decides whether
                // to cancel.
                mShareTimer = 0;
                initialize();
            },
            1);
    } else {
        mShareContext = false;
        // A failed request is reported on the native overlay instead of leaving the constructor as
        // an exception. The stage and overlay used for that already exist at this point.
        try {
            mStage3D->requestContext3D(renderMode, profile);
        } catch (const std::exception& e) {
            showFatalError(std::string("Context3D error: ") + e.what());
        }
    }
}

Engine::~Engine() {
    dispose();
}

double Engine::now() {
    // The platform timer counts milliseconds; frame times here are in seconds.
    return platform::getTimer() / 1000.0;
}

// --- statics -----------------------------------------------------------------

platform::Context3D* Engine::currentContext() {
    return sCurrent ? sCurrent->context() : nullptr;
}

Juggler* Engine::currentJuggler() {
    return sCurrent ? sCurrent->mJuggler.get() : nullptr;
}

double Engine::currentContentScaleFactor() {
    return sCurrent ? sCurrent->contentScaleFactor() : 1.0;
}

bool Engine::multitouchEnabled() {
    return platform::Multitouch::inputMode() == platform::MultitouchInputMode::TOUCH_POINT;
}

void Engine::setMultitouchEnabled(bool value) {
    // The constructor picks its event types from the input mode, so a later change would not reach
    // an instance that already exists.
    if (sCurrent)
        throw IllegalOperationError("'multitouchEnabled' must be set before Engine instance is created");
    platform::Multitouch::setInputMode(value ? platform::MultitouchInputMode::TOUCH_POINT
                                             : platform::MultitouchInputMode::NONE);
}

void Engine::setHandleLostContext(bool value) {
    if (sCurrent)
        throw IllegalOperationError("'handleLostContext' must be set before Engine instance is created");
    sHandleLostContext = value;
}

// --- lifecycle ---------------------------------------------------------------

void Engine::dispose() {
    // The destructor calls this again after an explicit dispose, so the second call must do
    // nothing.
    if (mDisposed) return;
    mDisposed = true;
    stop(true);
    // The pending callback captures this instance and must not fire once it is gone.
    if (mShareTimer) platform::clearTimeout(mShareTimer);
    mShareTimer = 0;

    mNativeStage->removeEventListener(platform::NativeEvent::ENTER_FRAME, mEnterFrameListener);
    mNativeStage->removeEventListener(platform::NativeEvent::KEY_DOWN, mKeyListener);
    mNativeStage->removeEventListener(platform::NativeEvent::KEY_UP, mKeyListener);
    mNativeStage->removeEventListener(platform::NativeEvent::RESIZE, mResizeListener);
    mNativeStage->removeEventListener(platform::NativeEvent::MOUSE_LEAVE, mMouseLeaveListener);
    mNativeOverlay->removeFromStage();
    mStage3D->removeEventListener(platform::NativeEvent::CONTEXT3D_CREATE, mContextCreatedListener);
    mStage3D->removeEventListener(platform::NativeEvent::ERROR, mStage3DErrorListener);
    // The types registered at construction: the input mode may have changed since.
    for (const std::string& type : mTouchEventTypes) mNativeStage->removeEventListener(type, mTouchListener);

    // Remembered because disposing the tree needs this instance to be current for a while.
    Engine* previous = sCurrent;
    makeCurrent();  // the tree's disposal reaches for this engine's stage (enter-frame registration)
    if (mStage) mStage->dispose();
    if (mSupport) mSupport->dispose();
    if (mTouchProcessor) mTouchProcessor->dispose();
    // Another current instance stays current.
    sCurrent = previous == this ? nullptr : previous;

    // A shared context is left to its owner.
    if (!mShareContext && mContext) mContext->dispose(false);
}

void Engine::makeCurrent() {
    sCurrent = this;
}

void Engine::start() {
    mStarted = mRendering = true;
    // Restarts the clock, so the time spent stopped does not arrive as one huge step in the next
    // frame.
    mLastFrameTimestamp = now();
}

// Stops time and input. Unless rendering is suspended too, onEnterFrame goes on drawing the
// unchanged tree.
void Engine::stop(bool suspendRendering) {
    mStarted = false;
    mRendering = !suspendRendering;
}

void Engine::onEnterFrame() {
    // With a shared context the owner decides when this instance draws among its other content, so
    // the automatic loop stays out.
    if (mShareContext) return;
    if (mStarted) nextFrame();
    else if (mRendering) render();
}

void Engine::nextFrame() {
    const double time = now();
    // The real time since the last frame, without an upper limit: after a pause of two seconds
    // everything advances by 2.0 at once.
    const double passedTime = time - mLastFrameTimestamp;
    mLastFrameTimestamp = time;
    advanceTime(passedTime);
    render();
}

// Touches go first, so whatever their handlers change is in place before the stage and the juggler
// advance and the frame is drawn.
void Engine::advanceTime(double passedTime) {
    makeCurrent();
    mTouchProcessor->advanceTime(passedTime);
    mStage->advanceTime(passedTime);
    mJuggler->advanceTime(passedTime);
}

bool Engine::contextValid() const {
    return mContext && !mContext->isDisposed();
}

void Engine::render() {
    // Covers both the time before the first context arrives and the time after a loss, when frames
    // go on advancing but nothing is drawn.
    if (!contextValid()) return;
    makeCurrent();
    // Unforced: the back buffer is set up again only when the viewport differs from the last one
    // applied.
    updateViewPort(false);
    // A viewport or stage without area shows nothing; it is not drawn (and
    // the projection below would divide by zero).
    if (mViewPort.width <= 0.0 || mViewPort.height <= 0.0 || mClippedViewPort->isEmpty() ||
        mStage->stageWidth() <= 0 || mStage->stageHeight() <= 0 || backBufferWidth() <= 0 ||
        backBufferHeight() <= 0)
        return;
    updateNativeOverlay();
    mSupport->nextFrame();
    // The owner of a shared context clears it; clearing here would wipe what has already been
    // drawn into the frame.
    if (!mShareContext) RenderSupport::clear(mStage->color(), 1.0);

    // Viewport pixels per stage unit: a 640 wide viewport on a 320 wide stage gives 2.
    const double scaleX = mViewPort.width / mStage->stageWidth();
    const double scaleY = mViewPort.height / mStage->stageHeight();
    // Without a depth test, later objects cover earlier ones, so the drawing order of the tree
    // decides what lies on top.
    mContext->setDepthTest(false, "always");
    mContext->setCulling("none");
    mSupport->setRenderTarget(nullptr);
    // Shows only the part of the stage inside the native window. With scale 2, a viewport x of
    // -100 starts the projection at stage x 50, and a clipped width of 480 covers 240 units from
    // there. A positive x needs no offset, since the clipped area itself begins there.
    mSupport->setOrthographicProjection(mViewPort.x < 0.0 ? -mViewPort.x / scaleX : 0.0,
                                        mViewPort.y < 0.0 ? -mViewPort.y / scaleY : 0.0,
                                        mClippedViewPort->width / scaleX, mClippedViewPort->height / scaleY);
    mStage->render(*mSupport, 1.0);
    // Draws the quads still waiting in the batch; it has to come before the draw count is read and
    // the frame is presented.
    mSupport->finishQuadBatch();
    if (mStatsDisplay) mStatsDisplay->setDrawCount(mSupport->drawCount());
    if (!mShareContext) mContext->present();
}

// --- context -----------------------------------------------------------------

void Engine::onContextCreated(platform::NativeEvent& event) {
    // An existing mContext means that this is a replacement after a loss. Without loss handling
    // the instance stops, keeps the event from further listeners and shows the error.
    if (!sHandleLostContext && mContext) {
        stop();
        event.stopImmediatePropagation();
        showFatalError("Fatal error: The application lost the device context!");
        platform::trace("[Engine] The device context was lost. "
                        "Enable 'Engine.handleLostContext' to avoid this error.");
        return;
    }
    initialize();
}

// Runs for the first context and again for each replacement. The graphics come before the root, so
// root code finds the context ready. The clock is reset last, which keeps the set-up time out of
// the first frame.
void Engine::initialize() {
    makeCurrent();
    initializeGraphicsAPI();
    initializeRoot();
    // The setter only stores its value while there is no context, so it is applied here.
    mTouchProcessor->setSimulateMultitouch(mSimulateMultitouch);
    mLastFrameTimestamp = now();
}

void Engine::initializeGraphicsAPI() {
    mContext = mStage3D->context3D();
    if (!mContext) return;
    // The setting belongs to the context, so a replacement needs it again.
    mContext->setEnableErrorChecking(mEnableErrorChecking);
    // Programs of an earlier context are dropped without disposing them.
    if (ContextData* data = contextData()) (*data)[PROGRAM_DATA_NAME] = std::make_shared<ProgramMap>();
    // Forced because a new context has no back buffer yet, even if the viewport is unchanged.
    updateViewPort(true);
    platform::trace("[Engine] Initialization complete.");
    platform::trace("[Engine] Display Driver:", mContext->driverInfo());
    // Sent after the program map is emptied and the back buffer is sized, so listeners can
    // register their programs right away.
    dispatchEventWith(Event::CONTEXT3D_CREATE, false, mContext.get());
}

void Engine::initializeRoot() {
    // The root survives a context loss and is created only once.
    if (mRoot) return;
    std::shared_ptr<DisplayObject> root = mRootClass.create();
    if (!root) throw Error("Invalid root class: " + mRootClass.name);
    mRoot = root;
    // Index 0 puts the root beneath anything already added to the stage.
    mStage->addChildAt(mRoot, 0);
    dispatchEventWith(Event::ROOT_CREATED, false, mRoot);
}

void Engine::onStage3DError(platform::NativeEvent& event) {
    const auto* error = dynamic_cast<const platform::ErrorEvent*>(&event);
    std::string message;
    // The cast yields null for an event of another type; the message below then has no detail
    // text.
    if (error && error->errorID() == platform::ErrorEvent::CONTEXT_NOT_AVAILABLE) {
        const std::string mode = platform::Capabilities::playerType() == "Desktop" ? "renderMode" : "wmode";
        message = "Context3D not available! Possible reasons: wrong " + mode + " or missing device support.";
    } else {
        message = "Stage3D error: " + (error ? error->text() : std::string());
    }
    showFatalError(message);
}

// Uses the native overlay because the message must appear even when there is no context to draw
// with. The field is placed after its text is set, since its height follows from the wrapped text.
// On an 800 wide stage a field 600 wide starts at x 100.
void Engine::showFatalError(const std::string& message) {
    auto field = std::make_shared<platform::NativeTextField>();
    platform::NativeTextField::TextFormat format;
    format.font = "Verdana";
    format.size = 12;
    format.color = 0xFFFFFF;
    format.align = "center";
    field->setDefaultTextFormat(format);
    field->setWordWrap(true);
    field->setWidth(mStage->stageWidth() * 0.75);
    field->setAutoSize("center");
    field->setText(message);
    field->x = (mStage->stageWidth() - field->width()) / 2.0;
    field->y = (mStage->stageHeight() - field->height()) / 2.0;
    field->setBackground(true);
    field->setBackgroundColor(0x440000);
    mNativeOverlay->addChild(field);
}

// Applies viewport changes to Stage3D and the back buffer. Callers force it when something other
// than the viewport changed, such as the context or the anti-aliasing.
void Engine::updateViewPort(bool forceUpdate) {
    if (!forceUpdate && mViewPort.width == mPreviousViewPort.width && mViewPort.height == mPreviousViewPort.height &&
        mViewPort.x == mPreviousViewPort.x && mViewPort.y == mPreviousViewPort.y)
        return;
    mPreviousViewPort = mViewPort;
    mClippedViewPort = RectangleUtil::intersect(
        mViewPort, platform::Rectangle(0.0, 0.0, mNativeStage->stageWidth(), mNativeStage->stageHeight()));
    // The clipped area is still computed for a shared context because render needs it, but
    // position and buffer belong to the owner.
    if (mShareContext) return;
    // Under this profile the buffer shrinks to 32 by 32 before the move and takes its real size
    // afterwards, so the old size is never combined with the new position.
    if (mProfile == "baselineConstrained") configureBackBuffer(32, 32, mAntiAliasing, false);
    mStage3D->setX(mClippedViewPort->x);
    mStage3D->setY(mClippedViewPort->y);
    configureBackBuffer(static_cast<int>(mClippedViewPort->width), static_cast<int>(mClippedViewPort->height),
                        mAntiAliasing, false, mSupportHighResolutions);
    // This native stage has no contents scale beyond 1: one stage pixel is one window pixel.
    mNativeStageContentScaleFactor = 1.0;
}

void Engine::configureBackBuffer(int width, int height, int antiAlias, bool enableDepthAndStencil,
                                 bool wantsBestResolution) {
    // Negative sizes are raised to 0 before they reach the context.
    mContext->configureBackBuffer(std::max(0, width), std::max(0, height), antiAlias, enableDepthAndStencil,
                                  wantsBestResolution);
}

void Engine::updateNativeOverlay() {
    mNativeOverlay->x = mViewPort.x;
    mNativeOverlay->y = mViewPort.y;
    // The same scale as the rendered stage, so overlay children can be placed in stage
    // coordinates. The fallback of 1 avoids dividing by zero.
    mNativeOverlay->scaleX = mStage->stageWidth() > 0 ? mViewPort.width / mStage->stageWidth() : 1.0;
    mNativeOverlay->scaleY = mStage->stageHeight() > 0 ? mViewPort.height / mStage->stageHeight() : 1.0;
}

// --- input -------------------------------------------------------------------

void Engine::onKey(platform::NativeEvent& event) {
    if (!mStarted) return;
    auto* key = dynamic_cast<platform::NativeKeyboardEvent*>(&event);
    if (!key) return;
    // The native event is translated into an engine event and broadcast through the tree. If a
    // handler prevents the default there, this is passed back to the native event below.
    KeyboardEvent keyEvent(event.type(), key->charCode(), key->keyCode(), key->keyLocation(), key->ctrlKey(),
                           key->altKey(), key->shiftKey());
    makeCurrent();
    mStage->broadcastEvent(keyEvent);
    if (keyEvent.isDefaultPrevented()) event.preventDefault();
}

void Engine::onResize(platform::NativeEvent& event) {
    (void)event;
    // Carries the size of the native window. The viewport and the stage size are not changed here;
    // a listener that wants to follow the window has to set them.
    ResizeEvent resize(ResizeEvent::RESIZE, mNativeStage->stageWidth(), mNativeStage->stageHeight());
    mStage->dispatchEvent(resize);
}

void Engine::onMouseLeave() {
    mTouchProcessor->enqueueMouseLeftStage();
}

// Touch types are used with multitouch on, and mouse types with multitouch off or a cursor
// present. A touch device with a cursor therefore gets all six.
std::vector<std::string> Engine::touchEventTypes() {
    std::vector<std::string> types;
    if (multitouchEnabled()) {
        types = {platform::NativeTouchEvent::TOUCH_BEGIN, platform::NativeTouchEvent::TOUCH_MOVE,
                 platform::NativeTouchEvent::TOUCH_END};
    }
    if (!multitouchEnabled() || platform::Mouse::supportsCursor()) {
        types.insert(types.end(), {platform::NativeMouseEvent::MOUSE_DOWN, platform::NativeMouseEvent::MOUSE_MOVE,
                                   platform::NativeMouseEvent::MOUSE_UP});
    }
    return types;
}

// Turns a mouse or touch event into one queued touch in stage coordinates. The queue is worked off
// in advanceTime, so handlers run within the frame and not at the time of the native event. Mouse
// input uses touch ID 0 and keeps the default pressure and size of 1.
void Engine::onTouch(platform::NativeEvent& event) {
    if (!mStarted) return;
    std::int32_t touchID = 0;
    double globalX = 0.0;
    double globalY = 0.0;
    double pressure = 1.0;
    double width = 1.0;
    double height = 1.0;
    TouchPhase::Kind phase = TouchPhase::Kind::Hover;
    const std::string& type = event.type();

    if (const auto* mouse = dynamic_cast<const platform::NativeMouseEvent*>(&event)) {
        globalX = mouse->stageX();
        globalY = mouse->stageY();
        // Remembered because a mouse move is a drag while the button is down and a hover
        // otherwise.
        if (type == platform::NativeMouseEvent::MOUSE_DOWN) mLeftMouseDown = true;
        else if (type == platform::NativeMouseEvent::MOUSE_UP) mLeftMouseDown = false;
    } else if (const auto* touch = dynamic_cast<const platform::NativeTouchEvent*>(&event)) {
        // The platform reports the primary finger as the mouse as well.
        if (platform::Mouse::supportsCursor() && touch->isPrimaryTouchPoint()) return;
        touchID = touch->touchPointID();
        globalX = touch->stageX();
        globalY = touch->stageY();
        pressure = touch->pressure();
        width = touch->sizeX();
        height = touch->sizeY();
    } else {
        return;
    }

    if (type == platform::NativeTouchEvent::TOUCH_BEGIN || type == platform::NativeMouseEvent::MOUSE_DOWN)
        phase = TouchPhase::Kind::Began;
    else if (type == platform::NativeTouchEvent::TOUCH_MOVE)
        phase = TouchPhase::Kind::Moved;
    else if (type == platform::NativeTouchEvent::TOUCH_END || type == platform::NativeMouseEvent::MOUSE_UP)
        phase = TouchPhase::Kind::Ended;
    else if (type == platform::NativeMouseEvent::MOUSE_MOVE)
        phase = mLeftMouseDown ? TouchPhase::Kind::Moved : TouchPhase::Kind::Hover;
    else
        return;

    // A viewport without area maps no point to the stage.
    if (mViewPort.width <= 0.0 || mViewPort.height <= 0.0) return;
    // From window to stage coordinates: with a viewport x of 100, a viewport width of 400 and a
    // stage width of 200, the window x 300 becomes 200 * 200 / 400 = 100.
    globalX = mStage->stageWidth() * (globalX - mViewPort.x) / mViewPort.width;
    globalY = mStage->stageHeight() * (globalY - mViewPort.y) / mViewPort.height;

    mTouchProcessor->enqueue(touchID, phase, globalX, globalY, pressure, width, height);
    // The cursor is still over the stage after the button is released, so the ended touch is
    // followed by a hover at the same place.
    if (type == platform::NativeMouseEvent::MOUSE_UP) mTouchProcessor->enqueue(touchID, TouchPhase::Kind::Hover, globalX, globalY);
}

// --- properties --------------------------------------------------------------

int Engine::backBufferWidth() const {
    // 0 until updateViewPort has run for the first time.
    return mClippedViewPort ? static_cast<int>(mClippedViewPort->width) : 0;
}

int Engine::backBufferHeight() const {
    return mClippedViewPort ? static_cast<int>(mClippedViewPort->height) : 0;
}

double Engine::contentScaleFactor() const {
    if (mStage->stageWidth() <= 0) return 1.0;
    // Back buffer pixels per stage unit: a viewport of 640 on a stage of 320 gives 2.
    return mViewPort.width * mNativeStageContentScaleFactor / mStage->stageWidth();
}

void Engine::setSimulateMultitouch(bool value) {
    mSimulateMultitouch = value;
    // Before the context exists the value is only stored; initialize passes it on.
    if (mContext) mTouchProcessor->setSimulateMultitouch(value);
}

void Engine::setEnableErrorChecking(bool value) {
    mEnableErrorChecking = value;
    if (mContext) mContext->setEnableErrorChecking(value);
}

void Engine::setAntiAliasing(int value) {
    if (mAntiAliasing == value) return;
    mAntiAliasing = value;
    // Forced because the viewport itself has not changed. Without a valid context the stored value
    // waits for the next back buffer set-up.
    if (contextValid()) updateViewPort(true);
}

void Engine::setSupportHighResolutions(bool value) {
    if (mSupportHighResolutions == value) return;
    mSupportHighResolutions = value;
    if (contextValid()) updateViewPort(true);
}

void Engine::setTouchProcessor(std::unique_ptr<TouchProcessor> value) {
    if (!value) throw ArgumentError("Touch processor cannot be null");
    if (value.get() == mTouchProcessor.get()) return;
    // The old processor is disposed while still owned; the move then destroys it.
    mTouchProcessor->dispose();
    mTouchProcessor = std::move(value);
}

// --- statistics overlay -------------------------------------------------------

bool Engine::showStats() const {
    // The display object is kept while hidden, so having a parent is what counts as shown.
    return mStatsDisplay && mStatsDisplay->parent();
}

void Engine::setShowStats(bool value) {
    if (value == showStats()) return;
    if (value) {
        // A display that was hidden comes back with its earlier position and scale; only the first
        // call creates one.
        if (mStatsDisplay) mStage->addChild(mStatsDisplay);
        else showStatsAt();
    } else {
        // The display exists here: value is false and differs from showStats, so it is currently
        // shown.
        mStatsDisplay->removeFromParent();
    }
}

void Engine::showStatsAt(std::string_view hAlign, std::string_view vAlign, double scale) {
    if (!mContext) {
        // Once the root exists, show it with the same arguments; the listener removes itself.
        auto self = std::make_shared<const EventListener*>(nullptr);
        // The alignments are copied into strings because the views may no longer be valid when the
        // event arrives.
        EventListenerPtr listener =
            makeListener([this, h = std::string(hAlign), v = std::string(vAlign), scale, self] {
                const auto it = std::find_if(mShowStatsListeners.begin(), mShowStatsListeners.end(),
                                             [&](const EventListenerPtr& l) { return l.get() == *self; });
                if (it != mShowStatsListeners.end()) {
                    // A copy, because erasing the list entry would otherwise leave nothing to pass
                    // to removeEventListener.
                    const EventListenerPtr keep = *it;
                    mShowStatsListeners.erase(it);
                    removeEventListener(Event::ROOT_CREATED, keep);
                }
                showStatsAt(h, v, scale);
            });
        *self = listener.get();
        mShowStatsListeners.push_back(listener);
        addEventListener(Event::ROOT_CREATED, listener);
        return;
    }
    if (!mStatsDisplay) {
        mStatsDisplay = std::make_shared<StatsDisplay>();
        // Lets touches pass through to the content beneath the statistics.
        mStatsDisplay->setTouchable(false);
        mStage->addChild(mStatsDisplay);
    }
    // The scale is set before the alignment, which subtracts the display's width and height.
    mStatsDisplay->setScaleX(scale);
    mStatsDisplay->setScaleY(scale);

    const double stageWidth = mStage->stageWidth();
    const double stageHeight = mStage->stageHeight();
    // Any value other than left or right centres the display, converted to an integer to avoid
    // half pixels. On a 320 wide stage a display 50 wide sits at 270 when right aligned and at 135
    // when centred.
    if (hAlign == HAlign::LEFT) mStatsDisplay->setX(0);
    else if (hAlign == HAlign::RIGHT) mStatsDisplay->setX(stageWidth - mStatsDisplay->width());
    else mStatsDisplay->setX(toInt32((stageWidth - mStatsDisplay->width()) / 2));
    if (vAlign == VAlign::TOP) mStatsDisplay->setY(0);
    else if (vAlign == VAlign::BOTTOM) mStatsDisplay->setY(stageHeight - mStatsDisplay->height());
    else mStatsDisplay->setY(toInt32((stageHeight - mStatsDisplay->height()) / 2));
}

// --- programs ----------------------------------------------------------------

Engine::ContextData* Engine::contextData() const {
    const auto it = sContextData.find(mStage3D);
    return it == sContextData.end() ? nullptr : it->second.get();
}

// Null when the Stage3D has no data, when the data has no program entry, or when that entry holds
// another type: this form of any_cast returns null instead of throwing.
Engine::ProgramMap* Engine::programs() const {
    ContextData* data = contextData();
    if (!data) return nullptr;
    const auto it = data->find(PROGRAM_DATA_NAME);
    if (it == data->end()) return nullptr;
    const auto* map = std::any_cast<std::shared_ptr<ProgramMap>>(&it->second);
    return map ? map->get() : nullptr;
}

// An earlier program of the same name is disposed before the new one is built, so pointers to it
// become invalid, and a failed upload leaves the name unregistered. The registry owns the new
// program.
platform::Program3D* Engine::registerProgram(const std::string& name, std::span<const std::uint8_t> vertexProgram,
                                             std::span<const std::uint8_t> fragmentProgram) {
    // Checked before anything is disposed: without a context the registry stays as it is.
    if (!contextValid()) throw MissingContextError("Engine context is missing");
    deleteProgram(name);
    auto program = std::make_unique<platform::Program3D>(mContext->createProgram());
    try {
        program->upload(vertexProgram, fragmentProgram);
    } catch (...) {
        // The program is not in the registry yet, so its GPU resource is released here before the
        // error goes on to the caller.
        program->dispose();
        throw;
    }
    ProgramMap* map = programs();
    if (!map) throw MissingContextError("Engine context is missing");
    // Taken before the move empties the unique_ptr. It stays usable until the name is deleted or
    // registered again, or a new context replaces the map.
    platform::Program3D* result = program.get();
    (*map)[name] = std::move(program);
    return result;
}

platform::Program3D* Engine::registerProgramFromSource(const std::string& name, std::string_view vertexProgram,
                                                       std::string_view fragmentProgram) {
    if (!contextValid()) throw MissingContextError("Engine context is missing");
    // As in registerProgram, the old program is gone before the new source is assembled, so an
    // assembly error leaves the name free.
    deleteProgram(name);
    std::unique_ptr<platform::Program3D> program = RenderSupport::assembleShader(vertexProgram, fragmentProgram);
    ProgramMap* map = programs();
    if (!map) throw MissingContextError("Engine context is missing");
    platform::Program3D* result = program.get();
    (*map)[name] = std::move(program);
    return result;
}

void Engine::deleteProgram(const std::string& name) {
    ProgramMap* map = programs();
    if (!map) return;
    const auto it = map->find(name);
    if (it == map->end()) return;
    // Disposed explicitly before the entry is erased. Unknown names are ignored, which lets the
    // register methods call this without a check.
    if (it->second) it->second->dispose();
    map->erase(it);
}

// The pointer is borrowed from the registry and must not be deleted by the caller; null means the
// name is unknown.
platform::Program3D* Engine::getProgram(const std::string& name) const {
    ProgramMap* map = programs();
    if (!map) return nullptr;
    const auto it = map->find(name);
    return it == map->end() ? nullptr : it->second.get();
}

bool Engine::hasProgram(const std::string& name) const {
    ProgramMap* map = programs();
    return map && map->contains(name);
}

}  // namespace engine
