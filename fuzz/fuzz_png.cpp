// Encoded images (PNG, JPEG) through the decoder the textures use.
#include "platform/ImageDecoder.h"
#include "platform/PlatformError.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const platform::BitmapData bitmap = platform::ImageDecoder::decode(std::span(data, size), "fuzz input");
        if (bitmap.width() < 1 || bitmap.width() > platform::ImageDecoder::MAX_SIDE) std::abort();
    } catch (const platform::PlatformError&) {
        // Refused with a clear error: expected.
    }
    return 0;
}
