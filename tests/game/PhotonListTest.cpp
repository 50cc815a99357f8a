#include "game/PhotonList.h"

#include "game/Cluster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace {

using game::Cluster;
using game::Photon;
using game::PhotonList;

constexpr std::uint32_t BLOCK = PhotonList::BLOCK_SIZE;

// Photons are named by their x here; every third one is listed in a cluster.
class Named {
public:
    void append(std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) {
            Photon& p = list.append();
            p.x = next;
            p.cluster = nullptr;
            if (next % 3 == 0) {
                p.cluster = &cluster;
                cluster.addPhoton(p);
            }
            names.push_back(next++);
        }
    }
    // Removes the photons at these indices (ascending) from the list, their
    // cluster and the names, as the world's flush does.
    void remove(const std::vector<std::uint32_t>& indices) {
        for (const std::uint32_t i : indices) {
            if (list[i].cluster != nullptr) cluster.removePhoton(list[i]);
        }
        list.remove(indices);
        for (auto i = indices.rbegin(); i != indices.rend(); ++i) names.erase(names.begin() + *i);
    }
    // The list as operator[], the runs and indexOf see it, and the cluster.
    void check() {
        ASSERT_EQ(list.size(), names.size());
        std::vector<double> walked;
        std::vector<double> clustered;
        for (std::uint32_t i = 0; i < list.size(); ++i) {
            walked.push_back(list[i].x);
            ASSERT_EQ(list.indexOf(list[i]), i);
            if (static_cast<std::uint32_t>(list[i].x) % 3 == 0) clustered.push_back(list[i].x);
        }
        EXPECT_EQ(walked, names);
        std::vector<double> byRuns;
        std::uint32_t i = 0;
        for (std::size_t j = 0; j < list.runs(); ++j) {
            const auto run = list.run(j);
            ASSERT_FALSE(run.empty());
            for (const Photon& p : run) {
                EXPECT_EQ(&p, &list[i++]);
                byRuns.push_back(p.x);
            }
        }
        EXPECT_EQ(byRuns, names);
        std::vector<double> entries;
        for (const Photon* p : cluster.photons) entries.push_back(p->x);
        EXPECT_EQ(entries, clustered);
    }

    PhotonList list;
    Cluster cluster{0, 0};
    std::vector<double> names;
    std::uint32_t next = 0;
};

std::vector<std::uint32_t> indicesWhere(std::uint32_t size, const std::function<bool(std::uint32_t)>& chosen) {
    std::vector<std::uint32_t> result;
    for (std::uint32_t i = 0; i < size; ++i) {
        if (chosen(i)) result.push_back(i);
    }
    return result;
}

// Removals of every pattern keep the order, the indices and the cluster
// entries, also with appends in between.
TEST(PhotonList, RemovalKeepsOrderIndicesAndClusterEntries) {
    struct Case {
        const char* what;
        std::function<bool(std::uint32_t i, std::uint32_t size)> removed;
    };
    const Case kCases[] = {
        {"the oldest and a few young",
         [](std::uint32_t i, std::uint32_t n) { return i < 9 || i % 41 == 5 || i + 2 == n; }},
        {"scattered", [](std::uint32_t i, std::uint32_t) { return (i * 7) % 5 == 0; }},
        {"the front half of each block", [](std::uint32_t i, std::uint32_t) { return i % BLOCK < BLOCK / 2; }},
        {"the back half of each block", [](std::uint32_t i, std::uint32_t) { return i % BLOCK >= BLOCK / 2; }},
        {"all but one in each block", [](std::uint32_t i, std::uint32_t) { return i % BLOCK != 17; }},
        {"the last", [](std::uint32_t i, std::uint32_t n) { return i + 1 == n; }},
        {"all", [](std::uint32_t, std::uint32_t) { return true; }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Named world;
        world.append(5 * BLOCK + 13);
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE(round);
            const std::uint32_t n = world.list.size();
            world.remove(indicesWhere(n, [&](std::uint32_t i) { return c.removed(i, n); }));
            world.check();
            world.append(BLOCK / 2 + 3);
            world.check();
        }
    }
}

// A steady flow (the oldest leave, as many are born) reuses its blocks.
TEST(PhotonList, ASteadyFlowReusesItsBlocks) {
    Named world;
    world.append(300);
    std::set<const Photon*> places;
    for (int round = 0; round < 400; ++round) {
        world.remove(indicesWhere(world.list.size(), [](std::uint32_t i) { return i < 20 || i == 150; }));
        world.append(21);
        for (std::uint32_t i = 0; i < world.list.size(); ++i) places.insert(&world.list[i]);
    }
    world.check();
    // 300 photons fill five blocks; a few more for the segments left part full.
    EXPECT_LE(places.size(), 10 * BLOCK);
}

// Segments left less than half full are packed into full blocks again.
TEST(PhotonList, SparseSegmentsArePacked) {
    Named world;
    world.append(20 * BLOCK);
    world.remove(indicesWhere(world.list.size(), [](std::uint32_t i) { return i % BLOCK != 17; }));
    world.check();
    EXPECT_EQ(world.list.runs(), 1u);
    world.append(BLOCK);
    world.check();
}

}  // namespace
