#pragma once

// What the layers below the resource manager look up in it.

#include <string>

namespace Brio {

class Image;

// Implemented by the resource manager; the registry hands out its own (System::GetResourceLookup).
class ResourceLookup {
public:
    virtual ~ResourceLookup() = default;

    // The image of an id (or of a path), loaded on demand; null for an empty id or an image
    // that fails to load. Not owned.
    virtual Image* LookUpImage(const std::string& id) = 0;
    // The sound id of the record (-1 when not loaded); an unknown id is defined and loaded.
    virtual int LookUpSoundId(const std::string& id) = 0;
};

} // namespace Brio
