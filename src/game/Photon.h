#pragma once

#include <cstdint>
#include <limits>

namespace game {

class Cluster;
class PhotonSprite;

// One particle of light: a point that moves by its velocity once per step,
// with a colour and the grid cluster it is in.
//
// Units: pixels for positions, pixels per step for speed and velocity,
// radians for the angle (0 along +x, growing towards +y, which points down).
//
// Photons live inside the world's photon list (Space::photons), never on
// their own: Space::createPhoton builds one in place at the end of the list.
// A Photon reference stays valid until the world's next flush of removals
// (Space), which compacts the list; nothing may keep one across a step.
class Photon {
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

    // A free slot of the photon list; Space::createPhoton fills it.
    Photon() = default;

    // One move (the world's photon pass does the same for every photon).
    void update();
    // Queues the photon for removal at the world's next flush; it stays in
    // every list until then. A second call before the flush does nothing.
    void destroy();

    // Angle in radians, kept within [-pi, pi]; setting it recomputes the
    // velocity with the current speed.
    [[nodiscard]] double a() const { return _a; }
    void setA(double value);
    // Speed in pixels per step; setting it keeps the direction of the current
    // velocity.
    [[nodiscard]] double s() const { return _s; }
    void setS(double value);
    // Adds a force to the velocity; angle and speed follow the new velocity.
    void applyMagnetForce(double fx, double fy);
    // Moves the photon `steps` steps on along its velocity at once and
    // forgets the path, so the element that sent it on does not see it cross
    // again right away.
    void skipAhead(int steps);

    // Place in Space::photons (creation order); valid until the next flush.
    [[nodiscard]] std::uint32_t index() const;
    // Waiting in the world's removal queue.
    [[nodiscard]] bool queued() const { return queuedForRemoval; }

    double oldx = NaN;  // position before the last move: with x, y the path of the crossing tests
    double oldy = NaN;
    double x = NaN;  // current position; elements may write it
    double y = NaN;
    double vx = NaN;  // velocity; written only through setA, setS and applyMagnetForce
    double vy = NaN;
    int cx = 0;  // cluster column and row of the current position
    int cy = 0;
    int oldcx = 0;  // cluster column and row at the end of the previous move
    int oldcy = 0;
    PhotonSprite* sprite = nullptr;  // owned by the photon renderer
    Cluster* cluster = nullptr;      // the cluster whose list holds this photon; null when born outside
    std::uint32_t c = 0;             // colour, one of Space::RED, GREEN, BLUE, WHITE

private:
    friend class Cluster;
    friend class PhotonList;
    friend class Space;

    // The constructor's algorithm: position, cluster indices, colour, angle
    // and speed, a previous position one step back, then the birth test
    // (a photon not strictly inside the world is destroyed at once). The
    // list's slot stays.
    void init(double x0, double y0, double a0, double s0, std::uint32_t c0);

    // The place of this photon in cluster->photons, kept by the world so that
    // it finds the entry without searching (after c: it fills the padding).
    std::uint32_t clusterEntry = 0;
    double _a = NaN;
    double _s = NaN;
    std::uint32_t slot = 0;  // block and place in the photon list (PhotonList)
    bool queuedForRemoval = false;
};

}  // namespace game
