/*
 * Spreads numbered pieces of work over forked processes and returns their texts in piece order.
 * Each worker sends one record per piece through its own pipe; the parent gathers the raw bytes of
 * all pipes until they end, waits for the processes, and only then splits the bytes into records.
 * With one job or fewer, the pieces run in the calling process instead. In a worker, whatever the
 * work changes in memory is lost: only its text comes back.
 */
#include "WorkerPool.h"

#include "LevelRun.h"

#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>

namespace level_runner {

namespace {

// One piece's answer on the pipe: a kind byte, the piece index and the text
// length (native order: the reader is the writer's parent), then the text.
constexpr char RESULT = 'R';
constexpr char FAILURE = 'E';

// A pipe may take only part of the data or be interrupted by a signal, so this goes on from where
// the last write stopped.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The fields are copied one after another without padding, as readRecords expects: a two-character
// text makes a 9-byte header and 11 bytes in all.
bool sendRecord(int fd, char kind, int index, const std::string& text) {
    const auto length = static_cast<std::uint32_t>(text.size());
    const auto piece = static_cast<std::int32_t>(index);
    char header[1 + sizeof piece + sizeof length];
    header[0] = kind;
    std::memcpy(header + 1, &piece, sizeof piece);
    std::memcpy(header + 1 + sizeof piece, &length, sizeof length);
    return writeAll(fd, header, sizeof header) && writeAll(fd, text.data(), text.size());
}

// The worker's life after the fork: its pieces, then _exit, so that nothing
// of the parent (buffered output, test frameworks, static destructors) runs
// twice.
[[noreturn]] void workerMain(int fd, int first, int step, int count, const std::function<std::string(int)>& work) {
    // Pieces are dealt out in turn: with 4 workers and 10 pieces, the worker with first = 1 does
    // 1, 5 and 9.
    int status = 0;
    for (int i = first; i < count; i += step) {
        char kind = RESULT;
        std::string text;
        try {
            text = work(i);
        } catch (const std::exception& e) {
            kind = FAILURE;
            // Only the message crosses the pipe; the parent throws it again as an InputError,
            // whatever type it had here.
            text = e.what();
        }
        if (!sendRecord(fd, kind, i, text)) {
            status = 1;
            break;
        }
        // The pieces given up here all have higher indices than the failed one, so the parent's
        // ascending check meets the failure before these gaps.
        if (kind == FAILURE) break;
    }
    ::close(fd);
    ::_exit(status);
}

// The parent's side of one worker; fd is the read end of its pipe and becomes -1 once closed.
struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::string received;
};

// Splits a worker's stream into its records.
void readRecords(const std::string& stream, std::vector<std::optional<std::string>>& results,
                 std::vector<std::optional<std::string>>& failures) {
    std::size_t at = 0;
    constexpr std::size_t HEADER = 1 + sizeof(std::int32_t) + sizeof(std::uint32_t);
    while (at + HEADER <= stream.size()) {
        const char kind = stream[at];
        std::int32_t index = 0;
        std::uint32_t length = 0;
        std::memcpy(&index, stream.data() + at + 1, sizeof index);
        std::memcpy(&length, stream.data() + at + 1 + sizeof index, sizeof length);
        at += HEADER;
        // A record cut short, as by a worker that died while writing, is dropped, which leaves its
        // piece without an answer for run to report. The index is checked before it is used on the
        // vectors.
        if (at + length > stream.size() || index < 0 || static_cast<std::size_t>(index) >= results.size()) break;
        std::string text = stream.substr(at, length);
        at += length;
        if (kind == RESULT) {
            results[static_cast<std::size_t>(index)] = std::move(text);
        } else {
            failures[static_cast<std::size_t>(index)] = std::move(text);
        }
    }
}

}  // namespace

// Asks first for the processors this process may run on, which can be fewer than the machine has;
// the online count is the fallback, and the answer is at least 1.
int WorkerPool::processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

std::vector<std::string> WorkerPool::run(int count, int jobs, const std::function<std::string(int)>& work) {
    std::vector<std::string> texts;
    if (count <= 0) return texts;
    // No more workers than pieces, so each has at least one to do.
    jobs = std::min(jobs, count);
    if (jobs <= 1) {
        texts.reserve(static_cast<std::size_t>(count));
        // An exception from the work passes through here unchanged, unlike one from a worker.
        for (int i = 0; i < count; ++i) texts.push_back(work(i));
        return texts;
    }

    // Nothing buffered may be written twice, once by a worker.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::vector<Worker> workers(static_cast<std::size_t>(jobs));
    for (int w = 0; w < jobs; ++w) {
        int fds[2];
        if (::pipe(fds) != 0) throw InputError(std::string("cannot make a pipe for a worker: ") + std::strerror(errno));
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            throw InputError(std::string("cannot start a worker: ") + std::strerror(errno));
        }
        if (pid == 0) {
            ::close(fds[0]);
            // The read ends of the workers started before belong to the parent.
            for (int v = 0; v < w; ++v) ::close(workers[static_cast<std::size_t>(v)].fd);
            // Does not return, so a child never goes on to start workers of its own.
            workerMain(fds[1], w, jobs, count, work);
        }
        ::close(fds[1]);
        // The parent's copy of the write end has to be closed by now: a pipe reads as ended only
        // when no process holds its write end, and workers forked later would inherit it.
        workers[static_cast<std::size_t>(w)].pid = pid;
        workers[static_cast<std::size_t>(w)].fd = fds[0];
    }

    // Read every pipe as it fills, so that no worker waits on a full one.
    std::size_t open = workers.size();
    char buffer[65536];
    while (open > 0) {
        // Rebuilt each round from the pipes still open; owners[k] is the worker that polled[k]
        // belongs to.
        std::vector<pollfd> polled;
        std::vector<std::size_t> owners;
        for (std::size_t w = 0; w < workers.size(); ++w) {
            if (workers[w].fd < 0) continue;
            polled.push_back({workers[w].fd, POLLIN, 0});
            owners.push_back(w);
        }
        if (::poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (std::size_t k = 0; k < polled.size(); ++k) {
            // Any event leads to a read, not just POLLIN: a worker that has exited may show only a
            // hang-up, and the read then returns 0.
            if (polled[k].revents == 0) continue;
            Worker& worker = workers[owners[k]];
            const ssize_t n = ::read(worker.fd, buffer, sizeof buffer);
            if (n > 0) {
                worker.received.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(worker.fd);
                worker.fd = -1;
                --open;
            }
        }
    }

    // Optional, so that an empty text counts as an answer and differs from a piece that never got
    // one.
    std::vector<std::optional<std::string>> results(static_cast<std::size_t>(count));
    std::vector<std::optional<std::string>> failures(static_cast<std::size_t>(count));
    std::string died;
    for (Worker& worker : workers) {
        if (worker.fd >= 0) ::close(worker.fd);
        int status = 0;
        // Waiting comes after the pipes are drained, since a worker blocked on a full pipe could
        // not exit.
        while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFSIGNALED(status)) died = "a worker was stopped by signal " + std::to_string(WTERMSIG(status));
        readRecords(worker.received, results, failures);
    }
    // Ascending order makes the lowest piece that failed or is missing decide the error, whichever
    // worker finished first.
    for (int i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (failures[k]) throw InputError(*failures[k]);
        if (!results[k]) throw InputError(died.empty() ? "a worker stopped without its result" : died);
    }
    texts.reserve(static_cast<std::size_t>(count));
    // Every entry holds a text here, as the loop above threw otherwise.
    for (auto& r : results) texts.push_back(std::move(*r));
    return texts;
}

}  // namespace level_runner
