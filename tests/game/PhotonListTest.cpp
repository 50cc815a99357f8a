#include "game/PhotonList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace {

using game::Photon;
using game::PhotonList;

constexpr std::uint32_t CHUNK = PhotonList::CHUNK_SIZE;

// Photons are named by their x here.
void appendNamed(PhotonList& list, std::uint32_t from, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) list.append().x = from + i;
}

// The names as the runs give them, checked against operator[] on the way.
std::vector<double> namesByRuns(PhotonList& list) {
    std::vector<double> names;
    for (std::uint32_t i = 0; i < list.size();) {
        const auto run = list.run(i);
        EXPECT_FALSE(run.empty());
        for (Photon& p : run) {
            EXPECT_EQ(&p, &list[i]);
            names.push_back(p.x);
            ++i;
        }
    }
    EXPECT_TRUE(list.run(list.size()).empty());
    return names;
}

// The front advances over chunk boundaries without moving a photon, and the
// chunks it leaves behind take the next appended photons.
TEST(PhotonList, DropFrontKeepsPlacesAndReusesChunks) {
    PhotonList list;
    appendNamed(list, 0, 4 * CHUNK);
    std::set<const Photon*> places;  // every place of the four chunks
    for (std::uint32_t i = 0; i < list.size(); ++i) places.insert(&list[i]);
    list.truncate(3 * CHUNK + 10);
    const Photon* survivor = &list[2 * CHUNK + 5];
    const std::uint32_t slot = list.firstSlot();

    struct Step {
        std::uint32_t drop;
        std::uint32_t append;
    };
    constexpr Step kSteps[] = {{CHUNK - 3, 0}, {10, 0}, {CHUNK, 2 * CHUNK - 3}, {0, 100}};
    std::uint32_t first = 0;
    std::uint32_t next = 3 * CHUNK + 10;
    std::uint32_t dropped = 0;
    for (const Step& step : kSteps) {
        SCOPED_TRACE(first);
        list.dropFront(step.drop);
        first += step.drop;
        dropped += step.drop;
        appendNamed(list, next, step.append);
        next += step.append;
        std::vector<double> expected;
        for (std::uint32_t name = first; name < next; ++name) expected.push_back(name);
        EXPECT_EQ(namesByRuns(list), expected);
        EXPECT_EQ(list.firstSlot() - slot, dropped);
    }
    EXPECT_EQ(list[2 * CHUNK + 5 - first].x, 2 * CHUNK + 5);
    EXPECT_EQ(&list[2 * CHUNK + 5 - first], survivor);
    // Up to here no more than the four first chunks were ever needed.
    for (std::uint32_t i = 0; i + 100 < list.size(); ++i) EXPECT_TRUE(places.count(&list[i]) == 1) << i;
}

// An emptied list starts again at the beginning of a chunk.
TEST(PhotonList, EmptiedListsStartOver) {
    struct Case {
        const char* what;
        void (*empty)(PhotonList&);
    };
    const Case kCases[] = {
        {"dropFront", [](PhotonList& l) { l.dropFront(l.size() + 5); }},
        {"truncate", [](PhotonList& l) { l.truncate(0); }},
        {"clear", [](PhotonList& l) { l.clear(); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        PhotonList list;
        appendNamed(list, 0, CHUNK + 1);
        list.dropFront(CHUNK / 2);
        c.empty(list);
        EXPECT_TRUE(list.empty());
        EXPECT_TRUE(list.run(0).empty());
        // The next photons start at the beginning of a chunk: one run.
        appendNamed(list, 0, CHUNK);
        EXPECT_EQ(list.run(0).size(), CHUNK);
        EXPECT_EQ(list[CHUNK - 1].x, CHUNK - 1);
    }
}

}  // namespace
