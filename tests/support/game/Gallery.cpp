/*
 * Turns a game's last drawn frame into a PNG file for people to look at. AddToGallery steps the
 * game, makes a file name from the picture's name and passes the pixels to WritePng, which drops
 * alpha and writes through libpng's simplified API.
 */
#include "support/game/Gallery.h"

#include "support/game/PlayDriver.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cctype>

namespace fs = std::filesystem;

namespace BrioTest {

fs::path BuildFolder()
{
    // Linux only: /proc/self/exe links to the running binary, so build/bin/tests gives build.
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

fs::path GalleryFolder()
{
    return BuildFolder() / "gallery";
}

std::string PictureFileName(const std::string& name)
{
    std::string file;
    for (const char c : name)
        file += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return file;
}

bool WritePng(const fs::path& path, const std::vector<std::uint32_t>& pixels, int width)
{
    if (width <= 0 || pixels.empty())
        return false;
    // Rounds down, so an unfinished last row is left out: 10 pixels at width 4 make 2 rows.
    const int height = static_cast<int>(pixels.size() / static_cast<std::size_t>(width));
    std::vector<unsigned char> rgb;
    rgb.reserve(pixels.size() * 3);
    for (const std::uint32_t argb : pixels) {
        rgb.push_back(static_cast<unsigned char>(argb >> 16));
        rgb.push_back(static_cast<unsigned char>(argb >> 8));
        rgb.push_back(static_cast<unsigned char>(argb));
    }
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng that the rows are packed without padding.
    const bool written = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

fs::path AddToGallery(PlayDriver& game, const std::string& name, const fs::path& folder)
{
    game.Step();
    const fs::path png = folder / (PictureFileName(name) + ".png");
    if (!WritePng(png, game.GetLastFramePixels(), game.GetLastFrameWidth()))
        ADD_FAILURE() << "the picture of \"" << name << "\" could not be written to " << png.string();
    return png;
}

} // namespace BrioTest
