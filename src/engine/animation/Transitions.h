#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

// An easing function: the elapsed fraction of a tween's cycle (0..1) to the
// fraction of the way from the start to the end value.
using TransitionFunc = std::function<double(double)>;

// The registry of easing functions by name, with seventeen built-ins. Static
// members only. The built-in formulas do not clamp their input.
class Transitions {
public:
    // Always throws AbstractClassError: there are no instances.
    Transitions();

    static constexpr std::string_view LINEAR = "linear";
    static constexpr std::string_view EASE_IN = "easeIn";
    static constexpr std::string_view EASE_OUT = "easeOut";
    static constexpr std::string_view EASE_IN_OUT = "easeInOut";
    static constexpr std::string_view EASE_OUT_IN = "easeOutIn";
    static constexpr std::string_view EASE_IN_BACK = "easeInBack";
    static constexpr std::string_view EASE_OUT_BACK = "easeOutBack";
    static constexpr std::string_view EASE_IN_OUT_BACK = "easeInOutBack";
    static constexpr std::string_view EASE_OUT_IN_BACK = "easeOutInBack";
    static constexpr std::string_view EASE_IN_ELASTIC = "easeInElastic";
    static constexpr std::string_view EASE_OUT_ELASTIC = "easeOutElastic";
    static constexpr std::string_view EASE_IN_OUT_ELASTIC = "easeInOutElastic";
    static constexpr std::string_view EASE_OUT_IN_ELASTIC = "easeOutInElastic";
    static constexpr std::string_view EASE_IN_BOUNCE = "easeInBounce";
    static constexpr std::string_view EASE_OUT_BOUNCE = "easeOutBounce";
    static constexpr std::string_view EASE_IN_OUT_BOUNCE = "easeInOutBounce";
    static constexpr std::string_view EASE_OUT_IN_BOUNCE = "easeOutInBounce";

    // The function registered under the name; an empty function when none is.
    [[nodiscard]] static TransitionFunc getTransition(std::string_view name);
    // Stores the function under the name, replacing any earlier one (built-ins
    // included). Tweens that already hold the old function keep it.
    static void registerTransition(std::string_view name, TransitionFunc func);

    static double linear(double ratio);
    static double easeIn(double ratio);
    static double easeOut(double ratio);
    static double easeInOut(double ratio);
    static double easeOutIn(double ratio);
    static double easeInBack(double ratio);
    static double easeOutBack(double ratio);
    static double easeInOutBack(double ratio);
    static double easeOutInBack(double ratio);
    static double easeInElastic(double ratio);
    static double easeOutElastic(double ratio);
    static double easeInOutElastic(double ratio);
    static double easeOutInElastic(double ratio);
    static double easeInBounce(double ratio);
    static double easeOutBounce(double ratio);
    static double easeInOutBounce(double ratio);
    static double easeOutInBounce(double ratio);
    // startFunc squeezed into the first half of the curve, endFunc into the second.
    static double easeCombined(double (*startFunc)(double), double (*endFunc)(double), double ratio);

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Registry = std::unordered_map<std::string, TransitionFunc, NameHash, std::equal_to<>>;

    static void registerDefaults();

    static std::unique_ptr<Registry> sTransitions;  // absent until first used
};

}  // namespace engine
