// Picture decoding: the first byte picks the decoder (TGA, JPEG, PNG, GIF), the rest is the
// file.
#include "FuzzSupport.h"
#include "framework/graphics/ImageLib.h"
#include "framework/imagelib/ImageFixtures.h"
#include "framework/files/ReadStream.h"

namespace {

// These values lead each seed and are matched against the first byte modulo 4, so a fifth decoder
// needs that divisor changed as well.
enum Decoder : char { kTga = 0, kJpeg = 1, kPng = 2, kGif = 3 };

} // namespace

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    using namespace BrioTest;
    // Eight pixels for a 4 x 2 picture, alpha in the top byte: opaque, half and fully transparent
    // ones in the first row, and three equal pixels in the second that give the run-length form a
    // run.
    const std::vector<std::uint32_t> argb = {0xFF0000FF, 0x80FF0000, 0x00000000, 0xFF00FF00,
                                             0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0x12345678};
    GifOptions gif{{0x000000, 0xFF0000, 0x00FF00, 0x0000FF}};
    GifOptions gifLocal = gif;
    gifLocal.localTable = true;
    // Index 2 is the third palette entry, 0x00FF00, and the index list below uses it twice.
    gifLocal.transparentIndex = 2;
    gifLocal.interlaced = true;
    const std::vector<std::uint8_t> indices = {0, 1, 2, 3, 3, 2, 1, 0};
    return {
        MakeSeed("tga", kTga, Tga(4, 2, argb)),
        MakeSeed("tga_id_24", kTga, Tga(4, 2, argb, 24, 0x00, {'i', 'd'})),
        MakeSeed("tga_rle", kTga, TgaRle(4, 2, argb)),
        MakeSeed("jpeg", kJpeg, Jpeg(9, 5, 0x336699)),
        MakeSeed("jpeg_grey_progressive", kJpeg, Jpeg(9, 5, 0x808080, true, 80, true)),
        MakeSeed("png_rgba", kPng, Png(4, 2, argb, PngKind::Rgba)),
        MakeSeed("png_rgb16_interlaced", kPng, Png(4, 2, argb, PngKind::Rgb16, true)),
        MakeSeed("png_grey", kPng, Png(4, 2, argb, PngKind::Grey)),
        MakeSeed("png_palette", kPng, Png(4, 2, argb, PngKind::PaletteWithTransparency)),
        MakeSeed("gif", kGif, Gif(4, 2, indices, gif)),
        MakeSeed("gif_local_interlaced", kGif, Gif(4, 2, indices, gifLocal)),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Without this, data[0] would be read from an empty input and size - 1 would wrap to a huge
    // length. A single byte is fine: the decoder gets an empty file.
    if (size == 0)
        return 0;
    Brio::MemoryStream file(data + 1, size - 1);
    switch (data[0] % 4) {
    case kTga: Brio::ImageLib::LoadTGA(file); break;
    case kJpeg: Brio::ImageLib::LoadJPEG(file); break;
    case kPng: Brio::ImageLib::LoadPNG(file); break;
    case kGif: Brio::ImageLib::LoadGIF(file); break;
    }
    return 0;
}
