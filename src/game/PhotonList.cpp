#include "game/PhotonList.h"

#include <algorithm>

namespace game {

Photon& PhotonList::append() {
    const std::uint32_t place = mHead + mSize;
    if ((place >> CHUNK_BITS) >= mChunks.size()) mChunks.push_back(std::make_unique<Photon[]>(CHUNK_SIZE));
    ++mSize;
    return at(place);
}

void PhotonList::truncate(std::uint32_t n) {
    if (n < mSize) mSize = n;
    if (mSize == 0) clear();
}

void PhotonList::dropFront(std::uint32_t n) {
    n = std::min(n, mSize);
    mSize -= n;
    mHead += n;
    mFirstSlot += n;
    while (mHead >= CHUNK_SIZE) {
        std::rotate(mChunks.begin(), mChunks.begin() + 1, mChunks.end());
        mHead -= CHUNK_SIZE;
    }
    if (mSize == 0) clear();
}

std::span<Photon> PhotonList::run(std::uint32_t i) {
    if (i >= mSize) return {};
    const std::uint32_t place = mHead + i;
    const std::uint32_t inChunk = place & CHUNK_MASK;
    return {&mChunks[place >> CHUNK_BITS][inChunk], std::min(CHUNK_SIZE - inChunk, mSize - i)};
}

}  // namespace game
