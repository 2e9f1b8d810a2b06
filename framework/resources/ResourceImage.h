#pragma once

// An image of the application's resources by its id.

#include <string>

namespace Brio {

class Image;

// The resource manager's image of that id, loaded on first use; null without a resource
// manager, for an empty id and for an image that does not load. Not owned.
Image* FindResourceImage(const std::string& id);

} // namespace Brio
