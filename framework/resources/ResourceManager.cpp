#include "framework/resources/ResourceManager.h"

namespace Brio {

std::shared_ptr<Image> ResourceManager::GetImageShared(const std::string&, bool) { return {}; }

Font* ResourceManager::GetFont(const std::string&) { return nullptr; }

int ResourceManager::GetSoundId(const std::string&) { return -1; }

} // namespace Brio
