#pragma once

#include "game/Photon.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace game {

// The world's photons in creation order, in fixed chunks of CHUNK_SIZE
// photons so that appending never moves a photon: an element may create
// photons (a prism splitting white light) while it still holds a reference to
// the photon it is processing. Only the world's compaction moves photons.
// Chunks are kept when the list shrinks, so a steady world allocates nothing.
class PhotonList {
public:
    static constexpr std::uint32_t CHUNK_BITS = 10;
    static constexpr std::uint32_t CHUNK_SIZE = 1u << CHUNK_BITS;
    static constexpr std::uint32_t CHUNK_MASK = CHUNK_SIZE - 1;

    PhotonList() = default;
    PhotonList(const PhotonList&) = delete;
    PhotonList& operator=(const PhotonList&) = delete;

    [[nodiscard]] std::uint32_t size() const { return mSize; }
    [[nodiscard]] bool empty() const { return mSize == 0; }
    [[nodiscard]] Photon& operator[](std::uint32_t i) { return mChunks[i >> CHUNK_BITS][i & CHUNK_MASK]; }
    [[nodiscard]] const Photon& operator[](std::uint32_t i) const {
        return mChunks[i >> CHUNK_BITS][i & CHUNK_MASK];
    }

    // A slot at the end (its old content is whatever it held before).
    Photon& append();
    // Keeps the first n photons.
    void truncate(std::uint32_t n);
    void clear() { mSize = 0; }

    // Contiguous runs for tight loops: chunk k holds photons
    // k * CHUNK_SIZE onwards.
    [[nodiscard]] Photon* chunk(std::uint32_t k) { return mChunks[k].get(); }

private:
    std::vector<std::unique_ptr<Photon[]>> mChunks;
    std::uint32_t mSize = 0;
};

}  // namespace game
