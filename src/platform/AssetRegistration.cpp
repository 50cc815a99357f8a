/*
 * Wraps the pointer and size in a span without copying, so the bytes must outlive the registry
 * entry.
 */
#include "platform/AssetRegistration.h"

#include "platform/Assets.h"

#include <cstddef>
#include <cstdint>

namespace platform {

void registerEmbeddedAsset(const char* name, const void* bytes, unsigned long long size) {
    Assets::add(name, Assets::Bytes(static_cast<const std::uint8_t*>(bytes), static_cast<std::size_t>(size)));
}

}  // namespace platform
