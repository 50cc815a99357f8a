/*
 * Drives the game world through whole steps and checks their order: elements run as they were
 * added, queued photons are flushed, and the remaining ones move before a last flush. Further
 * tests cover the grid, the readiness events, reset, extinguish and ignite, and repeatability
 * under one seed. The final part runs the real storage beside a simple model and compares both
 * after each step. A harness supplies the world, a recording renderer and the list of announced
 * events, and because a second Space is refused, one world must be gone before the next is built.
 */
#include "game/Space.h"

#include "engine/errors/ArgumentError.h"
#include "engine/errors/Error.h"
#include "game/SpaceEvent.h"
#include "game/optics/Emitter.h"
#include "game/optics/Receiver.h"
#include "platform/NativeEvent.h"
#include "support/GameWorldHarness.h"
#include "support/PhotonFeeder.h"
#include "support/PhotonProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using game::Photon;
using game::Space;
using game::SpaceEvent;
using test_support::GameWorldHarness;
using test_support::PhotonFeeder;
using test_support::PhotonProbe;

const std::string READY = SpaceEvent::ALL_RECEIVERS_READY;
const std::string NOT_READY = SpaceEvent::RECEIVERS_NOT_READY;

// Photons are named by their colour field in these tests.
std::vector<std::uint32_t> names(const game::PhotonList& photons) {
    std::vector<std::uint32_t> result;
    for (std::uint32_t i = 0; i < photons.size(); ++i) result.push_back(photons[i].c);
    return result;
}

// Returns the names in list order, so comparing the result also checks the order of the cluster's
// entries and not just which photons it holds.
std::vector<std::uint32_t> names(const game::Cluster& cluster) {
    std::vector<std::uint32_t> result;
    for (const Photon* p : cluster.photons) result.push_back(p->c);
    return result;
}

TEST(SpaceSingleton, ASecondInstanceIsRefused) {
    GameWorldHarness world;
    try {
        Space second;
        FAIL() << "no error";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "Can't create another instance of Space class, use Space.INSTANCE instead");
    }
    // The refused construction must leave the singleton pointer on the first world, which the rest
    // of the game keeps using.
    EXPECT_EQ(Space::INSTANCE, &world.space());
}

TEST(SpaceInit, GridAndDiagonalFollowTheSize) {
    struct Case {
        std::uint32_t w, h, wc, hc, diag;
    };
    // wc and hc are (size >> 6) + 1: 640 gives 10 + 1 = 11 columns and 480 gives 7 + 1 = 8 rows.
    // The extra cell takes photons that stop exactly on the right or lower border. The diagonal is
    // cut to a whole number: 63 x 47 has about 78.6 and yields 78.
    constexpr Case kCases[] = {
        // The diagonal of the 4:3 design area, the unit the limits have on a
        // 4:3 stage: the stage's own there; 853 x 640 and 1440 x 1080 on the
        // wide stages; fitted to the width (63 x 47; 768 x 576) on narrower ones.
        {640, 480, 11, 8, 800}, {1024, 768, 17, 13, 1280}, {1136, 640, 18, 11, 1066}, {2560, 1080, 41, 17, 1800},
        {63, 64, 1, 2, 78}, {768, 1024, 13, 17, 960},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        GameWorldHarness world({c.w, c.h, 1});
        Space& space = world.space();
        EXPECT_EQ(space.wc, c.wc);
        EXPECT_EQ(space.hc, c.hc);
        EXPECT_EQ(space.diag, c.diag);
        const game::Cluster& last = space.cluster(static_cast<int>(c.wc) - 1, static_cast<int>(c.hc) - 1);
        EXPECT_EQ(last.x, static_cast<int>(c.wc) - 1);
        EXPECT_EQ(last.y, static_cast<int>(c.hc) - 1);
        EXPECT_EQ(space.screenSizeCorrectionFactor, 1.0);
    }
}

TEST(SpaceEvents, EveryStepAnnouncesExactlyOnce) {
    GameWorldHarness world;
    world.step(3);  // no level loaded
    EXPECT_EQ(world.events, (std::vector<std::string>{NOT_READY, NOT_READY, NOT_READY}));
}

TEST(SpaceEvents, ReadinessOfAllReceiversWithBrokenOnesCountingAsNone) {
    struct Case {
        const char* what;
        std::vector<double> values;  // a value of 1 keeps a receiver ready through one empty step
        std::vector<bool> broken;
        std::string expected;
    };
    // Having no receivers counts as not ready, although "all of none" would be true. The last two
    // rows put the broken receiver at either end of the list, so a check that looked only at the
    // first or the last one would fail.
    const Case kCases[] = {
        {"no receivers", {}, {}, NOT_READY},
        {"one ready", {1}, {false}, READY},
        {"two ready", {1, 1}, {false, false}, READY},
        {"one not ready", {1, 0}, {false, false}, NOT_READY},
        {"ready but broken", {1, 1}, {false, true}, NOT_READY},
        {"broken first", {1, 1}, {true, false}, NOT_READY},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        GameWorldHarness world;
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            auto r = std::make_shared<game::Receiver>(100 + 100 * i, 100, 20, Space::RED, 1, false, true);
            r->value = c.values[i];
            r->broken = c.broken[i];
            world.space().addOpticPart(r);
        }
        world.step();
        EXPECT_EQ(world.events, std::vector<std::string>{c.expected});
    }
}

TEST(SpaceStep, APhotonCreatedByAnElementMovesInTheSameStep) {
    GameWorldHarness world;
    world.space().addOpticPart(std::make_shared<PhotonFeeder>(100, 100, 1, 0.0, 5.0));
    world.step();
    ASSERT_EQ(world.space().photons().size(), 1u);
    const Photon& p = world.space().photons()[0];
    // The feeder places the photon at x = 100 and the same step's move adds 5. After the move oldx
    // holds the starting point of this step, no longer the point one step behind the birth place.
    EXPECT_EQ(p.x, 105);
    EXPECT_EQ(p.oldx, 100);
    EXPECT_EQ(world.renderer.updates, 1);
}

TEST(SpaceStep, ElementsAfterACreatorSeeItsPhotonsAndAnAbsorbedPhotonNeverMoves) {
    GameWorldHarness world;
    auto before = std::make_shared<PhotonProbe>(100, 100, 10);
    auto feeder = std::make_shared<PhotonFeeder>(100, 100, 2, 0.0, 5.0);
    auto absorber = std::make_shared<PhotonProbe>(100, 100, 10, true);
    // Elements run in the order they are added and see the photons listed at that moment. The
    // first probe runs before the feeder and finds none; the last finds both and queues them, and
    // the flush ahead of the moves takes them out.
    world.space().addOpticPart(before);
    world.space().addOpticPart(feeder);
    world.space().addOpticPart(absorber);
    world.step();
    EXPECT_TRUE(before->seen.empty());
    EXPECT_EQ(absorber->seen.size(), 2u);
    EXPECT_EQ(world.space().photons().size(), 0u);
    EXPECT_EQ(world.renderer.removedColors.size(), 2u);
    EXPECT_EQ(world.renderer.faults, 0);
}

TEST(SpaceStep, FlushKeepsCreationOrderAndClusterOrder) {
    GameWorldHarness world;
    Space& space = world.space();
    // Ten resting photons named 1..10, alternating between two cells.
    for (std::uint32_t name = 1; name <= 10; ++name) {
        // Odd names get x from 11 to 19, in column 0, and even names x from 102 to 110, in column
        // 1. With speed 0 they stay in those cells during the step.
        Photon& p = space.createPhoton(name % 2 ? 10.0 + name : 100.0 + name, 10, 0, 0, name);
        game::GameServices::addPhotonSprite(p);
    }
    // name - 1 is a valid index only because destroy() just queues and the list does not shift
    // before the step. The second 2 is ignored, which leaves four entries in the queue.
    for (std::uint32_t name : {7u, 2u, 3u, 2u, 10u}) space.photons()[name - 1].destroy();
    EXPECT_EQ(space.photonsToDestroy().size(), 4u);
    world.step();
    EXPECT_EQ(names(space.photons()), (std::vector<std::uint32_t>{1, 4, 5, 6, 8, 9}));
    EXPECT_EQ(names(space.cluster(0, 0)), (std::vector<std::uint32_t>{1, 5, 9}));
    EXPECT_EQ(names(space.cluster(1, 0)), (std::vector<std::uint32_t>{4, 6, 8}));
    // The renderer hears of the removals last queued first.
    EXPECT_EQ(world.renderer.removedColors, (std::vector<std::uint32_t>{10, 3, 2, 7}));
    // Removal shifts the later photons forward, so the position each one reports has to follow,
    // and its cluster must hold it exactly once under its current address.
    for (std::uint32_t i = 0; i < space.photons().size(); ++i) {
        EXPECT_EQ(space.photons()[i].index(), i);
        EXPECT_EQ(std::count(space.photons()[i].cluster->photons.begin(), space.photons()[i].cluster->photons.end(),
                             &space.photons()[i]),
                  1);
    }
    EXPECT_EQ(world.renderer.faults, 0);
}

TEST(SpaceStep, ResetEmptiesTheElementsAtOnceAndThePhotonsAtTheNextStep) {
    GameWorldHarness world;
    Space& space = world.space();
    auto receiver = std::make_shared<game::Receiver>(300, 300, 20, Space::RED);
    space.addOpticPart(std::make_shared<PhotonFeeder>(100, 100, 3, 0.0, 1.0));
    space.addOpticPart(receiver);
    world.step(2);
    ASSERT_EQ(space.photons().size(), 6u);

    space.reset();
    EXPECT_TRUE(space.optics().empty());
    EXPECT_TRUE(space.receivers().empty());
    EXPECT_EQ(space.photons().size(), 6u);  // queued, still listed and drawn
    EXPECT_EQ(space.photonsToDestroy().size(), 6u);
    // Two steps at speed 1 have brought the photons to x = 102 and 101, and 102 >> 6 and 100 >> 6
    // are both 1. All six are therefore in cell (1, 1), where reset leaves them until the flush.
    EXPECT_EQ(space.cluster(1, 1).photons.size(), 6u);

    world.step();
    EXPECT_EQ(space.photons().size(), 0u);
    EXPECT_TRUE(space.cluster(1, 1).photons.empty());
    EXPECT_EQ(world.renderer.liveSprites(), 0u);
}

TEST(SpaceStep, ExtinguishAndIgnite) {
    GameWorldHarness world;
    Space& space = world.space();
    auto emitter = std::make_shared<game::Emitter>(300, 200, 20, 0.0, 0.1, 2.0, Space::GREEN, 4);
    space.addOpticPart(emitter);
    world.step(3);
    EXPECT_EQ(space.photons().size(), 12u);

    // Putting out the light disables the emitter and queues the photons, so the next step drops
    // all 12. The step after that shows that no new ones follow.
    space.extinguish();
    EXPECT_FALSE(emitter->enabled);
    world.step();
    EXPECT_EQ(space.photons().size(), 0u);
    world.step();
    EXPECT_EQ(space.photons().size(), 0u);

    space.ignite();
    EXPECT_TRUE(emitter->enabled);
    // ignite() only enables the emitter again. The first four photons appear when the emitter runs
    // in the next step.
    EXPECT_EQ(space.photons().size(), 0u);
    world.step();
    EXPECT_EQ(space.photons().size(), 4u);
}

// The renderer's trails start empty when the world is emptied for a level and
// when its light is put out for the menus; nothing else clears them.
TEST(SpaceStep, EmptyingTheWorldOrPuttingOutItsLightClearsTheTrails) {
    struct Case {
        const char* name;
        void (*act)(Space&);
        int clears;
    };
    const Case cases[] = {
        {"reset", [](Space& s) { s.reset(); }, 1},
        {"extinguish", [](Space& s) { s.extinguish(); }, 1},
        {"ignite", [](Space& s) { s.ignite(); }, 0},
        {"a step", [](Space& s) { s.update(); }, 0},
        {"scrambling", [](Space& s) { s.applyRandomValues(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameWorldHarness world;
        world.space().addOpticPart(std::make_shared<game::Emitter>(300, 200, 20, 0.0, 0.1, 2.0, Space::GREEN, 4));
        world.step(3);
        // The three steps before the action must not have cleared anything, so that the count
        // below belongs to the action alone. No step follows it: reset and extinguish have to
        // clear the trails at once.
        ASSERT_EQ(world.renderer.clears, 0);
        c.act(world.space());
        EXPECT_EQ(world.renderer.clears, c.clears);
        EXPECT_EQ(world.renderer.faults, 0);
    }
}

TEST(SpaceElements, AddAndRemove) {
    GameWorldHarness world;
    Space& space = world.space();
    auto a = std::make_shared<game::Receiver>(100, 100, 20, Space::RED);
    auto b = std::make_shared<PhotonProbe>(100, 100, 20);
    // Has the same place and size as b but was not added. Removing it must change nothing, so
    // elements are matched by identity and not by their values.
    auto stranger = std::make_shared<PhotonProbe>(100, 100, 20);
    space.addOpticPart(a);
    space.addOpticPart(b);
    EXPECT_EQ(space.optics().size(), 2u);
    EXPECT_EQ(space.receivers().size(), 1u);
    space.removeOpticPart(stranger.get());
    EXPECT_EQ(space.optics().size(), 2u);
    space.removeOpticPart(a.get());
    EXPECT_EQ(space.optics().size(), 1u);
    // A receiver is kept in two lists, and removing it from the elements has to take it out of the
    // receivers too.
    EXPECT_TRUE(space.receivers().empty());
    EXPECT_THROW(space.addOpticPart(nullptr), engine::ArgumentError);
}

TEST(SpaceEvents, AListenerMayResetTheWorldDuringTheAnnouncement) {
    GameWorldHarness world;
    Space& space = world.space();
    space.addOpticPart(std::make_shared<PhotonFeeder>(100, 100, 2, 0.0, 1.0));
    // The handler empties the elements and queues both photons while the step is still running.
    // Whatever the step does after the announcement cannot count on an element still being there.
    auto listener = space.addEventListener(NOT_READY, [&space](platform::NativeEvent&) { space.reset(); });
    world.step();
    EXPECT_TRUE(space.optics().empty());
    EXPECT_EQ(space.photons().size(), 0u);  // flushed by the step's last flush
    EXPECT_EQ(world.renderer.faults, 0);
}

TEST(SpaceEventText, ToStringAndClone) {
    SpaceEvent event(SpaceEvent::ALL_RECEIVERS_READY);
    // An event that was not dispatched reports phase 2 as well. The two type strings differ in
    // their capitals, and listeners and tests compare them literally.
    EXPECT_EQ(event.toString(), "[SpaceEvent type=\"all receivers ready\" eventPhase=2]");
    EXPECT_FALSE(event.cancelable());
    const auto copy = event.clone();
    EXPECT_EQ(copy->type(), "all receivers ready");
    EXPECT_EQ(SpaceEvent(SpaceEvent::RECEIVERS_NOT_READY).toString(),
              "[SpaceEvent type=\"receivers Not Ready\" eventPhase=2]");
}

// A level-like world run twice under one seed repeats exactly: photons,
// receiver values, sounds and announcements.
TEST(SpaceDeterminism, OneSeedOneRun) {
    struct Outcome {
        std::vector<double> numbers;
        std::vector<std::string> sounds;
        std::vector<std::string> events;
        // The defaulted comparison is exact and covers order and length, so one photon that is off
        // by a single rounding makes two runs unequal.
        bool operator==(const Outcome&) const = default;
    };
    auto run = [](std::uint64_t seed) {
        // The world lives inside the lambda and is destroyed when it returns, which lets the next
        // run build its own Space.
        GameWorldHarness world({640, 480, seed});
        Space& space = world.space();
        space.addOpticPart(std::make_shared<game::Emitter>(100, 240, 40, -std::numbers::pi / 2, 0.1, 3.0, Space::RED, 6));
        auto receiver = std::make_shared<game::Receiver>(400, 240, 60, Space::RED, 2, false, true);
        space.addOpticPart(receiver);
        space.addOpticPart(std::make_shared<game::Receiver>(300, 240, 40, Space::RED, 1, true));
        world.step(240);
        Outcome outcome;
        for (std::uint32_t i = 0; i < space.photons().size(); ++i) {
            outcome.numbers.push_back(space.photons()[i].x);
            outcome.numbers.push_back(space.photons()[i].y);
        }
        outcome.numbers.push_back(receiver->value);
        outcome.sounds = world.sounds.names();
        outcome.events = world.events;
        return outcome;
    };
    const Outcome first = run(11);
    // Guards against two empty runs comparing equal. Each photon adds two numbers and the receiver
    // one, so more than 100 numbers means at least 50 photons.
    EXPECT_GT(first.numbers.size(), 100u);
    EXPECT_FALSE(first.sounds.empty());
    EXPECT_TRUE(first == run(11));
    // A different seed must give a different outcome, which shows that the seed reaches the
    // simulation at all.
    EXPECT_FALSE(first == run(12));
}

// ---------------------------------------------------------------------------
// The world's storage against a plain model of the same rules: photons and
// cluster lists as simple vectors, removals one by one at the flush, a cell
// change erasing the photon from its old list at once. Over many steps of
// births (some outside the world), deaths (some queued twice) and fast and
// resting photons, both must hold the same photons in the same orders: with
// deaths scattered over the list, and with the oldest photons dying first
// (the usual case).

struct ModelPhoton {
    // Identifies the photon for its whole life. Positions in the vector shift with each removal,
    // so the queue and the cluster lists store this name instead of an index or pointer.
    std::uint32_t name;
    double x, y, vx, vy;
    int cx, cy, oldcx, oldcy;
    int cluster;  // index into Model::clusters, -1 for none
    bool queued = false;
};

// What every step does to the world in this test, from the photons' names only.
double birthX(std::uint32_t n) { return static_cast<double>((n * 37) % 700) - 30; }
// y runs from -30 to 509 and x from -30 to 669, so some births fall outside 640 x 480. Name 1 is
// born inside at (7, 23); name 20 at (10, 490), below the world, and is queued at once.
double birthY(std::uint32_t n) { return static_cast<double>((n * 53) % 540) - 30; }
// Soon exceeds pi, so the wrap is exercised too: name 5 gets 3.5, which becomes about -2.78.
double birthA(std::uint32_t n) { return n * 0.7; }
constexpr std::uint32_t BIRTHS = 40;

// How fast a photon is born and when it dies (both tested at the step and
// the next, so some photons are queued twice), from its name.
struct ChurnRule {
    const char* what;
    double (*birthS)(std::uint32_t n);
    bool (*dies)(std::uint32_t n, int step);
    int steps;
};

// Names born before the births of `step`.
std::uint32_t bornBefore(int step) { return BIRTHS * static_cast<std::uint32_t>(step); }

const ChurnRule kChurnRules[] = {
    {"scattered deaths", [](std::uint32_t n) { return (n % 9) * 9.0; },
     [](std::uint32_t n, int step) { return (n * 7 + static_cast<std::uint32_t>(step)) % 5 == 0; }, 60},
    {"oldest first", [](std::uint32_t n) { return (n % 3) * 0.5; },
     [](std::uint32_t n, int step) {
         // Age is how many names have been born since n. The min keeps the unsigned subtraction
         // from wrapping to a huge age for a name not born yet. At step 11, with 440 names born, n
         // = 38 has age 402 and dies, while n = 40 has age 400 and stays. Multiples of 13 already
         // go after 80.
         const std::uint32_t age = bornBefore(step) - std::min(n, bornBefore(step));
         return age > 400 || (n % 13 == 0 && age > 80);
     },
     120},
};

// Repeats the world's rules with plain vectors and linear searches, so that its results can be
// checked by reading it. It is fed the same names and the same rule as Churn and must end each
// step with the same photons, cluster entries and removals, all in the same order.
struct Model {
    const ChurnRule& rule;
    std::uint32_t w, h, wc, hc;
    std::vector<ModelPhoton> photons;
    std::vector<std::vector<std::uint32_t>> clusters;
    std::vector<std::uint32_t> queue;  // names
    std::vector<std::uint32_t> removed;

    // Members are initialised in the order of their declaration, so wc and hc have to stay
    // declared before clusters, whose size is computed from them. The rule is held by reference
    // and must outlive the model.
    Model(const ChurnRule& rule, std::uint32_t w, std::uint32_t h)
        : rule(rule), w(w), h(h), wc((w >> 6) + 1), hc((h >> 6) + 1), clusters(wc * hc) {}

    ModelPhoton* find(std::uint32_t name) {
        for (ModelPhoton& p : photons) {
            if (p.name == name) return &p;
        }
        return nullptr;
    }
    void destroy(ModelPhoton& p) {
        // A queued photon is not queued again. A second entry would make flush() look up a name
        // that is already gone and use a null pointer.
        if (p.queued) return;
        p.queued = true;
        queue.push_back(p.name);
    }
    static void erase(std::vector<std::uint32_t>& list, std::uint32_t name) {
        // The name must be in the list: erasing at end() is undefined. Callers ensure this by
        // following the photon's cluster field, which changes together with the lists.
        list.erase(std::find(list.begin(), list.end(), name));
    }
    void flush() {
        while (!queue.empty()) {
            // Takes the name queued last first, the order in which the renderer hears of removals.
            // The photon list itself keeps its creation order, since erase closes the gap.
            const std::uint32_t name = queue.back();
            queue.pop_back();
            ModelPhoton* p = find(name);
            // A still-born photon has cluster -1 and no entry to erase.
            if (p->cluster >= 0) erase(clusters[static_cast<std::size_t>(p->cluster)], name);
            removed.push_back(name);
            photons.erase(photons.begin() + (p - photons.data()));
        }
    }
    void born(std::uint32_t n) {
        ModelPhoton p{n, birthX(n), birthY(n), 0, 0, 0, 0, 0, 0, -1};
        // Wraps the angle with the same subtractions as the photon's setter. Positions are
        // compared exactly later, so cos and sin have to start from the identical double.
        double a = birthA(n);
        while (a > std::numbers::pi) a -= 2 * std::numbers::pi;
        while (a < -std::numbers::pi) a += 2 * std::numbers::pi;
        p.vx = std::cos(a) * rule.birthS(n);
        p.vy = std::sin(a) * rule.birthS(n);
        p.cx = static_cast<int>(p.x) >> 6;
        p.cy = static_cast<int>(p.y) >> 6;
        p.oldcx = p.cx;
        p.oldcy = p.cy;
        photons.push_back(p);
        // Birth needs a place strictly inside, so the borders themselves count as outside here,
        // while the move in update() lets a photon stop on them.
        if (p.x >= w || p.x <= 0 || p.y <= 0 || p.y >= h) {
            destroy(photons.back());
        } else {
            // Cells are numbered column by column: with hc = 8, the point (100, 200) lies in cell
            // (1, 3) and gets index 1 * 8 + 3 = 11. The test reads the lists with the same
            // formula.
            photons.back().cluster = static_cast<int>(p.cx * hc + p.cy);
            clusters[static_cast<std::size_t>(photons.back().cluster)].push_back(n);
        }
    }
    void update(int step, std::uint32_t& nextName) {
        flush();
        for (ModelPhoton& p : photons) {
            // Under "oldest first" a photon past its age passes both tests, so the second
            // destroy() meets a photon already queued. Deaths come before births, so a photon is
            // first tested in the step after its own.
            if (rule.dies(p.name, step)) destroy(p);
            if (rule.dies(p.name, step + 1)) destroy(p);
        }
        for (std::uint32_t i = 0; i < BIRTHS; ++i) born(nextName++);
        // This flush separates the elements' work from the moves: what was queued above,
        // still-born photons included, is gone before anything moves.
        flush();
        const std::size_t n = photons.size();
        for (std::size_t i = 0; i < n; ++i) {
            ModelPhoton& p = photons[i];
            p.x += p.vx;
            p.y += p.vy;
            if (p.x < 0 || p.y < 0 || p.x > w || p.y > h) {
                destroy(p);
                // Skips the cell change, so a photon that has left keeps its old cluster, and the
                // last flush finds its entry there.
                continue;
            }
            p.cx = static_cast<int>(p.x) >> 6;
            p.cy = static_cast<int>(p.y) >> 6;
            // Only a change of cell touches the lists. The photon goes to the end of the new list,
            // so cluster order is the order of arrival and can differ from creation order.
            if (p.cx != p.oldcx || p.cy != p.oldcy) {
                erase(clusters[static_cast<std::size_t>(p.cluster)], p.name);
                p.cluster = static_cast<int>(p.cx * hc + p.cy);
                clusters[static_cast<std::size_t>(p.cluster)].push_back(p.name);
            }
            p.oldcx = p.cx;
            p.oldcy = p.cy;
        }
        flush();
    }
};

// Plays the rule on the real world as its only element, doing what the middle part of
// Model::update does. The test sets step before each world step; nextName counts on by itself and
// has to keep pace with the model's counter.
class Churn : public game::AbstractOpt {
public:
    explicit Churn(const ChurnRule& rule) : AbstractOpt(0, 0, 0), rule(rule) {}
    void update() override {
        game::PhotonList& photons = Space::INSTANCE->photons();
        // Walking by index is sound here because destroy() only queues, so neither the size nor
        // the positions change during the loop.
        for (std::uint32_t i = 0; i < photons.size(); ++i) {
            if (rule.dies(photons[i].c, step)) photons[i].destroy();
            if (rule.dies(photons[i].c, step + 1)) photons[i].destroy();
        }
        for (std::uint32_t i = 0; i < BIRTHS; ++i) {
            const std::uint32_t n = nextName++;
            // The name is passed as the colour, which is where names() and the renderer's record
            // of removals read it back.
            Photon& p = Space::INSTANCE->createPhoton(birthX(n), birthY(n), birthA(n), rule.birthS(n), n);
            game::GameServices::addPhotonSprite(p);
        }
    }
    const ChurnRule& rule;
    int step = 0;
    std::uint32_t nextName = 1;
};

TEST(SpaceStorage, MatchesOneByOneRemovalOverManySteps) {
    for (const ChurnRule& rule : kChurnRules) {
        SCOPED_TRACE(rule.what);
        GameWorldHarness world;
        Space& space = world.space();
        auto churn = std::make_shared<Churn>(rule);
        space.addOpticPart(churn);
        Model model(rule, space.w, space.h);
        std::uint32_t modelNext = 1;

        for (int step = 0; step < rule.steps; ++step) {
            SCOPED_TRACE(step);
            churn->step = step;
            world.step();
            model.update(step, modelNext);

            std::vector<std::uint32_t> expected;
            for (const ModelPhoton& p : model.photons) expected.push_back(p.name);
            // Comes first because it also proves equal lengths; the loop below may then index
            // model.photons with the world's positions.
            ASSERT_EQ(names(space.photons()), expected);
            for (std::uint32_t i = 0; i < space.photons().size(); ++i) {
                const Photon& p = space.photons()[i];
                const ModelPhoton& m = model.photons[i];
                // Exact equality is intended: both sides do the same additions on the same
                // doubles, so any difference means a move was missed, repeated or given to the
                // wrong photon.
                ASSERT_EQ(p.x, m.x);
                ASSERT_EQ(p.y, m.y);
                ASSERT_EQ(p.index(), i);
            }
            for (std::uint32_t i = 0; i < space.wc; ++i) {
                for (std::uint32_t j = 0; j < space.hc; ++j) {
                    ASSERT_EQ(names(space.cluster(static_cast<int>(i), static_cast<int>(j))),
                              model.clusters[i * space.hc + j])
                        << "cluster " << i << "," << j;
                }
            }
            // Compares the whole history of removals so far, including the still-born, and so also
            // the order within each flush.
            ASSERT_EQ(world.renderer.removedColors, model.removed);
        }
        // Makes sure the run was a real test: many photons were removed and enough are still alive
        // for a wrong order to show.
        EXPECT_GT(model.removed.size(), 1000u);
        EXPECT_GT(space.photons().size(), 50u);
        EXPECT_EQ(world.renderer.faults, 0);
    }
}

}  // namespace
