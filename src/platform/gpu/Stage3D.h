#pragma once

#include "platform/NativeEventDispatcher.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Context3D;
class NativeStage;

// The GPU layer of the native stage: it hands out the Context3D the engine
// draws with.
//
// requestContext3D never answers inside the call: the context is made at the
// next timer pass of the frame loop (a zero-delay timer), then announced with
// "context3DCreate" (a NativeEvent; listeners run highest priority first, so
// the engine's priority-10 handler runs before the batches' priority-0 ones,
// and any of them may stop the event for those after it). A request that
// cannot be met ends in an "error" ErrorEvent (3702) instead; unknown mode or
// profile names throw GpuError at once.
//
// Loss: simulateContextLoss (for tests) does what a device reset does: the
// context's GPU objects and GL context are gone and its driverInfo reads
// "Disposed"; a new context follows at the next timer pass with another
// "context3DCreate". Holders of the old context see the loss through it.
//
// The Stage3D must go before the native stage; it disposes its context.
class Stage3D : public NativeEventDispatcher {
public:
    explicit Stage3D(NativeStage& stage);
    ~Stage3D() override;

    // Render mode "auto" or "software" (Context3DRenderMode), profile one of
    // Context3DProfile. A request while one is pending is ignored; a request
    // while a context exists replaces it (the old one is disposed).
    void requestContext3D(std::string_view renderMode = "auto", std::string_view profile = "baseline");
    // The current context (possibly a lost one until its successor arrives), or null.
    [[nodiscard]] const std::shared_ptr<Context3D>& context3D() const { return mContext; }
    [[nodiscard]] bool requestPending() const { return mPendingTimer != 0; }

    // Where the back buffer's top-left corner sits in the window, in pixels.
    [[nodiscard]] double x() const { return mX; }
    [[nodiscard]] double y() const { return mY; }
    void setX(double x);
    void setY(double y);

    // Loses the current context as a device reset would (see above). Nothing
    // happens without a live context.
    void simulateContextLoss();

private:
    void schedule();
    void deliver();
    void applyOrigin();

    NativeStage& mStage;
    std::shared_ptr<Context3D> mContext;
    std::string mProfile;
    unsigned mPendingTimer = 0;
    double mX = 0.0;
    double mY = 0.0;
};

}  // namespace platform
