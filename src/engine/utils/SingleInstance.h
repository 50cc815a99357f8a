#pragma once

#include "engine/errors/Error.h"

#include <string>
#include <string_view>

namespace engine {

// The one-instance guard of the shell's singletons. T derives from
// SingleInstance<T> and passes itself and its name: T::INSTANCE (not owned)
// points at the T being built and is cleared when that T goes; building a
// second T while the first lives throws "Call <name>.INSTANCE instead of
// creating a new instance!". List it after T's display base, so INSTANCE is
// set once that base is built and cleared before it is torn down.
template <class T>
class SingleInstance {
public:
    static inline T* INSTANCE = nullptr;

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

protected:
    SingleInstance(T* self, std::string_view name) : mSelf(self) {
        if (INSTANCE != nullptr) {
            throw Error("Call " + std::string(name) + ".INSTANCE instead of creating a new instance!");
        }
        INSTANCE = self;
    }
    ~SingleInstance() {
        if (INSTANCE == mSelf) INSTANCE = nullptr;
    }

private:
    T* mSelf;  // the instance this guard registered; compared, never used
};

}  // namespace engine
