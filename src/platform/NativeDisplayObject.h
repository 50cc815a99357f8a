#pragma once

#include "platform/BitmapData.h"

namespace platform {

// Something the native overlay shows: a picture placed in overlay units.
// (x, y) is where the object's origin lands; the origin sits at
// (originX(), originY()) inside its picture (0, 0 for a top-left origin).
class NativeDisplayObject {
public:
    NativeDisplayObject() = default;
    NativeDisplayObject(const NativeDisplayObject&) = delete;
    NativeDisplayObject& operator=(const NativeDisplayObject&) = delete;
    virtual ~NativeDisplayObject() = default;

    // The picture as it looks now (straight alpha); valid until the next call.
    [[nodiscard]] virtual const BitmapData& bitmap() const = 0;
    [[nodiscard]] virtual double originX() const { return 0.0; }
    [[nodiscard]] virtual double originY() const { return 0.0; }

    double x = 0.0;
    double y = 0.0;
};

}  // namespace platform
