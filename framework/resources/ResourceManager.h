#pragma once

#include <memory>
#include <string>

namespace Brio {

class Font;
class Image;

// The resources of the game: images, sounds, fonts and particle systems by id.
class ResourceManager {
public:
    ResourceManager() = default;
    virtual ~ResourceManager() = default;

    // The image of an id, loaded on demand; flag: the path itself supplies the alpha.
    std::shared_ptr<Image> GetImageShared(const std::string& id, bool flag = false);
    // The font of an id; null when it is not loaded or not known.
    Font* GetFont(const std::string& id);
    // The sound id of a resource; -1 when it is not loaded.
    int GetSoundId(const std::string& id);
};

} // namespace Brio
