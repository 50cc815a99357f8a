#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Touch;

// The touch processor's memory of recent presses, for tap counting: copies
// of the touches that began, oldest first. take() finds the oldest press
// within a distance of a point, as a walk over the list from its front
// would, in time that does not grow with the number of presses (a burst of
// fingers may begin 60000 in one frame).
//
// How: every press also sits in a grid of square cells a little wider than
// the distance asked, keyed by cell, so the presses within reach of a point
// lie in the 3 × 3 cells around it; the oldest of those that are within
// reach is the one the walk would find. A press taken out or forgotten is
// only marked in the list and dropped from its cell when that cell is next
// searched; the grid is emptied whenever the list is, and rebuilt when the
// distance asked changes. A distance or a point the grid cannot hold (zero,
// infinite, not a number, or astronomically far out) is searched by the walk
// itself.
class TapMemory {
public:
    TapMemory() = default;
    TapMemory(const TapMemory&) = delete;
    TapMemory& operator=(const TapMemory&) = delete;

    // Keeps `press` (a copy the caller owns no more) as the newest press.
    void add(std::shared_ptr<Touch> press);
    // Forgets every press whose timestamp lies more than `maxAge` seconds
    // before `now`.
    void forget(double now, double maxAge);
    // The oldest press at most `distance` stage points from (x, y), taken out
    // of the memory; nullptr when there is none.
    [[nodiscard]] std::shared_ptr<Touch> take(double x, double y, double distance);

    [[nodiscard]] std::size_t size() const { return mLive; }
    void clear();

private:
    struct Press {
        std::shared_ptr<Touch> touch;  // null once taken out or forgotten
    };
    struct Cell {
        std::int64_t x = 0;
        std::int64_t y = 0;
        bool operator==(const Cell&) const = default;
    };
    struct CellHash {
        [[nodiscard]] std::size_t operator()(const Cell& cell) const;
    };

    [[nodiscard]] bool cellOf(double x, double y, Cell& cell) const;
    void file(std::uint64_t order);
    void setCellSize(double cellSize);
    void dropFront();
    [[nodiscard]] std::shared_ptr<Touch> takeByWalk(double x, double y, double distance);
    [[nodiscard]] Press* at(std::uint64_t order);

    std::deque<Press> mPresses;  // oldest first; press n of the deque has order mFirstOrder + n
    std::uint64_t mFirstOrder = 0;
    std::size_t mLive = 0;       // presses not taken out or forgotten
    bool mTimeOrdered = true;    // timestamps never went down from one press to the next
    double mNewestTime = 0.0;    // seconds, the timestamp of the press added last
    double mCellSize = 0.0;      // stage points; 0: no grid
    std::unordered_map<Cell, std::vector<std::uint64_t>, CellHash> mCells;  // orders, oldest first
    std::vector<std::uint64_t> mOutside;  // orders of presses too far out for a cell
};

}  // namespace engine
