#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Sampler state that a program's texture lookups carry in their bytecode.
// OpenGL ES 2.0 keeps this state on the texture, not in the shader, so the GPU
// layer applies it as texture parameters when it binds a texture to the unit.
enum class TextureDimension : std::uint8_t { TEXTURE_2D, CUBE };
enum class TextureFormat : std::uint8_t { RGBA, DXT1, DXT5 };
enum class TextureFilter : std::uint8_t { NEAREST, LINEAR };
enum class MipFilter : std::uint8_t { NONE, NEAREST, LINEAR };
enum class TextureWrap : std::uint8_t { CLAMP, REPEAT };

struct SamplerState {
    std::uint32_t index = 0;  // fs<index>: texture unit and sampler uniform "fs<index>"
    TextureDimension dimension = TextureDimension::TEXTURE_2D;
    TextureFormat format = TextureFormat::RGBA;
    TextureFilter filter = TextureFilter::NEAREST;
    MipFilter mipFilter = MipFilter::NONE;
    TextureWrap wrap = TextureWrap::CLAMP;
    // centroid 1, single 2, ignoresampler 4; GLES2 has no equivalent, so
    // these are only reported.
    std::uint8_t specialFlags = 0;

    bool operator==(const SamplerState&) const = default;
};

// What the GPU layer must bind for a translated program. Register numbers are
// those of the bytecode; the GLSL names are built from them (see below).
struct ShaderLayout {
    std::vector<std::uint32_t> attributes;  // va registers read, ascending
    std::uint32_t vertexConstantCount = 0;    // uniform vec4 vc[n]; 0: not declared
    std::uint32_t fragmentConstantCount = 0;  // uniform vec4 fc[n]; 0: not declared
    std::vector<SamplerState> samplers;       // ascending by index
    std::vector<std::uint32_t> varyings;      // v registers, ascending
    std::vector<std::uint32_t> vertexTemporaries;    // vt registers used
    std::vector<std::uint32_t> fragmentTemporaries;  // ft registers used
    bool usesRelativeAddressing = false;  // vc[int(reg.c) + offset] in the vertex program
};

struct TranslatedProgram {
    std::string vertexShader;    // GLSL ES 1.00
    std::string fragmentShader;  // GLSL ES 1.00
    ShaderLayout layout;
};

// Translates a vertex and a fragment program of shader bytecode into GLSL ES
// 1.00. Every byte is validated first; anything malformed, or valid but not
// runnable on OpenGL ES 2.0, raises GpuError with the program, instruction and
// reason, never a wrong picture.
//
// Naming contract with the GPU layer:
// - attribute vec4 va<n>: bind with glBindAttribLocation(program, n, "va<n>")
//   before linking. A two-float attribute arrives as (x, y, 0, 1).
// - uniform vec4 vc[vertexConstantCount], fc[fragmentConstantCount]: upload
//   the context's constant registers from 0 (constants belong to the context
//   and survive program switches, so upload them again after a switch).
// - uniform sampler2D / samplerCube fs<n>: set to texture unit n.
// - uniform float u_yflip (Y_FLIP_UNIFORM): the vertex shader ends with
//   gl_Position.y multiplied by it. Set 1.0 when drawing to the back buffer
//   and -1.0 when drawing into a texture (GL stores textures bottom row
//   first). Its GL default is 0.0, which collapses every triangle, so it must
//   be set after linking.
// - Clip-space depth passes through unchanged: the shader bytecode's
//   visible depth range is 0..w, which lies inside GL's -w..w, so whatever
//   the bytecode places in view stays in view (the engine draws at depth 0
//   without a depth test).
// - The fragment output is saturated to 0..1 before it is written: the
//   shader bytecode defines its output colour in 0..1 for every render
//   target, whatever the target's format would store.
// - Temporaries start at 0 and varyings the vertex program leaves unwritten
//   read as 0, so the result never depends on uninitialised GPU registers.
class ShaderTranslator {
public:
    static constexpr std::string_view VERTEX_CONSTANTS = "vc";
    static constexpr std::string_view FRAGMENT_CONSTANTS = "fc";
    static constexpr std::string_view Y_FLIP_UNIFORM = "u_yflip";
    // Size of vc[] when the vertex program addresses constants relatively:
    // the constant registers of a version-1 program.
    static constexpr std::uint32_t RELATIVE_CONSTANT_COUNT = 128;

    [[nodiscard]] static std::string attributeName(std::uint32_t index);  // "va<n>"
    [[nodiscard]] static std::string samplerName(std::uint32_t index);    // "fs<n>"

    [[nodiscard]] static TranslatedProgram translate(std::span<const std::uint8_t> vertexBytecode,
                                                     std::span<const std::uint8_t> fragmentBytecode);
};

}  // namespace platform
