/*
 * Shows the level packs as a column of buttons that is dragged up and down and fades out towards
 * the top and bottom of the stage. alphaAt gives the fade for a stage row, opaqueBand finds the
 * rows without fade, and highestY and lowestY derive the scroll limits from that band. A drag
 * moves mButtonContainer within those limits and then refreshes the alphas and the arrow. Taps
 * reach onTitleTouch or onBackTouch, which hide the list and schedule what follows. show() and
 * hide() stagger the buttons through mTimers, while mLeaveTimer holds just the final removal, so
 * it can be cancelled alone.
 */
#include "ui/menus/levelpacks/LevelPacksList.h"

#include "Cookies.h"
#include "SoundMan.h"
#include "engine/animation/Juggler.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/events/Touch.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "game/graphics/AtlasTextures.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/levelpacks/LevelMan.h"
#include "ui/Language.h"
#include "ui/buttons/LevelPackButton.h"
#include "ui/menus/background/Background.h"
#include "ui/menus/title/TitleMenu.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {

namespace {

constexpr double TOP_IN_BUTTONS = 4;     // the list's top at least, in text-button heights
constexpr double PITCH_IN_BUTTONS = 1.75;
constexpr double ARROW_IN_BUTTONS = 0.6;
constexpr double ARROW_PULSE = 0.6;      // of its scale
constexpr double ARROW_PULSE_S = 0.2;
constexpr double ARROW_ABOVE_BACK = 1.5;  // BACK heights
constexpr double HIDDEN_BELOW_IN_BUTTONS = 2;  // list hidden below before the arrow shows

// The hint counts as done once level index 1 of pack 0 is passed. Without a save record it is not
// done, so the first pack blinks.
bool firstPackHintDone() {
    const game::Cookies* cookies = game::Cookies::INSTANCE;
    return cookies && cookies->isLevelPassed(0, 1);
}

}  // namespace

LevelPacksList::LevelPacksList() : SingleInstance(this, "LevelPacksList") {}

void LevelPacksList::dispose() {
    // Many of the scheduled callbacks capture a bare this, so they are dropped before anything is
    // torn down.
    mTimers.cancelAll();
    mLeaveTimer.cancelAll();
    if (mTouchListener) removeEventListener(engine::TouchEvent::TOUCH, mTouchListener);
    mTouchListener.reset();
    // One listener object serves all pack buttons, so it is reset after the loop and not inside
    // it.
    for (const auto& button : mButtons) button->removeEventListener(engine::TouchEvent::TOUCH, mTitleListener);
    mTitleListener.reset();
    if (mBackButton) mBackButton->removeEventListener(engine::TouchEvent::TOUCH, mBackListener);
    mBackListener.reset();
    if (mDownScrollIndicator) {
        if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->removeTweens(mDownScrollIndicator.get());
    }
    StageLayer::dispose();
}

// pack must be a valid pack index, as the table is read without a check. With 3 of 20 levels
// cleared the text ends in "(3/20)"; without a LevelMan the cleared count is 0.
std::string LevelPacksList::packLabel(int pack) {
    const int total = game::LevelPacks::LEVELPACK_TOTAL_LEVELS[static_cast<std::size_t>(pack)];
    const int cleared = game::LevelMan::INSTANCE ? game::LevelMan::INSTANCE->levelsClearedInPack(pack) : 0;
    return Language::getStringByID("LEVELPACK_" + std::to_string(pack)) + " (" + std::to_string(cleared) + "/" +
           std::to_string(total) + ")";
}

// d is 0 in the middle of the span and 1 at either end. For m = 1000, row 500 gives 1, row 200 has
// d = 0.6 and base = 0.22 and so gives about 0.70, and row 100 has a negative base and gives 0.
// The early return keeps a negative number out of sqrt. m divides, so it must not be 0.
double LevelPacksList::alphaAt(int v, int m) {
    const double d = std::abs(((v - m * 0.5) / m) * 2);
    const double base = 1 - 1.3 * d;
    if (base < 0) return 0;
    return std::min(1.0, 1.5 * std::sqrt(base));
}

// For m = 1000 the band runs from row 287 to row 713: rows 286 and 714 come out just under 1.
LevelPacksList::Band LevelPacksList::opaqueBand(int m) {
    if (m <= 0) return {};
    // alphaAt rises up to the middle row and falls after it: search each
    // side for the last row that is still opaque.
    const int middle = m / 2;
    int lo = 0;
    int hi = middle;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (alphaAt(mid, m) >= 1.0) hi = mid;
        else lo = mid + 1;
    }
    Band band;
    band.top = lo;
    lo = middle;
    hi = m;
    while (lo < hi) {
        // Rounds up, unlike the first search. With lo = 3 and hi = 4 a mid rounded down would be
        // 3, and lo = mid would loop forever.
        const int mid = lo + (hi - lo + 1) / 2;
        if (alphaAt(mid, m) >= 1.0) lo = mid;
        else hi = mid - 1;
    }
    band.bottom = lo;
    return band;
}

void LevelPacksList::onAdded() {
    const double h = game::ReferenceSizes::current().textButtonHeight;
    const double W = stage()->stageWidth();
    const double H = stage()->stageHeight();
    // highestY() and fadeSpan() work from these two members, so they must be set before the
    // container is placed.
    mButtonHeight = h;
    mStageHeight = H;

    // Fully transparent and as large as the stage, it gives the layer a touch area beyond the
    // buttons. Added first, it lies below them.
    mScrollQuad = std::make_shared<engine::Quad>(W, H, 0xFF0000);
    mScrollQuad->setAlpha(0);
    addChild(mScrollQuad);

    mButtonContainer = std::make_shared<engine::Sprite>();
    addChild(mButtonContainer);
    mButtonContainer->setY(highestY());
    mButtons.clear();
    mTitleListener = engine::makeListener([this](engine::TouchEvent& event) { onTitleTouch(event); });
    for (int n = 0; n < game::LevelPacks::TOTAL_LEVEL_PACKS; ++n) {
        auto button = LevelPackButton::create("LEVELPACK_" + std::to_string(n), 0, h);
        mButtonContainer->addChild(button);
        button->setText(packLabel(n));
        button->addEventListener(engine::TouchEvent::TOUCH, mTitleListener);
        mButtons.push_back(button);
        button->setY(n * h * PITCH_IN_BUTTONS);
    }

    mBackButton = LevelPackButton::create("BACK", 0, h);
    addChild(mBackButton);
    mBackListener = engine::makeListener([this](engine::TouchEvent& event) { onBackTouch(event); });
    mBackButton->addEventListener(engine::TouchEvent::TOUCH, mBackListener);
    mBackButton->setY(H - mBackButton->height());

    mDownScrollIndicator = std::make_shared<engine::Image>(game::AtlasTextures::requireTexture("speedButton0000"));
    // The pivot is taken while the image is unscaled and unrotated. The height comes next and is
    // copied to the other axis as a scale to keep the proportions; after the quarter turn, width
    // and height would have changed places.
    mDownScrollIndicator->setPivotX(mDownScrollIndicator->width() / 2);
    mDownScrollIndicator->setPivotY(mDownScrollIndicator->height() / 2);
    mDownScrollIndicator->setHeight(h * ARROW_IN_BUTTONS);
    mDownScrollIndicator->setScaleX(mDownScrollIndicator->scaleY());
    mDownScrollIndicator->setRotation(std::numbers::pi / 2);
    addChild(mDownScrollIndicator);
    mDownScrollIndicator->setTouchable(false);
    mDownScrollIndicator->setX(W / 2);
    mDownScrollIndicator->setY(mBackButton->y() - mBackButton->height() * ARROW_ABOVE_BACK);

    auto pulse = std::make_shared<engine::Tween>(mDownScrollIndicator, ARROW_PULSE_S, "linear");
    // Relative to the scale just set: an arrow at scale 0.5 pulses between 0.5 and 0.3. dispose()
    // takes the tween out of the juggler.
    pulse->scaleTo(mDownScrollIndicator->scaleX() * ARROW_PULSE);
    pulse->setReverse(true);
    pulse->setRepeatCount(0);
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->add(pulse);

    mTouchListener = engine::makeListener([this](engine::TouchEvent& event) { onTouch(event); });
    addEventListener(engine::TouchEvent::TOUCH, mTouchListener);
    updateAlphas();
    if (!firstPackHintDone()) mButtons[0]->blink();
    hideImmidiately();
}

// The fade is measured over the stage less one button height, because updateAlphas() looks at a
// button's origin: on a stage 1050 high with buttons of 50 the span is 1000.
int LevelPacksList::fadeSpan() const { return static_cast<int>(mStageHeight - mButtonHeight); }

// The largest y the container may have, where the first pack rests. With a span of 1000 and
// buttons of 50 it is max(200, 287) = 287, so the first pack is opaque there.
double LevelPacksList::highestY() const {
    return std::max(TOP_IN_BUTTONS * mButtonHeight, static_cast<double>(opaqueBand(fadeSpan()).top));
}

// The smallest y the container may have, far enough up for the last pack to reach the opaque band.
// With the band's bottom at 713 and the last button at 787.5 the limit is floor(-74.5) = -75,
// unless bottomClear is lower still.
int LevelPacksList::lowestY() const {
    const int bottomClear =
        static_cast<int>(mStageHeight - TOP_IN_BUTTONS * mButtonHeight - mButtonContainer->height());
    if (mButtons.empty()) return bottomClear;
    const int lastPackOpaque = static_cast<int>(std::floor(opaqueBand(fadeSpan()).bottom - mButtons.back()->y()));
    return std::min(bottomClear, lastPackOpaque);
}

void LevelPacksList::onTouch(engine::TouchEvent& event) {
    if (auto touch = event.getTouch(this, engine::TouchPhase::MOVED)) {
        const double dy = touch->getMovement(*this).y;
        // Remembered until the next touch begins, so that letting go of a button after a drag does
        // not open its pack.
        moved = true;
        mButtonContainer->setY(mButtonContainer->y() + dy);
        const int lower = lowestY();
        const double upper = highestY();
        // The lower limit is applied first and the upper one last. When a short list makes lower
        // exceed upper, the upper one wins and the list stays at its resting place.
        if (mButtonContainer->y() < lower) mButtonContainer->setY(lower);
        if (mButtonContainer->y() > upper) mButtonContainer->setY(upper);
        mDownScrollIndicator->setVisible(mButtonContainer->y() > lower + HIDDEN_BELOW_IN_BUTTONS * mButtonHeight);
        updateAlphas();
    }
    if (event.getTouch(this, engine::TouchPhase::BEGAN)) moved = false;
}

// Works from each button's row on the stage, so it has to run again after every move of the
// container. A button faded to 0 also stops taking touches, or an invisible pack could be opened.
void LevelPacksList::updateAlphas() {
    const int m = fadeSpan();
    for (const auto& button : mButtons) {
        const int v = static_cast<int>(button->localToGlobal(platform::Point(0, 0)).y);
        const double alpha = alphaAt(v, m);
        button->setAlpha(alpha);
        button->setTouchable(alpha > 0);
    }
}

void LevelPacksList::onTitleTouch(engine::TouchEvent& event) {
    if (!event.getTouch(this, engine::TouchPhase::ENDED) || moved) return;
    const auto found = std::find_if(mButtons.begin(), mButtons.end(),
                                    [&event](const auto& b) { return b.get() == event.currentTarget(); });
    if (found == mButtons.end()) return;
    const int index = static_cast<int>(found - mButtons.begin());
    // hide() leaves mTimers running, so the pack still opens after the list has begun to go.
    mTimers.schedule(OPEN_DELAY_MS, [this, index] { changeLevelPack(index); });
    if (Background::INSTANCE) Background::INSTANCE->animate(true);
    hide();
    SoundMan::playSound("click");
}

void LevelPacksList::changeLevelPack(int index) {
    if (game::LevelMan::INSTANCE) game::LevelMan::INSTANCE->setLevelPackID(index);
}

void LevelPacksList::onBackTouch(engine::TouchEvent& event) {
    if (!event.getTouch(this, engine::TouchPhase::ENDED)) return;
    hide();
    if (TitleMenu::INSTANCE) TitleMenu::INSTANCE->placeButtons(false);
    mTimers.schedule(TITLE_DELAY_MS, [] {
        if (TitleMenu::INSTANCE) TitleMenu::INSTANCE->show();
    });
    if (Background::INSTANCE) Background::INSTANCE->animate(true);
}

// The labels are plain text made once, so this has to be called after the number of cleared levels
// changes.
void LevelPacksList::updateLevelPackTitles() {
    for (std::size_t n = 0; n < mButtons.size(); ++n) mButtons[n]->setText(packLabel(static_cast<int>(n)));
}

void LevelPacksList::show() {
    // A hide() shortly before may still have its removal pending, which would take the list away
    // again after this show().
    mLeaveTimer.cancelAll();
    returnToContainer();
    for (std::size_t i = 0; i < mButtons.size(); ++i) {
        // Each button is squashed flat until its own turn comes, so the column opens one button
        // after another.
        mButtons[i]->setScaleX(0.5);
        mButtons[i]->setScaleY(0);
        std::weak_ptr<LevelPackButton> weak = mButtons[i];
        mTimers.schedule(static_cast<double>(i) * SHOW_STAGGER_MS, [this, weak] {
            if (auto b = weak.lock()) b->show();
            updateAlphas();
        });
    }
    mTimers.schedule(BACK_DELAY_MS, [this] {
        mBackButton->show();
        setTriangleVisible(true);
    });
    setVisible(true);
    setTouchable(true);
    if (firstPackHintDone()) mButtons[0]->stopBlinking();
    else mButtons[0]->blink();
}

void LevelPacksList::hide() {
    for (std::size_t i = 0; i < mButtons.size(); ++i) {
        std::weak_ptr<LevelPackButton> weak = mButtons[i];
        mTimers.schedule(static_cast<double>(i) * HIDE_STAGGER_MS, [weak] {
            if (auto b = weak.lock()) b->hide();
        });
    }
    mTimers.schedule(BACK_DELAY_MS, [this] { mBackButton->hide(); });
    mTimers.schedule(TRIANGLE_HIDE_DELAY_MS, [this] { setTriangleVisible(false); });
    setTouchable(false);
    // Later than the last button's turn: n buttons start hiding at 0 to (n - 1) staggers, and the
    // removal waits n + 1 staggers plus the back button's delay.
    const double leaveMs = static_cast<double>(mButtons.size() + 1) * HIDE_STAGGER_MS + BACK_DELAY_MS;
    mLeaveTimer.schedule(leaveMs, [this] { removeFromParent(); });
}

void LevelPacksList::hideImmidiately() {
    // The list is removed right here, so a pending removal must not hit a later show().
    mLeaveTimer.cancelAll();
    for (const auto& button : mButtons) button->hideImmidiately();
    mBackButton->hideImmidiately();
    setVisible(false);
    setTouchable(false);
    removeFromParent();
}

void LevelPacksList::setTriangleVisible(bool visible) {
    if (visible) {
        // The same threshold as in onTouch. With a lower limit of -75 and buttons of 50, the arrow
        // shows while the container's y is above 25.
        mDownScrollIndicator->setVisible(mButtonContainer->y() > lowestY() + HIDDEN_BELOW_IN_BUTTONS * mButtonHeight);
    } else {
        mDownScrollIndicator->setVisible(false);
    }
}

}  // namespace ui
