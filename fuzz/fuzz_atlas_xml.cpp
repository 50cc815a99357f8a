// Texture atlas documents, read against a small texture on the headless GPU.
#include "engine/textures/Texture.h"
#include "engine/textures/TextureAtlas.h"
#include "support/EngineHarness.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static test_support::EngineHarness harness;  // the GPU context, for the process
    static const std::shared_ptr<engine::Texture> texture = engine::Texture::empty(64, 64);
    try {
        engine::TextureAtlas atlas(texture, std::string_view(reinterpret_cast<const char*>(data), size));
        (void)atlas.getNames();
    } catch (const std::exception&) {
        // Refused with a clear error: expected.
    }
    return 0;
}
