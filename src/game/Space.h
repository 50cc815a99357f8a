#pragma once

#include "game/Cluster.h"
#include "game/PhotonList.h"
#include "platform/NativeEventDispatcher.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace game {

class AbstractOpt;
class Receiver;

// The photon world: the playing field's size, its grid of 64-pixel clusters,
// the level's optical elements, the live photons and the receivers. update()
// advances everything by one step per rendered frame and then announces, as a
// SpaceEvent on this object, whether every receiver is ready.
//
// Storage. Photons live in one PhotonList in creation order. Clusters hold
// pointers into it, in the order the photons entered, and every listed photon
// knows its place in its cluster's list (Cluster). Nothing is removed while
// elements or photons are being stepped: destroy() only queues a photon
// (photonsToDestroy holds list indices, each at most once), and the flush
// removes the queued photons in one pass:
//   1. the renderer is told, last queued first;
//   2. each removed photon's cluster entry is blanked and the blanked lists
//      are closed up, keeping their entry order;
//   3. the photon list closes its gaps, keeping creation order (no
//      swap-remove: the orders are what decide which photon gets which random
//      value) and pointing the cluster entries of the photons it moves at
//      their new places (PhotonList: each of its blocks of 64 closes its own
//      gaps, so a flush moves at most half a block per block it removes from).
// In the photon pass a photon that changes cell is appended to its new
// cluster at once, while its old entry is only blanked; the blanks are
// dropped at the end of the pass, which leaves every list exactly as
// one-by-one removal would, at a cost proportional to the lists touched.
//
// One instance (INSTANCE), owned by whoever starts the game (or a test);
// elements and photons reach the world through INSTANCE.
class Space : public platform::NativeEventDispatcher {
public:
    // The photon and element colours of the whole game, 0xRRGGBB.
    static constexpr std::uint32_t RED = 0xFF1111;
    static constexpr std::uint32_t GREEN = 0x11FF11;
    static constexpr std::uint32_t BLUE = 0x1111FF;
    static constexpr std::uint32_t WHITE = 0xFFFFFF;

    static Space* INSTANCE;

    // Becomes INSTANCE; a second one throws "Can't create another instance of
    // Space class, use Space.INSTANCE instead".
    Space();
    ~Space() override;

    // Size in pixels (the stage's), grid and empty lists. Called once at
    // start-up; elements and photons of an earlier init are dropped.
    void init(std::uint32_t w, std::uint32_t h);
    void initialiseOptics();
    // Appends the element (receivers also join receivers()). Null is refused
    // with an ArgumentError.
    void addOpticPart(std::shared_ptr<AbstractOpt> o);
    // Removes the element from receivers() and optics(); unknown ones are ignored.
    void removeOpticPart(const AbstractOpt* o);
    // Queues p for removal at the next flush, unless it is queued already.
    void removePhoton(Photon& p);
    // Moves one photon as the step's photon pass moves each (Photon::update).
    void movePhoton(Photon& p);

    // One simulation step: flush, elements, flush, photons, renderer,
    // receivers counted, one SpaceEvent dispatched, flush.
    void update();
    // Empties the world for the next level: the photons are queued (they stay
    // listed until the next flush), the elements are dropped at once and
    // disposed (a receiver's recovery timer stops with its level), and the
    // renderer's trails are cleared.
    void reset();
    // Every emitter off, every photon queued, the renderer's trails cleared
    // (the game leaves the level for the menus).
    void extinguish();
    // Every emitter on.
    void ignite();
    // Start-of-level scrambling of every element, in list order.
    void applyRandomValues();

    // Builds a photon at the end of photons() (the photon's constructor: its
    // cluster, or queued at once when born outside the world). The creator then
    // registers its sprite (GameServices::addPhotonSprite). The reference is
    // valid until the next flush.
    Photon& createPhoton(double x, double y, double a, double s, std::uint32_t c);

    [[nodiscard]] const std::vector<std::shared_ptr<AbstractOpt>>& optics() const { return mOptics; }
    [[nodiscard]] const std::vector<std::shared_ptr<Receiver>>& receivers() const { return mReceivers; }
    [[nodiscard]] PhotonList& photons() { return mPhotons; }
    [[nodiscard]] const PhotonList& photons() const { return mPhotons; }
    // Indices into photons() of the photons waiting for removal, in queue order.
    [[nodiscard]] const std::vector<std::uint32_t>& photonsToDestroy() const { return mPhotonsToDestroy; }
    // The cluster of column i (x in [64 i, 64 i + 64)) and row j; i < wc, j < hc.
    [[nodiscard]] Cluster& cluster(int i, int j) { return mClusters[static_cast<std::size_t>(i) * hc + j]; }
    [[nodiscard]] const Cluster& cluster(int i, int j) const {
        return mClusters[static_cast<std::size_t>(i) * hc + j];
    }

    std::uint32_t w = 0;     // width in pixels
    std::uint32_t h = 0;     // height in pixels
    std::uint32_t wc = 0;    // cluster columns: (w >> 6) + 1, so x = w has a column
    std::uint32_t hc = 0;    // cluster rows: (h >> 6) + 1
    // Unit of the elements' limits in whole pixels: the diagonal of the
    // world's design area (DesignArea::limitsDiagonal), the world's own on 4:3.
    std::uint32_t diag = 0;
    // The level's design screen height over the design area's height (set by
    // the level loader; the area is as high as the world unless the world is
    // narrower than 4:3); receivers and magnets scale by it.
    double screenSizeCorrectionFactor = 1.0;
    int clustersize = 64;
    int clusterBitSize = 6;

private:
    void initialiseClusters();
    void clearRemovePhotonsList();
    // Lists the cluster for dropStaleClusterEntries, once.
    void markStale(Cluster& cluster);
    // What the photon pass reads of the world, copied into locals once per
    // pass (the compiler cannot tell that a photon's writes leave them alone).
    struct MoveFrame {
        double width;
        double height;
        int bits;
        std::size_t rows;
        Cluster* grid;
    };
    void movePhotons();
    // One photon's move: by its velocity, queued for removal outside the world
    // (or at a position that is no number), else into the cluster under it;
    // its entry in the cluster it left is blanked for dropStaleClusterEntries.
    void movePhotonIn(const MoveFrame& frame, Photon& p);
    void dropStaleClusterEntries();

    std::vector<std::shared_ptr<AbstractOpt>> mOptics;
    std::vector<Cluster> mClusters;  // wc * hc, column by column; never resized after init
    PhotonList mPhotons;
    std::vector<std::uint32_t> mPhotonsToDestroy;
    std::vector<Photon*> mQueuedPhotons;  // the same photons (they stay in place until the flush)
    std::vector<std::shared_ptr<Receiver>> mReceivers;

    // Clusters holding blanked entries until the next dropStaleClusterEntries;
    // kept to avoid allocating per step.
    std::vector<Cluster*> mStaleClusters;
};

}  // namespace game
