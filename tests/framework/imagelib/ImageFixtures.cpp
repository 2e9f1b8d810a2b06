/*
 * Builds small TGA, PNG, JPEG and GIF files in memory, so that tests know exactly which pixels a
 * decoder should return. TGA and GIF are put together byte by byte, while PNG and JPEG go through
 * libpng and libjpeg. Colours arrive as 32-bit numbers with alpha in the top byte, then red, green
 * and blue, and pictures are given row by row from the top. The builders do not check that the
 * pixel list fits the stated size, which lets tests make headers that disagree with their data,
 * and they keep nothing between calls.
 */
#include "ImageFixtures.h"

#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace BrioTest {

// Writes the 18-byte header, the ID field and then the pixels. Changing bits or descriptor alters
// only the header: a pixel still takes four bytes. The ID length has one byte in the header, so
// the field must stay within 255 bytes.
Bytes Tga(int width, int height, const std::vector<std::uint32_t>& argb, int bits, int descriptor, const Bytes& idField)
{
    Bytes b(18, 0);
    b[0] = static_cast<std::uint8_t>(idField.size());
    // Type 2 is uncompressed true colour. TgaRle overwrites this byte.
    b[2] = 2;
    // Sizes are stored low byte first: a width of 200 becomes C8 00.
    b[12] = width & 0xFF;
    b[13] = (width >> 8) & 0xFF;
    b[14] = height & 0xFF;
    b[15] = (height >> 8) & 0xFF;
    b[16] = static_cast<std::uint8_t>(bits);
    b[17] = static_cast<std::uint8_t>(descriptor);
    b.insert(b.end(), idField.begin(), idField.end());
    // Low byte first turns 0x80112233 into 33 22 11 80, the blue, green, red, alpha order of TGA.
    for (std::uint32_t p : argb)
        for (int shift = 0; shift < 32; shift += 8) b.push_back(static_cast<std::uint8_t>(p >> shift));
    return b;
}

Bytes TgaRle(int width, int height, const std::vector<std::uint32_t>& argb)
{
    // The empty pixel list makes Tga return the bare header, so the packets start at offset 18.
    Bytes b = Tga(width, height, {});
    b[2] = 10;
    auto put = [&b](std::uint32_t p) {
        for (int shift = 0; shift < 32; shift += 8) b.push_back(static_cast<std::uint8_t>(p >> shift));
    };
    std::size_t i = 0;
    while (i < argb.size()) {
        // Counts the pixels equal to the one at i. A packet holds at most 128, because the count
        // less one is kept in seven bits. Width is not looked at, so a packet may cross the end of
        // a row.
        std::size_t same = 1;
        while (i + same < argb.size() && same < 128 && argb[i + same] == argb[i]) ++same;
        if (same > 1) {
            // The top bit marks a repeat packet: a run of 2 gives 0x81, a run of 128 gives 0xFF,
            // and one pixel follows.
            b.push_back(static_cast<std::uint8_t>(0x80 | (same - 1)));
            put(argb[i]);
            i += same;
            continue;
        }
        // A raw packet grows while a pixel differs from the one before it, so it also takes the
        // first pixel of a following run: A B B B becomes raw A B, then a run of two.
        std::size_t raw = 1;
        while (i + raw < argb.size() && raw < 128 && argb[i + raw] != argb[i + raw - 1]) ++raw;
        b.push_back(static_cast<std::uint8_t>(raw - 1));
        for (std::size_t k = 0; k < raw; ++k) put(argb[i + k]);
        i += raw;
    }
    return b;
}

namespace {

void PngWrite(png_structp png, png_bytep data, png_size_t length)
{
    // The pointer is the output vector that Png registered with png_set_write_fn.
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Memory needs no flushing, but the function must exist: given null, libpng falls back to its own
// flush, which expects a FILE.
void PngFlush(png_structp) {}

std::uint8_t Ch(std::uint32_t p, int shift) { return static_cast<std::uint8_t>(p >> shift); }

} // namespace

Bytes Png(int width, int height, const std::vector<std::uint32_t>& argb, PngKind kind, bool interlaced)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point, where they become an exception.
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("png write failed");
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    const int interlace = interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE;
    // libpng is handed pointers into these rows, so they must stay alive and unresized until
    // png_write_png returns.
    std::vector<Bytes> rows(static_cast<std::size_t>(height));
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    switch (kind) {
    case PngKind::Rgba:
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, interlace, 0, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = argb[y * width + x];
                rows[y].insert(rows[y].end(), {Ch(p, 16), Ch(p, 8), Ch(p, 0), Ch(p, 24)});
            }
        break;
    case PngKind::Rgb16:
        png_set_IHDR(png, info, width, height, 16, PNG_COLOR_TYPE_RGB, interlace, 0, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = argb[y * width + x];
                // PNG stores 16-bit samples high byte first. The real channel is the high byte and
                // 0x55 the low one, so a decoder that picks the wrong byte shows 0x55.
                rows[y].insert(rows[y].end(), {Ch(p, 16), 0x55, Ch(p, 8), 0x55, Ch(p, 0), 0x55});
            }
        break;
    case PngKind::Grey:
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY, interlace, 0, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) rows[y].push_back(Ch(argb[y * width + x], 0));
        break;
    case PngKind::PaletteWithTransparency:
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, interlace, 0, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = argb[y * width + x];
                // Looks for an entry with the same colour and alpha, adding one if there is none,
                // so entries are numbered in order of first appearance. The index is stored in one
                // byte, so the picture may hold at most 256 different values.
                std::size_t i = 0;
                while (i < palette.size() && !(palette[i].red == Ch(p, 16) && palette[i].green == Ch(p, 8) &&
                                               palette[i].blue == Ch(p, 0) && alphas[i] == Ch(p, 24)))
                    ++i;
                if (i == palette.size()) {
                    palette.push_back(png_color{Ch(p, 16), Ch(p, 8), Ch(p, 0)});
                    alphas.push_back(Ch(p, 24));
                }
                rows[y].push_back(static_cast<png_byte>(i));
            }
        // The tables are complete only after the rows have been indexed, so they are set here and
        // not next to the header.
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
        break;
    }
    std::vector<png_bytep> pointers;
    for (Bytes& r : rows) pointers.push_back(r.data());
    png_set_rows(png, info, pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes Jpeg(int width, int height, std::uint32_t rgb, bool grey, int quality, bool progressive)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The standard error handler ends the process on a fatal error, so a failure does not come
    // back to the caller.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // A null buffer and zero size make jpeg_mem_dest allocate and grow the memory itself. Both
    // variables hold the final result only after jpeg_finish_compress, and the caller must free
    // the buffer.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space and must come after it. Quality and progression adjust
    // those defaults and so come later still.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    Bytes row;
    for (int x = 0; x < width; ++x) {
        if (grey) row.push_back(Ch(rgb, 0));
        else row.insert(row.end(), {Ch(rgb, 16), Ch(rgb, 8), Ch(rgb, 0)});
    }
    // jpeg_write_scanlines advances next_scanline, which ends the loop. The same row is written
    // each time, as the picture has one colour.
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

namespace {

// Packs codes into bytes with the lowest bit first, as GIF wants. Put(4, 3) followed by Put(1, 3)
// gives 4 + (1 << 3) = 0x0C. mBit is the next free bit of the last byte; at 0 a new byte is
// started, and unused bits at the end stay zero.
class BitWriter {
public:
    void Put(int code, int width)
    {
        for (int b = 0; b < width; ++b) {
            if (mBit == 0) mBytes.push_back(0);
            mBytes.back() |= static_cast<std::uint8_t>(((code >> b) & 1) << mBit);
            mBit = (mBit + 1) & 7;
        }
    }
    const Bytes& BytesOut() const { return mBytes; }

private:
    Bytes mBytes;
    int mBit = 0;
};

void PutWord(Bytes& b, int v)
{
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void PutTable(Bytes& b, const std::vector<std::uint32_t>& palette, int entries)
{
    for (int i = 0; i < entries; ++i) {
        // A table has a power of two entries, so a shorter palette is filled up with black.
        const std::uint32_t p = i < static_cast<int>(palette.size()) ? palette[i] : 0;
        b.insert(b.end(), {Ch(p, 16), Ch(p, 8), Ch(p, 0)});
    }
}

} // namespace

// Writes the pixels as plain literal codes and never uses a longer table entry. The decoder still
// adds an entry per code, so the writer must count along and widen its codes at the same moment.
Bytes Gif(int width, int height, const std::vector<std::uint8_t>& indices, const GifOptions& o)
{
    int sizeBits = 0;  // table of 2^(sizeBits + 1) entries
    while ((2 << sizeBits) < static_cast<int>(o.palette.size())) ++sizeBits;
    const int entries = 2 << sizeBits;
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    PutWord(b, width);
    PutWord(b, height);
    b.push_back(static_cast<std::uint8_t>((o.localTable ? 0 : 0x80) | sizeBits));
    b.push_back(0);
    b.push_back(0);
    if (!o.localTable) PutTable(b, o.palette, entries);
    // An application extension the reader must skip.
    b.insert(b.end(), {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
    if (o.transparentIndex >= 0)
        b.insert(b.end(), {0x21, 0xF9, 4, 1, 0, 0, static_cast<std::uint8_t>(o.transparentIndex), 0});
    b.push_back(0x2C);
    PutWord(b, 0);
    PutWord(b, 0);
    PutWord(b, width);
    PutWord(b, height);
    b.push_back(static_cast<std::uint8_t>((o.localTable ? 0x80 | sizeBits : 0) | (o.interlaced ? 0x40 : 0)));
    if (o.localTable) PutTable(b, o.palette, entries);

    std::vector<int> order;
    if (o.interlaced) {
        // The four interlace passes. For 11 rows the order is 0 8, then 4, then 2 6 10, then 1 3 5
        // 7 9.
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int p = 0; p < 4; ++p)
            for (int y = start[p]; y < height; y += step[p]) order.push_back(y);
    } else {
        for (int y = 0; y < height; ++y) order.push_back(y);
    }

    // GIF allows no code size below 2, even for two colours. With m = 2, clear is 4, the end code
    // 5 and the first free entry 6.
    const int m = o.minCodeSize ? o.minCodeSize : std::max(2, sizeBits + 1);
    const int clear = 1 << m;
    BitWriter bits;
    int width_ = m + 1, next = clear + 2;
    bool first = true;
    bits.Put(clear, width_);
    for (int y : order)
        for (int x = 0; x < width; ++x) {
            // The table is full at 4096 entries. The clear code still goes out at the old width;
            // the width drops only after it.
            if (next == 4096 && !o.deferClear) {
                bits.Put(clear, width_);
                width_ = m + 1;
                next = clear + 2;
                first = true;
            }
            bits.Put(indices[y * width + x], width_);
            // The first code after a clear adds no entry, as it has no predecessor to extend. With
            // m = 2, next is 6 at the first pixel, 7 after the second and 8 after the third, so
            // the fourth pixel is written with 4 bits. Widths stop at 12.
            if (!first && next < 4096) {
                ++next;
                if (next == (1 << width_) && width_ < 12) ++width_;
            }
            first = false;
        }
    bits.Put(clear + 1, width_);

    b.push_back(static_cast<std::uint8_t>(m));
    const Bytes& data = bits.BytesOut();
    // Picture data goes out in blocks of at most 255 bytes, each led by its length. The zero byte
    // after the loop ends the chain.
    for (std::size_t i = 0; i < data.size(); i += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - i);
        b.push_back(static_cast<std::uint8_t>(n));
        b.insert(b.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
    }
    b.push_back(0);
    b.push_back(0x3B);
    return b;
}

} // namespace BrioTest
