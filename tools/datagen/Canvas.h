#pragma once

// Pictures drawn in memory: flat shapes and glyphs of the embedded pixel font.

#include "tools/datagen/DrawList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Brio::DataGen {

// width x height pixels of 0xAARRGGBB, row by row from the top.
struct Canvas {
    Canvas(int w, int h, std::uint32_t fill = 0) : width(w), height(h), pixels(std::size_t(w) * h, fill) {}
    std::uint32_t& At(int x, int y) { return pixels[std::size_t(y) * width + x]; }
    std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    bool IsOpaque() const;

    int width;
    int height;
    std::vector<std::uint32_t> pixels;
};

// Fills the canvas with the shape in the colour: a box with a darker border; a disc (the
// ellipse touching the edges) with a darker rim; a frame (a border round a clear middle); a
// glow fading from opaque in the middle to clear at the edges; none leaves it clear.
void DrawShape(Canvas& canvas, Shape shape, std::uint32_t rgb);

// Whether the labyrinth tileset's frame (0-15) has a wall on the quarter (top-left, top-right,
// bottom-left, bottom-right: 0-3), in the order of the level reader's tile table.
bool LabTileWall(int frame, int quarter);

// Writes a glyph at (x, y), each font pixel a scale x scale block, clipped to the canvas.
void DrawGlyph(Canvas& canvas, char c, int x, int y, int scale, std::uint32_t argb);

} // namespace Brio::DataGen
