#include "game/PhotonList.h"

namespace game {

Photon& PhotonList::append() {
    const std::uint32_t index = mSize;
    if ((index >> CHUNK_BITS) >= mChunks.size()) mChunks.push_back(std::make_unique<Photon[]>(CHUNK_SIZE));
    ++mSize;
    return (*this)[index];
}

void PhotonList::truncate(std::uint32_t n) {
    if (n < mSize) mSize = n;
}

}  // namespace game
