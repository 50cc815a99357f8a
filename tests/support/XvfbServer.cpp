/*
 * Starts an X server as a child process, learns its display number through a pipe, and then acts
 * on its windows over one Xlib connection. The constructor either leaves both the process and the
 * connection ready or ends the process and throws with a reason. The window methods share that
 * connection and do nothing once end() has closed it. Requests that may hit a vanished window are
 * followed by a round trip under a handler that swallows the error.
 */
#include "support/XvfbServer.h"

#include "support/ChildProcess.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace test_support {

namespace {

constexpr std::chrono::seconds START_DEADLINE{60};  // a safety net: Xvfb reports its display at once
constexpr std::chrono::seconds END_DEADLINE{30};

// Xlib's default error handler ends the process; this one returns, so a request on a window
// already gone costs the test nothing.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// Gives poll its timeout. A time already past gives 0, because poll takes a negative timeout as
// waiting without end.
int millisecondsUntil(std::chrono::steady_clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// What the server wrote on its standard error (kept in memory).
std::string readLog(int log) {
    std::string text;
    char buffer[4096];
    // The server's output descriptors share this file's offset, which stands at the end of what it
    // wrote. Reading by explicit position starts at 0 and leaves that offset alone.
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(log, buffer, sizeof buffer, at);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
    return text;
}

// Ends the process `pid` with `signal`, waiting for it at most `deadline`,
// then kills it.
void endProcess(int pid, int signal, std::chrono::seconds deadline) {
    ::kill(pid, signal);
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        const pid_t done = ::waitpid(pid, nullptr, WNOHANG);
        // Any error but an interruption, such as no such child, also counts as ended: there is
        // nothing left to wait for.
        if (done == pid || (done < 0 && errno != EINTR)) return;
        if (millisecondsUntil(until) == 0) break;
        ::poll(nullptr, 0, 10);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace

XvfbServer::XvfbServer() {
    int ready[2];
    // Both ends close on exec, so other programs the test starts don't inherit them. The child
    // clears the flag on the write end alone, since Xvfb must write its number there.
    if (::pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("XvfbServer: no pipe");
    const int log = ::memfd_create("xvfb-log", MFD_CLOEXEC);
    mPid = ::fork();
    if (mPid == 0) {
        // The server ends with the test, whatever ends the test.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::fcntl(ready[1], F_SETFD, 0);
        if (log >= 0) {
            ::dup2(log, STDOUT_FILENO);
            ::dup2(log, STDERR_FILENO);
        }
        const std::string fd = std::to_string(ready[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen", "0",
                 "1280x1024x24", static_cast<char*>(nullptr));
        const std::string why = std::string("cannot run Xvfb: ") + std::strerror(errno) + "\n";
        (void)!::write(STDERR_FILENO, why.data(), why.size());
        ::_exit(127);
    }
    ::close(ready[1]);
    if (mPid < 0) {
        ::close(ready[0]);
        if (log >= 0) ::close(log);
        throw std::runtime_error("XvfbServer: cannot fork");
    }
    // The server writes its display number and a newline once it takes
    // connections; end of file means it ended first.
    std::string number;
    const auto until = std::chrono::steady_clock::now() + START_DEADLINE;
    for (;;) {
        pollfd readable{ready[0], POLLIN, 0};
        const int polled = ::poll(&readable, 1, millisecondsUntil(until));
        if (polled < 0 && errno == EINTR) continue;
        // 0 is the deadline passing and a negative result a real failure; both leave the loop with
        // what has been read so far.
        if (polled <= 0) break;
        char c = 0;
        const ssize_t n = ::read(ready[0], &c, 1);
        if (n < 0 && errno == EINTR) continue;
        // For display 99 the bytes are '9', '9' and a newline, which gives "99" and later the name
        // ":99".
        if (n <= 0 || c == '\n') break;
        number += c;
    }
    ::close(ready[0]);
    // Read before the process is ended and the log closed, so the exception can carry the server's
    // own words.
    const std::string serverLog = log >= 0 ? readLog(log) : "";
    if (log >= 0) ::close(log);
    if (number.empty()) {
        endProcess(mPid, SIGTERM, END_DEADLINE);
        mPid = -1;
        throw std::runtime_error("Xvfb reported no display (is the package xvfb installed? see scripts/packages.txt)\n" +
                                 serverLog);
    }
    mName = ":" + number;
    mDisplay = XOpenDisplay(mName.c_str());
    if (mDisplay == nullptr) {
        endProcess(mPid, SIGTERM, END_DEADLINE);
        mPid = -1;
        throw std::runtime_error("cannot connect to the Xvfb server on " + mName);
    }
    // From here on every top-level window mapped reaches the test as a
    // MapNotify event.
    XSelectInput(mDisplay, DefaultRootWindow(mDisplay), SubstructureNotifyMask);
    // The round trip makes sure the server has the event selection before the constructor returns;
    // a window mapped by a client started afterwards can't be missed.
    XSync(mDisplay, False);
}

XvfbServer::~XvfbServer() { end(); }

XvfbServer::Window XvfbServer::waitForMappedWindow(const ChildProcess& client, std::chrono::seconds deadline) {
    if (mDisplay == nullptr) return 0;
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        // Events Xlib has already read into its queue no longer make the socket readable, so the
        // queue is emptied before poll sleeps.
        while (XPending(mDisplay) > 0) {
            XEvent event;
            XNextEvent(mDisplay, &event);
            if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(mDisplay)) return event.xmap.window;
        }
        pollfd watched[2] = {{ConnectionNumber(mDisplay), POLLIN, 0}, {client.endDescriptor(), POLLIN, 0}};
        const int polled = ::poll(watched, 2, millisecondsUntil(until));
        if (polled < 0 && errno == EINTR) continue;
        // The client's end descriptor turning readable means no window is coming from it, so the
        // wait stops before the deadline.
        if (polled <= 0 || (watched[1].revents & POLLIN) != 0) return 0;
    }
}

void XvfbServer::syncIgnoringErrors() {
    // Errors arrive asynchronously. The sync brings them in while the ignoring handler is
    // installed, and the previous handler is back for whatever follows.
    const XErrorHandler previous = XSetErrorHandler(&ignoreError);
    XSync(mDisplay, False);
    XSetErrorHandler(previous);
}

void XvfbServer::destroyWindow(Window window) {
    if (mDisplay == nullptr) return;
    XDestroyWindow(mDisplay, window);
    syncIgnoringErrors();
}

void XvfbServer::killClient(Window window) {
    if (mDisplay == nullptr) return;
    XKillClient(mDisplay, window);
    syncIgnoringErrors();
}

void XvfbServer::sendCloseRequest(Window window) {
    if (mDisplay == nullptr) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(mDisplay, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(mDisplay, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(mDisplay, window, False, NoEventMask, &event);
    syncIgnoringErrors();
}

void XvfbServer::end() {
    // Closed while the server still runs: Xlib treats a connection lost from the other side as
    // fatal to the process.
    if (mDisplay != nullptr) {
        XCloseDisplay(mDisplay);
        mDisplay = nullptr;
    }
    if (mPid > 0) {
        endProcess(mPid, SIGTERM, END_DEADLINE);
        mPid = -1;
    }
}

void XvfbServer::failRequestOnNewConnection(const std::string& displayName) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (display == nullptr) throw std::runtime_error("cannot connect to " + displayName);
    // A window made and destroyed at once: its id names no window.
    const ::Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, gone);
    // Xlib only queues this request. Its BadWindow answer is handled during the sync below.
    XMapWindow(display, gone);
    XSync(display, False);
    XCloseDisplay(display);
}

}  // namespace test_support
