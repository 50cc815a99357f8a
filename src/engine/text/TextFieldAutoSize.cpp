/*
 * Constructing this class throws AbstractClassError, so no instance can exist.
 */
#include "engine/text/TextFieldAutoSize.h"

#include "engine/errors/AbstractClassError.h"

namespace engine {

TextFieldAutoSize::TextFieldAutoSize() {
    throw AbstractClassError();
}

}  // namespace engine
