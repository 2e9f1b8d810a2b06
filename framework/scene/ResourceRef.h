#pragma once

// Fonts and images in a save: not the resource itself but a presence byte and, when present,
// the name the resource manager knows it by. Loading turns the name back into the live
// resource, or into null when it no longer resolves; the owner must accept null.

namespace boost::archive {
class binary_oarchive;
} // namespace boost::archive

namespace Brio {

class BoundedIArchive;
class Font;
class Image;

// The font's name, which is the path of its font resource.
void SaveFontRef(boost::archive::binary_oarchive& ar, const Font* font);
// The font of the first font resource with that path.
void LoadFontRef(BoundedIArchive& ar, Font*& font);

// Present only for an image linked to the resource record it was loaded from: that record's
// path.
void SaveImageRef(boost::archive::binary_oarchive& ar, const Image* image);
// The resource manager's image of that path, defined and loaded when no record has it. A path
// that leaves the data folder (absolute, or with a ".." part) gives null.
void LoadImageRef(BoundedIArchive& ar, Image*& image);

} // namespace Brio
