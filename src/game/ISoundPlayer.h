#pragma once

#include <string_view>

namespace game {

// The sound manager as the world sees it (receivers request "powerup",
// "powerdown" and "crash"); the shell implements it.
class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;

    // Plays the sound of that name unless effects are muted or the same name
    // was requested less than minIntervalMs milliseconds ago; without overlap
    // the previous channel of that name is stopped first.
    virtual void playSound(std::string_view name, int minIntervalMs, bool overlap) = 0;
};

}  // namespace game
