// Assembly and translation cost of the engine's whole program set (73 batch
// programs and the filter programs), as paid once per GPU context.

#include "platform/gpu/ShaderTranslator.h"
#include "shader_assembler/ShaderAssembler.h"

#include "../tests/support/EnginePrograms.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using shader_assembler::ShaderAssembler;

// Owns the bytecode of both stages, so a result stays valid after the source programs are gone.
struct AssembledProgram {
    std::vector<std::uint8_t> vertex;
    std::vector<std::uint8_t> fragment;
};

// The caller supplies the assembler, so one instance serves all programs and, in the timed loop,
// all iterations. Results keep the order of the input.
std::vector<AssembledProgram> assembleAll(ShaderAssembler& assembler,
                                          const std::vector<test_support::EngineProgram>& programs) {
    std::vector<AssembledProgram> result;
    result.reserve(programs.size());
    for (const auto& p : programs) {
        result.push_back({assembler.assemble(ShaderAssembler::VERTEX, p.vertex),
                          assembler.assemble(ShaderAssembler::FRAGMENT, p.fragment)});
    }
    return result;
}

void BM_AssembleEnginePrograms(benchmark::State& state) {
    const auto programs = test_support::allEnginePrograms();
    ShaderAssembler assembler;
    // The result vector is built and freed in each iteration, so its allocations count towards the
    // assembly time.
    for (auto _ : state) benchmark::DoNotOptimize(assembleAll(assembler, programs));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(programs.size()));
}
BENCHMARK(BM_AssembleEnginePrograms)->Unit(benchmark::kMicrosecond);

void BM_TranslateEnginePrograms(benchmark::State& state) {
    ShaderAssembler assembler;
    // Assembly happens once, ahead of the loop, which leaves translation alone in the measurement.
    // The temporary program list may go after this line, since only the bytecode is used.
    const auto assembled = assembleAll(assembler, test_support::allEnginePrograms());
    for (auto _ : state) {
        for (const auto& p : assembled) {
            // Both stages go into one call, so the time per item is for a vertex and fragment
            // pair.
            benchmark::DoNotOptimize(platform::ShaderTranslator::translate(p.vertex, p.fragment));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(assembled.size()));
}
BENCHMARK(BM_TranslateEnginePrograms)->Unit(benchmark::kMicrosecond);

// Each program is translated straight after its assembly, without collecting the bytecode in a
// vector first. The figure can thus differ a little from the sum of the two benchmarks above.
void BM_AssembleAndTranslateEnginePrograms(benchmark::State& state) {
    const auto programs = test_support::allEnginePrograms();
    ShaderAssembler assembler;
    for (auto _ : state) {
        for (const auto& p : programs) {
            const auto vertex = assembler.assemble(ShaderAssembler::VERTEX, p.vertex);
            const auto fragment = assembler.assemble(ShaderAssembler::FRAGMENT, p.fragment);
            benchmark::DoNotOptimize(platform::ShaderTranslator::translate(vertex, fragment));
        }
    }
    // An item is one program, covering two assemblies and one translation, so the rates of the
    // three benchmarks compare directly.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(programs.size()));
}
BENCHMARK(BM_AssembleAndTranslateEnginePrograms)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
