#pragma once

#include <memory>
#include <string>

namespace Brio {

class Image;

// The resources of the game: images, sounds, fonts and particle systems by id.
class ResourceManager {
public:
    ResourceManager() = default;
    virtual ~ResourceManager() = default;

    // The image of an id, loaded on demand; flag: the path itself supplies the alpha.
    std::shared_ptr<Image> GetImageShared(const std::string& id, bool flag = false);
};

} // namespace Brio
