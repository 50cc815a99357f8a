/*
 * Stores an event's type and ignores preventDefault() on an event not made cancelable.
 */
#include "platform/NativeEvent.h"

#include <utility>

namespace platform {

NativeEvent::NativeEvent(std::string type, bool cancelable)
    : mType(std::move(type)), mCancelable(cancelable) {}

void NativeEvent::preventDefault() {
    if (mCancelable) mDefaultPrevented = true;
}

}  // namespace platform
