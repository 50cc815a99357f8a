#include "game/optics/SegmentBlackBody.h"

#include "engine/animation/PropertyTable.h"

#include <cmath>

namespace game {

namespace {

const engine::PropertyTable<SegmentBlackBody> kProperties = {
    {"oneway", [](const SegmentBlackBody& b) { return b.oneway ? 1.0 : 0.0; },
     [](SegmentBlackBody& b, double v) { b.oneway = v != 0 && !std::isnan(v); }},
};

}  // namespace

SegmentBlackBody::SegmentBlackBody(double x, double y, double radius, double angle, bool oneway)
    : AbstractSegmOpt(x, y, radius, angle), oneway(oneway) {}

void SegmentBlackBody::processPhoton(Photon& p) {
    const int r = intersects(p);
    if (oneway ? r == INTERSECTS_RIGHTTOLEFT : r != INTERSECTS_NONE) p.destroy();
}

std::optional<double> SegmentBlackBody::getProperty(std::string_view name) const {
    if (auto value = kProperties.get(*this, name)) return value;
    return AbstractSegmOpt::getProperty(name);
}

bool SegmentBlackBody::setProperty(std::string_view name, double value) {
    if (auto done = kProperties.trySet(*this, name, value)) return *done;
    return AbstractSegmOpt::setProperty(name, value);
}

}  // namespace game
