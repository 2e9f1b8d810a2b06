#include "framework/resources/ResourceManager.h"

namespace Brio {

std::shared_ptr<Image> ResourceManager::GetImageShared(const std::string&, bool) { return {}; }

} // namespace Brio
