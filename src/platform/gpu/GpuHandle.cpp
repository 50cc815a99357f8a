/*
 * Carries a GL name together with a weak link to its context, and passes both on by move.
 * Releasing the GL object is left to the wrapper, which asks liveContext() first and calls reset()
 * afterwards.
 */
#include "platform/gpu/GpuHandle.h"

#include "platform/gpu/Context3D.h"

#include <utility>

namespace platform {

GpuHandle::GpuHandle(std::weak_ptr<Context3D> context, std::uint64_t serial, unsigned id)
    : mContext(std::move(context)), mSerial(serial), mId(id) {}

GpuHandle::GpuHandle(GpuHandle&& other) noexcept
    : mContext(std::move(other.mContext)), mSerial(other.mSerial), mId(other.mId) {
    // The id and serial were only copied, so without this both handles would name the same object
    // and it could be released twice.
    other.reset();
}

GpuHandle& GpuHandle::operator=(GpuHandle&& other) noexcept {
    if (this != &other) {
        mContext = std::move(other.mContext);
        mSerial = other.mSerial;
        mId = other.mId;
        other.reset();
    }
    return *this;
}

std::shared_ptr<Context3D> GpuHandle::liveContext() const {
    if (mId == 0) return nullptr;
    std::shared_ptr<Context3D> context = mContext.lock();
    if (!context || context->isDisposed()) return nullptr;
    return context;
}

void GpuHandle::reset() {
    mContext.reset();
    mSerial = 0;
    mId = 0;
}

}  // namespace platform
