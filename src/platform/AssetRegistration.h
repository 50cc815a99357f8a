#pragma once

#include "platform/Assets.h"

#include <cstddef>
#include <cstdint>

namespace platform {

// What the generated code of an embedded file holds (cmake/Embed.cmake): its
// constructor registers the file with Assets during static initialisation,
// before main runs.
struct AssetRegistration {
    AssetRegistration(const char* name, const void* bytes, std::size_t size) {
        Assets::add(name, Assets::Bytes(static_cast<const std::uint8_t*>(bytes), size));
    }
};

}  // namespace platform
