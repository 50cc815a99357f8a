/*
 * Runs a game world without a stage and records what it asks of its renderer and sound player. The
 * constructor seeds the platform, resets the game's random table, creates the world and registers
 * the recorders as services. Each step moves the platform before the world, while world events
 * collect in one list.
 */
#include "support/GameWorldHarness.h"

#include "game/GameServices.h"
#include "game/Photon.h"
#include "game/PhotonSprite.h"
#include "game/SpaceEvent.h"
#include "game/math.h"
#include "platform/Clock.h"
#include "platform/NativeEvent.h"

namespace test_support {

namespace {

PlatformHarness::Options platformOptions(std::uint64_t seed) {
    PlatformHarness::Options options;
    options.seed = seed;
    options.withStage = false;
    return options;
}

}  // namespace

void RecordingPhotonRenderer::addPhotonSprite(game::Photon& photon) {
    auto sprite = std::make_unique<game::PhotonSprite>();
    photon.sprite = sprite.get();
    // The map owns the sprite and the photon holds a plain pointer to it. The key is that same
    // address, so later checks can look a pointer up without dereferencing it.
    mSprites.emplace(sprite.get(), std::move(sprite));
    ++added;
}

void RecordingPhotonRenderer::removePhotonSprite(game::Photon& photon) {
    // Nothing is erased for a pointer that was never handed out or was already taken back, which
    // counts as a fault. The colour is recorded either way.
    if (mSprites.erase(photon.sprite) == 0) ++faults;
    removedColors.push_back(photon.c);
}

void RecordingPhotonRenderer::update() {
    ++updates;
    const game::PhotonList& photons = game::Space::INSTANCE->photons();
    for (std::uint32_t i = 0; i < photons.size(); ++i) {
        if (!mSprites.contains(photons[i].sprite)) ++faults;
    }
}

void RecordingSoundPlayer::playSound(std::string_view name, int minIntervalMs, bool overlap) {
    // The name is copied, since a string_view need not outlive the call.
    requests.push_back({std::string(name), minIntervalMs, overlap, platform::getTimer()});
}

std::vector<std::string> RecordingSoundPlayer::names() const {
    std::vector<std::string> result;
    for (const Request& r : requests) result.push_back(r.name);
    return result;
}

GameWorldHarness::GameWorldHarness() : GameWorldHarness(Options{}) {}

GameWorldHarness::GameWorldHarness(const Options& options) : mPlatform(platformOptions(options.seed)) {
    // Has to follow the platform's construction, which sets the seed, and precede the world, so
    // that equal seeds give equal runs.
    game::math::reset();
    mSpace = std::make_unique<game::Space>();
    mSpace->init(options.width, options.height);
    game::GameServices::setPhotonRenderer(&renderer);
    game::GameServices::setSoundPlayer(&sounds);
    mReadyListener = mSpace->addEventListener(game::SpaceEvent::ALL_RECEIVERS_READY,
                                              [this](platform::NativeEvent& e) { events.push_back(e.type()); });
    mNotReadyListener = mSpace->addEventListener(game::SpaceEvent::RECEIVERS_NOT_READY,
                                                 [this](platform::NativeEvent& e) { events.push_back(e.type()); });
}

GameWorldHarness::~GameWorldHarness() {
    // The world is destroyed while the recorders are still registered, so its teardown can still
    // reach them.
    mSpace.reset();
    game::GameServices::clear();
}

void GameWorldHarness::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        mPlatform.step(1);
        mSpace->update();
    }
}

}  // namespace test_support
