#include "framework/graphics/ImageLib.h"

#include "framework/core/DataText.h"
#include "framework/core/LookupObserver.h"
#include "framework/files/PakInterface.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace Brio {
namespace ImageLib {
namespace {

// Largest picture accepted: 64 M pixels (256 MB). Guards the allocations of hostile headers.
constexpr std::uint64_t kMaxPixels = std::uint64_t(1) << 26;
// Largest file read into memory in one go before it is decoded; longer ones are decoded as
// they are read.
constexpr std::uint64_t kMaxWholeRead = kMaxPixels * 4;

// --- file access ------------------------------------------------------------------------------

// The bytes of a picture, read in order from the stream's position.
class ImageFile {
public:
    explicit ImageFile(ReadStream& stream) : mStream(stream) {}
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    std::size_t Read(void* buffer, std::size_t size) { return mStream.Read(buffer, size); }

    // The rest of the bytes.
    void ReadAll(std::vector<std::uint8_t>& out)
    {
        const std::uint64_t at = mStream.Tell();
        const std::uint64_t size = mStream.Size();
        if (size > at && size - at <= kMaxWholeRead) {
            out.resize(static_cast<std::size_t>(size - at));
            out.resize(Read(out.data(), out.size()));
            return;
        }
        std::uint8_t chunk[16384];
        for (;;) {
            const std::size_t got = Read(chunk, sizeof chunk);
            out.insert(out.end(), chunk, chunk + got);
            if (got < sizeof chunk) return;
        }
    }

private:
    ReadStream& mStream;
};

// Every decoder but the GIF reader writes each pixel (or fails): their pictures start
// uncleared.
enum class Fill { Cleared, Uncleared };

std::uint32_t* AllocatePixels(std::uint64_t width, std::uint64_t height, Fill fill = Fill::Uncleared)
{
    if (width == 0 || height == 0 || width * height > kMaxPixels) return nullptr;
    if (fill == Fill::Cleared) return new (std::nothrow) std::uint32_t[width * height]();
    return new (std::nothrow) std::uint32_t[width * height];
}

// --- TGA ------------------------------------------------------------------------------------

// Run-length packets of 32-bit pixels: a header byte (bit 7 set: one pixel repeated; clear: raw
// pixels; low 7 bits: count - 1) and the pixel data. A run past the picture's end is cut off;
// data that ends before the picture is full fails.
bool DecodeTgaRuns(ImageFile& file, std::uint32_t* pixels, std::size_t count)
{
    std::vector<std::uint8_t> data;
    file.ReadAll(data);
    std::size_t at = 0, filled = 0;
    while (filled < count) {
        if (at >= data.size()) return false;
        const int header = data[at++];
        const std::size_t run = static_cast<std::size_t>(header & 0x7F) + 1;
        const std::size_t take = std::min(run, count - filled);
        const std::size_t bytes = (header & 0x80) ? 4 : run * 4;
        if (data.size() - at < bytes) return false;
        if (header & 0x80) {
            std::uint32_t pixel;
            std::memcpy(&pixel, &data[at], 4);
            std::fill(pixels + filled, pixels + filled + take, pixel);
        } else {
            std::memcpy(pixels + filled, &data[at], take * 4);
        }
        at += bytes;
        filled += take;
    }
    return true;
}

std::unique_ptr<Image> DecodeTGA(ImageFile& file)
{
    std::uint8_t h[18];
    if (file.Read(h, sizeof h) != sizeof h) return nullptr;
    const int idLength = h[0];
    const int mapLength = h[5] | (h[6] << 8);
    const int mapEntryBits = h[7];
    const int width = h[12] | (h[13] << 8);
    const int height = h[14] | (h[15] << 8);
    const int bits = h[16];
    const int descriptor = h[17];
    // True-colour pictures, plain (type 2) or run-length encoded (type 10), of 32-bit pixels
    // with 8 alpha bits and the top-left origin only.
    const int type = h[2];
    if ((type != 2 && type != 10) || bits != 32 || descriptor != 0x28) return nullptr;
    // An ID field and a colour map, when present, lie between the header and the pixels.
    std::size_t skip = static_cast<std::size_t>(idLength) +
                       (h[1] != 0 ? static_cast<std::size_t>(mapLength) * ((mapEntryBits + 7) / 8) : 0);
    std::uint8_t scratch[256];
    while (skip > 0) {
        const std::size_t n = std::min(skip, sizeof scratch);
        if (file.Read(scratch, n) != n) return nullptr;
        skip -= n;
    }
    std::unique_ptr<std::uint32_t[]> pixels(AllocatePixels(width, height));
    if (!pixels) return nullptr;
    const std::size_t count = static_cast<std::size_t>(width) * height;
    if (type == 2) {
        if (file.Read(pixels.get(), count * 4) != count * 4) return nullptr;  // short file
    } else if (!DecodeTgaRuns(file, pixels.get(), count)) {
        return nullptr;
    }
    return std::make_unique<Image>(width, height, pixels.release());
}

// --- PNG ------------------------------------------------------------------------------------

struct PngState {
    ImageFile* file;
    std::uint32_t* pixels;
    png_bytep* rows;
    int width;
    int height;
};

void PngRead(png_structp png, png_bytep data, png_size_t length)
{
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    if (state->file->Read(data, length) != length) png_error(png, "Read Error");
}

void PngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// Only plain data lives across the jump: the caller owns what the state points to.
bool DecodePNGInto(PngState& state)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &state, PngRead);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);

    png_set_expand(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_strip_16(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) png_error(png, "Row size");

    state.pixels = AllocatePixels(width, height);
    if (state.pixels) state.rows = new (std::nothrow) png_bytep[height];
    if (!state.pixels || !state.rows) png_error(png, "Out of memory");
    for (png_uint_32 y = 0; y < height; ++y)
        state.rows[y] = reinterpret_cast<png_bytep>(state.pixels + static_cast<std::size_t>(y) * width);
    png_read_image(png, state.rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    state.width = static_cast<int>(width);
    state.height = static_cast<int>(height);
    return true;
}

// --- JPEG -----------------------------------------------------------------------------------

struct JpegError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char first[JMSG_LENGTH_MAX];  // the library's first message, for the caller to say
};

// Kept rather than printed: the caller names the file with it.
void JpegKeepMessage(j_common_ptr info)
{
    auto* error = reinterpret_cast<JpegError*>(info->err);
    if (!error->first[0])
        (*info->err->format_message)(info, error->first);
}

void JpegErrorExit(j_common_ptr info)
{
    (*info->err->output_message)(info);
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

struct JpegSource {
    jpeg_source_mgr base;
    ImageFile* file;
    bool startOfFile;
    JOCTET buffer[4096];
};

void JpegInitSource(j_decompress_ptr info)
{
    reinterpret_cast<JpegSource*>(info->src)->startOfFile = true;
}

boolean JpegFill(j_decompress_ptr info)
{
    auto* src = reinterpret_cast<JpegSource*>(info->src);
    std::size_t got = src->file->Read(src->buffer, sizeof src->buffer);
    if (got == 0) {
        if (src->startOfFile) ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;  // a truncated file ends with an end-of-image marker
        src->buffer[1] = JPEG_EOI;
        got = 2;
    }
    src->base.next_input_byte = src->buffer;
    src->base.bytes_in_buffer = got;
    src->startOfFile = false;
    return TRUE;
}

void JpegSkip(j_decompress_ptr info, long count)
{
    auto* src = reinterpret_cast<JpegSource*>(info->src);
    if (count <= 0) return;
    while (count > static_cast<long>(src->base.bytes_in_buffer)) {
        count -= static_cast<long>(src->base.bytes_in_buffer);
        JpegFill(info);
    }
    src->base.next_input_byte += count;
    src->base.bytes_in_buffer -= static_cast<std::size_t>(count);
}

void JpegTerm(j_decompress_ptr) {}

struct JpegState {
    std::uint32_t* pixels;
    int width;
    int height;
    std::string said;  // the library's first error or warning
};

bool DecodeJPEGInto(ImageFile& file, JpegState& state)
{
    jpeg_decompress_struct info;
    JpegError error;
    JpegSource source;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = JpegErrorExit;
    error.base.output_message = JpegKeepMessage;
    error.first[0] = 0;
    if (setjmp(error.jump)) {
        state.said = error.first;
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    source.base.init_source = JpegInitSource;
    source.base.fill_input_buffer = JpegFill;
    source.base.skip_input_data = JpegSkip;
    source.base.resync_to_restart = jpeg_resync_to_restart;
    source.base.term_source = JpegTerm;
    source.base.bytes_in_buffer = 0;
    source.base.next_input_byte = nullptr;
    source.file = &file;
    source.startOfFile = true;
    info.src = &source.base;

    jpeg_read_header(&info, TRUE);
    // The size is checked before decompression starts: a progressive picture gets buffers for
    // its whole size there.
    if ((info.num_components != 1 && info.num_components != 3) ||
        std::uint64_t(info.image_width) * info.image_height > kMaxPixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Straight into the pixel form: blue, green, red and an opaque alpha byte.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    state.pixels = AllocatePixels(info.output_width, info.output_height);
    if (!state.pixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(state.pixels +
                                                  static_cast<std::size_t>(info.output_scanline) * info.output_width);
        jpeg_read_scanlines(&info, &row, 1);
    }
    state.width = static_cast<int>(info.output_width);
    state.height = static_cast<int>(info.output_height);
    jpeg_finish_decompress(&info);
    // Warnings (a file cut short, data that does not decode) are not printed by the library
    // when their level is below the trace level: they are kept whatever the level.
    if (error.base.num_warnings > 0 && !error.first[0])
        (*error.base.format_message)(reinterpret_cast<j_common_ptr>(&info), error.first);
    state.said = error.first;
    jpeg_destroy_decompress(&info);
    return true;
}

// --- GIF ------------------------------------------------------------------------------------

class ByteReader {
public:
    ByteReader(const std::vector<std::uint8_t>& data) : mData(data) {}
    bool Has(std::size_t n) const { return mData.size() - mPos >= n; }
    bool Byte(int& out)
    {
        if (!Has(1)) return false;
        out = mData[mPos++];
        return true;
    }
    bool Word(int& out)
    {
        if (!Has(2)) return false;
        out = mData[mPos] | (mData[mPos + 1] << 8);
        mPos += 2;
        return true;
    }
    bool Skip(std::size_t n)
    {
        if (!Has(n)) return false;
        mPos += n;
        return true;
    }
    const std::uint8_t* Here() const { return mData.data() + mPos; }

    // A run of length-prefixed sub-blocks up to the zero length; appended to out when given.
    bool SubBlocks(std::vector<std::uint8_t>* out)
    {
        for (;;) {
            int length = 0;
            if (!Byte(length)) return false;
            if (length == 0) return true;
            if (!Has(static_cast<std::size_t>(length))) {
                // Data cut short: keep what there is.
                if (out) out->insert(out->end(), Here(), mData.data() + mData.size());
                mPos = mData.size();
                return false;
            }
            if (out) out->insert(out->end(), Here(), Here() + length);
            mPos += static_cast<std::size_t>(length);
        }
    }

private:
    const std::vector<std::uint8_t>& mData;
    std::size_t mPos = 0;
};

bool ReadColorTable(ByteReader& in, int packed, std::uint32_t palette[256])
{
    const int entries = 1 << ((packed & 7) + 1);
    if (!in.Has(static_cast<std::size_t>(entries) * 3)) return false;
    const std::uint8_t* p = in.Here();
    for (int i = 0; i < entries; ++i)
        palette[i] = 0xFF000000u | (std::uint32_t(p[i * 3]) << 16) | (std::uint32_t(p[i * 3 + 1]) << 8) | p[i * 3 + 2];
    return in.Skip(static_cast<std::size_t>(entries) * 3);
}

std::unique_ptr<Image> DecodeGIF(ImageFile& file)
{
    std::vector<std::uint8_t> data;
    file.ReadAll(data);
    ByteReader in(data);
    if (!in.Has(6) || (std::memcmp(in.Here(), "GIF87", 5) != 0 && std::memcmp(in.Here(), "GIF89", 5) != 0))
        return nullptr;
    in.Skip(6);
    int screenW = 0, screenH = 0, packed = 0, background = 0, aspect = 0;
    if (!in.Word(screenW) || !in.Word(screenH) || !in.Byte(packed) || !in.Byte(background) || !in.Byte(aspect))
        return nullptr;
    // Indices outside the colour tables (or with no table at all) are opaque black.
    std::uint32_t globalPalette[256];
    std::fill(globalPalette, globalPalette + 256, 0xFF000000u);
    if ((packed & 0x80) && !ReadColorTable(in, packed, globalPalette)) return nullptr;

    int transparent = -1;
    for (;;) {
        int introducer = 0;
        if (!in.Byte(introducer) || introducer == 0x3B) return nullptr;  // no picture
        if (introducer == 0x21) {
            int label = 0;
            if (!in.Byte(label)) return nullptr;
            if (label == 0xF9) {
                std::vector<std::uint8_t> control;
                if (!in.SubBlocks(&control)) return nullptr;
                if (control.size() >= 4 && (control[0] & 1)) transparent = control[3];
            } else if (!in.SubBlocks(nullptr)) {
                return nullptr;
            }
        } else if (introducer == 0x2C) {
            break;
        }
    }

    int left = 0, top = 0, width = 0, height = 0, imagePacked = 0;
    if (!in.Word(left) || !in.Word(top) || !in.Word(width) || !in.Word(height) || !in.Byte(imagePacked))
        return nullptr;
    if (width == 0 || height == 0) return nullptr;
    std::uint32_t localPalette[256];
    const std::uint32_t* palette = globalPalette;
    if (imagePacked & 0x80) {
        std::fill(localPalette, localPalette + 256, 0xFF000000u);
        if (!ReadColorTable(in, imagePacked, localPalette)) return nullptr;
        palette = localPalette;
    }
    const bool interlaced = (imagePacked & 0x40) != 0;

    int minCodeSize = 0;
    if (!in.Byte(minCodeSize) || minCodeSize < 1 || minCodeSize > 11) return nullptr;
    std::vector<std::uint8_t> lzw;
    in.SubBlocks(&lzw);  // a cut-short picture decodes as far as its data goes

    // Rows the data does not reach stay transparent black.
    std::unique_ptr<std::uint32_t[]> pixels(AllocatePixels(width, height, Fill::Cleared));
    if (!pixels) return nullptr;

    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    int codeSize = minCodeSize + 1;
    int nextCode = clearCode + 2;
    std::vector<std::uint16_t> prefix(4096, 0);
    std::vector<std::uint8_t> suffix(4096, 0);
    for (int i = 0; i < clearCode; ++i) suffix[i] = static_cast<std::uint8_t>(i);
    std::vector<std::uint8_t> stack;
    stack.reserve(4096);
    std::size_t bitPos = 0;
    const std::size_t totalBits = lzw.size() * 8;
    int previous = -1;
    int firstByte = 0;

    auto readCode = [&](int& code) {
        if (bitPos + static_cast<std::size_t>(codeSize) > totalBits) return false;
        code = 0;
        for (int b = 0; b < codeSize; ++b, ++bitPos)
            code |= ((lzw[bitPos >> 3] >> (bitPos & 7)) & 1) << b;
        return true;
    };

    // Produces the next index into the picture; false when decoding ends.
    auto nextIndex = [&](int& index) {
        while (stack.empty()) {
            int code = 0;
            if (!readCode(code) || code == endCode || code > nextCode) return false;
            if (code == clearCode) {
                codeSize = minCodeSize + 1;
                nextCode = clearCode + 2;
                previous = -1;
                continue;
            }
            if (previous < 0) {
                if (code >= clearCode) return false;  // the first code after a reset must be a byte
                firstByte = code;
                previous = code;
                stack.push_back(static_cast<std::uint8_t>(code));
                break;
            }
            int walk = code;
            if (code == nextCode) {
                stack.push_back(static_cast<std::uint8_t>(firstByte));
                walk = previous;
            }
            while (walk >= clearCode) {
                if (stack.size() >= 4096) return false;
                stack.push_back(suffix[walk]);
                walk = prefix[walk];
            }
            stack.push_back(static_cast<std::uint8_t>(walk));
            firstByte = walk;
            // A full table takes no more entries until the next clear code.
            if (nextCode < 4096) {
                prefix[nextCode] = static_cast<std::uint16_t>(previous);
                suffix[nextCode] = static_cast<std::uint8_t>(firstByte);
                ++nextCode;
                if (nextCode == (1 << codeSize) && codeSize < 12) ++codeSize;
            }
            previous = code;
        }
        index = stack.back();
        stack.pop_back();
        return true;
    };

    static const int kPassStart[4] = {0, 4, 2, 1};
    static const int kPassStep[4] = {8, 8, 4, 2};
    int pass = 0;
    int row = 0;
    for (int done = 0; done < height; ++done) {
        std::uint32_t* out = pixels.get() + static_cast<std::size_t>(row) * width;
        bool complete = true;
        for (int x = 0; x < width; ++x) {
            int index = 0;
            if (!nextIndex(index)) {
                complete = false;
                break;
            }
            out[x] = index == transparent ? 0u : palette[index];
        }
        if (!complete) break;  // rows not supplied stay transparent black
        if (!interlaced) {
            ++row;
            continue;
        }
        row += kPassStep[pass];
        while (row >= height && pass < 3) row = kPassStart[++pass];
    }
    return std::make_unique<Image>(width, height, pixels.release());
}

// --- names ----------------------------------------------------------------------------------

// Position of the extension's dot, or npos when the file name has none.
std::size_t ExtensionDot(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) return dot;
    const std::size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos && slash > dot) return std::string::npos;
    return dot;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

struct Format {
    const char* extension;
    std::unique_ptr<Image> (*decode)(ReadStream&);
    // For a decoder that names the file in its messages.
    std::unique_ptr<Image> (*decodeNamed)(ReadStream&, const std::string&) = nullptr;
};

const Format kFormats[] = {
    {".tga", LoadTGA}, {".jpg", LoadJPEG, LoadJPEG}, {".png", LoadPNG}, {".gif", LoadGIF}};

} // namespace

std::unique_ptr<Image> LoadTGA(ReadStream& stream)
{
    ImageFile file(stream);
    return DecodeTGA(file);
}

namespace {

// Decodes the rest of the stream from memory after one read of it: the decoders ask for their
// bytes a chunk at a time, each a read of the medium otherwise. A stream too long for that (or
// for the memory at hand) is decoded as it is read.
template <class Decode>
std::unique_ptr<Image> DecodeFromMemory(ReadStream& stream, Decode decode)
{
    const std::uint64_t at = stream.Tell();
    const std::uint64_t size = stream.Size();
    std::unique_ptr<std::uint8_t[]> bytes;
    if (size > at && size - at <= kMaxWholeRead)
        bytes.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size - at)]);
    if (!bytes) {
        ImageFile file(stream);
        return decode(file);
    }
    MemoryStream memory(bytes.get(), stream.Read(bytes.get(), static_cast<std::size_t>(size - at)));
    ImageFile file(memory);
    return decode(file);
}

std::unique_ptr<Image> DecodePNG(ImageFile& file)
{
    PngState state{&file, nullptr, nullptr, 0, 0};
    const bool ok = DecodePNGInto(state);
    delete[] state.rows;
    if (!ok) {
        delete[] state.pixels;
        return nullptr;
    }
    return std::make_unique<Image>(state.width, state.height, state.pixels);
}

// A damaged picture is named in the messages as the file, else as "JPEG data".
std::unique_ptr<Image> DecodeJPEG(ImageFile& file, const std::string& name)
{
    JpegState state{nullptr, 0, 0, {}};
    const std::string file_name = name.empty() ? std::string("JPEG data") : "Image file " + DataText(name);
    if (!DecodeJPEGInto(file, state)) {
        delete[] state.pixels;
        if (!state.said.empty())
            std::fprintf(stderr, "%s does not decode: %s\n", file_name.c_str(), DataText(state.said).c_str());
        return nullptr;
    }
    // The library decodes a damaged picture as far as it goes.
    if (!state.said.empty())
        std::fprintf(stderr, "%s is damaged (%s): the part that decodes is shown\n", file_name.c_str(),
                     DataText(state.said).c_str());
    return std::make_unique<Image>(state.width, state.height, state.pixels);
}

} // namespace

std::unique_ptr<Image> LoadPNG(ReadStream& stream)
{
    return DecodeFromMemory(stream, DecodePNG);
}

std::unique_ptr<Image> LoadJPEG(ReadStream& stream)
{
    return LoadJPEG(stream, std::string());
}

std::unique_ptr<Image> LoadJPEG(ReadStream& stream, const std::string& name)
{
    return DecodeFromMemory(stream, [&name](ImageFile& file) { return DecodeJPEG(file, name); });
}

std::unique_ptr<Image> LoadGIF(ReadStream& stream)
{
    ImageFile file(stream);
    return DecodeGIF(file);
}

namespace {

std::unique_ptr<Image> LoadFile(const std::string& path, std::unique_ptr<Image> (*decode)(ReadStream&))
{
    const std::unique_ptr<ReadStream> stream = OpenDataStream(path);
    return stream ? decode(*stream) : nullptr;
}

} // namespace

std::unique_ptr<Image> LoadTGA(const std::string& path) { return LoadFile(path, LoadTGA); }
std::unique_ptr<Image> LoadPNG(const std::string& path) { return LoadFile(path, LoadPNG); }
std::unique_ptr<Image> LoadJPEG(const std::string& path)
{
    const std::unique_ptr<ReadStream> stream = OpenDataStream(path);
    return stream ? LoadJPEG(*stream, path) : nullptr;
}
std::unique_ptr<Image> LoadGIF(const std::string& path) { return LoadFile(path, LoadGIF); }

std::unique_ptr<Image> LoadImage(const std::string& path)
{
    // The names to try, in order, and their decoders.
    std::string names[std::size(kFormats)];
    const Format* formats[std::size(kFormats)];
    std::size_t count = 0;
    const std::size_t dot = ExtensionDot(path);
    if (dot == std::string::npos) {
        for (const Format& f : kFormats) {
            names[count] = path + f.extension;
            formats[count++] = &f;
        }
    } else {
        const std::string extension = Lower(path.substr(dot));
        for (const Format& f : kFormats)
            if (extension == f.extension) {
                names[count] = path.substr(0, dot) + f.extension;
                formats[count++] = &f;
            }
    }
    // The first name that exists is decoded; when it does not decode, the next one that
    // exists after it. The names tried in turn are no misses; only finding none is.
    {
        const OptionalLookup candidates;
        for (std::size_t from = 0; from < count;) {
            std::size_t which = 0;
            const std::unique_ptr<ReadStream> stream = OpenFirstDataStream(names + from, count - from, which);
            if (!stream) break;
            const Format& format = *formats[from + which];
            auto image =
                format.decodeNamed ? format.decodeNamed(*stream, names[from + which]) : format.decode(*stream);
            if (image) return image;
            from += which + 1;
        }
    }
    ReportFailedLookup(LookupKind::File, path);
    return nullptr;
}

} // namespace ImageLib

bool LoadImagePixels(const std::string& path, std::uint32_t*& pixels, int& width, int& height)
{
    const std::size_t dot = ImageLib::ExtensionDot(path);
    if (dot != std::string::npos && ImageLib::Lower(path.substr(dot)) == ".bmp") return false;
    auto image = ImageLib::LoadImage(dot == std::string::npos ? path : path.substr(0, dot));
    if (!image) return false;
    width = image->mWidth;
    height = image->mHeight;
    pixels = image->TakeBits();
    return true;
}

std::unique_ptr<std::uint32_t[]> LoadImageWithAlpha(const std::string& path, const std::string& alphaPath,
                                                    int& width, int& height)
{
    std::uint32_t* raw = nullptr;
    bool loaded = false;
    {
        // Reported below when the alpha picture cannot stand in for it either.
        const OptionalLookup standIn;
        loaded = LoadImagePixels(path, raw, width, height);
    }
    if (loaded) {
        std::unique_ptr<std::uint32_t[]> pixels(raw);
        std::uint32_t* alpha = nullptr;
        int aw = 0, ah = 0;
        // The alpha picture is optional.
        const OptionalLookup optional;
        if (!alphaPath.empty() && LoadImagePixels(alphaPath, alpha, aw, ah)) {
            std::unique_ptr<std::uint32_t[]> alphaPixels(alpha);
            if (aw == width && ah == height) {
                const std::size_t count = static_cast<std::size_t>(width) * height;
                for (std::size_t i = 0; i < count; ++i)
                    pixels[i] = (pixels[i] & 0x00FFFFFFu) | ((alphaPixels[i] & 0xFFu) << 24);
            }
        }
        return pixels;
    }
    // Without the picture, a given alpha picture stands in for it.
    bool standIn = false;
    if (!alphaPath.empty()) {
        const OptionalLookup optional;
        standIn = LoadImagePixels(alphaPath, raw, width, height);
    }
    if (!standIn) {
        ReportFailedLookup(LookupKind::File, path);
        return nullptr;
    }
    std::unique_ptr<std::uint32_t[]> pixels(raw);
    const std::size_t count = static_cast<std::size_t>(width) * height;
    for (std::size_t i = 0; i < count; ++i) pixels[i] = (pixels[i] & 0x00FFFFFFu) | ((pixels[i] & 0xFFu) << 24);
    return pixels;
}

} // namespace Brio
