/*
 * Hands out one GPU context at a time and replaces it on request or after a loss. Both paths meet
 * in a zero-delay timer, whose id doubles as the "request pending" flag, so at most one delivery
 * is outstanding. Delivery disposes the old context, creates the next with the stored profile,
 * gives it the stored origin and then tells the listeners. Positions may be set before a context
 * exists, since they are kept here and applied to each new one.
 */
#include "platform/gpu/Stage3D.h"

#include "platform/NativeEvent.h"
#include "platform/NativeStage.h"
#include "platform/TimerQueue.h"
#include "platform/gpu/Context3D.h"
#include "platform/gpu/Context3DProfile.h"
#include "platform/gpu/Context3DRenderMode.h"
#include "platform/gpu/ErrorEvent.h"
#include "platform/gpu/GpuError.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

bool isKnownProfile(std::string_view profile) {
    static constexpr const char* PROFILES[] = {
        Context3DProfile::BASELINE_CONSTRAINED, Context3DProfile::BASELINE, Context3DProfile::BASELINE_EXTENDED,
        Context3DProfile::STANDARD_CONSTRAINED, Context3DProfile::STANDARD, Context3DProfile::STANDARD_EXTENDED,
    };
    return std::any_of(std::begin(PROFILES), std::end(PROFILES), [&](const char* p) { return profile == p; });
}

bool isBaselineProfile(std::string_view profile) {
    return profile == Context3DProfile::BASELINE_CONSTRAINED || profile == Context3DProfile::BASELINE ||
           profile == Context3DProfile::BASELINE_EXTENDED;
}

// Whole pixels, truncated; NaN and huge values are clamped before converting.
int toPixels(double value) {
    // std::clamp would pass NaN through, and converting NaN to int is undefined. The bounds are
    // 2^30 either way, which fit a 32-bit int; -3.7 becomes -3.
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp(value, -1073741824.0, 1073741824.0));
}

}  // namespace

Stage3D::Stage3D(NativeStage& stage) : mStage(stage) {}

Stage3D::~Stage3D() {
    // The timer's callback holds a bare this, so it must not outlive the object.
    if (mPendingTimer != 0) clearTimeout(mPendingTimer);
    if (mContext) mContext->dispose();
}

void Stage3D::requestContext3D(std::string_view renderMode, std::string_view profile) {
    if (renderMode != Context3DRenderMode::AUTO && renderMode != Context3DRenderMode::SOFTWARE) {
        throw GpuError("requestContext3D: unknown render mode \"" + std::string(renderMode) + "\"");
    }
    if (!isKnownProfile(profile)) throw GpuError("requestContext3D: unknown profile \"" + std::string(profile) + "\"");
    // The names are checked first, so a bad one throws even while a request is pending. A valid
    // second request changes nothing: the first one's profile is kept.
    if (mPendingTimer != 0) return;
    mProfile = profile;
    schedule();
}

void Stage3D::schedule() {
    mPendingTimer = setTimeout(
        [this] {
            // Cleared before delivery, so a listener that calls requestContext3D from the event
            // starts a new request instead of being ignored.
            mPendingTimer = 0;
            deliver();
        },
        0);
}

void Stage3D::deliver() {
    // Tested before the old context is disposed, so asking for a standard profile raises the error
    // event and leaves a working context in place.
    if (!isBaselineProfile(mProfile)) {
        ErrorEvent error(NativeEvent::ERROR, ErrorEvent::CONTEXT_NOT_AVAILABLE,
                         "Context3D not available: the OpenGL ES 2.0 layer has no \"" + mProfile + "\" profile");
        dispatchEvent(error);
        return;
    }
    if (mContext) mContext->dispose();
    std::shared_ptr<Context3D> context = Context3D::create(mStage, mProfile);
    if (!context) {
        ErrorEvent error(NativeEvent::ERROR, ErrorEvent::CONTEXT_NOT_AVAILABLE,
                         std::string("Context3D not available: ") + SDL_GetError());
        dispatchEvent(error);
        return;
    }
    mContext = std::move(context);
    // Comes before the event, so listeners find the new context already at its position.
    applyOrigin();
    NativeEvent created(NativeEvent::CONTEXT3D_CREATE);
    dispatchEvent(created);
}

void Stage3D::setX(double x) {
    mX = x;
    applyOrigin();
}

void Stage3D::setY(double y) {
    mY = y;
    applyOrigin();
}

void Stage3D::applyOrigin() {
    if (mContext) mContext->setBackBufferOrigin(toPixels(mX), toPixels(mY));
}

void Stage3D::simulateContextLoss() {
    if (!mContext || mContext->isDisposed()) return;
    mContext->lose();
    // The successor reuses the last requested profile. If a request is already waiting, its
    // delivery replaces the lost context.
    if (mPendingTimer == 0) schedule();
}

}  // namespace platform
