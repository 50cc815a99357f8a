#pragma once

// The shader assembly texts of every GPU program the engine builds: the 73
// quad-batch programs and the blur and colour-matrix filter programs, taken
// from the engine itself, so the assembler, translator and GPU layer tests
// all check the real set.

#include "engine/display/QuadBatch.h"
#include "engine/filters/BlurFilter.h"
#include "engine/filters/ColorMatrixFilter.h"
#include "engine/filters/FragmentFilter.h"

#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct EngineProgram {
    std::string name;
    std::string vertex;    // shader assembly, vertex program
    std::string fragment;  // shader assembly, fragment program
};

// The batch program's name for that state, as the batch chooses it.
inline std::string imageProgramName(bool tinted, bool mipmapped, bool repeat, const std::string& format,
                                    const std::string& smoothing) {
    return engine::QuadBatch::getImageProgramName(tinted, mipmapped, repeat, format, smoothing);
}

// "QB_q" first, then the 72 textured programs in the batch's nesting order.
inline std::vector<EngineProgram> batchPrograms() {
    std::vector<EngineProgram> programs;
    for (engine::QuadBatch::ProgramSource& source : engine::QuadBatch::getProgramSources())
        programs.push_back({std::move(source.name), std::move(source.vertexShader), std::move(source.fragmentShader)});
    return programs;
}

inline std::vector<EngineProgram> filterPrograms() {
    using engine::BlurFilter;
    using engine::ColorMatrixFilter;
    using engine::FragmentFilter;
    return {
        {BlurFilter::NORMAL_PROGRAM_NAME, BlurFilter::vertexShader(), BlurFilter::fragmentShader(false)},
        {BlurFilter::TINTED_PROGRAM_NAME, BlurFilter::vertexShader(), BlurFilter::fragmentShader(true)},
        {ColorMatrixFilter::PROGRAM_NAME, FragmentFilter::STD_VERTEX_SHADER, ColorMatrixFilter::FRAGMENT_SHADER},
        // The filter base's own default pair.
        {"FragmentFilter.std", FragmentFilter::STD_VERTEX_SHADER, FragmentFilter::STD_FRAGMENT_SHADER},
    };
}

inline std::vector<EngineProgram> allEnginePrograms() {
    std::vector<EngineProgram> programs = batchPrograms();
    for (EngineProgram& p : filterPrograms()) programs.push_back(std::move(p));
    return programs;
}

}  // namespace test_support
