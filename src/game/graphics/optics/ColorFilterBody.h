#pragma once

#include "game/graphics/optics/LuminophoreBody.h"

#include <memory>

namespace game {

class ColorFilter;

// The colour filter: the luminophore's tinted bar without its stripes.
class ColorFilterBody : public LuminophoreBody {
public:
    explicit ColorFilterBody(std::shared_ptr<ColorFilter> filter);
};

}  // namespace game
