#pragma once

#include <memory>

namespace platform {

class AudioBackend;

// One sound loaded into a back end, freed there when the last owner lets go.
// A Sound and every channel playing it share it, so the data outlive the
// plays, and it keeps its own back end alive: a sample made before the back
// end was replaced frees itself in the back end it came from.
class AudioSample {
public:
    AudioSample(std::shared_ptr<AudioBackend> backend, int id);
    ~AudioSample();
    AudioSample(const AudioSample&) = delete;
    AudioSample& operator=(const AudioSample&) = delete;

    [[nodiscard]] AudioBackend& backend() const { return *mBackend; }
    [[nodiscard]] const std::shared_ptr<AudioBackend>& backendPtr() const { return mBackend; }
    [[nodiscard]] int id() const { return mId; }

private:
    std::shared_ptr<AudioBackend> mBackend;
    int mId;
};

}  // namespace platform
