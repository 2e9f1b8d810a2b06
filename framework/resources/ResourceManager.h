#pragma once

namespace Brio {

// The resources of the game: images, sounds, fonts and particle systems by id.
class ResourceManager {
public:
    ResourceManager() = default;
    virtual ~ResourceManager() = default;
};

} // namespace Brio
