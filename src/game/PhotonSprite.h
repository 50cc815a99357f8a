#pragma once

namespace game {

// What a photon knows of its picture: an opaque handle owned by the photon
// renderer, which derives its sprite type from this. The world only carries
// the pointer and hands it back when the photon is removed.
class PhotonSprite {
public:
    PhotonSprite() = default;
    PhotonSprite(const PhotonSprite&) = delete;
    PhotonSprite& operator=(const PhotonSprite&) = delete;
    virtual ~PhotonSprite() = default;
};

}  // namespace game
