#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// A growable byte buffer for embedded data: numbers written big-endian (most
// significant byte first) and the whole buffer inflated in place from a zlib
// stream (RFC 1950).
class ByteArray {
public:
    ByteArray() = default;

    void writeUnsignedInt(std::uint32_t value);
    void writeBytes(std::span<const std::uint8_t> bytes);
    // Replaces the content by its inflated form. A buffer that is not one
    // complete zlib stream (bytes after its end are allowed, as the padding
    // of data stored in whole words) is a PlatformError "Invalid zlib data:
    // <reason>"; the content is then unchanged.
    void uncompress();

    [[nodiscard]] std::size_t length() const { return mBytes.size(); }
    [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return mBytes; }

private:
    std::vector<std::uint8_t> mBytes;
};

}  // namespace platform
