#pragma once

// Picture files built by the tests: each format in the forms the decoders must handle.
#include <cstdint>
#include <string>
#include <vector>

namespace BrioTest {

using Bytes = std::vector<std::uint8_t>;

// 32-bit top-left TGA; bits and descriptor may be changed to make rejected headers.
Bytes Tga(int width, int height, const std::vector<std::uint32_t>& argb, int bits = 32, int descriptor = 0x28,
          const Bytes& idField = {});

// The same picture run-length encoded (image type 10): runs of equal pixels as repeat
// packets, the rest as raw packets.
Bytes TgaRle(int width, int height, const std::vector<std::uint32_t>& argb);

enum class PngKind { Rgba, Rgb16, Grey, PaletteWithTransparency };
Bytes Png(int width, int height, const std::vector<std::uint32_t>& argb, PngKind kind, bool interlaced = false);

// Baseline (or progressive) JPEG of one colour (three components) or a grey level (one component).
Bytes Jpeg(int width, int height, std::uint32_t rgb, bool grey = false, int quality = 95, bool progressive = false);

struct GifOptions {
    std::vector<std::uint32_t> palette;     // RGB entries
    bool localTable = false;                // the table follows the image descriptor instead
    int transparentIndex = -1;
    bool interlaced = false;
    bool deferClear = false;                // keep 12-bit codes at a full table, no clear code
    int minCodeSize = 0;                    // 0: from the palette size
};
// The indices are given row by row in display order (interlacing is done by the writer).
Bytes Gif(int width, int height, const std::vector<std::uint8_t>& indices, const GifOptions& options);

} // namespace BrioTest
