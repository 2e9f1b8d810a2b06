/*
 * Writes a font or image as a flag and a name, and turns the name back into a pointer by asking
 * the resource manager. The name is in the archive only when the flag is true, so each save
 * function and its load function must agree on that order.
 */
#include "framework/scene/ResourceRef.h"

#include "framework/core/System.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Renderer.h"
#include "framework/resources/ResourceManager.h"

#include <string>

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>

namespace Brio {

namespace {

// Whether a path taken from a save stays inside the data folder: relative, without a ".."
// part, in either separator.
bool IsDataPath(const std::string& path)
{
    // The colon test also refuses drive paths such as "C:data".
    if (path.empty() || path[0] == '/' || path[0] == '\\' || path.find(':') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = path.find_first_of("/\\", start);
        const std::size_t length = (end == std::string::npos ? path.size() : end) - start;
        // Compares whole parts, not substrings: "a/../b" is refused, while "a..b/c" passes.
        if (path.compare(start, length, "..") == 0)
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

} // namespace

void SaveFontRef(boost::archive::binary_oarchive& ar, const Font* font)
{
    const bool present = font != nullptr;
    ar << present;
    if (present)
        ar << font->GetName();
}

void LoadFontRef(BoundedIArchive& ar, Font*& font)
{
    bool present = false;
    ar >> present;
    font = nullptr;
    if (!present)
        return;
    std::string name;
    ar >> name;
    // The raw pointer does not keep the font alive; the shared pointer it comes from ends with
    // this statement.
    if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
        font = resources->GetFontByPath(name).get();
}

void SaveImageRef(boost::archive::binary_oarchive& ar, const Image* image)
{
    // An image without such a record is written as absent and therefore comes back as null.
    const auto* record =
        image ? dynamic_cast<const ResourceManager::ImageRes*>(image->GetResourceRecord()) : nullptr;
    const bool present = record != nullptr;
    ar << present;
    if (present)
        ar << record->mPath;
}

void LoadImageRef(BoundedIArchive& ar, Image*& image)
{
    bool present = false;
    ar >> present;
    image = nullptr;
    if (!present)
        return;
    std::string path;
    ar >> path;
    // The path is judged only after it has been read, so a refused one still leaves the archive at
    // the next field.
    if (!IsDataPath(path))
        return;
    if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
        image = resources->GetImage(path);
}

} // namespace Brio
