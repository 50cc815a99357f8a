/*
 * Builds the event by moving type into the NativeEvent base and text into its own member.
 */
#include "platform/gpu/ErrorEvent.h"

#include <utility>

namespace platform {

ErrorEvent::ErrorEvent(std::string type, int errorID, std::string text)
    : NativeEvent(std::move(type)), mErrorID(errorID), mText(std::move(text)) {}

}  // namespace platform
