#pragma once

// A bitmap font drawn from the embedded pixel font: its image and its descriptor script.

#include "tools/datagen/Canvas.h"

#include <string>

namespace Brio::DataGen {

struct FontSheet {
    Canvas image{1, 1};
    std::string script;
};

// Every glyph drawn scale times, white on clear, in a grid with a clear pixel round each
// glyph; the script lists the characters, their advance widths (one glyph width plus a
// column), their rectangles and zero offsets, and names the image imageName with an ascent
// of the glyph height.
FontSheet BuildFontSheet(int scale, const std::string& imageName);

} // namespace Brio::DataGen
