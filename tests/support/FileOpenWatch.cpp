/*
 * Watches one file through inotify and waits until it is opened, the child ends or time runs out.
 * The constructor sets the watch, so opens made before waitForOpen() are queued and still found.
 * Once an open has been seen the answer stays true for later calls.
 */
#include "support/FileOpenWatch.h"

#include "support/ChildProcess.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace test_support {

FileOpenWatch::FileOpenWatch(const std::filesystem::path& file) {
    mInotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (mInotify < 0) throw std::runtime_error(std::string("inotify_init1: ") + std::strerror(errno));
    if (::inotify_add_watch(mInotify, file.c_str(), IN_OPEN) < 0) {
        // Saved at once, because close() may change errno before the message is built.
        const int error = errno;
        ::close(mInotify);
        throw std::runtime_error("cannot watch " + file.string() + ": " + std::strerror(error));
    }
}

FileOpenWatch::~FileOpenWatch() { ::close(mInotify); }

bool FileOpenWatch::waitForOpen(const ChildProcess& process, std::chrono::seconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!mOpened) {
        alignas(inotify_event) char events[4096];
        const ssize_t n = ::read(mInotify, events, sizeof events);
        if (n > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if ((event->mask & IN_OPEN) != 0) mOpened = true;
                // Records vary in length: a fixed header followed by len bytes of name, so the
                // next one starts after both.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
            continue;
        }
        // EAGAIN means the non-blocking queue is empty, which leads on to poll().
        if (n < 0 && errno != EAGAIN && errno != EINTR) break;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd watched[2] = {{mInotify, POLLIN, 0}, {process.endDescriptor(), POLLIN, 0}};
        const int polled = ::poll(watched, 2, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) break;
        // The child's end stops the wait only when no event is pending; an open made just before
        // it exited is still read in the next round.
        if ((watched[0].revents & POLLIN) == 0 && (watched[1].revents & POLLIN) != 0) break;
    }
    return mOpened;
}

}  // namespace test_support
