#pragma once

#include "platform/geom/Matrix.h"

#include <bit>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace engine {

// Appenders for render-state records: raw bits compared for equality only, so
// that a drawing kept from an earlier frame can be shown to be still right
// (DisplayObject::appendRenderState). Numbers go in bit for bit (no rounding,
// and not-a-number equals itself); texts as their hash.
inline void appendStateBits(std::vector<std::uint64_t>& state, double value) {
    state.push_back(std::bit_cast<std::uint64_t>(value));
}

inline void appendStateBits(std::vector<std::uint64_t>& state, const void* pointer) {
    state.push_back(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer)));
}

inline void appendStateBits(std::vector<std::uint64_t>& state, std::string_view text) {
    state.push_back(std::hash<std::string_view>{}(text));
}

inline void appendStateBits(std::vector<std::uint64_t>& state, const platform::Matrix& m) {
    for (const double v : {m.a, m.b, m.c, m.d, m.tx, m.ty}) appendStateBits(state, v);
}

}  // namespace engine
