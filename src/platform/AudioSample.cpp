/*
 * Unloads the sample on destruction. The destructor body runs before mBackend is released, so the
 * back end still exists for the call.
 */
#include "platform/AudioSample.h"

#include "platform/AudioBackend.h"

#include <utility>

namespace platform {

AudioSample::AudioSample(std::shared_ptr<AudioBackend> backend, int id) : mBackend(std::move(backend)), mId(id) {}

AudioSample::~AudioSample() {
    if (mBackend) mBackend->unload(mId);
}

}  // namespace platform
