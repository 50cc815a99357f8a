#pragma once

#include "LevelRun.h"

#include <string>
#include <vector>

namespace level_runner {

// One level run for each of `count` seeds from `firstSeed` on, side by side in
// up to `jobs` worker processes (see WorkerPool.h); the results in seed order.
// Every run is `base` with its own seed, quiet. InputError as runLevel.
[[nodiscard]] std::vector<RunResult> runSeeds(const RunOptions& base, int firstSeed, int count, int jobs);

// A result as a line of text and back (how a worker hands it over).
[[nodiscard]] std::string encodeResult(const RunResult& result);
[[nodiscard]] RunResult decodeResult(const std::string& text);

}  // namespace level_runner
