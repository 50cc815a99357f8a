/*
 * Obtains a GPU context on a hidden platform and turns shader assembly into uploaded programs for
 * tests. The context is requested, one frame is stepped to let it arrive, and only then is the
 * back buffer configured. Strict mode is global, so its earlier value is saved first and put back
 * by the destructor.
 */
#include "support/GpuHarness.h"

#include "shader_assembler/ShaderAssembler.h"

#include <stdexcept>

namespace test_support {

GpuHarness::GpuHarness() : GpuHarness(Options{}) {}

GpuHarness::GpuHarness(const Options& options) : mWasStrict(platform::Context3D::strictMode()) {
    PlatformHarness::Options platformOptions;
    platformOptions.width = options.width;
    platformOptions.height = options.height;
    mPlatform = std::make_unique<PlatformHarness>(platformOptions);
    mStage3D = std::make_unique<platform::Stage3D>(mPlatform->stage());
    mStage3D->requestContext3D("auto", options.profile);
    mPlatform->step();
    if (!mStage3D->context3D()) throw std::runtime_error("no GPU context was delivered");
    platform::Context3D::setStrictMode(options.strict);
    mStage3D->context3D()->configureBackBuffer(options.width, options.height, 0, false);
}

GpuHarness::~GpuHarness() {
    // The Stage3D was built on the platform's stage, so it is released before the platform.
    mStage3D.reset();
    platform::Context3D::setStrictMode(mWasStrict);
    mPlatform.reset();
}

platform::Program3D GpuHarness::program(std::string_view vertex, std::string_view fragment) {
    shader_assembler::ShaderAssembler assembler;
    const auto vertexCode = assembler.assemble(shader_assembler::ShaderAssembler::VERTEX, vertex);
    // The error is read after each assembly because one assembler serves both texts; the prefix
    // tells which of them failed.
    if (!assembler.error().empty()) throw std::runtime_error("vertex program: " + assembler.error());
    const auto fragmentCode = assembler.assemble(shader_assembler::ShaderAssembler::FRAGMENT, fragment);
    if (!assembler.error().empty()) throw std::runtime_error("fragment program: " + assembler.error());
    platform::Program3D program = context().createProgram();
    program.upload(vertexCode, fragmentCode);
    return program;
}

}  // namespace test_support
