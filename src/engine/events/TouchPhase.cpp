/*
 * Converts between phase names and their kinds by position in one table, with Other for unknown
 * names.
 */
#include "engine/events/TouchPhase.h"

#include "engine/errors/AbstractClassError.h"

#include <iterator>

namespace engine {

namespace {

// By Kind.
constexpr std::string_view NAMES[] = {TouchPhase::HOVER, TouchPhase::BEGAN, TouchPhase::MOVED, TouchPhase::STATIONARY,
                                      TouchPhase::ENDED};
// A kind added before Other without a name here fails to build. Only the count is checked; the
// order must follow Kind by hand.
static_assert(std::size(NAMES) == TouchPhase::NAMED_KINDS);

}  // namespace

TouchPhase::TouchPhase() {
    throw AbstractClassError();
}

TouchPhase::Kind TouchPhase::kindOf(std::string_view name) {
    for (std::size_t i = 0; i < NAMED_KINDS; ++i)
        if (NAMES[i] == name) return static_cast<Kind>(i);
    return Kind::Other;
}

std::string_view TouchPhase::nameOf(Kind kind) {
    const auto i = static_cast<std::size_t>(kind);
    return i < NAMED_KINDS ? NAMES[i] : std::string_view();
}

}  // namespace engine
