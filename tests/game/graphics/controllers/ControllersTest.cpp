/*
 * Checks the on-screen handles that move, turn, resize and re-set an optical element, mostly by
 * driving them with injected fingers on a small stage. A test puts elements in the harness's
 * world, sets their locked fields, and then focuses the layer, which gives a controller for each
 * element in the order they were added. A finger event passes through an engine step and then a
 * layer update, after which the element's values and the handles' places, icons and turn are
 * compared with worked-out numbers. The parameter table calls the controller directly instead of
 * tapping. Tests that change an element case by case build a fresh Rig each time, so no case sees
 * the state of another.
 */
#include "game/graphics/controllers/Controllers.h"

#include "engine/animation/Tween.h"
#include "game/graphics/controllers/OpticController.h"
#include "game/graphics/controllers/UIButton.h"
#include "game/optics/Director.h"
#include "game/optics/Emitter.h"
#include "game/optics/Magnet.h"
#include "game/optics/Mirror.h"
#include "game/optics/Receiver.h"
#include "game/optics/RoundBlackBody.h"
#include "game/optics/SegmentBlackBody.h"
#include "platform/EventInjector.h"
#include "support/ViewHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using game::Controllers;
using game::OpticController;
using Action = platform::EventInjector::FingerAction;
constexpr double PI = std::numbers::pi;

// A 256 x 192 stage and world (diag 320, textButtonHeight 11.52, so the
// move handle keeps 11 pixels from the edges) with the handle layer on it.
struct Rig {
    // Declared before the layer, so the harness is built first and destroyed last, and the layer
    // is made and taken down while the engine still exists.
    test_support::ViewHarness h;
    std::shared_ptr<Controllers> layer = std::make_shared<Controllers>();

    Rig() { h.root().addChild(layer); }
    explicit Rig(const test_support::ViewHarness::Options& options) : h(options) { h.root().addChild(layer); }
    // Constructing a second Controllers throws while this one is in use, as the hide and show test
    // checks, so the layer is disposed here before the next Rig makes its own.
    ~Rig() { layer->dispose(); }

    // Call it after the elements are added and their flags are set, because the tests read the
    // returned controller's handles straight away. The index counts elements in the order they
    // were added.
    std::shared_ptr<OpticController> focus(std::size_t index = 0) {
        layer->focus();
        return layer->all().at(index);
    }
    // One event per frame: pushFinger() only queues it, and step() delivers it to the handles. The
    // coordinates are stage pixels, and the default id keeps a whole drag or tap on the same
    // finger.
    void finger(Action action, double x, double y, std::int64_t id = 1) {
        platform::EventInjector::pushFinger(action, id, x, y);
        h.engine().step();
        layer->update();
    }
    // Down on the handle's centre, one move to `to`, up there.
    void drag(const game::UIButton& handle, platform::Point to) {
        // Taken before the first event, because the handle itself travels with the element during
        // the drag. localToGlobal is needed since a handle's x and y are relative to its
        // controller.
        const platform::Point from = handle.localToGlobal({0, 0});
        finger(Action::Down, from.x, from.y);
        finger(Action::Move, to.x, to.y);
        finger(Action::Up, to.x, to.y);
    }
    void tap(const game::UIButton& handle) {
        const platform::Point at = handle.localToGlobal({0, 0});
        finger(Action::Down, at.x, at.y);
        finger(Action::Up, at.x, at.y);
    }
};

// Brings an angle into 0 to 2 pi so that equal directions compare equal: fmod keeps the sign, so
// -2.0 stays -2.0 and becomes about 4.283. Two angles on either side of 0 would still come out
// nearly 2 pi apart, so keep expected directions away from 0.
double normalised(double angle) {
    double a = std::fmod(angle, 2 * PI);
    return a < 0 ? a + 2 * PI : a;
}

TEST(Controllers, DragStaysInTheCircleAndTheMargins) {
    struct Case {
        const char* name;
        double radius;  // share of diag
        platform::Point finger;
        platform::Point expected;
    };
    // The radius is a share of the 320 pixel diagonal, so 0.1 is 32 pixels. For the diagonal case
    // the finger is cut to (228, 196), which is (100, 100) from the centre; 32 pixels that way is
    // 22.63 on each axis, and (150.63, 118.63) is cut to (150, 118). With radius 1.0 the circle is
    // larger than the stage, so the 11 pixel margins decide: 192 - 11 = 181 and 256 - 11 = 245.
    const Case cases[] = {
        {"inside", 0.25, {140.7, 100.2}, {140, 100}},
        {"outside along the finger's direction", 0.1, {228.5, 96.5}, {160, 96}},
        {"outside diagonally", 0.1, {228.5, 196.5}, {150, 118}},
        {"left and bottom margins beat the circle", 1.0, {3.5, 190.5}, {11, 181}},
        {"right and top margins", 1.0, {250.5, 5.5}, {245, 11}},
        {"radius 0 pins", 0.0, {30.5, 20.5}, {128, 96}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        auto mirror = rig.h.addElement<game::Mirror>(128, 96, 20, 0.3);
        // Despite its name, this flag set to true is what gives the element a move handle; the
        // rotation flag is left alone, and so there is no rotate handle below.
        mirror->positionLocked = true;
        mirror->lockedPositionCenter = {128, 96};
        mirror->lockedPositionRadius = c.radius;
        auto controller = rig.focus();
        ASSERT_NE(controller->moveHandle(), nullptr);
        EXPECT_EQ(controller->rotateHandle(), nullptr);
        rig.drag(*controller->moveHandle(), c.finger);
        // Compared exactly, since a drag leaves the element on whole pixels.
        EXPECT_EQ(mirror->x(), c.expected.x);
        EXPECT_EQ(mirror->y(), c.expected.y);
        EXPECT_EQ(controller->x(), c.expected.x);
        EXPECT_EQ(controller->y(), c.expected.y);
    }
}

TEST(Controllers, TurnWrapsAndClampsToTheAllowedAngle) {
    struct Case {
        const char* name;
        bool emitter;
        double original;
        double limit;  // units of pi
        double fingerDirection;
        double expected;
    };
    // The turn is measured the short way round from the original angle. From 3.0 to -3.0 is 2 pi -
    // 6 = 0.283, inside the limit of 0.785, so the finger's direction is taken. From 3.0 to -2.5
    // is 0.783, beyond 0.1 pi = 0.314, so the element stops at 3.314. An emitter's rotate handle
    // stands a quarter turn ahead of its axis, hence the pi / 2 taken off.
    const Case cases[] = {
        {"free turn", false, 0, 1, 2.0, 2.0},
        {"free turn backwards", false, 0, 1, -2.0, -2.0},
        {"beyond the limit", false, 0, 0.25, 1.2, PI / 4},
        {"beyond the limit backwards", false, 0, 0.25, -1.2, -PI / 4},
        {"wraps at pi", false, 3.0, 0.25, -3.0, -3.0},
        {"wraps at pi, clamped", false, 3.0, 0.1, -2.5, 3.0 + 0.1 * PI},
        {"an emitter turns a quarter less", true, 0, 1, 1.0, 1.0 - PI / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        std::shared_ptr<game::AbstractSegmOpt> element;
        if (c.emitter) {
            element = rig.h.addElement<game::Emitter>(128, 96, 10, c.original, 0.0, 2.0, game::Space::RED);
        } else {
            element = rig.h.addElement<game::Mirror>(128, 96, 30, c.original);
        }
        element->rotationLocked = true;
        // Needed for the scale handle, whose rotation is checked after the drag; the limits of 0
        // and 1 leave the size a wide range.
        element->diameterLocked = true;
        element->lockedMinDiameter = 0;
        element->lockedMaxDiameter = 1;
        element->originalAngle = c.original;
        element->lockedMaxDeltaRotation = c.limit;
        auto controller = rig.focus();
        ASSERT_NE(controller->rotateHandle(), nullptr);
        rig.drag(*controller->rotateHandle(),
                 {128 + 60 * std::cos(c.fingerDirection), 96 + 60 * std::sin(c.fingerDirection)});
        // The tolerance also shows that a turn uses the finger's unrounded place, unlike a move:
        // for direction 2.0, whole pixels would give about 2.004. Both sides are normalised
        // because the element may hold the same direction as another multiple of 2 pi.
        EXPECT_NEAR(normalised(element->angle()), normalised(c.expected), 1e-4);
        // the scale handle's icon turns with the element
        EXPECT_NEAR(normalised(controller->scaleHandle()->rotation()), normalised(c.expected), 1e-4);
    }
}

TEST(Controllers, ResizeWithinTheAllowedDiameters) {
    struct Case {
        const char* name;
        double min, max;  // shares of diag / 4 (80 pixels)
        platform::Point finger;  // from the centre
        double expected;
    };
    // With shares of 80 pixels, 0.25 to 0.5 allows radii of 20 to 40, so the limits called
    // diameters bound the radius here. A finger at (21.9, 21.9) counts as (21, 21), a distance of
    // 29.7. With the limits crossed, 30 is above the maximum of 20 and below the minimum of 40,
    // and the minimum has the last word.
    const Case cases[] = {
        {"between", 0.25, 0.5, {30.5, 0.5}, 30},
        {"whole pixels", 0.25, 0.5, {21.9, 21.9}, std::sqrt(21.0 * 21 + 21 * 21)},
        {"beyond the maximum", 0.25, 0.5, {100.5, 0.5}, 40},
        {"inside the minimum", 0.25, 0.5, {5.5, 0.5}, 20},
        {"crossed limits give the minimum", 0.5, 0.25, {30.5, 0.5}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        auto lens = rig.h.addElement<game::Magnet>(100, 96, 25);
        lens->diameterLocked = true;
        lens->lockedMinDiameter = c.min;
        lens->lockedMaxDiameter = c.max;
        auto controller = rig.focus();
        ASSERT_NE(controller->scaleHandle(), nullptr);
        rig.drag(*controller->scaleHandle(), {100 + c.finger.x, 96 + c.finger.y});
        EXPECT_NEAR(lens->radius(), c.expected, 1e-9);
        // the handle follows the last direction at the new radius
        const double phi = std::atan2(c.finger.y, c.finger.x);
        // The direction comes from the unrounded finger although the radius uses whole pixels: at
        // (30.5, 0.5) the radius is 30 but the handle's y is about 0.49, not 0.
        EXPECT_NEAR(controller->scaleHandle()->x(), lens->radius() * std::cos(phi), 1e-3);
        EXPECT_NEAR(controller->scaleHandle()->y(), lens->radius() * std::sin(phi), 1e-3);
    }
}

// Puts one element of each layout in the same world, since a handle's place depends on the
// element's shape, on which other handles it has and, for a circular one, on where it stands on
// the stage.
TEST(Controllers, HandlePlacement) {
    const double h = game::ReferenceSizes::compute(192, 132).textButtonHeight;
    Rig rig;
    const double a = 0.5;
    auto mirror = rig.h.addElement<game::Mirror>(128, 96, 30, a);
    mirror->positionLocked = mirror->rotationLocked = mirror->diameterLocked = mirror->parameterLocked = true;
    mirror->lockedParameterType = "UI_OnewayBlackBack";
    auto emitter = rig.h.addElement<game::Emitter>(60, 60, 10, a, 0.0, 2.0, game::Space::RED);
    emitter->rotationLocked = true;
    auto roundFull = rig.h.addElement<game::Magnet>(64, 96, 20);  // screen centre to the right
    roundFull->positionLocked = roundFull->diameterLocked = roundFull->parameterLocked = true;
    auto roundNoScale = rig.h.addElement<game::Magnet>(128, 40, 20);  // screen centre below
    roundNoScale->positionLocked = roundNoScale->parameterLocked = roundNoScale->rotationLocked = true;
    auto paramOnly = rig.h.addElement<game::Magnet>(200, 150, 20);
    paramOnly->parameterLocked = true;
    auto straightParamOnly = rig.h.addElement<game::Mirror>(200, 40, 20, 1.0);
    straightParamOnly->parameterLocked = true;
    // No flag is set, so this element still gets a controller, counted in the seven below, but one
    // without handles.
    auto none = rig.h.addElement<game::Mirror>(30, 150, 20, 0.0);
    rig.layer->focus();
    const auto& all = rig.layer->all();
    ASSERT_EQ(all.size(), 7U);

    struct Expect {
        const char* name;
        std::shared_ptr<game::UIButton> handle;
        platform::Point at;
    };
    // Places are relative to the element's centre, with y pointing down. The mirror's parameter
    // handle is at 1.5 h times (sin a, -cos a), straight across from the segment, on the opposite
    // side to the emitter's rotate handle at 1.5 h times (-sin a, cos a). The magnet at (64, 96)
    // has the stage centre (128, 96) to its right, so its scale handle is at (20, 0) and the
    // parameter handle takes the far side.
    const Expect expects[] = {
        {"straight: move at the centre", all[0]->moveHandle(), {0, 0}},
        {"straight: rotate at A", all[0]->rotateHandle(), {30 * std::cos(a), 30 * std::sin(a)}},
        {"straight: scale at B", all[0]->scaleHandle(), {-30 * std::cos(a), -30 * std::sin(a)}},
        {"straight: parameter beside", all[0]->parameterHandle(),
         {1.5 * h * std::sin(PI - a), 1.5 * h * std::cos(PI - a)}},
        {"emitter: rotate across", all[1]->rotateHandle(), {-1.5 * h * std::sin(a), 1.5 * h * std::cos(a)}},
        {"circular: scale towards the screen centre", all[2]->scaleHandle(), {20, 0}},
        {"circular: parameter opposite", all[2]->parameterHandle(), {-20, 0}},
        {"circular without scale: parameter towards the screen centre", all[3]->parameterHandle(), {0, 20}},
        {"no move handle: parameter at the centre", all[4]->parameterHandle(), {0, 0}},
        {"straight, no move handle: parameter at the centre", all[5]->parameterHandle(), {0, 0}},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.name);
        ASSERT_NE(e.handle, nullptr);
        EXPECT_NEAR(e.handle->x(), e.at.x, 1e-9);
        EXPECT_NEAR(e.handle->y(), e.at.y, 1e-9);
    }
    // The geometry the level tools read is where the handles stand.
    for (const auto& controller : all) {
        // handlePlaces() gives the geometry from the element alone, without buttons, so it must
        // agree with the controller both on which handles exist and on where they are.
        const game::OpticController::HandlePlaces places = game::OpticController::handlePlaces(
            *controller->element(), h, controller->roundBodyScaleDirection());
        const std::pair<const std::optional<platform::Point>*, std::shared_ptr<game::UIButton>> pairs[] = {
            {&places.move, controller->moveHandle()},
            {&places.rotate, controller->rotateHandle()},
            {&places.scale, controller->scaleHandle()},
            {&places.parameter, controller->parameterHandle()}};
        for (const auto& [place, handle] : pairs) {
            ASSERT_EQ(place->has_value(), handle != nullptr);
            if (!handle) continue;
            // Exact equality on purpose: a second formula that merely came close would fail here.
            EXPECT_EQ((*place)->x, handle->x());
            EXPECT_EQ((*place)->y, handle->y());
        }
    }
    EXPECT_NEAR(all[0]->scaleHandle()->rotation(), a, 1e-12);
    EXPECT_EQ(all[3]->rotateHandle(), nullptr);  // a circular element does not turn
    EXPECT_EQ(all[6]->numChildren(), 0);
    // handles in drawing order: move, rotate, scale, parameter
    EXPECT_EQ(all[0]->getChildAt(0), all[0]->moveHandle());
    EXPECT_EQ(all[0]->getChildAt(3), all[0]->parameterHandle());
    EXPECT_EQ(all[0]->x(), 128);
    EXPECT_EQ(all[0]->y(), 96);
}

// Hiding takes the layer off the stage immediately, but its alpha keeps falling while detached.
// Showing attaches it again and starts from 0, reaching about half way after 15 frames and 1 by
// frame 31.
TEST(Controllers, HideDetachesAtOnceShowFadesInFromZero) {
    Rig rig;
    rig.h.addElement<game::Mirror>(128, 96, 20, 0.3);
    rig.layer->focus();
    rig.h.engine().step(31);
    EXPECT_DOUBLE_EQ(rig.layer->alpha(), 1);
    rig.layer->hide();
    EXPECT_EQ(rig.layer->parent(), nullptr);
    rig.h.engine().step(1);
    EXPECT_LT(rig.layer->alpha(), 1);
    rig.h.engine().step(25);
    EXPECT_DOUBLE_EQ(rig.layer->alpha(), 0);
    rig.layer->show();
    EXPECT_EQ(rig.layer->parent(), &rig.h.root());
    EXPECT_DOUBLE_EQ(rig.layer->alpha(), 0);
    rig.h.engine().step(15);
    EXPECT_GT(rig.layer->alpha(), 0.3);
    EXPECT_LT(rig.layer->alpha(), 0.7);
    rig.h.engine().step(16);
    EXPECT_DOUBLE_EQ(rig.layer->alpha(), 1);
    // The Rig's layer is still in use, and a second one is refused.
    EXPECT_THROW(Controllers(), std::exception);
    rig.layer->reset();
    EXPECT_TRUE(rig.layer->all().empty());
    EXPECT_EQ(rig.layer->numChildren(), 0);
}

// Parameter handle: one step per call, icons per type.
TEST(Controllers, ParameterCyclingAndIcons) {
    struct Step {
        double value;
        std::string icon;
    };
    // One element with its parameter settings, the property that the handle steps, and the value
    // and icon expected after each step. Steps run past the last value where the wrap back to the
    // first matters.
    struct Case {
        const char* name;
        std::function<std::shared_ptr<game::AbstractOpt>(test_support::ViewHarness&)> make;
        std::string type;
        double min, max;
        std::string property;
        std::string startIcon;
        std::vector<Step> steps;
    };
    const auto red = double(game::Space::RED), blue = double(game::Space::BLUE);
    const auto green = double(game::Space::GREEN), white = double(game::Space::WHITE);
    auto emitter = [](test_support::ViewHarness& h) {
        return h.addElement<game::Emitter>(128, 96, 10, 0.0, 0.0, 2.0, game::Space::RED);
    };
    auto magnet = [](double a, double b, double c, double d) {
        // Captures by value, because a to d are gone by the time the table's function is called.
        return [=](test_support::ViewHarness& h) {
            auto m = h.addElement<game::Magnet>(128, 96, 30, a);
            m->lockedParameterValues = {a, b, c, d};
            return m;
        };
    };
    // A range is split into three equal steps and then wraps: 2 to 8 gives 2, 4, 6, 8 and 2 again.
    // The magnet listed as -2, -1, 1, 2 also takes even steps, so its second force is -2 + 4/3 =
    // -0.67 and not the listed -1. Its icon numbers fit the listed values instead: 1 and 2 show
    // magnet4 and magnet5 in both magnet cases. Toggles and colours go through their own values
    // and ignore the range.
    const Case cases[] = {
        {"colours of three", emitter, "UI_ColorPicker3", 0, 0, "color", "color3",
         {{blue, "color3"}, {green, "color3"}, {red, "color3"}, {blue, "color3"}}},
        {"colours of four", emitter, "UI_ColorPicker4", 0, 0, "color", "color4",
         {{blue, "color4"}, {green, "color4"}, {white, "color4"}, {red, "color4"}}},
        {"back states", [](test_support::ViewHarness& h) { return h.addElement<game::Mirror>(128, 96, 20, 0.0, 1); },
         "UI_OnewayBlackBack", 0, 0, "backState", "OnewayBlackBack1",
         {{2, "OnewayBlackBack2"}, {3, "OnewayBlackBack3"}, {1, "OnewayBlackBack1"}}},
        {"one-way toggle",
         [](test_support::ViewHarness& h) { return h.addElement<game::SegmentBlackBody>(128, 96, 20, 0.0, false); },
         "UI_BackBlack", 0, 0, "oneway", "OnewayBlackBack2",
         {{1, "OnewayBlackBack3"}, {0, "OnewayBlackBack2"}}},
        {"continuous range 2 to 8", emitter, "UI_Force", 2, 8, "speed", "speed0",
         {{4, "speed1"}, {6, "speed2"}, {8, "speed3"}, {2, "speed0"}}},
        {"magnet -2 -1 1 2", magnet(-2, -1, 1, 2), "UI_Force", -2, 2, "force", "magnet2",
         {{-2 + 4.0 / 3, "magnet3"}, {-2 + 8.0 / 3, "magnet4"}, {2, "magnet5"}, {-2, "magnet2"}}},
        {"magnet 1 2 3 4", magnet(1, 2, 3, 4), "UI_Force", 1, 4, "force", "magnet4",
         {{2, "magnet5"}, {3, "magnet6"}, {4, "magnet7"}, {1, "magnet4"}}},
        {"zero range keeps the value and its step", emitter, "UI_Force", 0, 0, "speed", "speed0",
         {{2, "speed0"}, {2, "speed0"}}},
        {"no range given", emitter, "UI_Flux", NAN, NAN, "flux", "flux0", {{1, "flux0"}}},
        {"concentrator toggle, its range unread",
         [](test_support::ViewHarness& h) { return h.addElement<game::Director>(128, 96, 20, 0.0, 0.5, false); },
         "UI_Concentrator", 1, 4, "isConcentrator", "", {{1, ""}, {0, ""}, {1, ""}}},
        {"transparency toggle",
         [](test_support::ViewHarness& h) { return h.addElement<game::Receiver>(128, 96, 20, game::Space::RED); },
         "UI_Transparent", 0, 0, "transparent", "", {{1, ""}, {0, ""}}},
        {"force on a round black body does nothing",
         [](test_support::ViewHarness& h) { return h.addElement<game::RoundBlackBody>(128, 96, 20); }, "UI_Force",
         1, 4, "radius", "", {{20, ""}, {20, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        auto e = c.make(rig.h);
        e->parameterLocked = true;
        e->lockedParameterType = c.type;
        e->lockedParameterMin = c.min;
        e->lockedParameterMax = c.max;
        // Starts the cycle at its first value, so the first call moves on to the second.
        e->currentValueID = 0;
        auto controller = rig.focus();
        ASSERT_NE(controller->parameterHandle(), nullptr);
        EXPECT_EQ(controller->parameterHandle()->iconID(), c.startIcon);
        for (const Step& s : c.steps) {
            // The value and the icon are updated by separate calls, in this order, so that the
            // icon shows the new value.
            controller->applyNextValue();
            controller->updateChangerIcon();
            const double value = e->getProperty(c.property).value();
            // Guards the case whose limits are NaN, where arithmetic on the range would otherwise
            // leak into the element.
            EXPECT_FALSE(std::isnan(value));
            EXPECT_NEAR(value, s.value, 1e-9);
            EXPECT_EQ(controller->parameterHandle()->iconID(), s.icon);
        }
    }
}

TEST(Controllers, OnlyAnEndedTouchStepsTheParameter) {
    Rig rig;
    auto mirror = rig.h.addElement<game::Mirror>(128, 96, 20, 0.0, 1);
    mirror->parameterLocked = true;
    mirror->lockedParameterType = "UI_OnewayBlackBack";
    auto controller = rig.focus();
    // With no move handle, the parameter handle stands at the element's centre, so the finger
    // lands on it.
    rig.finger(Action::Down, 128, 96);
    rig.finger(Action::Move, 130, 97);
    EXPECT_EQ(mirror->backState, 1);
    rig.finger(Action::Up, 130, 97);
    EXPECT_EQ(mirror->backState, 2);
    EXPECT_EQ(controller->parameterHandle()->iconID(), "OnewayBlackBack2");
    rig.tap(*controller->parameterHandle());
    EXPECT_EQ(mirror->backState, 3);
}

// Every handle reads the stage's first touch of the event: with two fingers
// down, a drag of the move handle can follow the other finger.
TEST(Controllers, TwoFingersTheHandleReadsTheFirstTouch) {
    test_support::ViewHarness::Options phone;
    phone.multitouchEnabled = true;
    phone.supportsCursor = false;
    Rig rig(phone);
    auto mirror = rig.h.addElement<game::Mirror>(128, 96, 20, 0.3);
    mirror->positionLocked = true;
    mirror->lockedPositionCenter = {128, 96};
    mirror->lockedPositionRadius = 1;
    rig.focus();
    // Finger 2 goes down before finger 1, so the order of arrival and not the lower id makes it
    // the first touch.
    rig.finger(Action::Down, 40.5, 40.5, 2);  // first finger, on nothing
    rig.finger(Action::Down, 128, 96, 1);     // second finger, on the move handle
    // Both moves are queued before a single step so that they arrive together; finger() would have
    // run a frame for each.
    platform::EventInjector::pushFinger(Action::Move, 2, 60.5, 50.5);
    platform::EventInjector::pushFinger(Action::Move, 1, 150.5, 120.5);
    rig.h.engine().step();
    // The drag follows (60.5, 50.5), cut to whole pixels. The allowed radius of 320 pixels and the
    // margins do not interfere, and no layer update is needed for the element to move.
    EXPECT_EQ(mirror->x(), 60);  // the other finger's place
    EXPECT_EQ(mirror->y(), 50);
    rig.finger(Action::Up, 150.5, 120.5, 1);
    rig.finger(Action::Up, 60.5, 50.5, 2);
}

}  // namespace
