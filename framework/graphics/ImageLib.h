#pragma once
// Picture decoding into 0xAARRGGBB pixel arrays.

#include <cstdint>
#include <memory>
#include <string>

// Picture decoding: PNG, JPEG, GIF and TGA files, read through the pak-aware file functions or
// from any stream, become arrays of 0xAARRGGBB pixels (in memory: blue, green, red, alpha), row
// by row from the top. Opaque formats get alpha 0xFF. Safe on the loading threads.
namespace Brio {

class ReadStream;

namespace ImageLib {

// A decoded picture. It owns mBits (new[]); a caller takes the pixels over with TakeBits.
class Image {
public:
    Image(int width, int height, std::uint32_t* bits) : mWidth(width), mHeight(height), mBits(bits) {}
    ~Image() { delete[] mBits; }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    std::uint32_t* TakeBits()
    {
        std::uint32_t* bits = mBits;
        mBits = nullptr;
        return bits;
    }

    int mWidth;
    int mHeight;
    std::uint32_t* mBits;
};

// Decodes by extension: with none, tries base + ".tga", ".jpg", ".png", ".gif" in that
// order; with one of those four (any letter case), only that decoder on base + the lower-case
// extension; any other extension decodes nothing. Null when nothing decodes.
std::unique_ptr<Image> LoadImage(const std::string& path);

// One format each; null on any failure (missing file, rejected header, bad or hostile data).
std::unique_ptr<Image> LoadTGA(const std::string& path);
std::unique_ptr<Image> LoadJPEG(const std::string& path);
std::unique_ptr<Image> LoadPNG(const std::string& path);
std::unique_ptr<Image> LoadGIF(const std::string& path);

// The same on bytes from any stream, read from its position on.
std::unique_ptr<Image> LoadTGA(ReadStream& stream);
std::unique_ptr<Image> LoadJPEG(ReadStream& stream);
// A JPEG the library decodes only in part (cut short, damaged data) is shown as far as it goes
// and said on the error stream with the file's name; so is why one does not decode.
std::unique_ptr<Image> LoadJPEG(ReadStream& stream, const std::string& name);
std::unique_ptr<Image> LoadPNG(ReadStream& stream);
std::unique_ptr<Image> LoadGIF(ReadStream& stream);

} // namespace ImageLib

// False for a name ending in ".bmp". Otherwise drops the extension and decodes whichever of
// the four formats exists under the base name; hands over the pixels (delete[]) and the size.
bool LoadImagePixels(const std::string& path, std::uint32_t*& pixels, int& width, int& height);

// The picture with the grey levels (blue byte) of a same-sized alpha picture as its alpha.
// When the picture itself does not decode, the alpha picture alone stands in for it, each
// pixel taking its own blue byte as alpha. Null when nothing decodes.
std::unique_ptr<std::uint32_t[]> LoadImageWithAlpha(const std::string& path, const std::string& alphaPath,
                                                    int& width, int& height);

} // namespace Brio
