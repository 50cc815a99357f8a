#pragma once

#include "game/IPhotonRenderer.h"
#include "game/ISoundPlayer.h"
#include "game/Space.h"
#include "platform/NativeListener.h"
#include "support/PlatformHarness.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace test_support {

// Stands in for the photon renderer: gives every photon a sprite, takes it
// back, checks on each update that every listed photon still has a live
// sprite of its own, and counts the calls that clear the trails.
class RecordingPhotonRenderer : public game::IPhotonRenderer {
public:
    void addPhotonSprite(game::Photon& photon) override;
    void removePhotonSprite(game::Photon& photon) override;
    void update() override;
    void clearTrails() override { ++clears; }

    int added = 0;
    int updates = 0;
    int clears = 0;
    int faults = 0;                   // sprites missing, foreign or removed twice
    std::vector<std::uint32_t> removedColors;  // colour of each removed photon, in call order
    [[nodiscard]] std::size_t liveSprites() const { return mSprites.size(); }

private:
    std::unordered_map<const game::PhotonSprite*, std::unique_ptr<game::PhotonSprite>> mSprites;
};

// Stands in for the sound manager: remembers every request with its time.
class RecordingSoundPlayer : public game::ISoundPlayer {
public:
    struct Request {
        std::string name;
        int minIntervalMs;
        bool overlap;
        int time;  // getTimer() at the request, ms
    };
    void playSound(std::string_view name, int minIntervalMs, bool overlap) override;
    [[nodiscard]] std::vector<std::string> names() const;

    std::vector<Request> requests;
};

// A headless world for game tests: the platform on a virtual clock with a
// fixed seed (no stage), the random table refilled from that seed, one Space
// initialised to the given size, recording fakes registered, and the events
// of every step remembered. step() runs frames as the game does: the clock
// moves one frame, due timers fire, then the world steps once.
class GameWorldHarness {
public:
    struct Options {
        std::uint32_t width = 640;
        std::uint32_t height = 480;
        std::uint64_t seed = 1;
    };

    GameWorldHarness();
    explicit GameWorldHarness(const Options& options);
    ~GameWorldHarness();
    GameWorldHarness(const GameWorldHarness&) = delete;
    GameWorldHarness& operator=(const GameWorldHarness&) = delete;

    [[nodiscard]] game::Space& space() { return *mSpace; }
    void step(int frames = 1);

    RecordingPhotonRenderer renderer;
    RecordingSoundPlayer sounds;
    std::vector<std::string> events;  // type of every SpaceEvent, in order

private:
    PlatformHarness mPlatform;
    std::unique_ptr<game::Space> mSpace;
    platform::NativeListenerPtr mReadyListener;
    platform::NativeListenerPtr mNotReadyListener;
};

}  // namespace test_support
