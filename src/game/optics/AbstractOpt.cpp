/*
 * Keeps an optical element's position, size, covered grid clusters and box together, and scrambles
 * it within its locks. The setters store a value and rebuild the cluster list where needed; that
 * rebuild ends by refreshing the box. update() walks the list and feeds its photons to
 * processPhoton(). The scrambling draws candidates, tests them with HandleRules and applies them
 * through the same setters, so the clusters follow the new values.
 */
#include "game/optics/AbstractOpt.h"

#include "engine/errors/Error.h"
#include "game/Cluster.h"
#include "game/HandleRules.h"
#include "game/Space.h"
#include "game/math.h"
#include "game/optics/AbstractSegmOpt.h"
#include "engine/animation/PropertyTable.h"
#include "game/toInt32.h"
#include "platform/Random.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace game {

namespace {

constexpr double PI = std::numbers::pi;

double uniform() { return platform::Random::uniform(); }

const engine::PropertyTable<AbstractOpt> kProperties = {
    {"x", [](const AbstractOpt& o) { return o.x(); }, [](AbstractOpt& o, double v) { o.setX(v); }},
    {"y", [](const AbstractOpt& o) { return o.y(); }, [](AbstractOpt& o, double v) { o.setY(v); }},
    {"radius", [](const AbstractOpt& o) { return o.radius(); }, [](AbstractOpt& o, double v) { o.setRadius(v); }},
};

}  // namespace

AbstractOpt::AbstractOpt(double x, double y, double radius) {
    // Base setters only here: a segment element sets its angle right after,
    // which brings its end points and box up to date.
    setX(x);
    setY(y);
    _radius = radius;
    radius2 = radius * radius;
    lockedPositionCenter = platform::Point(x, y);
    // Needed even after the setters: they ran while the radius was still not-a-number, and they
    // skip the rebuild when the integer part is 0, the initial value of cx and cy.
    updateClusters();
}

void AbstractOpt::update() {
    const std::size_t n = clusters.size();
    for (std::size_t i = 0; i < n; ++i) {
        Cluster& cluster = *clusters[i];
        // Photons a prism appends meanwhile wait for the next step.
        const std::size_t m = cluster.photons.size();
        // Access by index stays valid when the list grows during processPhoton().
        for (std::size_t k = 0; k < m; ++k) processPhoton(*cluster.photons[k]);
    }
}

void AbstractOpt::processPhoton(Photon&) {}

void AbstractOpt::setY(double value) {
    _y = value;
    const int whole = toInt32(value);
    // Going from 10.2 to 10.9 leaves cy at 10 and the cluster list as it is; reaching 11 rebuilds
    // it.
    if (whole != cy) {
        cy = whole;
        updateClusters();
    }
}

void AbstractOpt::setX(double value) {
    _x = value;
    const int whole = toInt32(value);
    if (whole != cx) {
        cx = whole;
        updateClusters();
    }
}

void AbstractOpt::setRadius(double value) {
    _radius = value;
    radius2 = value * value;
    updateClusters();
}

// A cluster is 2^bits pixels wide, so the shift turns a pixel into a column or row, and x1 and y1
// are exclusive ends. With 5 bits, x = 100 and radius 20 reach from pixel 80 to 120, that is
// columns 2 to 3, so x0 = 2 and x1 = 4.
void AbstractOpt::updateClusters() {
    Space& space = *Space::INSTANCE;
    const int bits = space.clusterBitSize;
    int x0 = toInt32(_x - _radius) >> bits;
    int x1 = (toInt32(_x + _radius) >> bits) + 1;
    int y0 = toInt32(_y - _radius) >> bits;
    int y1 = (toInt32(_y + _radius) >> bits) + 1;
    const int columns = static_cast<int>(space.wc);
    const int rows = static_cast<int>(space.hc);
    // Clamping keeps the loops inside the grid. An element wholly outside ends up with an empty
    // range, hence no clusters and no photons from update().
    if (x1 >= columns) x1 = columns;
    if (y1 >= rows) y1 = rows;
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    clusters.clear();
    for (int i = x0; i < x1; ++i) {
        for (int j = y0; j < y1; ++j) clusters.push_back(&space.cluster(i, j));
    }
    updateBounds();
}

// The box of the whole circle; a straight element overrides this with the box of its two ends.
void AbstractOpt::updateBounds() {
    right = _x + _radius;
    left = _x - _radius;
    bottom = _y + _radius;
    top = _y - _radius;
}

std::optional<double> AbstractOpt::getProperty(std::string_view name) const { return kProperties.get(*this, name); }

bool AbstractOpt::setProperty(std::string_view name, double value) {
    return kProperties.trySet(*this, name, value).value_or(false);
}

// The draws come from the platform generator, so their number and order decide the layout that a
// seed gives: one draw more or less changes whatever is scrambled afterwards.
void AbstractOpt::applyRandomValues() {
    const Space& space = *Space::INSTANCE;
    const double diag = space.diag;
    const double width = space.w;
    const double height = space.h;

    if (positionLocked) {
        const platform::Point start(_x, _y);
        const double lockRadius = HandleRules::lockRadius(diag, lockedPositionRadius);
        for (int tries = 0; tries < MAX_RANDOM_TRIES; ++tries) {
            // Drawn into named values first, because C++ does not fix the order in which call
            // arguments are evaluated, and a swapped pair would give another position from the
            // same seed.
            const double u1 = uniform();
            const double u2 = uniform();
            const platform::Point candidate =
                HandleRules::scrambledPosition(lockedPositionCenter, diag, lockedPositionRadius, u1, u2);
            if (!HandleRules::takesScrambledPosition(candidate, start, lockRadius, width, height)) continue;
            setX(candidate.x);
            setY(candidate.y);
            break;
        }
    }

    if (diameterLocked) {
        const double f = radius();
        for (int tries = 0; tries < MAX_RANDOM_TRIES; ++tries) {
            const double r = HandleRules::scrambledRadius(diag, lockedMinDiameter, lockedMaxDiameter, uniform());
            if (!HandleRules::takesScrambledRadius(r, f)) continue;
            setRadius(r);
            break;
        }
    }

    if (rotationLocked) {
        // Only straight elements have an angle; a lock on a round one is ignored.
        if (auto* segment = dynamic_cast<AbstractSegmOpt*>(this)) {
            // The angle moves by at most m * pi to either side of g. With m = 0.5, u = 0.4 and v =
            // 0.7 the first candidate is g + 0.2 pi; a v of 0.5 or less turns the other way.
            const double g = segment->angle();
            const double m = lockedMaxDeltaRotation;
            double u = uniform();
            double v = uniform();
            double sign = v > 0.5 ? 1 : -1;
            double w = g + m * u * sign * PI;
            int tries = 1;
            while (!HandleRules::takesScrambledAngle(w, g, m)) {
                if (tries++ >= MAX_RANDOM_TRIES) {
                    w = g;
                    break;
                }
                u = uniform();
                v = uniform();
                sign = v > 0.5 ? 1 : -1;
                // The power 0.6 lifts small draws (0.1 becomes about 0.25) but keeps them between
                // 0 and 1, so retries tend to land farther from g than the plain u of the first
                // try, yet still within m * pi.
                w = g + m * (sign * std::pow(u, 0.6)) * PI;
            }
            segment->setAngle(w);
        }
    }

    if (parameterLocked) {
        const bool straight = dynamic_cast<AbstractSegmOpt*>(this) != nullptr;
        const std::optional<std::string> property = parameterProperty(lockedParameterType, toString(), straight);
        if (!property) throw engine::Error("Unhandled parameter: " + lockedParameterType);
        // "" draws nothing: the type changes nothing here, or only the player chooses it.
        if (!property->empty()) {
            // A flag has two states, so it is flipped by chance instead of being picked from the
            // four locked values.
            if (HandleRules::tapOf(lockedParameterType, toString(), straight) == HandleRules::Tap::Toggle) {
                applyRandomToggle(*property);
            } else {
                applyRandomValue(*property);
            }
        }
    }
}

std::optional<std::string> AbstractOpt::parameterProperty(std::string_view type, std::string_view className,
                                                          bool straight) {
    // The player alone chooses the back face.
    if (HandleRules::choosesBackSide(type)) return "";
    return HandleRules::handleProperty(type, className, straight);
}

void AbstractOpt::applyRandomToggle(std::string_view name) {
    // setProperty() would merely return false for a name the class lacks; reading the value first
    // turns a parameter lock on the wrong kind of element into an error.
    const std::optional<double> current = getProperty(name);
    if (!current) {
        throw engine::Error("Property " + std::string(name) + " not found on " + toString());
    }
    // As one tap of the handle would, half of the time.
    if (uniform() >= 0.5) setProperty(name, HandleRules::toggled(*current));
}

void AbstractOpt::applyRandomValue(std::string_view name) {
    const std::optional<double> current = getProperty(name);
    if (!current) {
        throw engine::Error("Property " + std::string(name) + " not found on " + toString());
    }
    const double v = *current;

    if (name == "color") {
        const std::array<std::uint32_t, 4>& colours = HandleRules::pickerColours();
        // White only for an emitter whose picker offers four colours: with the
        // three-colour picker its handle could never cycle back out of white.
        const bool withWhite = toString() == "Emitter" && lockedParameterType != "UI_ColorPicker3";
        // Limits the pick to the first entries of the table: with 3, a draw of 0.9 gives 2.7 and
        // so index 2, and index 3 is out of reach.
        const double count = withWhite ? 4 : 3;
        int k = toInt32(uniform() * count);
        // Redraws while the pick is the present colour. The comparison is exact, since a double
        // holds any 32-bit integer. Running out of tries leaves both the colour and currentValueID
        // untouched.
        for (int tries = 1; colours[static_cast<std::size_t>(k)] == v; ++tries) {
            if (tries >= MAX_RANDOM_TRIES) return;
            k = toInt32(uniform() * count);
        }
        setProperty("color", colours[static_cast<std::size_t>(k)]);
        currentValueID = k;
        return;
    }

    // Finds the locked value nearest to the present one, so an exact match is not required. With
    // values 0, 1, 2, 3 and v = 1.2 the distances are 1.2, 0.2, 0.8 and 1.8, and index 1 wins; a
    // tie keeps the lower index.
    double best = 16777215;
    currentValueID = 0;
    for (int i = 0; i < 4; ++i) {
        const double distance = math::abs(lockedParameterValues[static_cast<std::size_t>(i)] - v);
        if (distance < best) {
            best = distance;
            currentValueID = i;
        }
    }
    // The nearest index is refused: if that is 1, a draw of 0.3 gives 1 and is repeated, while 0.8
    // gives 3 and is taken.
    int k = toInt32(uniform() * 4);
    for (int tries = 1; k == currentValueID; ++tries) {
        if (tries >= MAX_RANDOM_TRIES) return;
        k = toInt32(uniform() * 4);
    }
    currentValueID = k;
    setProperty(name, lockedParameterValues[static_cast<std::size_t>(k)]);
}

}  // namespace game
