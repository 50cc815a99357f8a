/*
 * Compares the easing curves with stored numbers and checks how curves are found by name. A table
 * gives each named curve its values at seven shared ratios, and one loop looks each curve up and
 * compares it within a small tolerance. A second case calls the functions directly where the exact
 * result counts. The last case writes to the registry that all tweens in the process share, so it
 * puts the linear curve back before it ends.
 */
#include "engine/animation/Transitions.h"

#include "engine/animation/Tween.h"
#include "engine/errors/AbstractClassError.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string_view>

namespace engine {
namespace {

// One row of the table: values[i] is the expected result at RATIOS[i], so both arrays must keep
// the same length and order.
struct Sampled {
    std::string_view name;
    std::array<double, 7> values;  // at the ratios below
};

// Besides the ends and the middle, the ratios come in pairs around 0.5, which makes mirrored
// curves easy to compare: easeIn at 0.25 is 0.015625 and easeOut at 0.75 is 1 - 0.015625 =
// 0.984375.
constexpr std::array<double, 7> RATIOS = {0, 0.1, 0.25, 0.5, 0.75, 0.9, 1};

// Reference values computed independently from the easing formulas.
const Sampled SAMPLES[] = {
    {"linear", {0, 0.1, 0.25, 0.5, 0.75, 0.9, 1}},
    {"easeIn", {0, 0.0010000000000000002, 0.015625, 0.125, 0.421875, 0.7290000000000001, 1}},
    {"easeOut", {0, 0.2709999999999999, 0.578125, 0.875, 0.984375, 0.999, 1}},
    {"easeInOut", {0.0, 0.004000000000000001, 0.0625, 0.5, 0.9375, 0.996, 1.0}},
    {"easeOutIn", {0.0, 0.24399999999999994, 0.4375, 0.5, 0.5625, 0.756, 1.0}},
    {"easeInBack", {-0.0, -0.014314220000000002, -0.06413656250000001, -0.08769750000000004, 0.1825903124999999,
                    0.5911720199999999, 0.9999999999999998}},
    {"easeOutBack", {2.220446049250313e-16, 0.4088279800000001, 0.8174096875000001, 1.0876975, 1.0641365625,
                     1.01431422, 1.0}},
    {"easeInOutBack", {-0.0, -0.023225280000000004, -0.04384875000000002, 0.5000000000000001, 1.04384875,
                       1.0232252800000001, 1.0}},
    {"easeOutInBack", {1.1102230246251565e-16, 0.35290111999999996, 0.54384875, 0.5, 0.45615125, 0.64709888,
                       0.9999999999999999}},
    {"easeInElastic", {0, 0.001953125, -0.005524271728019903, -0.015625000000000045, 0.08838834764831845,
                       -0.2500000000000001, 1}},
    {"easeOutElastic", {0, 1.25, 0.9116116523516815, 1.015625, 1.00552427172802, 0.998046875, 1}},
    {"easeInOutElastic", {0.0, -0.0009765625000000002, -0.007812500000000023, 0.5, 1.0078125, 1.0009765625, 1.0}},
    {"easeOutInElastic", {0.0, 0.5625, 0.5078125, 0.5, 0.4921875, 0.43749999999999994, 1.0}},
    {"easeInBounce", {0.0, 0.01187500000000008, 0.02734375, 0.234375, 0.52734375, 0.9243750000000001, 1.0}},
    {"easeOutBounce", {0.0, 0.07562500000000001, 0.47265625, 0.765625, 0.97265625, 0.9881249999999999, 1.0}},
    {"easeInOutBounce", {0.0, 0.030000000000000027, 0.1171875, 0.5, 0.8828125, 0.97, 1.0}},
    {"easeOutInBounce", {0.0, 0.15125000000000002, 0.3828125, 0.5, 0.6171875, 0.8487500000000001, 1.0}},
};

TEST(Transitions, EveryNamedTransitionAtFixedPoints) {
    // Stops the build when a row is added or dropped without changing the count, so a curve cannot
    // fall out of the table unnoticed.
    static_assert(std::size(SAMPLES) == 17);
    for (const Sampled& s : SAMPLES) {
        const TransitionFunc func = Transitions::getTransition(s.name);
        // An unknown name gives an empty function, and calling that would throw, so the case ends
        // here and names the curve.
        ASSERT_TRUE(func) << s.name;
        for (std::size_t i = 0; i < RATIOS.size(); ++i) {
            SCOPED_TRACE(testing::Message() << s.name << " at " << RATIOS[i]);
            // The tolerance allows for rounding in the last digits. Results that must match to the
            // last bit are checked in the next case.
            EXPECT_NEAR(func(RATIOS[i]), s.values[i], 1e-12);
        }
    }
}

TEST(Transitions, ExactValuesThatMatter) {
    // Rounding leaves the curve just short of 1, so a tween that uses it ends slightly off its end
    // value.
    EXPECT_EQ(Transitions::easeInBack(1.0), 0.9999999999999998);  // not exactly 1
    struct Case {
        // A plain function pointer calls the curve itself, so these checks do not depend on what
        // is registered under its name.
        double (*func)(double);
        double ratio;
        double expected;
    };
    const Case exact[] = {
        {Transitions::easeInElastic, 0, 0}, {Transitions::easeInElastic, 1, 1},
        {Transitions::easeOutElastic, 0, 0}, {Transitions::easeOutElastic, 1, 1},
        {Transitions::easeOutBounce, 1, 1}, {Transitions::easeIn, 0.5, 0.125},
        {Transitions::easeOut, 0.5, 0.875}, {Transitions::easeInOut, 0.5, 0.5},
    };
    for (const Case& c : exact) {
        SCOPED_TRACE(c.ratio);
        EXPECT_EQ(c.func(c.ratio), c.expected);
    }
}

TEST(Transitions, UnknownNamesAndTheStaticOnlyClass) {
    // Names are case-sensitive, and an unknown one is answered with an empty function, not an
    // exception.
    EXPECT_FALSE(Transitions::getTransition("EaseIn"));
    EXPECT_FALSE(Transitions::getTransition(""));
    EXPECT_THROW(Transitions(), AbstractClassError);
}

TEST(Transitions, RegisteringReplacesForLaterTweensOnly) {
    // A tween picks up its function when it is made, so this one keeps the old curve after the
    // name is registered again.
    auto before = std::make_shared<Tween>(nullptr, 1.0, "linear");
    Transitions::registerTransition("linear", [](double) { return 0.25; });
    Transitions::registerTransition("halfway", [](double) { return 0.5; });
    auto after = std::make_shared<Tween>(nullptr, 1.0, "linear");
    // The results are gathered before the registry is restored, and compared only after that.
    const double oldCurve = before->transitionFunc()(0.8);
    const double newCurve = after->transitionFunc()(0.8);
    const double added = Transitions::getTransition("halfway")(0.1);
    Transitions::registerTransition("linear", Transitions::linear);  // leave the registry as found

    EXPECT_EQ(oldCurve, 0.8);
    EXPECT_EQ(newCurve, 0.25);
    EXPECT_EQ(added, 0.5);
    EXPECT_TRUE(Transitions::getTransition("easeOutInBounce"));
}

}  // namespace
}  // namespace engine
