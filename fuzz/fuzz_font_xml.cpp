// Bitmap font documents, read against a small texture on the headless GPU.
#include "engine/text/BitmapFont.h"
#include "support/BoxFont.h"
#include "support/EngineHarness.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static test_support::EngineHarness harness;  // the GPU context, for the process
    static const std::shared_ptr<engine::Texture> texture = test_support::boxFontTexture();
    try {
        engine::BitmapFont font(texture, std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
        // Refused with a clear error: expected.
    }
    return 0;
}
