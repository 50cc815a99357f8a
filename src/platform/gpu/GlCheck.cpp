/*
 * Turns pending GL error flags into one GpuError whose text names the first error, the call, the
 * place and any further errors. With no flag set it returns without building a string.
 */
#include "platform/gpu/GlCheck.h"

#include "platform/gpu/GpuError.h"

#include <GLES2/gl2.h>

#include <string>

namespace platform {

namespace {

const char* errorName(GLenum error) {
    switch (error) {
        case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
        default: return "unknown GL error";
    }
}

}  // namespace

void checkGlError(const char* call, const char* file, int line) {
    GLenum error = glGetError();
    if (error == GL_NO_ERROR) return;
    // The first error goes into the text before the loop below reuses the variable. That loop
    // stops after eight more reads, so it ends even if GL keeps reporting errors.
    std::string message = std::string(errorName(error)) + " after " + call + " (" + file + ":" + std::to_string(line) + ")";
    // GL keeps one flag per kind; drain them so the next check starts clean.
    for (int i = 0; i < 8 && (error = glGetError()) != GL_NO_ERROR; ++i) message += std::string(", ") + errorName(error);
    throw GpuError(message);
}

}  // namespace platform
