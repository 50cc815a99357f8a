#pragma once

#include "platform/NativeEvent.h"

#include <string>

namespace platform {

// "error" event of a platform object that failed asynchronously, such as a
// Stage3D whose context request could not be met. errorID is the failure's
// number, by which the engine tells it apart (CONTEXT_NOT_AVAILABLE, 3702: no
// GPU context available), text the explanation.
class ErrorEvent : public NativeEvent {
public:
    static constexpr int CONTEXT_NOT_AVAILABLE = 3702;

    ErrorEvent(std::string type, int errorID, std::string text);

    [[nodiscard]] int errorID() const { return mErrorID; }
    [[nodiscard]] const std::string& text() const { return mText; }

private:
    int mErrorID;
    std::string mText;
};

}  // namespace platform
