// Costs of the GPU layer on the headless driver: building every engine
// program on a context (paid once per context), and a frame's worth of batch
// draws, where the state cache keeps repeated state free.

#include "platform/Clock.h"
#include "platform/NativeStage.h"
#include "platform/geom/Matrix3D.h"
#include "platform/gpu/Context3D.h"
#include "platform/gpu/IndexBuffer3D.h"
#include "platform/gpu/Program3D.h"
#include "platform/gpu/Stage3D.h"
#include "platform/gpu/VertexBuffer3D.h"
#include "shader_assembler/ShaderAssembler.h"

#include "../tests/support/EnginePrograms.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using shader_assembler::ShaderAssembler;

// A hidden window and a live context for one benchmark.
struct Gpu {
    // The order matters: the video driver must be chosen before the window exists, and setenv with
    // 0 keeps a value the caller has already set.
    Gpu() {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        platform::Clock::reset(platform::ClockMode::Virtual);
        platform::NativeStage::Options options;
        options.width = 256;
        options.height = 256;
        options.hidden = true;
        stage = std::make_unique<platform::NativeStage>(options);
        stage3D = std::make_unique<platform::Stage3D>(*stage);
        stage3D->requestContext3D("auto", "baselineConstrained");
        // The context is requested above but read only after this step, which lets the request
        // complete.
        stage->step();
        context = stage3D->context3D().get();
        // The back buffer gets the window's own size and must be configured before the first clear
        // or draw.
        context->configureBackBuffer(256, 256, 0, false);
    }

    // Members are destroyed in reverse order, so stage3D goes before the stage it was built on.
    std::unique_ptr<platform::NativeStage> stage;
    std::unique_ptr<platform::Stage3D> stage3D;
    // Not owned here: the pointer is taken from stage3D and must not be used after this struct is
    // gone.
    platform::Context3D* context = nullptr;
};

struct Bytecode {
    std::vector<std::uint8_t> vertex;
    std::vector<std::uint8_t> fragment;
};

// Called before the timed loop, so the upload benchmark pays for no assembly.
std::vector<Bytecode> assembleAll() {
    ShaderAssembler assembler;
    std::vector<Bytecode> result;
    for (const auto& p : test_support::allEnginePrograms()) {
        result.push_back({assembler.assemble(ShaderAssembler::VERTEX, p.vertex),
                          assembler.assemble(ShaderAssembler::FRAGMENT, p.fragment)});
    }
    return result;
}

void BM_UploadEnginePrograms(benchmark::State& state) {
    Gpu gpu;
    const std::vector<Bytecode> programs = assembleAll();
    for (auto _ : state) {
        for (const Bytecode& code : programs) {
            // The program is local to the loop body, so each measured round covers creation,
            // upload and destruction, and programs do not pile up on the context.
            platform::Program3D program = gpu.context->createProgram();
            program.upload(code.vertex, code.fragment);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(programs.size()));
}
BENCHMARK(BM_UploadEnginePrograms)->Unit(benchmark::kMillisecond);

// state.range(0) batches of 64 untextured quads per frame, each batch with
// the engine's per-draw calls (program, constants, buffers, draw).
void BM_DrawBatches(benchmark::State& state) {
    Gpu gpu;
    platform::Context3D& context = *gpu.context;
    // A single program is enough, because this benchmark measures draw calls and not program
    // variety.
    const auto quadProgram = test_support::batchPrograms().front();
    ShaderAssembler assembler;
    platform::Program3D program = context.createProgram();
    program.upload(assembler.assemble(ShaderAssembler::VERTEX, quadProgram.vertex),
                   assembler.assemble(ShaderAssembler::FRAGMENT, quadProgram.fragment));
    constexpr int QUADS = 64;
    platform::VertexBuffer3D vertices = context.createVertexBuffer(QUADS * 4, 8);
    // Each vertex has 8 floats, all 0.5, so all four corners of a quad coincide and its triangles
    // have no area. The time therefore goes to the calls and vertex work, not to filling pixels.
    std::vector<float> data(QUADS * 4 * 8, 0.5f);
    vertices.uploadFromVector(data, 0, QUADS * 4);
    platform::IndexBuffer3D indices = context.createIndexBuffer(QUADS * 6);
    std::vector<std::uint16_t> quadIndices;
    for (int i = 0; i < QUADS; ++i) {
        // The highest index is 63 * 4 + 3 = 255, well within 16 bits. Quad 1 starts at 4 and
        // yields 4, 5, 6 and 5, 7, 6, two triangles sharing an edge.
        const auto v = static_cast<std::uint16_t>(i * 4);
        quadIndices.insert(quadIndices.end(), {v, static_cast<std::uint16_t>(v + 1), static_cast<std::uint16_t>(v + 2),
                                               static_cast<std::uint16_t>(v + 1), static_cast<std::uint16_t>(v + 3),
                                               static_cast<std::uint16_t>(v + 2)});
    }
    indices.uploadFromVector(quadIndices, 0, QUADS * 6);
    const std::vector<float> alpha = {1, 1, 1, 1};
    const platform::Matrix3D matrix;
    for (auto _ : state) {
        context.clear(0, 0, 0, 1);
        for (int batch = 0; batch < state.range(0); ++batch) {
            context.setBlendFactors("one", "oneMinusSourceAlpha");
            context.setProgram(&program);
            context.setProgramConstantsFromVector("vertex", 0, std::span<const float>(alpha), 1);
            // The matrix takes four registers from 1 on, leaving register 0 to the alpha vector
            // set just before.
            context.setProgramConstantsFromMatrix("vertex", 1, matrix, true);
            // Both attributes read the same buffer: floats 0 and 1 here, floats 2 to 5 below. The
            // last two floats of each vertex are not bound.
            context.setVertexBufferAt(0, &vertices, 0, "float2");
            context.setVertexBufferAt(1, &vertices, 2, "float4");
            context.drawTriangles(indices, 0, QUADS * 2);
            // Unbinding after each draw means the next batch has to bind both attributes again,
            // even though the buffer is the same.
            context.setVertexBufferAt(1, nullptr);
            context.setVertexBufferAt(0, nullptr);
        }
        context.present();
    }
    // An item is a batch, not a quad or a frame: with an argument of 100, each iteration adds 100
    // items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DrawBatches)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
