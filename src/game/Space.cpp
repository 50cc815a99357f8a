/*
 * Builds the cluster grid, holds the elements and receivers, steps them with the photons and
 * removes photons in batches. removePhoton() records a photon in two queues, by index and by
 * pointer, and clearRemovePhotonsList() drains both; the entries stay right in between because
 * appending moves no photon. Clusters that lose photons are collected as stale and swept together
 * at the end of a pass or flush. update() ties this together, flushing around the element pass and
 * again after its event.
 */
#include "game/Space.h"

#include "engine/errors/ArgumentError.h"
#include "engine/errors/Error.h"
#include "game/DesignArea.h"
#include "game/GameServices.h"
#include "game/SpaceEvent.h"
#include "game/optics/AbstractOpt.h"
#include "game/optics/Emitter.h"
#include "game/optics/Receiver.h"

#include <algorithm>
#include <cmath>

namespace game {

Space* Space::INSTANCE = nullptr;

Space::Space() {
    // Thrown before INSTANCE is assigned, and a constructor that throws runs no destructor, so the
    // first world stays registered.
    if (INSTANCE) throw engine::Error("Can't create another instance of Space class, use Space.INSTANCE instead");
    INSTANCE = this;
}

Space::~Space() {
    for (const auto& o : mOptics) o->dispose();
    if (INSTANCE == this) INSTANCE = nullptr;
}

void Space::init(std::uint32_t width, std::uint32_t height) {
    clustersize = 64;
    clusterBitSize = 6;
    w = width;
    h = height;
    // A photon at exactly x = w is still inside for movePhotonIn: with w = 640 it falls in column
    // 10, which needs 11 columns.
    wc = (w >> 6) + 1;
    hc = (h >> 6) + 1;
    diag = DesignArea::limitsDiagonal(w, h);
    initialiseClusters();
    mPhotons.clear();
    mPhotonsToDestroy.clear();
    mQueuedPhotons.clear();
    mReceivers.clear();
    for (const auto& o : mOptics) o->dispose();
    initialiseOptics();
}

void Space::initialiseClusters() {
    mClusters.clear();
    // Photons and mStaleClusters hold pointers to clusters, so the grid must not be reallocated
    // while they are in use. Rows vary fastest, as cluster(i, j) expects: with 8 rows, column 2,
    // row 3 is entry 19.
    mClusters.reserve(static_cast<std::size_t>(wc) * hc);
    for (std::uint32_t i = 0; i < wc; ++i) {
        for (std::uint32_t j = 0; j < hc; ++j) mClusters.emplace_back(static_cast<int>(i), static_cast<int>(j));
    }
    mStaleClusters.clear();
    mStaleClusters.reserve(mClusters.size());
}

void Space::initialiseOptics() { mOptics.clear(); }

void Space::addOpticPart(std::shared_ptr<AbstractOpt> o) {
    if (!o) throw engine::ArgumentError("Space.addOpticPart: the element must not be null");
    // The cast shares ownership and has to come before o is moved from below.
    if (auto receiver = std::dynamic_pointer_cast<Receiver>(o)) mReceivers.push_back(std::move(receiver));
    mOptics.push_back(std::move(o));
}

void Space::removeOpticPart(const AbstractOpt* o) {
    const auto receiver = std::find_if(mReceivers.begin(), mReceivers.end(),
                                       [o](const auto& r) { return r.get() == o; });
    if (receiver != mReceivers.end()) mReceivers.erase(receiver);
    const auto element = std::find_if(mOptics.begin(), mOptics.end(), [o](const auto& e) { return e.get() == o; });
    if (element != mOptics.end()) mOptics.erase(element);
}

void Space::removePhoton(Photon& p) {
    if (p.queuedForRemoval) return;
    p.queuedForRemoval = true;
    mPhotonsToDestroy.push_back(mPhotons.indexOf(p));
    mQueuedPhotons.push_back(&p);
}

Photon& Space::createPhoton(double x, double y, double a, double s, std::uint32_t c) {
    // append() sets the slot before init() runs, which matters because a photon born outside is
    // queued from within init(), and queueing derives its index from the slot.
    Photon& p = mPhotons.append();
    p.init(x, y, a, s, c);
    return p;
}

void Space::clearRemovePhotonsList() {
    if (mPhotonsToDestroy.empty()) return;
    for (auto it = mQueuedPhotons.rbegin(); it != mQueuedPhotons.rend(); ++it) {
        GameServices::removePhotonSprite(**it);
    }

    // Out of the clusters while every entry still names its photon.
    for (const Photon* p : mQueuedPhotons) {
        // A photon born outside the world has no cluster entry to blank.
        if (p->cluster != nullptr && p->cluster->blank(*p)) markStale(*p->cluster);
    }
    dropStaleClusterEntries();

    // Photons are queued in the order they were destroyed, say 9 before 2, but remove() needs
    // ascending indices.
    std::sort(mPhotonsToDestroy.begin(), mPhotonsToDestroy.end());
    mPhotons.remove(mPhotonsToDestroy);
    mPhotonsToDestroy.clear();
    // Once the list has closed its gaps these pointers may name other photons or unused places, so
    // they must not outlive the flush.
    mQueuedPhotons.clear();
}

void Space::markStale(Cluster& cluster) {
    if (cluster.stale) return;
    cluster.stale = true;
    mStaleClusters.push_back(&cluster);
}

inline void Space::movePhotonIn(const MoveFrame& frame, Photon& p) {
    p.oldx = p.x;
    p.oldy = p.y;
    p.x += p.vx;
    p.y += p.vy;
    // Outside, or not a number (which would otherwise never leave).
    if (!(p.x >= 0 && p.y >= 0 && p.x <= frame.width && p.y <= frame.height)) {
        // The return leaves the cluster and its entry as they were; the next flush blanks that
        // entry.
        removePhoton(p);
        return;
    }
    // Both coordinates are at least 0 here, so the cast rounds down: x = 130.7 gives 130 >> 6 =
    // column 2.
    p.cx = static_cast<int>(p.x) >> frame.bits;
    p.cy = static_cast<int>(p.y) >> frame.bits;
    if (p.cx != p.oldcx || p.cy != p.oldcy) {
        // The old entry has to be blanked before p.cluster and the entry's place are replaced by
        // those of the new cluster.
        if (p.cluster != nullptr && p.cluster->blank(p)) markStale(*p.cluster);
        p.cluster = frame.grid + static_cast<std::size_t>(p.cx) * frame.rows + p.cy;
        p.cluster->addPhoton(p);
    }
    p.oldcx = p.cx;
    p.oldcy = p.cy;
}

void Space::movePhotons() {
    const MoveFrame frame{static_cast<double>(w), static_cast<double>(h), clusterBitSize, hc, mClusters.data()};
    const std::size_t runs = mPhotons.runs();
    for (std::size_t j = 0; j < runs; ++j) {
        for (Photon& p : mPhotons.run(j)) movePhotonIn(frame, p);
    }
    dropStaleClusterEntries();
}

void Space::movePhoton(Photon& p) {
    movePhotonIn({static_cast<double>(w), static_cast<double>(h), clusterBitSize, hc, mClusters.data()}, p);
    dropStaleClusterEntries();
}

void Space::dropStaleClusterEntries() {
    for (Cluster* cluster : mStaleClusters) cluster->sweep();
    mStaleClusters.clear();
}

void Space::update() {
    clearRemovePhotonsList();

    // An index with the size read afresh keeps the loop valid when an element's update() appends
    // to mOptics, which could invalidate iterators.
    for (std::size_t i = 0; i < mOptics.size(); ++i) mOptics[i]->update();

    // Photons the elements destroyed are gone before the photon pass, so they make no further
    // move.
    clearRemovePhotonsList();

    movePhotons();

    GameServices::updatePhotonRenderer();

    std::size_t ready = 0;
    for (const auto& receiver : mReceivers) {
        if (receiver->ready) ++ready;
        if (receiver->broken) {
            // One broken receiver outweighs the rest: ready drops to 0, which cannot equal the
            // size of a non-empty list. A level without receivers also reports not ready.
            ready = 0;
            break;
        }
    }
    SpaceEvent event(!mReceivers.empty() && ready == mReceivers.size() ? SpaceEvent::ALL_RECEIVERS_READY
                                                                       : SpaceEvent::RECEIVERS_NOT_READY);
    dispatchEvent(event);

    // Removes the photons that left the world in this step and those queued by listeners of the
    // event.
    clearRemovePhotonsList();
}

void Space::reset() {
    clearRemovePhotonsList();
    // destroy() only queues, so the size and the indices hold still during the loop.
    for (std::uint32_t i = 0; i < mPhotons.size(); ++i) mPhotons[i].destroy();
    mReceivers.clear();
    while (!mOptics.empty()) {
        // This copy keeps the element alive while removeOpticPart() erases the list's own
        // reference to it.
        const std::shared_ptr<AbstractOpt> element = mOptics.front();
        element->dispose();
        removeOpticPart(element.get());
    }
    GameServices::clearPhotonTrails();
}

void Space::extinguish() {
    const std::size_t n = mOptics.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The cast gives null for elements that are not emitters, which are left alone.
        if (auto* emitter = dynamic_cast<Emitter*>(mOptics[i].get())) emitter->enabled = false;
    }
    for (std::uint32_t i = 0; i < mPhotons.size(); ++i) mPhotons[i].destroy();
    GameServices::clearPhotonTrails();
}

void Space::ignite() {
    const std::size_t n = mOptics.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (auto* emitter = dynamic_cast<Emitter*>(mOptics[i].get())) emitter->enabled = true;
    }
}

void Space::applyRandomValues() {
    const std::size_t n = mOptics.size();
    // The count was read beforehand, so an element appended during these calls is not scrambled.
    for (std::size_t i = 0; i < n; ++i) mOptics[i]->applyRandomValues();
}

}  // namespace game
