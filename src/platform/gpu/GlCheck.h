#pragma once

// Every GL call of the GPU layer goes through LUMIVA_GL (or is followed by
// LUMIVA_GL_CHECK when it returns a value). In builds without NDEBUG the
// macros read glGetError and turn any error into a GpuError naming the call
// and the place, so a misuse shows where it happened, not frames later.

namespace platform {

// Throws GpuError when GL has recorded an error; clears every pending flag.
void checkGlError(const char* call, const char* file, int line);

}  // namespace platform

#ifdef NDEBUG
#define LUMIVA_GL(call) \
    do {                \
        call;           \
    } while (0)
#define LUMIVA_GL_CHECK(what) \
    do {                      \
    } while (0)
#else
#define LUMIVA_GL(call)                                     \
    do {                                                    \
        call;                                               \
        ::platform::checkGlError(#call, __FILE__, __LINE__); \
    } while (0)
#define LUMIVA_GL_CHECK(what) ::platform::checkGlError(what, __FILE__, __LINE__)
#endif
