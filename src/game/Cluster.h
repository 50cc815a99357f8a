#pragma once

#include <vector>

namespace game {

class Photon;

// One 64-pixel cell of the world's grid and the photons whose current cell it
// is, in the order they entered (that order decides which photon an element
// sees first, and so which random draw it gets).
//
// The entries point into the world's photon list; the world rewrites them
// whenever it compacts that list (Space), so they are valid between flushes.
class Cluster {
public:
    Cluster(int x, int y) : x(x), y(y) {}

    void addPhoton(Photon& p) { photons.push_back(&p); }
    // Removes p keeping the order of the others; a photon not in the list
    // leaves it unchanged.
    void removePhoton(const Photon& p);
    void update() {}

    int x;  // column index
    int y;  // row index
    std::vector<Photon*> photons;

private:
    friend class Space;
    bool stale = false;  // holds entries of photons that moved on during the photon pass
};

}  // namespace game
