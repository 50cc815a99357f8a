// Compressed-texture (ATF) headers.
#include "engine/textures/AtfData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    try {
        const engine::AtfData atf(std::move(bytes));
        // An accepted header must give both sides from 1 to 32768. abort() throws nothing, so the
        // handler below cannot swallow a broken bound and the process ends.
        if (atf.width() < 1 || atf.height() < 1 || atf.width() > 32768 || atf.height() > 32768) std::abort();
    } catch (const std::exception&) {
        // Refused with a clear error: expected.
    }
    return 0;
}
