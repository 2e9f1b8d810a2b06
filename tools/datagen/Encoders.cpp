/*
 * Turns canvases into PNG or JPEG bytes and a tone into WAV bytes, gathering the result in
 * strings. Both image encoders split 0xAARRGGBB pixels into byte channels and pass them to a C
 * library. A fatal library error must not return to the library, so its handler keeps the message
 * and jumps back into the encoder, which releases the library's objects and returns false. The
 * tone needs no library: its samples and header are written byte by byte.
 */
#include "tools/datagen/Encoders.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace Brio::DataGen {

namespace {

// The io pointer is the caller's output string, set by png_set_write_fn; libpng delivers the file
// in pieces, so each is appended.
void PngWrite(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void PngFlush(png_structp) {}

// The error pointer is the caller's error string, given when the write struct is created. libpng
// requires this handler not to return, hence the jump to EncodePng's setjmp.
void PngError(png_structp png, png_const_charp message)
{
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// The manager must stay the first member: JpegErrorExit gets a pointer to it and casts that to the
// whole struct.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr info)
{
    auto* error = reinterpret_cast<JpegError*>(info->err);
    info->err->format_message(info, error->message);
    std::longjmp(error->jump, 1);
}

// Lowest byte first whatever the machine's own order: 22050 (0x5622) in 4 bytes becomes 22 56 00
// 00.
void AppendLe(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

bool EncodePng(const Canvas& canvas, std::string& out, std::string& error)
{
    const bool alpha = !canvas.IsOpaque();
    const int channels = alpha ? 4 : 3;
    // The vectors are built before setjmp, so a jump back skips no constructor or destructor of
    // theirs.
    std::vector<png_byte> bytes(std::size_t(canvas.width) * canvas.height * channels);
    std::vector<png_bytep> rows(canvas.height);
    for (int y = 0; y < canvas.height; ++y) {
        rows[y] = &bytes[std::size_t(y) * canvas.width * channels];
        for (int x = 0; x < canvas.width; ++x) {
            const std::uint32_t p = canvas.At(x, y);
            png_bytep q = rows[y] + x * channels;
            // PNG wants red, green, blue, alpha in that order: 0x80FF0000 becomes FF 00 00 80.
            q[0] = static_cast<png_byte>(p >> 16);
            q[1] = static_cast<png_byte>(p >> 8);
            q[2] = static_cast<png_byte>(p);
            if (alpha)
                q[3] = static_cast<png_byte>(p >> 24);
        }
    }

    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        error = "libpng could not start";
        return false;
    }
    // Reached a second time, with a non-zero value, after PngError has filled in the error; out
    // may then hold part of a file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.width), static_cast<png_uint_32>(canvas.height), 8,
                 alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool EncodeJpeg(const Canvas& canvas, int quality, std::string& out, std::string& error)
{
    // Everything the library may change before a jump back lives behind one pointer.
    struct State {
        jpeg_compress_struct info;
        JpegError error;
        unsigned char* buffer;
        unsigned long size;
    };
    // make_unique zeroes the state, so the buffer starts null and jpeg_mem_dest allocates one
    // itself; the caller has to free it.
    const auto state = std::make_unique<State>();
    jpeg_compress_struct& info = state->info;
    info.err = jpeg_std_error(&state->error.manager);
    // Replaces the default handler, which would end the whole program.
    state->error.manager.error_exit = JpegErrorExit;
    std::vector<JSAMPLE> row(std::size_t(canvas.width) * 3);
    // Has to be set before the first library call that can fail, since JpegErrorExit jumps here.
    // On this path out is left as it was.
    if (setjmp(state->error.jump)) {
        error = state->error.message;
        jpeg_destroy_compress(&info);
        std::free(state->buffer);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &state->buffer, &state->size);
    info.image_width = static_cast<JDIMENSION>(canvas.width);
    info.image_height = static_cast<JDIMENSION>(canvas.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Picks the defaults from the input colour space, so that is set first; the quality comes
    // after, or the defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            const std::uint32_t p = canvas.At(x, y);
            row[x * 3] = static_cast<JSAMPLE>(p >> 16);
            row[x * 3 + 1] = static_cast<JSAMPLE>(p >> 8);
            row[x * 3 + 2] = static_cast<JSAMPLE>(p);
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    out.assign(reinterpret_cast<const char*>(state->buffer), state->size);
    jpeg_destroy_compress(&info);
    std::free(state->buffer);
    return true;
}

std::string EncodeToneWav(int frequency, int milliseconds)
{
    constexpr int kRate = 22050;
    constexpr double kPi = 3.14159265358979323846;
    // Widened before multiplying, as the product passes 32 bits for tones beyond about 97 seconds;
    // 100 ms gives 2205 samples.
    const int samples = static_cast<int>(static_cast<long long>(kRate) * milliseconds / 1000);
    // 22050 / 200 is 110 samples, about 5 ms. A tone too short for two such fades gets half its
    // length for each: 4 ms is 88 samples, so 44. With fewer than 2 samples the fade is 0 and
    // neither division below runs.
    const int fade = std::min(samples / 2, kRate / 200);
    std::string data;
    data.reserve(std::size_t(samples) * 2);
    for (int i = 0; i < samples; ++i) {
        double envelope = 1.0;
        if (i < fade)
            envelope = double(i) / fade;
        else if (samples - 1 - i < fade)
            envelope = double(samples - 1 - i) / fade;
        // The factor 0.3 keeps the peak near 9830 of 32767, so rounding cannot leave the 16-bit
        // range.
        const double value = 0.3 * envelope * std::sin(2.0 * kPi * frequency * i / kRate);
        AppendLe(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(value * 32767.0))), 2);
    }
    std::string out = "RIFF";
    // The RIFF size leaves out its own 8-byte start: 4 bytes for WAVE, 24 for the fmt chunk and 8
    // for the data chunk's header make 36, plus the samples.
    AppendLe(out, static_cast<std::uint32_t>(36 + data.size()), 4);
    out += "WAVEfmt ";
    AppendLe(out, 16, 4);
    AppendLe(out, 1, 2);         // PCM
    AppendLe(out, 1, 2);         // mono
    AppendLe(out, kRate, 4);
    AppendLe(out, kRate * 2, 4); // bytes a second
    AppendLe(out, 2, 2);         // bytes a frame
    AppendLe(out, 16, 2);
    out += "data";
    AppendLe(out, static_cast<std::uint32_t>(data.size()), 4);
    return out + data;
}

} // namespace Brio::DataGen
