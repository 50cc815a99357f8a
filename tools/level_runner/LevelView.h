#pragma once

#include "LevelRun.h"

#include <memory>
#include <string>

namespace level_runner {

// A run drawn through the game's own views: a hidden native stage of the
// stage size with the engine on it, both atlases, the photon renderer and the
// element view layer on a black root. Each step is one engine frame, whose
// "enterFrame" runs the game step (views, one world step, the photon
// renderer's second update); end() renders the last frame once more, reads
// it back from the GPU and writes it as a PNG of the stage size.
//
// Make it before runLevel (it starts the platform and waits for the GPU
// context). InputError when the engine cannot start or the picture cannot be
// written.
class LevelView : public RunView {
public:
    LevelView(int width, int height, std::string pngPath);
    ~LevelView() override;
    LevelView(const LevelView&) = delete;
    LevelView& operator=(const LevelView&) = delete;

    void begin(game::Space& space) override;
    void step(game::Space& space) override;
    void end(game::Space& space) override;

private:
    struct Parts;
    std::unique_ptr<Parts> mParts;
    std::string mPngPath;
};

}  // namespace level_runner
