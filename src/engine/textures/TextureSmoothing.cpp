/*
 * Blocks construction and checks smoothing names by comparing their text, not their pointers, with
 * the three constants.
 */
#include "engine/textures/TextureSmoothing.h"

#include "engine/errors/AbstractClassError.h"

namespace engine {

TextureSmoothing::TextureSmoothing() {
    throw AbstractClassError();
}

bool TextureSmoothing::isValid(std::string_view smoothing) {
    return smoothing == NONE || smoothing == BILINEAR || smoothing == TRILINEAR;
}

}  // namespace engine
