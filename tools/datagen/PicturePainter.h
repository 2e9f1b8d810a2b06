#pragma once

// Draws pictures (Picture.h) over canvases: the emoji of a colour emoji font read through
// FreeType (fixed-size colour bitmaps, scaled to their box), and shapes, surfaces and pieces
// drawn in code, all anti-aliased.

#include "tools/datagen/Canvas.h"
#include "tools/datagen/Picture.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace Brio::DataGen {

class PicturePainter {
public:
    // fontPath: the colour emoji font, read when the first emoji is asked for.
    explicit PicturePainter(std::string fontPath);
    ~PicturePainter();
    PicturePainter(const PicturePainter&) = delete;
    PicturePainter& operator=(const PicturePainter&) = delete;

    // Reads the emoji of the code points into the painter's cache; false with the reason in error
    // (the font cannot be read, or holds no picture for one of them). Paint reads what it lacks
    // itself; once everything is read ahead, Paint may run on several threads at once.
    bool Preload(const std::set<std::uint32_t>& codePoints, std::string& error);

    // Draws the steps over the canvas in order; false with the reason in error.
    bool Paint(Canvas& canvas, const PictureSteps& steps, std::string& error);

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

} // namespace Brio::DataGen
