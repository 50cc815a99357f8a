#pragma once

namespace platform {

class BitmapData;

// A filter the platform's text renderer applies to rendered text (a glow, a
// shadow): it changes the pixels of the bitmap the text was drawn into.
class BitmapFilter {
public:
    virtual ~BitmapFilter() = default;

    virtual void apply(BitmapData& bitmap) const = 0;
};

}  // namespace platform
