#pragma once

#include "engine/animation/IPropertyTarget.h"
#include "platform/geom/Point.h"

#include <array>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class Cluster;
class Photon;

// Base of every optical element: a centre and radius (pixels), the grid
// clusters that the square around its circle covers, a bounding box, and the
// level's limits on moving, turning, resizing and re-parameterising it.
//
// Once per step the world calls update(), which by default hands every photon
// of the covered clusters to processPhoton(). applyRandomValues() scrambles
// the element within its locks when a level starts.
//
// Elements need an initialised world (Space::INSTANCE): they read its size and
// grid when they rebuild their clusters.
class AbstractOpt : public engine::IPropertyTarget {
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    // Every retry loop of the scrambling gives up after this many draws and
    // keeps the value it had (a lock no candidate can satisfy would otherwise
    // never end).
    static constexpr int MAX_RANDOM_TRIES = 1000;

    AbstractOpt(double x, double y, double radius);
    ~AbstractOpt() override = default;
    AbstractOpt(const AbstractOpt&) = delete;
    AbstractOpt& operator=(const AbstractOpt&) = delete;

    // Every photon of every covered cluster to processPhoton(), cluster by
    // cluster, each list up to the length it had when its turn came.
    virtual void update();
    // The element's optics; nothing in the base.
    virtual void processPhoton(Photon& p);

    [[nodiscard]] double y() const { return _y; }
    // Rebuilds the clusters when the integer part changes.
    virtual void setY(double value);
    [[nodiscard]] double x() const { return _x; }
    virtual void setX(double value);
    [[nodiscard]] double radius() const { return _radius; }
    // Also radius2; rebuilds the clusters.
    virtual void setRadius(double value);
    virtual void updateClusters();
    virtual void updateBounds();
    // Position, size, angle and parameter, each when locked, in that order.
    // Continuous parameters move to another of their four values, colours to
    // another colour; the flags the handles toggle ("UI_Concentrator",
    // "UI_Transparent") are toggled on a fresh draw u >= 0.5.
    // Throws "Unhandled parameter: " + type for an unknown parameter type
    // (after the earlier steps have been applied).
    virtual void applyRandomValues();

    // The class's simple name ("Emitter", "Receiver", ...): the views pick
    // their class by it, and the level documents name classes the same way.
    [[nodiscard]] virtual std::string toString() const { return "AbstractOpt"; }
    // Releases what outlives a step (timers). The world calls it when it drops
    // the element; safe to call twice.
    virtual void dispose() {}

    // Values by name ("x", "y", "radius" here; each class adds its own):
    // nullopt for a name the element does not have.
    [[nodiscard]] std::optional<double> getProperty(std::string_view name) const override;
    // False (nothing changed) for a name the element does not have or cannot write.
    bool setProperty(std::string_view name, double value) override;

    // The property that the start-of-level scrambling draws for a locked
    // parameter type on an element of this class: the parameter handle's
    // (HandleRules::handleProperty), but "" for a type that changes nothing
    // here ("UI_Force" on a round element other than a magnet) and for the
    // back sides ("UI_BackBlack", "UI_OnewayBlackBack"), which only the
    // player chooses; nullopt for a type outside the table.
    [[nodiscard]] static std::optional<std::string> parameterProperty(std::string_view type, std::string_view className,
                                                                      bool straight);
    // The locked parameter types the parameter handle offers, so the ones a
    // level may use. (The table above also toggles "UI_Concentrator" and
    // "UI_Transparent", but no handle offers them.)
    static constexpr std::array<std::string_view, 10> HANDLE_PARAMETER_TYPES = {
        "UI_ColorPicker3", "UI_ColorPicker4",  "UI_Force",     "UI_Diffuser",  "UI_Flux",
        "UI_IOR",          "UI_EmittingWidth", "UI_Separator", "UI_BackBlack", "UI_OnewayBlackBack"};

    double radius2 = NaN;  // radius squared
    int cx = 0;            // int(x) at the last cluster rebuild caused by x (a pixel, not a cluster index)
    int cy = 0;
    std::vector<Cluster*> clusters;  // covered clusters, column by column
    double right = NaN;              // bounding box
    double bottom = NaN;
    double left = NaN;
    double top = NaN;
    bool positionLocked = false;
    bool diameterLocked = false;
    bool rotationLocked = false;
    bool parameterLocked = false;
    platform::Point lockedPositionCenter;      // pixels
    double lockedPositionRadius = NaN;         // fraction of Space::diag
    double lockedMaxDiameter = NaN;            // radius up to diag * max * 0.25 pixels
    double lockedMinDiameter = NaN;            // radius down to diag * min * 0.25 pixels
    double lockedMaxDeltaRotation = NaN;       // units of pi radians around originalAngle
    std::string lockedParameterType;           // empty when none
    double lockedParameterMax = NaN;
    double lockedParameterMin = NaN;
    std::array<double, 4> lockedParameterValues{0, 0, 0, 0};  // HandleRules::parameterSteps(min, max)
    double originalAngle = NaN;                // segment elements: the angle they were built with
    int currentValueID = 0;                    // current choice among the locked values (or colours)

private:
    void applyRandomValue(std::string_view name);
    void applyRandomToggle(std::string_view name);

    double _radius = NaN;
    double _x = NaN;
    double _y = NaN;
};

}  // namespace game
