/*
 * Keeps segments, blocks and numbering in step as photons are appended and removed. append() hands
 * out the next place of the last segment, while remove() splits the ascending indices by segment,
 * closes each segment's gaps and then renumbers. A photon that moves has its cluster entry
 * repointed and its slot rewritten, so both ways of finding it stay right. Blocks are kept once
 * allocated and pass between mSegments and mFreeBlocks.
 */
#include "game/PhotonList.h"

#include "game/Cluster.h"

#include <algorithm>

namespace game {

std::size_t PhotonList::segmentOf(std::uint32_t i) const {
    // Walks mostly go on into the next segment.
    const std::size_t next = mCursor + 1;
    // The subtraction is unsigned, so an index before the segment's start wraps to a huge value
    // and fails the same test as one past its end.
    if (next < mSegments.size() && i - mSegments[next].start < mSegments[next].count()) return next;
    const auto after = std::upper_bound(mSegments.begin(), mSegments.end(), i,
                                        [](std::uint32_t index, const Segment& s) { return index < s.start; });
    // The segment before the first one that starts after i holds it: with starts 0, 64 and 100, i
    // = 70 gives 1. The first start is 0, so a predecessor exists.
    return static_cast<std::size_t>(after - mSegments.begin()) - 1;
}

void PhotonList::openSegment() {
    std::uint32_t id;
    if (!mFreeBlocks.empty()) {
        id = mFreeBlocks.back();
        mFreeBlocks.pop_back();
    } else {
        id = static_cast<std::uint32_t>(mBlocks.size());
        mBlocks.push_back(std::make_unique<Photon[]>(BLOCK_SIZE));
        mSegmentOfBlock.push_back(0);
    }
    mSegmentOfBlock[id] = static_cast<std::uint32_t>(mSegments.size());
    // append() has not counted its photon yet, so mSize is that photon's index and thus the
    // segment's start.
    mSegments.push_back({mBlocks[id].get(), id, mSize, 0, 0});
}

Photon& PhotonList::append() {
    if (mSegments.empty() || mSegments.back().tail == BLOCK_SIZE) openSegment();
    Segment& s = mSegments.back();
    const std::uint32_t place = s.tail++;
    ++mSize;
    Photon& p = s.block[place];
    // Block 3, place 5 gives slot 3 * 64 + 5 = 197.
    p.slot = (s.id << BLOCK_BITS) | place;
    return p;
}

void PhotonList::clear() {
    for (const Segment& s : mSegments) mFreeBlocks.push_back(s.id);
    mSegments.clear();
    mSize = 0;
    mCursor = 0;
}

void PhotonList::remove(std::span<const std::uint32_t> indices) {
    if (indices.empty()) return;
    std::size_t j = segmentOf(indices.front());
    for (std::size_t r = 0; r < indices.size(); ++j) {
        Segment& s = mSegments[j];
        const std::uint32_t end = s.start + s.count();
        // The index belongs to a later segment: j advances while r stays.
        if (indices[r] >= end) continue;
        std::size_t e = r + 1;
        while (e < indices.size() && indices[e] < end) ++e;
        closeGaps(s, indices.subspan(r, e - r));
        r = e;
    }
    mSize -= static_cast<std::uint32_t>(indices.size());
    // Only now do the starts change; the loop above needs the old numbering, in which the indices
    // were given.
    renumber();
    // With 100 photons the limit is 328 places: five segments (320) stay as they are, six (384)
    // are packed.
    if (mSegments.size() * BLOCK_SIZE > 2 * static_cast<std::size_t>(mSize) + 2 * BLOCK_SIZE) pack();
}

void PhotonList::closeGaps(Segment& s, std::span<const std::uint32_t> removed) {
    const auto k = static_cast<std::uint32_t>(removed.size());
    auto placeOf = [&s](std::uint32_t index) { return s.head + (index - s.start); };
    const std::uint32_t first = placeOf(removed.front());
    const std::uint32_t last = placeOf(removed.back());
    // With places 0 to 9 in use and 2 and 4 removed, 3 photons lie before the last gap and 6 after
    // the first, so 3, 1 and 0 move to 4, 3 and 2 and head becomes 2.
    const std::uint32_t liveBeforeLast = last - s.head - (k - 1);
    const std::uint32_t liveAfterFirst = s.tail - 1 - first - (k - 1);
    if (liveBeforeLast < liveAfterFirst) {
        // The photons before the last gap move back, the last ones first.
        std::uint32_t to = last;
        std::size_t gap = k - 1;  // removed[gap] is the last gap not yet passed
        for (std::uint32_t from = last; from-- > s.head;) {
            if (gap > 0 && placeOf(removed[gap - 1]) == from) {
                --gap;
                continue;
            }
            // Going downwards, the target is a gap or a place already vacated, so no remaining
            // photon is overwritten.
            movePhoton(s, from, to--);
        }
        s.head += k;
    } else {
        // The photons after the first gap move forward.
        std::uint32_t to = first;
        std::size_t gap = 1;  // removed[gap] is the next gap
        for (std::uint32_t from = first + 1; from < s.tail; ++from) {
            if (gap < k && placeOf(removed[gap]) == from) {
                ++gap;
                continue;
            }
            movePhoton(s, from, to++);
        }
        s.tail -= k;
    }
}

void PhotonList::movePhoton(const Segment& s, std::uint32_t from, std::uint32_t to) {
    Photon& source = s.block[from];
    Photon& target = s.block[to];
    if (source.cluster != nullptr) source.cluster->repoint(source, target);
    target = source;
    // The copy brought the source's slot along, so it has to be set after the assignment.
    target.slot = (s.id << BLOCK_BITS) | to;
}

void PhotonList::renumber() {
    std::size_t kept = 0;
    std::uint32_t start = 0;
    for (const Segment& s : mSegments) {
        if (s.count() == 0) {
            mFreeBlocks.push_back(s.id);
            continue;
        }
        Segment& placed = mSegments[kept];
        // kept is at most the index being read, so this overwrites no segment still to be visited.
        placed = s;
        placed.start = start;
        start += s.count();
        mSegmentOfBlock[s.id] = static_cast<std::uint32_t>(kept);
        ++kept;
    }
    mSegments.resize(kept);
    mCursor = 0;
}

void PhotonList::pack() {
    // Photon n goes to place n of the row of blocks: never behind where it
    // is, since no segment holds more than a block.
    std::size_t w = 0;
    std::uint32_t to = 0;
    for (std::size_t j = 0; j < mSegments.size(); ++j) {
        const Segment s = mSegments[j];
        for (std::uint32_t from = s.head; from < s.tail; ++from) {
            // Moving on only when another photon needs a place makes 128 photons end at w = 1, to
            // = 64, not at an empty third block.
            if (to == BLOCK_SIZE) {
                ++w;
                to = 0;
            }
            const Segment& target = mSegments[w];
            if (&target.block[to] != &s.block[from]) {
                Photon& source = s.block[from];
                Photon& place = target.block[to];
                if (source.cluster != nullptr) source.cluster->repoint(source, place);
                place = source;
                place.slot = (target.id << BLOCK_BITS) | to;
            }
            ++to;
        }
    }
    for (std::size_t j = 0; j < mSegments.size(); ++j) {
        Segment& s = mSegments[j];
        s.head = 0;
        // Segments after w become empty, and renumber() frees their blocks.
        s.tail = j < w ? BLOCK_SIZE : j == w ? to : 0;
    }
    renumber();
}

}  // namespace game
