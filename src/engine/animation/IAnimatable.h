#pragma once

namespace engine {

// Anything a juggler advances once a frame.
class IAnimatable {
public:
    virtual ~IAnimatable() = default;

    // time: seconds since the previous step.
    virtual void advanceTime(double time) = 0;
};

}  // namespace engine
