/*
 * Draws a moderator as a bar with four gliding lines whose direction and pace show the chosen
 * factor. redraw() keeps bar and lines at the element's length and angle, and on a change of speed
 * passes the signed period from displayValue() to updateSpeed(). That replaces the lines' tweens
 * in the juggler, which then moves them without further calls. stopLines() takes the tweens out
 * again when the view goes away.
 */
#include "game/graphics/optics/ModeratorBody.h"

#include "engine/animation/Juggler.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "engine/display/Image.h"
#include "game/graphics/AtlasTextures.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/graphics/optics/primitives/Segment.h"
#include "game/optics/Moderator.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace game {

namespace {

// Rows: how many of the four allowed values are below 1; columns: the
// chosen index. For an ascending list the period shortens from 1 s next to
// the neutral factor to 0.25 s at the extremes.
constexpr double DISPLAY[5][4] = {
    {1, 0.75, 0.5, 0.25},
    {-1, 1, 0.75, 0.5},
    {-0.75, -1, 1, 0.75},
    {-0.5, -0.75, -1, 1},
    {-0.25, -0.5, -0.75, -1},
};

}  // namespace

ModeratorBody::ModeratorBody(std::shared_ptr<Moderator> moderator)
    : AbstractBody(moderator), moderator(std::move(moderator)), lines(std::make_shared<engine::Sprite>()) {
    const std::shared_ptr<engine::Texture> texture = AtlasTextures::requireTexture("line");
    for (std::shared_ptr<engine::Image>& line : mLines) {
        line = std::make_shared<engine::Image>(texture);
        // The pivot is taken from the unscaled size, before setWidth() below. Centred this way, a
        // line of twice the radius reaches equally far both ways.
        line->setPivotX(line->width() / 2);
        line->setPivotY(line->height() / 2);
        line->setAlpha(0);
        lines->addChild(line);
        line->setWidth(2 * this->moderator->radius());
    }
    segment = std::make_shared<Segment>("tip", "segment");
    addChild(segment);
    addChild(lines);
    // Drawn by the first frame's update.
}

ModeratorBody::~ModeratorBody() = default;

// For the values 0.5, 0.75, 1.5 and 2, two lie below 1, which selects the row -0.75, -1, 1, 0.75.
// Index 0 then gives -0.75, converging in 0.75 s, and index 2 gives 1, diverging in 1 s. The count
// runs from 0 to 4 and so always fits the five rows.
double ModeratorBody::displayValue(const std::array<double, 4>& values, int currentValueID) {
    // NaN compares false, so a missing value does not count.
    const auto below = std::count_if(values.begin(), values.end(), [](double v) { return v < 1; });
    const int index = std::clamp(currentValueID, 0, 3);
    return DISPLAY[below][index];
}

void ModeratorBody::redraw() {
    AbstractBody::redraw();
    if (moderator->radius() != cachedRadius) {
        cachedRadius = moderator->radius();
        segment->setWidth(cachedRadius);
        for (const std::shared_ptr<engine::Image>& line : mLines) line->setWidth(2 * cachedRadius);
    }
    if (moderator->angle() != cachedAngle) {
        cachedAngle = moderator->angle();
        segment->setRotation(cachedAngle);
        lines->setRotation(cachedAngle);
    }
    // Restarting the tweens sets the lines back to their start, so it must not happen on each
    // frame.
    if (moderator->speed != cachedSpeed) {
        cachedSpeed = moderator->speed;
        updateSpeed(displayValue(moderator->lockedParameterValues, moderator->currentValueID));
    }
}

void ModeratorBody::updateSpeed(double value) {
    const double period = std::abs(value);  // seconds
    const double half = period / 2;
    const double offset = LINE_OFFSET * ReferenceSizes::current().textButtonHeight;  // points
    // A value of -0.5 makes the lines start at `offset` and end at the bar, taking 0.5 s; a
    // positive value swaps the two ends.
    const double start = value < 0 ? offset : 0.0;
    const double end = value < 0 ? 0.0 : offset;

    engine::Juggler* juggler = engine::Engine::currentJuggler();
    for (int i = 0; i < 4; ++i) {
        engine::Image& line = *mLines[i];
        line.setY(i < 2 ? start : -start);
        line.setAlpha(0);
        // Old tweens go first, or they would keep moving the line against the new ones.
        if (juggler) juggler->removeTweens(&line);
    }
    // Without a juggler the lines stay at their start with alpha 0, so only the bar is seen.
    if (!juggler) return;

    for (int i = 0; i < 4; ++i) {
        const double side = i < 2 ? 1.0 : -1.0;
        const double delay = i % 2 == 1 ? half : 0.0;  // lines 1 and 3 run half a period behind

        auto move = std::make_shared<engine::Tween>(mLines[i], period, "linear");
        move->setDelay(delay);
        move->moveTo(0, side * end);
        // A repeat count of 0 means endless repetition.
        move->setRepeatCount(0);
        juggler->add(move);

        auto fade = std::make_shared<engine::Tween>(mLines[i], half, "linear");
        fade->setDelay(delay);
        fade->animate("alpha", 1);
        fade->setRepeatCount(0);
        // Each repetition runs the other way, so fading in and out takes two halves, exactly one
        // trip. The line is therefore at alpha 0 when it jumps back to its start.
        fade->setReverse(true);
        juggler->add(fade);
    }
}

void ModeratorBody::stopLines() {
    engine::Juggler* juggler = engine::Engine::currentJuggler();
    if (!juggler) return;
    for (const std::shared_ptr<engine::Image>& line : mLines) {
        if (line) juggler->removeTweens(line.get());
    }
}

void ModeratorBody::destroy() {
    segment->destroy();
    stopLines();
    lines->removeFromParent(true);
    AbstractBody::destroy();
}

void ModeratorBody::dispose() {
    // Also when the view is disposed without destroy(): the tweens hold the
    // lines and would animate them forever.
    stopLines();
    AbstractBody::dispose();
}

}  // namespace game
