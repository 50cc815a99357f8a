/*
 * Numbers presses with ever-rising orders and files those orders in grid buckets, so that the
 * oldest press near a point can be found and taken out. An order minus mFirstOrder is an index
 * into the deque, so popping the front must raise mFirstOrder by as much, and mLive must fall with
 * every touch let go. Buckets are not told of removals; take() weeds out stale orders as it
 * searches. Once nothing is live, list and grid are emptied together.
 */
#include "engine/events/TapMemory.h"

#include "engine/events/Touch.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// Cells are this much wider than the distance asked, so that rounding in
// the division cannot put a press within reach two cells away.
constexpr double CELL_GROWTH = 1.001;
// Cell coordinates beyond this (in cells) go to the list searched by walking:
// there the division's rounding error could reach a cell's width.
constexpr double CELL_LIMIT = 1099511627776.0;  // 2^40

}  // namespace

// The casts to unsigned let negative coordinates in and make the multiplications wrap instead of
// overflowing.
std::size_t TapMemory::CellHash::operator()(const Cell& cell) const {
    std::uint64_t h = static_cast<std::uint64_t>(cell.x) * 0x9E3779B97F4A7C15ULL ^ static_cast<std::uint64_t>(cell.y);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 32;
    return static_cast<std::size_t>(h);
}

void TapMemory::add(std::shared_ptr<Touch> press) {
    if (!press) return;
    const double time = press->timestamp();
    // NaN needs its own test because it compares false with everything. Once cleared, the flag
    // stays false until clear().
    if (std::isnan(time) || (!mPresses.empty() && time < mNewestTime)) mTimeOrdered = false;
    mNewestTime = time;
    mPresses.push_back({std::move(press)});
    ++mLive;
    // Until a first usable distance sets the cell size nothing is filed; setCellSize() then files
    // the whole list.
    if (mCellSize > 0.0) file(mFirstOrder + mPresses.size() - 1);
}

void TapMemory::forget(double now, double maxAge) {
    // A NaN timestamp gives a NaN age, which is never greater than maxAge, so such a press is not
    // forgotten by age.
    const auto tooOld = [&](const Press& p) { return p.touch && now - p.touch->timestamp() > maxAge; };
    // With now 10 and maxAge 0.3, a front press from 9.5 is popped and one from 9.8 ends the loop.
    if (mTimeOrdered) {
        // Oldest first: the presses to forget are a run at the front.
        while (!mPresses.empty() && (!mPresses.front().touch || tooOld(mPresses.front()))) {
            if (mPresses.front().touch) --mLive;
            mPresses.pop_front();
            ++mFirstOrder;
        }
    } else {
        // An old press may sit behind a younger one here, so all are checked. They are emptied in
        // place, since erasing from the middle would shift the indexes behind the filed orders.
        for (Press& p : mPresses) {
            if (tooOld(p)) {
                p.touch.reset();
                --mLive;
            }
        }
        dropFront();
    }
    if (mLive == 0) clear();
}

std::shared_ptr<Touch> TapMemory::take(double x, double y, double distance) {
    if (mLive == 0) return nullptr;
    const double cellSize = std::fabs(distance) * CELL_GROWTH;
    // The negated test also catches a NaN distance.
    if (!(cellSize > 0.0) || !std::isfinite(cellSize)) return takeByWalk(x, y, distance);
    if (cellSize != mCellSize) setCellSize(cellSize);
    Cell centre;
    if (!cellOf(x, y, centre)) return takeByWalk(x, y, distance);

    // With distance 25 the cells are 25.025 wide. A point at x = 30 falls in column 1, and columns
    // 0 to 2 span 0 to 75.075, covering its reach of 5 to 55.
    const double maxSqDist = distance * distance;
    std::uint64_t best = 0;
    bool found = false;
    // Drops what was taken out or forgotten; notes the oldest press in reach.
    const auto search = [&](std::vector<std::uint64_t>& orders) {
        std::erase_if(orders, [&](std::uint64_t order) {
            // Must come before at(), where an order below mFirstOrder would wrap to a huge index.
            if (order < mFirstOrder) return true;
            const Press* p = at(order);
            if (!p->touch) return true;
            const double dx = p->touch->globalX() - x;
            const double dy = p->touch->globalY() - y;
            // Buckets are visited by position, not by age, so the lowest order has to be kept
            // across all of them.
            if (dx * dx + dy * dy <= maxSqDist && (!found || order < best)) {
                best = order;
                found = true;
            }
            return false;
        });
    };
    for (std::int64_t cy = centre.y - 1; cy <= centre.y + 1; ++cy) {
        for (std::int64_t cx = centre.x - 1; cx <= centre.x + 1; ++cx) {
            const auto cell = mCells.find({cx, cy});
            if (cell == mCells.end()) continue;
            search(cell->second);
            if (cell->second.empty()) mCells.erase(cell);
        }
    }
    // A press just past the cell limit can still be in reach of a point just inside it.
    search(mOutside);
    if (!found) return nullptr;

    std::shared_ptr<Touch> taken = std::move(at(best)->touch);
    --mLive;
    dropFront();
    if (mLive == 0) clear();
    return taken;
}

void TapMemory::clear() {
    // Orders go on counting instead of restarting at 0. mCellSize is kept too, so later presses
    // are filed at once.
    mFirstOrder += mPresses.size();
    mPresses.clear();
    mLive = 0;
    mTimeOrdered = true;
    // Swapped out rather than cleared: a burst's many buckets are not kept
    // (and wiped) for the few presses of ordinary play.
    std::unordered_map<Cell, std::vector<std::uint64_t>, CellHash>().swap(mCells);
    mOutside.clear();
}

bool TapMemory::cellOf(double x, double y, Cell& cell) const {
    // Floor, not truncation: truncating would put both -0.5 and 0.5 in cell 0 and make it twice as
    // wide.
    const double cx = std::floor(x / mCellSize);
    const double cy = std::floor(y / mCellSize);
    if (!(std::fabs(cx) <= CELL_LIMIT) || !(std::fabs(cy) <= CELL_LIMIT)) return false;  // NaN too
    cell = {static_cast<std::int64_t>(cx), static_cast<std::int64_t>(cy)};
    return true;
}

// The press must still hold its touch, and mCellSize must be above 0.
void TapMemory::file(std::uint64_t order) {
    const Touch& touch = *at(order)->touch;
    Cell cell;
    if (cellOf(touch.globalX(), touch.globalY(), cell)) {
        mCells[cell].push_back(order);
    } else {
        mOutside.push_back(order);
    }
}

void TapMemory::setCellSize(double cellSize) {
    mCellSize = cellSize;
    mCells.clear();
    mOutside.clear();
    // Filing in rising order keeps each bucket oldest first.
    for (std::uint64_t order = mFirstOrder; order < mFirstOrder + mPresses.size(); ++order)
        if (at(order)->touch) file(order);
}

void TapMemory::dropFront() {
    while (!mPresses.empty() && !mPresses.front().touch) {
        mPresses.pop_front();
        ++mFirstOrder;
    }
}

std::shared_ptr<Touch> TapMemory::takeByWalk(double x, double y, double distance) {
    const double maxSqDist = distance * distance;
    for (Press& p : mPresses) {
        if (!p.touch) continue;
        const double dx = p.touch->globalX() - x;
        const double dy = p.touch->globalY() - y;
        // Negated so that a NaN distance counts as out of reach.
        if (!(dx * dx + dy * dy <= maxSqDist)) continue;
        std::shared_ptr<Touch> taken = std::move(p.touch);
        --mLive;
        // Popping or clearing invalidates the loop's iterator, so the function must return right
        // after.
        dropFront();
        if (mLive == 0) clear();
        return taken;
    }
    return nullptr;
}

// The order must still be in the deque: with mFirstOrder 5, order 7 is index 2.
TapMemory::Press* TapMemory::at(std::uint64_t order) { return &mPresses[static_cast<std::size_t>(order - mFirstOrder)]; }

}  // namespace engine
