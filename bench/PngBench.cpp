// Decoding a 1024 x 768 PNG through ImageLib beside bare libpng on the same file.
#include "framework/graphics/ImageLib.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Writes one generated PNG to the temporary folder and times decoding it, once through
// ImageLib::LoadPNG and once by calling libpng directly. PngPath makes the file on its first call
// and both benchmarks share it, so they decode the same bytes. The bare loop opens the file again
// in each iteration, since LoadPNG too is given only a path.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// A picture with smooth areas and detail, written once per run.
const std::string& PngPath()
{
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "brio-pngbench.png").string();
        std::FILE* file = std::fopen(p.c_str(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, file);
        png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, 0, 0);
        png_write_info(png, info);
        std::vector<png_byte> row(kWidth * 4);
        unsigned seed = 7;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                seed = seed * 1103515245u + 12345u;
                row[x * 4 + 0] = static_cast<png_byte>(x / 4);
                row[x * 4 + 1] = static_cast<png_byte>(y / 3);
                // The generator's top three bits add noise of 0 to 7, and the cast wraps at 256: x
                // 1000, y 500 gives 540, stored as 28 plus the noise.
                row[x * 4 + 2] = static_cast<png_byte>((x ^ y) + (seed >> 29));
                // Runs from 255 at the top left to 255 - 1790 / 8 = 32 at the bottom right, so no
                // pixel is fully transparent.
                row[x * 4 + 3] = static_cast<png_byte>(255 - (x + y) / 8);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return p;
    }();
    return path;
}

void BM_PngThroughImageLib(benchmark::State& state)
{
    const std::string& path = PngPath();
    for (auto _ : state) {
        auto image = Brio::ImageLib::LoadPNG(path);
        if (!image) {
            state.SkipWithError("decode failed");
            return;
        }
        benchmark::DoNotOptimize(image->mBits);
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

void BM_PngBareLibpng(benchmark::State& state)
{
    const std::string& path = PngPath();
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // With no error handler given, libpng jumps back here when decoding fails, so this has to
        // stand before the first read call.
        if (setjmp(png_jmpbuf(png))) {
            state.SkipWithError("decode failed");
            return;
        }
        png_init_io(png, file);
        png_read_info(png, info);
        png_set_expand(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_gray_to_rgb(png);
        png_set_bgr(png);
        // Has to follow the png_set calls and precede the row reads: it brings the row layout in
        // line with them, four bytes a pixel, which is what the 32-bit pixel rows below are sized
        // for.
        png_read_update_info(png, info);
        const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
        std::vector<png_bytep> rows(h);
        for (png_uint_32 y = 0; y < h; ++y) rows[y] = reinterpret_cast<png_bytep>(&pixels[y * w]);
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        benchmark::DoNotOptimize(pixels.data());
    }
    // Counts decoded pixels, 1024 * 768 * 4 = 3145728 bytes a round, not the size of the file.
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

BENCHMARK(BM_PngThroughImageLib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngBareLibpng)->Unit(benchmark::kMillisecond);

} // namespace
