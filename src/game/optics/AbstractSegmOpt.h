#pragma once

#include "game/Photon.h"
#include "game/optics/AbstractOpt.h"
#include "game/optics/WithProperties.h"

#include <cmath>
#include <numbers>

namespace game {

// A straight element: a segment through the centre at `angle`, from B to A,
// of half-length `radius`. photonIntersects() tells whether a photon's last
// move crossed it, and in which direction.
//
// Sides: for a point P, S(P) = (A.x - P.x)(B.y - P.y) - (B.x - P.x)(A.y - P.y);
// P is on the positive side when S(P) > 0. anglePI (the angle plus pi/2,
// wrapped to at most pi) points away from the positive side; for a segment at
// angle 0 the positive side is above it on the screen.
class AbstractSegmOpt : public WithProperties<AbstractSegmOpt, AbstractOpt> {
public:
    static constexpr double PI = std::numbers::pi;
    static constexpr double PI2 = std::numbers::pi / 2;  // half pi, not two pi
    static constexpr int INTERSECTS_RIGHTTOLEFT = -1;   // crossed in the direction of anglePI
    static constexpr int INTERSECTS_NONE = 0;
    static constexpr int INTERSECTS_LEFTTORIGHT = 1;    // crossed against anglePI

    AbstractSegmOpt(double x, double y, double radius, double angle);

    // Radians in [0, 2 pi) for inputs from -2 pi on (a negative value gets
    // 2 pi added once); angles within 0.001 of pi/2 are nudged off it.
    [[nodiscard]] double angle() const { return _angle; }
    virtual void setAngle(double value);

    // 1 (ended on the positive side), -1, or 0 when the path from
    // (oldx, oldy) to (x, y) did not cross the segment's box-bounded line.
    [[nodiscard]] virtual int photonIntersects(const Photon& p) const;

    void setY(double value) override;
    void setX(double value) override;
    void setRadius(double value) override;
    void updateBounds() override;

    // Its own named values; the base's come after (WithProperties).
    [[nodiscard]] static const engine::PropertyTable<AbstractSegmOpt>& propertyTable();

    double anglePI = NaN;     // direction of the normal on the non-positive side, in (-pi, pi]
    double tananglePI = NaN;  // tan(anglePI)
    double tanangle = NaN;    // tan(angle)
    platform::Point A;        // (x, y) + (cos, sin)(angle) * radius
    platform::Point B;        // (x, y) - (cos, sin)(angle) * radius

protected:
    // The crossing test itself, for subclasses' per-photon loops (no virtual call).
    [[nodiscard]] int intersects(const Photon& p) const;

    // What a curved face (Lens, LensMirror) needs of a photon at (p.x, p.y):
    // the extra turn ior * distance from the centre / radius (radians), and
    // whether the photon is nearer end A than end B (ties count as A).
    struct CurvedFaceHit {
        double turn;
        bool nearA;
    };
    [[nodiscard]] CurvedFaceHit curvedFaceHit(const Photon& p, double ior) const;

    double _angle = NaN;

private:
    void updateEnds();
};

inline AbstractSegmOpt::CurvedFaceHit AbstractSegmOpt::curvedFaceHit(const Photon& p, double ior) const {
    const double px = p.x;
    const double py = p.y;
    const double cx0 = x() - px;
    const double cy0 = y() - py;
    const double d = std::sqrt(cx0 * cx0 + cy0 * cy0);
    const double ax = px - A.x;
    const double ay = py - A.y;
    const double bx = px - B.x;
    const double by = py - B.y;
    return {ior * d / radius(), ax * ax + ay * ay <= bx * bx + by * by};
}

inline int AbstractSegmOpt::intersects(const Photon& p) const {
    const double ax = A.x;
    const double ay = A.y;
    const double bx = B.x;
    const double by = B.y;
    const double p1x = p.x;
    const double p1y = p.y;
    const double p0x = p.oldx;
    const double p0y = p.oldy;
    const bool s1 = (ax - p1x) * (by - p1y) - (bx - p1x) * (ay - p1y) > 0;
    const bool s0 = (ax - p0x) * (by - p0y) - (bx - p0x) * (ay - p0y) > 0;
    if (s1 == s0) return INTERSECTS_NONE;
    const double t = ((bx - ax) * (p1y - ay) - (by - ay) * (p1x - ax)) *
                     (1 / ((by - ay) * (p0x - p1x) - (bx - ax) * (p0y - p1y)));
    const double ix = p1x + t * (p0x - p1x);
    const double iy = p1y + t * (p0y - p1y);
    // Inclusive box, no tolerance: a horizontal segment counts a crossing only
    // when the computed y equals its own exactly.
    if (ix < left || ix > right || iy < top || iy > bottom) return INTERSECTS_NONE;
    return s1 ? INTERSECTS_LEFTTORIGHT : INTERSECTS_RIGHTTOLEFT;
}

}  // namespace game
