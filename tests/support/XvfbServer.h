#pragma once

#include <chrono>
#include <string>

struct _XDisplay;

namespace test_support {

class ChildProcess;

// A private X server (Xvfb) for one test, on a display number it picks and
// reports itself (-displayfd), so tests never guess a free number or wait a
// fixed time for it. The test holds a connection of its own that watches
// top-level windows being mapped, and through which it acts on them as
// another program of the session would. No TCP; clients of any local user
// may connect (the server is started without an authority file).
//
// std::runtime_error when Xvfb cannot be found or started: install the
// package xvfb (scripts/packages.txt).
class XvfbServer {
public:
    using Window = unsigned long;  // an X resource id

    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // The display's name, ":N", for DISPLAY.
    [[nodiscard]] const std::string& name() const { return mName; }

    // The next top-level window mapped on the display, once `client` has
    // mapped it; 0 when the client ended first or the deadline (a safety
    // net) passed.
    [[nodiscard]] Window waitForMappedWindow(const ChildProcess& client, std::chrono::seconds deadline);

    // As another client of the display: destroys the window; makes the
    // server close the connection of the client that made it (XKillClient);
    // asks the window's client to close it, as a window manager does
    // (a WM_DELETE_WINDOW client message).
    void destroyWindow(Window window);
    void killClient(Window window);
    void sendCloseRequest(Window window);

    // The server ends (SIGTERM), the test's own connection closed first.
    void end();

    // Opens a connection of its own to `displayName` and makes a request
    // that fails (a window that does not exist is mapped), waiting for its
    // answer: the process's Xlib error handler then runs. For a child
    // process; returns only when that handler returns.
    static void failRequestOnNewConnection(const std::string& displayName);

private:
    // Waits until the server has answered every request so far; errors
    // (a window already gone) are expected and ignored.
    void syncIgnoringErrors();

    std::string mName;
    int mPid = -1;
    _XDisplay* mDisplay = nullptr;  // the test's connection
};

}  // namespace test_support
