#pragma once

#include "game/Photon.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace game {

// The world's photons in creation order.
//
// Storage. The list is a row of segments, each a run of photons inside a
// block of BLOCK_SIZE places: segment j holds photons start_j onwards at
// places [head_j, tail_j) of its block. Appending fills the last segment's
// block and then starts a new segment, so appending never moves a photon: an
// element may create photons (a prism splitting white light) while it still
// holds a reference to the photon it is processing.
//
// Removal (remove()) closes each gap inside its own segment, moving whichever
// side of the segment's gaps holds fewer photons: the ones after its first
// gap forward, or the ones before its last gap back (its head advances). So
// the photons moved are at most half a block per segment removed from,
// however long the list, and creation order is kept (the world's orders
// decide which photon gets which random value). A moved photon's cluster
// entry is pointed at its new place.
// A segment left empty gives its block back for reuse, so a steady world
// allocates nothing; should the segments fall below half full on average,
// the list is packed into full blocks again.
//
// Indexing. operator[] finds the segment by its start, remembering the last
// one found, so a walk over the list costs a comparison per photon. Every
// photon carries its slot (its block and place), from which indexOf() finds
// its index without a search.
class PhotonList {
public:
    static constexpr std::uint32_t BLOCK_BITS = 6;
    static constexpr std::uint32_t BLOCK_SIZE = 1u << BLOCK_BITS;
    static constexpr std::uint32_t PLACE_MASK = BLOCK_SIZE - 1;

    PhotonList() = default;
    PhotonList(const PhotonList&) = delete;
    PhotonList& operator=(const PhotonList&) = delete;

    [[nodiscard]] std::uint32_t size() const { return mSize; }
    [[nodiscard]] bool empty() const { return mSize == 0; }
    // Photon i, for i < size().
    [[nodiscard]] Photon& operator[](std::uint32_t i) { return at(i); }
    [[nodiscard]] const Photon& operator[](std::uint32_t i) const { return at(i); }
    // The index of p, a photon of this list.
    [[nodiscard]] std::uint32_t indexOf(const Photon& p) const {
        const Segment& s = mSegments[mSegmentOfBlock[p.slot >> BLOCK_BITS]];
        return s.start + (p.slot & PLACE_MASK) - s.head;
    }

    // A place at the end, its slot set (the rest is whatever it held before).
    Photon& append();
    // Removes the photons at `indices` (ascending, each below size() and
    // given once), keeping the order of the others; the cluster entries of
    // the photons it moves follow them (Cluster).
    void remove(std::span<const std::uint32_t> indices);
    void clear();

    // Contiguous runs for tight loops: the list is runs() runs, run j
    // holding the photons after those of runs 0 to j - 1.
    [[nodiscard]] std::size_t runs() const { return mSegments.size(); }
    [[nodiscard]] std::span<Photon> run(std::size_t j) {
        const Segment& s = mSegments[j];
        return {s.block + s.head, s.count()};
    }

private:
    struct Segment {
        Photon* block;        // BLOCK_SIZE places
        std::uint32_t id;     // index of the block in mBlocks
        std::uint32_t start;  // index of the segment's first photon
        std::uint32_t head;   // places [head, tail) hold the photons
        std::uint32_t tail;
        [[nodiscard]] std::uint32_t count() const { return tail - head; }
    };

    [[nodiscard]] Photon& at(std::uint32_t i) const {
        const Segment* s = &mSegments[mCursor];
        if (i - s->start >= s->count()) s = &mSegments[mCursor = segmentOf(i)];
        return s->block[s->head + (i - s->start)];
    }
    // The segment holding photon i < size().
    [[nodiscard]] std::size_t segmentOf(std::uint32_t i) const;
    void openSegment();
    // Closes the gaps of segment s at `removed` (indices, ascending).
    void closeGaps(Segment& s, std::span<const std::uint32_t> removed);
    void movePhoton(const Segment& s, std::uint32_t from, std::uint32_t to);
    // Drops the empty segments and numbers the rest again.
    void renumber();
    // Moves every photon forward into as few blocks as hold them.
    void pack();

    std::vector<Segment> mSegments;
    std::vector<std::unique_ptr<Photon[]>> mBlocks;  // every block made, by id
    std::vector<std::uint32_t> mSegmentOfBlock;      // by block id: its segment (blocks in use)
    std::vector<std::uint32_t> mFreeBlocks;          // ids of the blocks no segment uses
    std::uint32_t mSize = 0;
    mutable std::size_t mCursor = 0;  // the segment operator[] found last
};

}  // namespace game
