#pragma once

#include "platform/NativeEventDispatcher.h"

namespace platform {

// The application object. It dispatches "activate" and "deactivate" (the same
// moments as the native stage) and "exiting" once, when the program is about
// to end (the window was closed or exit() was called).
class NativeApplication : public NativeEventDispatcher {
public:
    [[nodiscard]] static NativeApplication& nativeApplication();

    // Asks the frame loop to end after the current frame; "exiting" is
    // dispatched first.
    void exit();
    [[nodiscard]] bool exitRequested() const { return mExitRequested; }

    // Dispatches "exiting" unless that already happened since the last
    // resetForTest().
    void dispatchExiting();

    // Forgets the exit request, the "exiting" delivery and every listener
    // (test set-up).
    void resetForTest();

private:
    NativeApplication() = default;

    bool mExitRequested = false;
    bool mExitingDispatched = false;
};

}  // namespace platform
