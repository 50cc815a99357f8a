#pragma once

#include "game/Photon.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace game {

// The world's photons in creation order, in fixed chunks of CHUNK_SIZE
// photons so that appending never moves a photon: an element may create
// photons (a prism splitting white light) while it still holds a reference to
// the photon it is processing. Only the world's compaction moves photons.
// Chunks are kept when the list shrinks, so a steady world allocates nothing.
//
// The list need not start at the beginning of its first chunk: dropFront()
// lets the front advance, and a chunk the front has left behind goes to the
// back of the chunk table for reuse. So the world's flush can close the gaps
// of removed photons by moving the photons in front of them back rather than
// the ones behind them forward (the oldest photons, at the front, are the
// ones that mostly leave), and the photons that stay where they are keep
// their addresses.
//
// Slots: every photon place has a number, and the list's photons hold the
// consecutive numbers firstSlot() + 0, 1, ... size() - 1 (mod 2^32). A slot
// number stays with the place while the front advances, so a photon that is
// not moved keeps it; its index is its slot minus firstSlot().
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
    [[nodiscard]] Photon& operator[](std::uint32_t i) { return at(mHead + i); }
    [[nodiscard]] const Photon& operator[](std::uint32_t i) const {
        const std::uint32_t place = mHead + i;
        return mChunks[place >> CHUNK_BITS][place & CHUNK_MASK];
    }
    // The slot number of photon 0.
    [[nodiscard]] std::uint32_t firstSlot() const { return mFirstSlot; }

    // A slot at the end (its old content is whatever it held before).
    Photon& append();
    // Keeps the first n photons.
    void truncate(std::uint32_t n);
    // Forgets the first n photons (at most size()): photon n becomes photon 0
    // without moving.
    void dropFront(std::uint32_t n);
    void clear() {
        mSize = 0;
        mHead = 0;
    }

    // Contiguous runs for tight loops: photons i onwards, up to the end of
    // i's chunk or of the list; empty for i >= size().
    [[nodiscard]] std::span<Photon> run(std::uint32_t i);

private:
    [[nodiscard]] Photon& at(std::uint32_t place) { return mChunks[place >> CHUNK_BITS][place & CHUNK_MASK]; }

    std::vector<std::unique_ptr<Photon[]>> mChunks;
    std::uint32_t mHead = 0;       // place of photon 0 in mChunks[0]; below CHUNK_SIZE
    std::uint32_t mSize = 0;
    std::uint32_t mFirstSlot = 0;  // wraps around; only differences are used
};

}  // namespace game
