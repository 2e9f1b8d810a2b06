/*
 * Checks that the picture loaders return the exact pixels the fixtures were built from, and that
 * damaged, foreign or oversized files give no picture or only the part that decodes. Most tests
 * build a file in memory, sometimes patch or shorten its bytes, write it to a temporary folder and
 * load it by path. Results are compared as 32-bit values with alpha in the top byte, except for
 * JPEG, which is lossy and gets a tolerance. Further tests cover choosing a decoder from the name,
 * merging a separate alpha picture, loading from a mounted archive and decoding from a stream in
 * memory.
 */
#include "framework/graphics/ImageLib.h"

#include "ImageFixtures.h"
#include "framework/core/DataText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <zlib.h>

using Brio::ImageLib::Image;
using BrioTest::Bytes;
using BrioTest::PngKind;

namespace {

// A 5 x 3 picture with every channel varying and partly transparent pixels.
std::vector<std::uint32_t> Sample(int width = 5, int height = 3)
{
    // The pixel at x = 2, y = 1 has alpha 175, red 40, green 60 and blue 21, so it is 0xAF283C15.
    // Channels fit their byte for widths up to 7 and heights up to 5; beyond that, values wrap or
    // spill into a neighbouring channel.
    std::vector<std::uint32_t> p;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.push_back((static_cast<std::uint32_t>(255 - 40 * x) << 24) | (static_cast<std::uint32_t>(20 * x) << 16) |
                        (static_cast<std::uint32_t>(60 * y) << 8) | static_cast<std::uint32_t>(7 * (x + y)));
    return p;
}

std::vector<std::uint32_t> Pixels(const Image& image)
{
    // Reads the picture as one block of width times height values, with no padding between rows.
    return std::vector<std::uint32_t>(image.mBits, image.mBits + image.mWidth * image.mHeight);
}

std::vector<std::uint32_t> Opaque(std::vector<std::uint32_t> p)
{
    for (auto& v : p) v |= 0xFF000000u;
    return p;
}

Bytes Truncated(Bytes b, std::size_t keep)
{
    // The callers pass a smaller size. A larger one would append zero bytes instead of cutting.
    b.resize(keep);
    return b;
}

class ImageLibTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so files written by one test are not in
    // the folder object of another.
    BrioTest::TempFolder dir;
};

// --- TGA -----------------------------------------------------------------------------------

TEST_F(ImageLibTest, TgaWithAlphaAndTopLeftOriginDecodesAsItIs)
{
    const auto sample = Sample();
    auto image = Brio::ImageLib::LoadTGA(dir.Write("a.tga", BrioTest::Tga(5, 3, sample)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->mWidth, 5);
    EXPECT_EQ(image->mHeight, 3);
    EXPECT_EQ(Pixels(*image), sample);

    // An ID field between the header and the pixels is skipped.
    auto withId = Brio::ImageLib::LoadTGA(dir.Write("id.tga", BrioTest::Tga(5, 3, sample, 32, 0x28, {'h', 'i', '!'})));
    ASSERT_TRUE(withId);
    EXPECT_EQ(Pixels(*withId), sample);
}

TEST_F(ImageLibTest, RunLengthTgaDecodesToThePlainPicture)
{
    // The writer turns this into a run of 10, a raw packet for pixels 10 to 20, four runs of 128,
    // a run of 66 and a last raw packet for pixel 599. Both packet kinds, the full count and runs
    // across row ends are thus all covered.
    std::vector<std::uint32_t> picture(200 * 3, 0x80112233);  // runs longer than one packet
    for (int x = 10; x < 20; ++x) picture[x] = 0xFF000000u | static_cast<std::uint32_t>(x);  // raw pixels
    picture[599] = 0x01020304;
    auto image = Brio::ImageLib::LoadTGA(dir.Write("rle.tga", BrioTest::TgaRle(200, 3, picture)));
    ASSERT_TRUE(image);
    EXPECT_EQ(Pixels(*image), picture);

    const Bytes rle = BrioTest::TgaRle(200, 3, picture);
    Bytes overlong = BrioTest::TgaRle(2, 1, {0xFF0000FF, 0xFF0000FF});
    // Offset 18 is the first packet byte after the header. It was 0x81, a run of two.
    overlong[18] = 0x80 | 9;  // a run of ten for a picture of two: cut to the picture
    auto cut = Brio::ImageLib::LoadTGA(dir.Write("long.tga", overlong));
    ASSERT_TRUE(cut);
    EXPECT_EQ(Pixels(*cut), (std::vector<std::uint32_t>{0xFF0000FF, 0xFF0000FF}));
    // The file ends in a raw packet of one pixel, a count byte and four colour bytes. Without the
    // last two bytes that pixel is incomplete, and the whole file must be refused, unlike a cut
    // GIF or JPEG.
    EXPECT_FALSE(Brio::ImageLib::LoadTGA(dir.Write("short.tga", Truncated(rle, rle.size() - 2))));
    Bytes other = BrioTest::Tga(5, 3, Sample());
    for (int type : {0, 1, 3, 9, 11}) {
        // Only the type byte changes, so a refusal can come from nothing else in the file.
        other[2] = static_cast<std::uint8_t>(type);  // colour-mapped, grey or empty pictures
        EXPECT_FALSE(Brio::ImageLib::LoadTGA(dir.Write("other.tga", other))) << type;
    }
}

TEST_F(ImageLibTest, TgaRejectsOtherLayoutsAndShortOrHostileFiles)
{
    const auto sample = Sample();
    const Bytes good = BrioTest::Tga(5, 3, sample);
    Bytes huge = BrioTest::Tga(1, 1, {0xFFFFFFFF});
    // Bytes 12 to 15 hold width and height. At four bytes a pixel the claim comes to about 17 GB.
    huge[12] = huge[13] = huge[14] = huge[15] = 0xFF;  // 65535 x 65535 claimed, 4 bytes given
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"24 bits per pixel", BrioTest::Tga(5, 3, sample, 24)},
        {"bottom-left origin", BrioTest::Tga(5, 3, sample, 32, 0x08)},
        {"pixels cut short", Truncated(good, good.size() - 1)},
        {"header cut short", Truncated(good, 10)},
        {"empty file", {}},
        {"zero width", BrioTest::Tga(0, 3, {})},
        {"huge size claimed", huge},
    };
    // The name in the message tells the cases apart, since they all go through the same file name.
    for (const auto& c : cases)
        EXPECT_FALSE(Brio::ImageLib::LoadTGA(dir.Write("bad.tga", c.bytes))) << c.name;
    // A file that does not exist gives a null result like a damaged one, not an exception.
    EXPECT_FALSE(Brio::ImageLib::LoadTGA(dir.Path() + "/missing.tga"));
}

// --- PNG -----------------------------------------------------------------------------------

TEST_F(ImageLibTest, PngColourTypesAllBecomeArgbPixels)
{
    const auto sample = Sample();
    std::vector<std::uint32_t> grey;
    // The grey fixture stores only the blue byte, and multiplying by 0x010101 copies it to all
    // three channels: 0x15 becomes 0x151515. Alpha is full because the file has none.
    for (std::uint32_t p : sample) grey.push_back(0xFF000000u | (p & 0xFF) * 0x010101u);
    std::vector<std::uint32_t> wide;  // 16-bit channels keep their high bytes
    // The 16-bit fixture also drops alpha, so its pixels are expected opaque.
    for (std::uint32_t p : sample) wide.push_back(p | 0xFF000000u);

    const struct {
        const char* name;
        PngKind kind;
        bool interlaced;
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {"RGBA", PngKind::Rgba, false, sample},
        {"RGBA interlaced", PngKind::Rgba, true, sample},
        {"palette with transparency", PngKind::PaletteWithTransparency, false, sample},
        {"grey", PngKind::Grey, false, grey},
        {"16-bit RGB", PngKind::Rgb16, false, wide},
        {"16-bit RGB interlaced", PngKind::Rgb16, true, wide},
    };
    // Interlaced and plain files must give identical pixels, so both share one expected list.
    for (const auto& c : cases) {
        auto image = Brio::ImageLib::LoadPNG(dir.Write("p.png", BrioTest::Png(5, 3, sample, c.kind, c.interlaced)));
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->mWidth, 5) << c.name;
        EXPECT_EQ(image->mHeight, 3) << c.name;
        EXPECT_EQ(Pixels(*image), c.expected) << c.name;
    }
}

TEST_F(ImageLibTest, BrokenPngFilesFailCleanly)
{
    const Bytes good = BrioTest::Png(5, 3, Sample(), PngKind::Rgba);
    Bytes corrupt = good;
    corrupt[corrupt.size() / 2] ^= 0xFF;  // breaks the data's checksum
    Bytes huge = good;  // claims 60000 x 60000 pixels, with a valid header checksum
    // The signature takes 8 bytes, and the header chunk's length and type 8 more, so width sits at
    // 16 and height at 20, high byte first. 0x0000EA60 is 60000.
    for (int i : {16, 20}) {
        huge[i] = 0;
        huge[i + 1] = 0;
        huge[i + 2] = 0xEA;
        huge[i + 3] = 0x60;
    }
    // The checksum covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and is
    // stored right behind them at 29, high byte first. Left stale, it would get the file refused
    // for its checksum and the size claim would go untested.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), huge.data() + 12, 17);
    for (int k = 0; k < 4; ++k) huge[29 + k] = static_cast<std::uint8_t>(crc >> (24 - 8 * k));
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"cut in the data", Truncated(good, good.size() - 20)},
        {"cut in the header", Truncated(good, 20)},
        {"corrupt data", corrupt},
        {"not a PNG", Bytes(100, 'x')},
        {"huge size claimed", huge},
        {"empty", {}},
    };
    for (const auto& c : cases) EXPECT_FALSE(Brio::ImageLib::LoadPNG(dir.Write("bad.png", c.bytes))) << c.name;
}

// --- JPEG ----------------------------------------------------------------------------------

TEST_F(ImageLibTest, JpegDecodesColourAndGreyOpaque)
{
    auto colour = Brio::ImageLib::LoadJPEG(dir.Write("c.jpg", BrioTest::Jpeg(16, 8, 0x3080C0)));
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->mWidth, 16);
    EXPECT_EQ(colour->mHeight, 8);
    for (std::uint32_t p : Pixels(*colour)) {
        ASSERT_EQ(p >> 24, 0xFFu);
        // JPEG loses a little in the colour conversion and rounding, so channels may be off by up
        // to 3. Alpha is checked exactly because the format has none and the loader fills it in.
        EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0x30, 3);
        EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x80, 3);
        EXPECT_NEAR(static_cast<int>(p & 0xFF), 0xC0, 3);
    }
    auto grey = Brio::ImageLib::LoadJPEG(dir.Write("g.jpg", BrioTest::Jpeg(8, 8, 0x77, true)));
    ASSERT_TRUE(grey);
    for (std::uint32_t p : Pixels(*grey)) {
        ASSERT_EQ(p >> 24, 0xFFu);
        // Grey must be exactly neutral: one stored component goes to all three channels, so they
        // cannot differ from one another even where the level is slightly off.
        EXPECT_EQ((p >> 16) & 0xFF, p & 0xFF);
        EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF);
        EXPECT_NEAR(static_cast<int>(p & 0xFF), 0x77, 2);
    }
}

TEST_F(ImageLibTest, TruncatedJpegDecodesAsFarAsItGoesAndGarbageFails)
{
    const Bytes good = BrioTest::Jpeg(64, 64, 0x204060, false, 100);
    std::size_t scanStart = 0;  // the start-of-scan marker: the picture data follows it
    // Stops at the first FF DA. Zero can serve as "not found" because a JPEG starts with FF D8.
    for (std::size_t i = 0; i + 1 < good.size() && !scanStart; ++i)
        if (good[i] == 0xFF && good[i + 1] == 0xDA) scanStart = i;
    ASSERT_GT(scanStart, 0u);
    // Shown as far as it goes, and said with the file's name.
    const std::string path = dir.Write("cut.jpg", Truncated(good, scanStart + (good.size() - scanStart) / 2));
    // Capturing has to start before the load and end right after it, as the message is written
    // during decoding and compared in full, file name and newline included.
    testing::internal::CaptureStderr();
    auto cut = Brio::ImageLib::LoadJPEG(path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Image file " + path + " is damaged (Premature end of JPEG file): the part that decodes is shown\n");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->mWidth, 64);
    EXPECT_EQ(cut->mHeight, 64);
    EXPECT_NEAR(static_cast<int>((cut->mBits[0] >> 8) & 0xFF), 0x40, 3);  // the part that was there

    testing::internal::CaptureStderr();
    // Three refusals share one capture: no bytes at all, bytes that are no JPEG, and a file cut
    // within its headers. Without scan data there is nothing to show, so these give no picture,
    // unlike the cut above. Only the message for junk.jpg is looked up.
    EXPECT_FALSE(Brio::ImageLib::LoadJPEG(dir.Write("empty.jpg", Bytes{})));
    EXPECT_FALSE(Brio::ImageLib::LoadJPEG(dir.Write("junk.jpg", Bytes(500, 0x42))));
    EXPECT_FALSE(Brio::ImageLib::LoadJPEG(dir.Write("head.jpg", Truncated(good, 30))));
    const std::string refused = testing::internal::GetCapturedStderr();
    EXPECT_NE(refused.find("Image file " + dir.Path("junk.jpg") + " does not decode: Not a JPEG file"), std::string::npos)
        << refused;

    // A name's control and stray bytes are quoted.
    testing::internal::CaptureStderr();
    // The name holds an escape sequence that clears a terminal when printed raw, a bell and a byte
    // that is not valid UTF-8.
    EXPECT_FALSE(Brio::ImageLib::LoadJPEG(dir.Write("\x1b[2J\a\xff.jpg", Bytes(500, 0x42))));
    const std::string quoted = testing::internal::GetCapturedStderr();
    // The folder goes through DataText too, so the expected text stays right if the temporary path
    // itself has characters that get quoted. The bell, \a, is expected as \x07.
    EXPECT_NE(quoted.find("Image file " + Brio::DataText(dir.Path()) + "/\\x1b[2J\\x07\\xff.jpg does not decode"),
              std::string::npos)
        << quoted;
    // None of the three raw bytes may be left anywhere in the output, not just in the expected
    // phrase.
    EXPECT_EQ(quoted.find_first_of("\x1b\a\xff"), std::string::npos) << quoted;
}

TEST_F(ImageLibTest, ProgressiveJpegDecodesAndAHugeClaimIsRefusedFromItsHeader)
{
    const Bytes small = BrioTest::Jpeg(16, 8, 0x3080C0, false, 95, true);
    auto image = Brio::ImageLib::LoadJPEG(dir.Write("p.jpg", small));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->mWidth, 16);
    EXPECT_NEAR(static_cast<int>((image->mBits[0] >> 16) & 0xFF), 0x30, 3);

    // The same few hundred bytes claiming 30000 x 30000 pixels: refused before the decoder
    // sets up buffers for that size.
    Bytes huge = small;
    std::size_t frame = 0;  // the progressive frame header: FF C2, length, precision, height, width
    // The bound i + 8 makes sure the last byte of the width, at frame + 8, lies inside the file.
    for (std::size_t i = 0; i + 8 < huge.size() && !frame; ++i)
        if (huge[i] == 0xFF && huge[i + 1] == 0xC2) frame = i;
    ASSERT_GT(frame, 0u);
    // From the marker, two bytes of length and one of precision follow, so height is at +5 and
    // width at +7, high byte first: 30000 is 0x75 0x30.
    for (std::size_t at : {frame + 5, frame + 7}) {
        huge[at] = 30000 >> 8;
        huge[at + 1] = 30000 & 0xFF;
    }
    EXPECT_FALSE(Brio::ImageLib::LoadJPEG(dir.Write("huge.jpg", huge)));
}

// --- GIF -----------------------------------------------------------------------------------

const std::vector<std::uint32_t> kPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

std::vector<std::uint8_t> Indices(int width, int height, int modulo)
{
    std::vector<std::uint8_t> out;
    // Stepping by 3 makes neighbours differ, and for modulo 4 a row still meets all values: 0 3 2
    // 1 0 3 2. Adding y shifts each row, so swapped rows show up.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.push_back(static_cast<std::uint8_t>((x * 3 + y) % modulo));
    return out;
}

std::vector<std::uint32_t> Expected(const std::vector<std::uint8_t>& indices, const std::vector<std::uint32_t>& palette,
                                    int transparent = -1)
{
    std::vector<std::uint32_t> out;
    // A transparent pixel is expected as plain 0, without its table colour. The default of -1
    // matches no index, since a byte is never negative. Other indices must lie inside the palette,
    // which is read unchecked.
    for (std::uint8_t i : indices) out.push_back(i == transparent ? 0u : 0xFF000000u | palette[i]);
    return out;
}

TEST_F(ImageLibTest, GifTablesTransparencyAndInterlacing)
{
    // With 11 rows the four interlace passes have 2, 1, 3 and 5 rows, so a wrong start or step
    // puts rows in the wrong place.
    const auto indices = Indices(7, 11, 4);
    // The braces set only the first member, the palette; the other options keep their defaults.
    BrioTest::GifOptions global{kPalette};
    BrioTest::GifOptions local{kPalette};
    local.localTable = true;
    BrioTest::GifOptions transparent{kPalette};
    transparent.transparentIndex = 2;
    BrioTest::GifOptions interlaced{kPalette};
    interlaced.interlaced = true;
    const struct {
        const char* name;
        BrioTest::GifOptions options;
        int transparent;
    } cases[] = {
        {"global table", global, -1},
        {"local table", local, -1},
        {"transparent index", transparent, 2},
        {"interlaced", interlaced, -1},
    };
    for (const auto& c : cases) {
        auto image = Brio::ImageLib::LoadGIF(dir.Write("g.gif", BrioTest::Gif(7, 11, indices, c.options)));
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->mWidth, 7);
        EXPECT_EQ(image->mHeight, 11);
        // The same expected rows serve the interlaced case, as the fixture takes display order and
        // the loader has to restore it.
        EXPECT_EQ(Pixels(*image), Expected(indices, kPalette, c.transparent)) << c.name;
    }
}

TEST_F(ImageLibTest, GifKeepsDecodingAtAFullCodeTable)
{
    // 256 colours and no clear code once the table is full: every pixel must still arrive.
    std::vector<std::uint32_t> palette;
    // The mask keeps 24 bits: entry 1 is 0x010203, and entry 255 works out as 0x010100FD and is
    // kept as 0x0100FD.
    for (std::uint32_t i = 0; i < 256; ++i) palette.push_back(i * 0x010203u & 0xFFFFFF);
    // The table starts at entry 258 and grows by one per code after the first, so it reaches 4096
    // after 3839 pixels. The picture has 8100, which leaves more than half of it to be decoded
    // with a full table.
    const auto indices = Indices(90, 90, 256);
    BrioTest::GifOptions options{palette};
    options.deferClear = true;
    auto image = Brio::ImageLib::LoadGIF(dir.Write("full.gif", BrioTest::Gif(90, 90, indices, options)));
    ASSERT_TRUE(image);
    EXPECT_EQ(Pixels(*image), Expected(indices, palette));

    // The same picture now gets two clear codes on the way, after 3839 and 7678 pixels, and the
    // decoder must go back to 9-bit codes after both.
    options.deferClear = false;  // and with clear codes
    auto cleared = Brio::ImageLib::LoadGIF(dir.Write("clear.gif", BrioTest::Gif(90, 90, indices, options)));
    ASSERT_TRUE(cleared);
    EXPECT_EQ(Pixels(*cleared), Expected(indices, palette));
}

TEST_F(ImageLibTest, GifIndicesOutsideTheTableAreOpaqueBlack)
{
    // Two table entries, but the code size lets the data name index 3.
    const std::vector<std::uint32_t> twoColours = {0xFF0000, 0x00FF00};
    BrioTest::GifOptions options{twoColours};
    // A code size of 2 makes codes 0 to 3 literals, while the table holds only entries 0 and 1.
    options.minCodeSize = 2;
    const std::vector<std::uint8_t> indices = {0, 1, 3, 0};
    Bytes gif = BrioTest::Gif(4, 1, indices, options);
    auto image = Brio::ImageLib::LoadGIF(dir.Write("idx.gif", gif));
    ASSERT_TRUE(image);
    // Index 3 becomes 0xFF000000, opaque black. A plain 0 would mean transparent or not decoded.
    EXPECT_EQ(Pixels(*image), (std::vector<std::uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF000000, 0xFFFF0000}));
}

TEST_F(ImageLibTest, BrokenGifFilesNeverReadPastTheirData)
{
    const auto indices = Indices(8, 8, 4);
    const Bytes good = BrioTest::Gif(8, 8, indices, BrioTest::GifOptions{kPalette});

    // Cut inside the picture data: the complete rows decode, the rest stays transparent.
    auto cut = Brio::ImageLib::LoadGIF(dir.Write("cut.gif", Truncated(good, good.size() - 12)));
    ASSERT_TRUE(cut);
    // The 45 data bytes form one block, and 35 of them remain after the cut, enough for 53 of the
    // 64 pixels. The block's length byte still says 45, so the reader must stop at the end of the
    // file and not trust the count.
    EXPECT_EQ(cut->mBits[0], 0xFF000000u | kPalette[indices[0]]);
    // Pixel 63 is the last one and was cut away. Zero shows that the picture starts out cleared.
    EXPECT_EQ(cut->mBits[63], 0u);

    Bytes noTable = good;
    // Byte 10 is the flags byte of the screen descriptor, after 6 bytes of signature and 4 of
    // size; its top bit announces the global table.
    noTable[10] &= 0x7F;  // claims no global table: the table bytes are read as blocks
    Bytes notGif = good;
    notGif[3] = '9';
    notGif[4] = '0';
    // The screen descriptor ends at byte 13, so 9 bytes cut into it and 15 into the table behind
    // it. The last case is well formed but holds no picture.
    const struct {
        const char* name;
        Bytes bytes;
    } failures[] = {
        {"signature", notGif},
        {"cut in the screen descriptor", Truncated(good, 9)},
        {"cut in the colour table", Truncated(good, 15)},
        {"only a trailer", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}},
    };
    for (const auto& c : failures) EXPECT_FALSE(Brio::ImageLib::LoadGIF(dir.Write("bad.gif", c.bytes))) << c.name;
    // With the table flag cleared the table bytes are read as blocks: whatever comes of it,
    // nothing is read outside the file (the sanitizers watch this).
    Brio::ImageLib::LoadGIF(dir.Write("odd.gif", noTable));
}

TEST_F(ImageLibTest, GifCodesThatBreakTheRulesEndDecoding)
{
    // Hand-made data, minimum code size 2 (clear 4, end 5), 3-bit codes.
    auto build = [](std::initializer_list<int> codes) {
        // A 4 x 1 picture; 0x81 announces a global table of four entries, filled by the loop below
        // with shades of red.
        Bytes b = {'G', 'I', 'F', '8', '9', 'a', 4, 0, 1, 0, 0x81, 0, 0};
        for (int i = 0; i < 4; ++i) b.insert(b.end(), {static_cast<std::uint8_t>(i * 60), 0, 0});
        b.insert(b.end(), {0x2C, 0, 0, 0, 0, 4, 0, 1, 0, 0, 2});
        // Packs the codes lowest bit first, independently of the fixture's writer, so that it can
        // produce sequences the writer would not. Codes 4, 1, 5 add up to 4 + 8 + 320 = 0x14C, so
        // the first byte is 0x4C. The sequences are short enough that 3-bit codes suffice
        // throughout.
        std::uint32_t acc = 0;
        int bits = 0;
        Bytes data;
        for (int c : codes) {
            acc |= static_cast<std::uint32_t>(c) << bits;
            bits += 3;
            while (bits >= 8) {
                data.push_back(static_cast<std::uint8_t>(acc & 0xFF));
                acc >>= 8;
                bits -= 8;
            }
        }
        if (bits) data.push_back(static_cast<std::uint8_t>(acc));
        b.push_back(static_cast<std::uint8_t>(data.size()));
        b.insert(b.end(), data.begin(), data.end());
        b.insert(b.end(), {0, 0x3B});
        return b;
    };
    // After clear, 6 is the next free entry. Right behind the clear it has no predecessor and ends
    // decoding. Once 1 has been read, 7 lies beyond the next free entry and ends it too, while 6
    // is legal and means the previous string plus its own first pixel. So 4, 1, 6, 1 gives 1 + 2 +
    // 1 = 4 pixels.
    const struct {
        const char* name;
        Bytes bytes;
        int decoded;  // pixels that arrive before decoding ends
    } cases[] = {
        {"a table code right after a clear", build({4, 6, 1, 1, 1}), 0},
        {"a code beyond the next free one", build({4, 1, 7, 1, 1}), 1},
        {"the end code", build({4, 1, 5, 1, 1}), 1},
        {"a code equal to the next free one", build({4, 1, 6, 1}), 4},
    };
    for (const auto& c : cases) {
        auto image = Brio::ImageLib::LoadGIF(dir.Write("codes.gif", c.bytes));
        // A broken code ends decoding but still yields a picture with the pixels read so far.
        ASSERT_TRUE(image) << c.name;
        int filled = 0;
        // Decoded pixels are opaque, so even table entry 0, which is black, counts as non-zero;
        // untouched ones stay 0.
        for (int i = 0; i < 4; ++i) filled += image->mBits[i] != 0;
        EXPECT_EQ(filled, c.decoded) << c.name;
    }
}

// --- names and the alpha picture -----------------------------------------------------------

TEST_F(ImageLibTest, ExtensionsChooseTheDecoderAndTheFileName)
{
    // The pictures have widths 5, 8 and 7, so the width alone tells which file was opened. Both
    // pic files are 5 wide, but they lie in different folders.
    const auto sample = Sample();
    dir.Write("pic.tga", BrioTest::Tga(5, 3, sample));
    dir.Write("photo.jpg", BrioTest::Jpeg(8, 8, 0x808080));
    dir.Write("anim.gif", BrioTest::Gif(7, 11, Indices(7, 11, 4), BrioTest::GifOptions{kPalette}));
    dir.Write("some.dir/pic.png", BrioTest::Png(5, 3, sample, PngKind::Rgba));
    const std::string d = dir.Path() + "/";
    const struct {
        std::string path;
        int width;  // 0: nothing decodes
    } cases[] = {
        {d + "pic", 5},              // no extension: the formats are tried in turn
        {d + "pic.tga", 5},
        {d + "pic.TGA", 5},          // compared without case, opened in lower case
        {d + "photo.JPG", 8},
        {d + "photo", 8},
        {d + "anim", 7},
        {d + "pic.png", 0},          // only the named format
        {d + "pic.bmp", 0},
        {d + "some.dir/pic", 5},     // a dot in a folder is no extension
    };
    for (const auto& c : cases) {
        auto image = Brio::ImageLib::LoadImage(c.path);
        // A null picture counts as width 0, which lets one comparison cover both success and
        // refusal.
        EXPECT_EQ(image ? image->mWidth : 0, c.width) << c.path;
    }
}

TEST_F(ImageLibTest, LoadImagePixelsDropsTheExtensionButRefusesBmp)
{
    const auto sample = Sample();
    dir.Write("pic.tga", BrioTest::Tga(5, 3, sample));
    // This file is what a search for other.bmp plus a known extension would find, so the refusal
    // below must come from the .bmp name itself.
    dir.Write("other.bmp.tga", BrioTest::Tga(5, 3, sample));
    std::uint32_t* pixels = nullptr;
    int w = 0, h = 0;
    ASSERT_TRUE(Brio::LoadImagePixels(dir.Path() + "/pic.png", pixels, w, h));  // served by pic.tga
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(std::vector<std::uint32_t>(pixels, pixels + 15), sample);
    // The buffer belongs to the caller and was allocated as an array.
    delete[] pixels;
    // Clearing the pointer gives the check at the end a meaning: after a refusal it must still be
    // null.
    pixels = nullptr;
    EXPECT_FALSE(Brio::LoadImagePixels(dir.Path() + "/other.bmp", pixels, w, h));
    EXPECT_EQ(pixels, nullptr);
}

TEST_F(ImageLibTest, AlphaPictureRules)
{
    // The colour picture is fully opaque, so any other alpha in the result must come from the
    // mask.
    const auto colour = Opaque(Sample());
    std::vector<std::uint32_t> mask;
    // Grey levels from 0 to 14 * 17 = 238, all different, so a shifted or mirrored mask is
    // noticed.
    for (int i = 0; i < 15; ++i) mask.push_back(0xFF000000u | static_cast<std::uint32_t>(i * 17) * 0x010101u);
    const std::string pic = dir.Write("pic.tga", BrioTest::Tga(5, 3, colour));
    const std::string alpha = dir.Write("pic_a.tga", BrioTest::Tga(5, 3, mask));
    const std::string small = dir.Write("small.tga", BrioTest::Tga(2, 2, {0, 0, 0, 0}));
    const std::string missing = dir.Path() + "/missing.tga";

    int w = 0, h = 0;
    auto merged = Brio::LoadImageWithAlpha(pic, alpha, w, h);
    ASSERT_TRUE(merged);
    // Colour comes from the picture and alpha from the mask's blue byte, not from the mask's own
    // alpha, which is 0xFF throughout. Pixel 1 has colour 0xFF140007 and mask 0xFF111111, giving
    // 0x11140007.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(merged[i], (colour[i] & 0xFFFFFF) | (mask[i] & 0xFF) << 24);

    const struct {
        const char* name;
        std::string alphaPath;
    } ownAlpha[] = {{"other size", small}, {"alpha missing", missing}, {"no alpha", ""}};
    // If the mask has another size, is missing or is not named, the load still succeeds and the
    // picture keeps its own alpha.
    for (const auto& c : ownAlpha) {
        auto p = Brio::LoadImageWithAlpha(pic, c.alphaPath, w, h);
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(std::vector<std::uint32_t>(p.get(), p.get() + 15), colour) << c.name;
    }

    auto alone = Brio::LoadImageWithAlpha(missing, alpha, w, h);
    ASSERT_TRUE(alone);
    // Without the colour picture the mask supplies both colour and alpha: 0xFF111111 becomes
    // 0x11111111.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(alone[i], (mask[i] & 0xFFFFFF) | (mask[i] & 0xFF) << 24);

    // With neither picture there is nothing to build from, and the result is null.
    EXPECT_FALSE(Brio::LoadImageWithAlpha(missing, "", w, h));
    EXPECT_FALSE(Brio::LoadImageWithAlpha(missing, missing, w, h));
}

} // namespace

#include "framework/files/PakInterface.h"
#include "support/PakFixtures.h"

namespace {

TEST(ImageLibArchive, PicturesComeFromThePakArchive)
{
    BrioTest::TempFolder folder;
    const auto sample = Sample();
    const Bytes tga = BrioTest::Tga(5, 3, sample);
    const Bytes png = BrioTest::Png(5, 3, sample, PngKind::Rgba);
    // The strings are built from iterator ranges, so zero bytes in the pictures are kept. Entry
    // names use backslashes, as inside the archive.
    const std::string pakPath = WritePak(folder, 
        "Game.pak", {{"images\\pic.tga", std::string(tga.begin(), tga.end()), 0},
                     {"images\\other.png", std::string(png.begin(), png.end()), 0}});
    ASSERT_NE(Brio::GetPakInterface(), nullptr);
    // The prefix puts the archive's entries under a folder of their own. Nothing here unmounts it
    // again, so a second archive mounted by another test should use a different prefix.
    ASSERT_TRUE(Brio::GetPakInterface()->MountArchive(pakPath, "ImageLibTest\\"));
    // The names vary in letter case, in slash direction and in having an extension, and all must
    // lead to the same two entries.
    for (const char* name : {"imagelibtest\\images\\pic", "ImageLibTest/images/pic.TGA", "imagelibtest/images\\other",
                             "IMAGELIBTEST/IMAGES/OTHER.png"}) {
        auto image = Brio::ImageLib::LoadImage(name);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(Pixels(*image), sample) << name;
    }
    EXPECT_FALSE(Brio::ImageLib::LoadImage("imagelibtest/images/missing"));
}

} // namespace

namespace {

TEST(ImageLibStream, EachFormatDecodesFromBytesInMemory)
{
    using Decode = std::unique_ptr<Image> (*)(Brio::ReadStream&);
    const auto sample = Sample();
    const auto indices = Indices(7, 11, 4);
    const struct {
        const char* name;
        Bytes bytes;
        // The loaders also accept a path. This pointer type picks the overload that takes a
        // stream, so the table can name the functions directly.
        Decode decode;
        int width;
        int height;
        std::vector<std::uint32_t> pixels; // empty: not compared (lossy)
    } cases[] = {
        {"TGA", BrioTest::Tga(5, 3, sample), Brio::ImageLib::LoadTGA, 5, 3, sample},
        {"PNG", BrioTest::Png(5, 3, sample, PngKind::Rgba), Brio::ImageLib::LoadPNG, 5, 3, sample},
        {"GIF", BrioTest::Gif(7, 11, indices, BrioTest::GifOptions{kPalette}),
         Brio::ImageLib::LoadGIF, 7, 11, Expected(indices, kPalette)},
        {"JPEG", BrioTest::Jpeg(16, 8, 0x3080C0), Brio::ImageLib::LoadJPEG, 16, 8, {}},
    };
    for (const auto& c : cases) {
        // A new stream for each case starts at the first byte; a decoder consumes what it reads.
        Brio::MemoryStream bytes(c.bytes);
        auto image = c.decode(bytes);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->mWidth, c.width) << c.name;
        EXPECT_EQ(image->mHeight, c.height) << c.name;
        if (!c.pixels.empty()) {
            EXPECT_EQ(Pixels(*image), c.pixels) << c.name;
        }
    }
    // The stream's end is the file's end.
    const Bytes png = BrioTest::Png(5, 3, sample, PngKind::Rgba);
    // Half of the file must fail just as a truncated file on disk does, so the decoder has to
    // respect the length given to the stream and not read on into the rest of png.
    Brio::MemoryStream cut(png.data(), png.size() / 2);
    EXPECT_FALSE(Brio::ImageLib::LoadPNG(cut));
}

} // namespace
