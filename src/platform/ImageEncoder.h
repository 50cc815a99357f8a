#pragma once

#include <string>

namespace platform {

class BitmapData;

// Bitmaps to PNG files (the headless run's screenshots).
class ImageEncoder {
public:
    ImageEncoder() = delete;

    // Writes the bitmap's RGBA bytes as a PNG at path, opaque (every alpha
    // written as 255: a screenshot shows what the window shows), through
    // OutputFile. A file that cannot be written, wholly, is a PlatformError
    // "cannot write the picture PATH: why" (PATH as a TextExcerpt); no
    // cut-off file is left and an earlier file of that name is kept.
    static void writeOpaquePng(const BitmapData& bitmap, const std::string& path);
};

}  // namespace platform
