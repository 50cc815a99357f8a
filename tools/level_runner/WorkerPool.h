#pragma once

#include <functional>
#include <string>
#include <vector>

namespace level_runner {

// Runs independent pieces of work (one level run each, usually a seed) side
// by side. A world is one per process (the world, the clock, the timers and
// the random generator are singletons), so the pieces run in forked worker
// processes, not in threads: worker w of `jobs` takes pieces w, w + jobs,
// w + 2 jobs, ... and sends each piece's text back through a pipe.
//
// Fork before anything starts a thread (the engine of a drawn or touched run):
// the proof runs its pools first and its touch check last.
class WorkerPool {
public:
    // work(i) for every i in 0..count-1; the texts in order of i. With
    // jobs <= 1 or a single piece the work runs here, in order. An InputError
    // raised by a piece is raised again here (the first, by i); a worker that
    // dies is an InputError too.
    [[nodiscard]] static std::vector<std::string> run(int count, int jobs, const std::function<std::string(int)>& work);

    // The processors this process may run on (at least 1).
    [[nodiscard]] static int processors();
};

}  // namespace level_runner
