#pragma once

namespace platform {

// How loud a sound channel plays: volume from 0 (silent) to 1 (as recorded).
// Values outside that range are clamped when the transform is applied.
class SoundTransform {
public:
    explicit SoundTransform(double volume = 1.0) : volume(volume) {}

    double volume;
};

}  // namespace platform
