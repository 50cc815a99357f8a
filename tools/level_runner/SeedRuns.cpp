/*
 * Plays one level under a range of seeds through WorkerPool. Each worker returns its RunResult as
 * a line of text, which runSeeds decodes again after all runs are done.
 */
#include "SeedRuns.h"

#include "WorkerPool.h"

#include <sstream>

namespace level_runner {

// Fields are separated by blanks and must keep the order in which decodeResult reads them.
std::string encodeResult(const RunResult& r) {
    std::ostringstream text;
    text << r.won << ' ' << r.wonAtStep << ' ' << r.longestReadyRun << ' ' << r.stepsRun << ' ' << r.peakPhotons
         << ' ' << r.scrambled << ' ' << r.overPhotonLimit << ' ' << r.firstReadyStep;
    return text.str();
}

RunResult decodeResult(const std::string& text) {
    std::istringstream in(text);
    RunResult r;
    in >> r.won >> r.wonAtStep >> r.longestReadyRun >> r.stepsRun >> r.peakPhotons >> r.scrambled >>
        r.overPhotonLimit >> r.firstReadyStep;
    // A missing or unreadable field fails the stream.
    if (!in) throw InputError("a worker's run result is garbled: " + text);
    return r;
}

std::vector<RunResult> runSeeds(const RunOptions& base, int firstSeed, int count, int jobs) {
    const std::vector<std::string> texts = WorkerPool::run(count, jobs, [&](int i) {
        RunOptions run = base;
        run.quiet = true;
        // Index 3 with a first seed of 10001 plays seed 10004.
        run.seed = static_cast<std::uint64_t>(firstSeed + i);
        std::ostringstream ignored;
        return encodeResult(runLevel(run, ignored));
    });
    std::vector<RunResult> results;
    results.reserve(texts.size());
    for (const std::string& t : texts) results.push_back(decodeResult(t));
    return results;
}

}  // namespace level_runner
