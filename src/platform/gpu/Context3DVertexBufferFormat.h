#pragma once

namespace platform {

// Attribute formats for Context3D::setVertexBufferAt. FLOAT_n reads n floats
// (missing components arrive as 0 for y and z, 1 for w); BYTES_4 reads four
// bytes of one 32-bit value as 0..1.
struct Context3DVertexBufferFormat {
    static constexpr const char* FLOAT_1 = "float1";
    static constexpr const char* FLOAT_2 = "float2";
    static constexpr const char* FLOAT_3 = "float3";
    static constexpr const char* FLOAT_4 = "float4";
    static constexpr const char* BYTES_4 = "bytes4";
};

}  // namespace platform
