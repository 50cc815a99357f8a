/*
 * Maps easing names to curve functions and computes the curves themselves. The registry is built
 * by the first lookup or registration, so callers need no set-up call. The plain, back, elastic
 * and bounce families each supply an "in" and an "out" curve, and easeCombined joins such a pair
 * into the two-part forms. The built-in curves keep no state between calls.
 */
#include "engine/animation/Transitions.h"

#include "engine/errors/AbstractClassError.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr double PI = std::numbers::pi;
constexpr double BACK_S = 1.70158;                // overshoot of the back curves
constexpr double ELASTIC_PERIOD = 0.3;
// A quarter period, so the sine starts at -90 degrees: easeOutElastic then begins at -1 + 1 = 0.
constexpr double ELASTIC_SHIFT = ELASTIC_PERIOD / 4.0;
// Equals BOUNCE_P squared, which makes neighbouring arcs of easeOutBounce meet at exactly 1.
constexpr double BOUNCE_S = 7.5625;
constexpr double BOUNCE_P = 2.75;

}  // namespace

std::unique_ptr<Transitions::Registry> Transitions::sTransitions;

Transitions::Transitions() {
    throw AbstractClassError();
}

TransitionFunc Transitions::getTransition(std::string_view name) {
    if (!sTransitions) registerDefaults();
    const auto it = sTransitions->find(name);
    return it == sTransitions->end() ? TransitionFunc() : it->second;
}

// The defaults go in first. A registry created here with only the new entry would count as present
// afterwards, and the built-in names would not be found.
void Transitions::registerTransition(std::string_view name, TransitionFunc func) {
    if (!sTransitions) registerDefaults();
    (*sTransitions)[std::string(name)] = std::move(func);
}

// Replaces the whole registry, so it runs only while none exists; a later call would drop custom
// entries.
void Transitions::registerDefaults() {
    sTransitions = std::make_unique<Registry>();
    Registry& r = *sTransitions;
    r[std::string(LINEAR)] = linear;
    r[std::string(EASE_IN)] = easeIn;
    r[std::string(EASE_OUT)] = easeOut;
    r[std::string(EASE_IN_OUT)] = easeInOut;
    r[std::string(EASE_OUT_IN)] = easeOutIn;
    r[std::string(EASE_IN_BACK)] = easeInBack;
    r[std::string(EASE_OUT_BACK)] = easeOutBack;
    r[std::string(EASE_IN_OUT_BACK)] = easeInOutBack;
    r[std::string(EASE_OUT_IN_BACK)] = easeOutInBack;
    r[std::string(EASE_IN_ELASTIC)] = easeInElastic;
    r[std::string(EASE_OUT_ELASTIC)] = easeOutElastic;
    r[std::string(EASE_IN_OUT_ELASTIC)] = easeInOutElastic;
    r[std::string(EASE_OUT_IN_ELASTIC)] = easeOutInElastic;
    r[std::string(EASE_IN_BOUNCE)] = easeInBounce;
    r[std::string(EASE_OUT_BOUNCE)] = easeOutBounce;
    r[std::string(EASE_IN_OUT_BOUNCE)] = easeInOutBounce;
    r[std::string(EASE_OUT_IN_BOUNCE)] = easeOutInBounce;
}

double Transitions::linear(double ratio) {
    return ratio;
}

double Transitions::easeIn(double ratio) {
    return ratio * ratio * ratio;
}

double Transitions::easeOut(double ratio) {
    const double invRatio = ratio - 1.0;
    return invRatio * invRatio * invRatio + 1.0;
}

double Transitions::easeInOut(double ratio) {
    return easeCombined(easeIn, easeOut, ratio);
}

double Transitions::easeOutIn(double ratio) {
    return easeCombined(easeOut, easeIn, ratio);
}

// Dips below zero before rising: a ratio of 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088.
double Transitions::easeInBack(double ratio) {
    return std::pow(ratio, 2.0) * ((BACK_S + 1.0) * ratio - BACK_S);
}

double Transitions::easeOutBack(double ratio) {
    const double invRatio = ratio - 1.0;
    return std::pow(invRatio, 2.0) * ((BACK_S + 1.0) * invRatio + BACK_S) + 1.0;
}

double Transitions::easeInOutBack(double ratio) {
    return easeCombined(easeInBack, easeOutBack, ratio);
}

double Transitions::easeOutInBack(double ratio) {
    return easeCombined(easeOutBack, easeInBack, ratio);
}

double Transitions::easeInElastic(double ratio) {
    // The ends are returned as they are because the decaying sine misses them slightly: at 0 the
    // formula gives about -0.0005.
    if (ratio == 0.0 || ratio == 1.0) return ratio;
    const double invRatio = ratio - 1.0;
    return -1.0 * std::pow(2.0, 10.0 * invRatio) *
           std::sin((invRatio - ELASTIC_SHIFT) * (2.0 * PI) / ELASTIC_PERIOD);
}

double Transitions::easeOutElastic(double ratio) {
    if (ratio == 0.0 || ratio == 1.0) return ratio;
    return std::pow(2.0, -10.0 * ratio) * std::sin((ratio - ELASTIC_SHIFT) * (2.0 * PI) / ELASTIC_PERIOD) + 1.0;
}

double Transitions::easeInOutElastic(double ratio) {
    return easeCombined(easeInElastic, easeOutElastic, ratio);
}

double Transitions::easeOutInElastic(double ratio) {
    return easeCombined(easeOutElastic, easeInElastic, ratio);
}

// The out curve turned by half a circle: a ratio of 0.5 gives 1 - 0.765625 = 0.234375.
double Transitions::easeInBounce(double ratio) {
    return 1.0 - easeOutBounce(1.0 - ratio);
}

double Transitions::easeOutBounce(double ratio) {
    if (ratio < 1.0 / BOUNCE_P) return BOUNCE_S * std::pow(ratio, 2.0);
    if (ratio < 2.0 / BOUNCE_P) {
        ratio -= 1.5 / BOUNCE_P;
        return BOUNCE_S * std::pow(ratio, 2.0) + 0.75;
    }
    if (ratio < 2.5 / BOUNCE_P) {
        ratio -= 2.25 / BOUNCE_P;
        return BOUNCE_S * std::pow(ratio, 2.0) + 0.9375;
    }
    ratio -= 2.625 / BOUNCE_P;
    return BOUNCE_S * std::pow(ratio, 2.0) + 0.984375;
}

double Transitions::easeInOutBounce(double ratio) {
    return easeCombined(easeInBounce, easeOutBounce, ratio);
}

double Transitions::easeOutInBounce(double ratio) {
    return easeCombined(easeOutBounce, easeInBounce, ratio);
}

// A ratio of 0.25 calls startFunc(0.5) and halves it; 0.75 calls endFunc(0.5), halves it and adds
// 0.5. Exactly 0.5 goes to endFunc(0), so the halves join only if startFunc(1) is 1 and endFunc(0)
// is 0.
double Transitions::easeCombined(double (*startFunc)(double), double (*endFunc)(double), double ratio) {
    if (ratio < 0.5) return 0.5 * startFunc(ratio * 2.0);
    return 0.5 * endFunc((ratio - 0.5) * 2.0) + 0.5;
}

}  // namespace engine
