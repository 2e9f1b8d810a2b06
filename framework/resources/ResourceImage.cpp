/*
 * Looks an image up through the System's current resource manager, so callers need not include
 * ResourceManager.h.
 */
#include "framework/resources/ResourceImage.h"

#include "framework/core/System.h"
#include "framework/resources/ResourceManager.h"

namespace Brio {

Image* FindResourceImage(const std::string& id)
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    return resources ? resources->GetImage(id) : nullptr;
}

} // namespace Brio
