/*
 * Ends the program in two parts: "exiting" goes to the listeners, then the request is recorded for
 * exitRequested().
 */
#include "platform/NativeApplication.h"

#include "platform/NativeEvent.h"

namespace platform {

NativeApplication& NativeApplication::nativeApplication() {
    static NativeApplication instance;
    return instance;
}

void NativeApplication::exit() {
    dispatchExiting();
    mExitRequested = true;
}

void NativeApplication::dispatchExiting() {
    if (mExitingDispatched) return;
    // Set before the dispatch, so a listener that calls exit() does not start a second one.
    mExitingDispatched = true;
    NativeEvent exiting(NativeEvent::EXITING);
    dispatchEvent(exiting);
}

void NativeApplication::resetForTest() {
    mExitRequested = false;
    mExitingDispatched = false;
    removeAllEventListeners();
}

}  // namespace platform
