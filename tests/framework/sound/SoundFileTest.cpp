/*
 * Checks the WAV, AU and Ogg Vorbis readers, both those that decode a sound whole and those that
 * stream it. The inputs are mostly byte images put together in memory, so a test can break one
 * field at a time; the Ogg tests start from a real file. Small helpers run a decoder over such an
 * image and return its verdict, sound and error text together. Streams are read block by block and
 * compared with the samples expected of the whole sound. Refused input has to give a reason as
 * well as a failure.
 */
#include "framework/sound/SoundFile.h"

#include "SoundFixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>

using namespace BrioTest;
using Brio::DecodedSound;
using Brio::MemoryStream;

namespace {

// The sound is worth reading only when ok is set, so the tests assert ok first and print the error
// with it.
struct Result {
    bool ok = false;
    DecodedSound sound;
    std::string error;
};

Result DecodeWav(const Bytes& bytes)
{
    MemoryStream reader(bytes);
    Result r;
    r.ok = Brio::DecodeWavSound(reader, r.sound, r.error);
    return r;
}

Result DecodeAu(const Bytes& bytes)
{
    MemoryStream reader(bytes);
    Result r;
    r.ok = Brio::DecodeAuSound(reader, r.sound, r.error);
    return r;
}

Result DecodeOgg(const Bytes& bytes)
{
    MemoryStream reader(bytes);
    Result r;
    r.ok = Brio::DecodeOggSound(reader, r.sound, r.error);
    return r;
}

// 2020-01-01 00:00:00.1234567 UTC as seconds + nanoseconds and as a count of 100 ns since 1601.
constexpr std::int64_t kStampSeconds = 1577836800;
// A multiple of 100 ns, so the conversion to 100 ns units below loses nothing: 123456700 ns are
// 1234567 units.
constexpr long kStampNanos = 123456700;
// 11644473600 is the number of seconds from 1601 to 1970. The sum is scaled to 100 ns units and
// needs 64 bits, hence the ull suffixes.
constexpr std::uint64_t kStampFileTime = (1577836800ull + 11644473600ull) * 10000000ull + 1234567ull;

// Sets the access and the write time to the stamp. A failed ASSERT leaves only this helper and not
// the calling test, so the caller checks the write time itself.
void SetWriteTime(const std::string& path)
{
    timespec times[2];
    times[0].tv_sec = kStampSeconds;
    times[0].tv_nsec = kStampNanos;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Four samples, 8 bytes: four frames in mono or two in stereo. Negative values are included so
// that a lost sign or swapped bytes would show.
const Bytes kSamples = Pcm16({100, -200, 300, -400});

} // namespace

TEST(WavFile, ReadsFormatAndSamples)
{
    const auto r = DecodeWav(Riff({Fmt(1, 2, 44100, 16), Data(kSamples)}));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.sound.format.channels, 2);
    EXPECT_EQ(r.sound.format.sampleRate, 44100);
    EXPECT_EQ(r.sound.format.bitsPerSample, 16);
    EXPECT_EQ(r.sound.data, kSamples);
}

// A missing fmt chunk is not an error; the defaults describe the data instead.
TEST(WavFile, WithoutFormatChunkIsSixteenBitMono22050)
{
    const auto r = DecodeWav(Riff({Data(kSamples)}));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.sound.format.channels, 1);
    EXPECT_EQ(r.sound.format.sampleRate, 22050);
    EXPECT_EQ(r.sound.format.bitsPerSample, 16);
    EXPECT_EQ(r.sound.data, kSamples);
}

// Chunks of odd size should be followed by a pad byte, but files without it exist, so the reader
// has to find the next chunk either way. After the 5 bytes of the first chunk it lies 6 bytes on,
// after the 3 bytes of the second only 3.
TEST(WavFile, ChunkLayouts)
{
    Chunk list{"LIST", {'I', 'N', 'F', 'O', 'x'}}; // odd size, zero pad byte
    Chunk oddNoPad{"junk", {1, 2, 3}, false};      // odd size written without the pad byte
    Chunk unknown{"cue ", {0, 0, 0, 0}};
    struct Case {
        const char* name;
        std::vector<Chunk> chunks;
    };
    const Case cases[] = {
        {"odd chunk with its pad byte", {Fmt(1, 1, 11025, 16), list, Data(kSamples)}},
        {"odd chunk without pad byte", {Fmt(1, 1, 11025, 16), oddNoPad, Data(kSamples)}},
        {"unknown chunks skipped", {unknown, Fmt(1, 1, 11025, 16), unknown, Data(kSamples)}},
        {"chunks after data ignored", {Fmt(1, 1, 11025, 16), Data(kSamples), list}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = DecodeWav(Riff(c.chunks));
        ASSERT_TRUE(r.ok) << r.error;
        // The rate differs from the default of 22050, so it also shows that the fmt chunk was
        // found behind the other chunks.
        EXPECT_EQ(r.sound.format.sampleRate, 11025);
        EXPECT_EQ(r.sound.data, kSamples);
    }
}

TEST(WavFile, XorMaskAppliesOnlyBeforeData)
{
    // XOR undoes itself, so data masked here with 0x5A comes back as the plain samples when the
    // reader applies the same byte.
    Bytes masked = kSamples;
    for (auto& b : masked) {
        b ^= 0x5A;
    }
    // 100 bytes of data make the size's first byte a printable 'd'.
    Bytes hundred(100);
    for (int i = 0; i < 100; ++i) {
        // The values wrap at 256, so 37 x 7 = 259 is stored as 3.
        hundred[i] = static_cast<std::uint8_t>(i * 7);
    }
    Bytes hundredMasked = hundred;
    for (auto& b : hundredMasked) {
        b ^= 0xC3;
    }
    struct Case {
        const char* name;
        std::vector<Chunk> chunks;
        Bytes expected;
    };
    // The mask acts on data that comes after it. A mask of 0 changes nothing, and one behind the
    // data comes too late to matter.
    const Case cases[] = {
        {"mask before data", {Xor(0x5A), Data(masked)}, kSamples},
        {"mask with a pad byte", {Xor(0x5A, true), Data(masked)}, kSamples},
        {"mask before 100 bytes", {Xor(0xC3), Data(hundredMasked)}, hundred},
        {"mask 0", {Xor(0), Data(kSamples)}, kSamples},
        {"mask after data", {Data(kSamples), Xor(0x5A)}, kSamples},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = DecodeWav(Riff(c.chunks));
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.sound.data, c.expected);
    }
}

TEST(WavFile, CacheChunkChecksTheSourceDate)
{
    BrioTest::TempFolder folder;
    const std::string source = folder.Path("source.wav");
    WriteFile(source, {1, 2, 3});
    SetWriteTime(source);
    // Checked on its own first: if the file system or the conversion lost part of the stamp, the
    // cases below would fail for a reason that is hard to see.
    EXPECT_EQ(Brio::FileWriteTime100ns(source), kStampFileTime);

    std::string windowsStyle = source;
    // The dep chunk may name its source with backslashes, which are ordinary characters in a POSIX
    // file name. Unless the reader turns them round, it would not find the file and would refuse
    // the sound.
    std::replace(windowsStyle.begin(), windowsStyle.end(), '/', '\\');
    const std::string missing = folder.Path("missing.wav");
    const std::string longMissing = folder.Path(std::string(300, 'n'));

    struct Case {
        const char* name;
        Chunk dep;
        bool loads;
    };
    // The sound loads when the stored time equals the source's write time, and a difference of one
    // unit of 100 ns is enough to refuse it. A source that does not exist counts as time 0, so a
    // stored 0 loads and any other time does not. The 300-byte name is longer than common file
    // systems allow and must end up as a missing source, not as an error.
    const Case cases[] = {
        {"same date", Dep(source, kStampFileTime), true},
        {"other name length, pad byte", Dep(source + "x", 0, true), true},
        {"backslashes in the name", Dep(windowsStyle, kStampFileTime), true},
        {"source changed", Dep(source, kStampFileTime + 1), false},
        {"missing source, time 0", Dep(missing, 0), true},
        {"missing source, a time", Dep(missing, kStampFileTime), false},
        {"name longer than 255 bytes", Dep(longMissing, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = DecodeWav(Riff({c.dep, Fmt(1, 1, 22050, 16), Data(kSamples)}));
        EXPECT_EQ(r.ok, c.loads) << r.error;
        if (c.loads) {
            EXPECT_EQ(r.sound.data, kSamples);
        }
    }
}

TEST(WavFile, BadFilesFailWithAReason)
{
    Chunk huge = Data(kSamples);
    // The chunk claims almost 2 GB but holds 8 bytes. The size has to be held against what the
    // file really contains before it is relied on.
    huge.declaredSize = 0x7FFFFFF0;
    Chunk shortFmt{"fmt ", {1, 0, 1, 0}};
    Chunk truncatedDep = Dep("abc", 0);
    // Cuts the chunk off after 5 bytes, before its contents are complete, while the chunk itself
    // stays well formed.
    truncatedDep.payload.resize(5);
    Bytes notWave = Riff({Data(kSamples)});
    // Bytes 0 to 3 are RIFF and 4 to 7 the size, so byte 8 is the W of WAVE.
    notWave[8] = 'X';
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"empty", {}},
        {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"not WAVE", notWave},
        {"no data chunk", Riff({Fmt(1, 1, 22050, 16)})},
        {"float samples", Riff({Fmt(3, 1, 22050, 32), Data(kSamples)})},
        {"24-bit samples", Riff({Fmt(1, 1, 22050, 24), Data(kSamples)})},
        {"six channels", Riff({Fmt(1, 6, 22050, 16), Data(kSamples)})},
        {"data larger than the file", Riff({huge})},
        {"short fmt chunk", Riff({shortFmt, Data(kSamples)})},
        {"short dep chunk", Riff({truncatedDep, Data(kSamples)})},
        {"empty data", Riff({Data({})})},
        {"header cut short", Bytes{'R', 'I', 'F', 'F', 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = DecodeWav(c.file);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
        // The streaming reader refuses the same files.
        std::string error;
        EXPECT_EQ(Brio::OpenWavStream(std::make_unique<MemoryStream>(c.file), error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

TEST(WavStream, StreamsTheSamplesOfTheWholeDecodeAsSixteenBits)
{
    Bytes masked = kSamples;
    for (auto& b : masked) {
        b ^= 0x5A;
    }
    // Eight-bit WAV samples are unsigned with silence at 0x80, and a 16-bit sample is (byte - 128)
    // x 256: 0x00 gives -32768, 0x81 gives 256 and 0xFF gives 32512, not 32767.
    const Bytes eightBit = {0x00, 0x40, 0x80, 0xC0, 0xFF, 0x81};
    struct Case {
        const char* name;
        Bytes file;
        int channels;
        std::vector<std::int16_t> expected;
    };
    const Case cases[] = {
        {"16-bit stereo", Riff({Fmt(1, 2, 44100, 16), Data(kSamples)}), 2, {100, -200, 300, -400}},
        {"16-bit mono, masked", Riff({Xor(0x5A), Fmt(1, 1, 44100, 16), Data(masked)}), 1, {100, -200, 300, -400}},
        {"8-bit mono", Riff({Fmt(1, 1, 44100, 8), Data(eightBit)}), 1,
         {-32768, -16384, 0, 16384, 32512, 256}},
        {"a partial frame at the end", Riff({Fmt(1, 2, 44100, 16), Data(Pcm16({1, 2, 3}))}), 2, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto stream = Brio::OpenWavStream(std::make_unique<MemoryStream>(c.file), error);
        ASSERT_NE(stream, nullptr) << error;
        EXPECT_EQ(stream->Format().channels, c.channels);
        EXPECT_EQ(stream->Format().sampleRate, 44100);
        EXPECT_EQ(stream->Format().bitsPerSample, 16);
        // Only whole frames count. Three samples in stereo make one frame, and the third sample is
        // never delivered.
        const std::size_t frames = c.expected.size() / static_cast<std::size_t>(c.channels);
        EXPECT_EQ(stream->Length(), frames);

        std::vector<std::int16_t> streamed;
        std::vector<std::int16_t> block(4);
        // Read counts frames, not samples: two for mono or one for stereo, so each call fills two
        // values of the block. Small blocks make the stream carry its position, and its mask, from
        // one call to the next.
        while (const std::size_t n = stream->Read(block.data(), 2 / static_cast<std::size_t>(c.channels))) {
            streamed.insert(streamed.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n) * c.channels);
        }
        EXPECT_EQ(streamed, c.expected);

        // From the last frame, a request for more than is left returns just that one. Its first
        // sample lies one frame before the end of the expected values: 300 in the 16-bit stereo
        // case.
        ASSERT_TRUE(stream->Seek(frames - 1));
        ASSERT_EQ(stream->Read(block.data(), 4 / static_cast<std::size_t>(c.channels)), 1u);
        EXPECT_EQ(block[0], c.expected[c.expected.size() - static_cast<std::size_t>(c.channels)]);
        EXPECT_TRUE(stream->Seek(frames)); // the end
        EXPECT_EQ(stream->Read(block.data(), 1), 0u);
        EXPECT_FALSE(stream->Seek(frames + 1));
    }
}

TEST(MusicStream, AMusicFileIsStreamedByItsContent)
{
    std::string error;
    // No file name is passed, so the reader can choose the format only from the bytes. The 8 bytes
    // of mono data are 4 frames.
    auto wav = Brio::OpenMusicStream(std::make_unique<MemoryStream>(Riff({Fmt(1, 1, 11025, 16), Data(kSamples)})), error);
    ASSERT_NE(wav, nullptr) << error;
    EXPECT_EQ(wav->Length(), 4u);
    EXPECT_EQ(wav->Format().sampleRate, 11025);

    auto ogg = Brio::OpenMusicStream(std::make_unique<MemoryStream>(ReadFile(OggFixture())), error);
    ASSERT_NE(ogg, nullptr) << error;
    EXPECT_EQ(ogg->Length(), 2205u);

    // Three ways to fail: bytes of no known format, a WAV whose sample type is refused, and a file
    // that ends right after its first four letters.
    const Bytes notMusic[] = {Bytes(500, 7), Riff({Fmt(3, 1, 22050, 32), Data(kSamples)}),
                              Bytes{'R', 'I', 'F', 'F'}};
    for (const Bytes& file : notMusic) {
        // Cleared each time, so that text left from the previous file cannot pass for a reason
        // given for this one.
        error.clear();
        EXPECT_EQ(Brio::OpenMusicStream(std::make_unique<MemoryStream>(file), error), nullptr);
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(Brio::OpenMusicStream(nullptr, error), nullptr);
}

TEST(AuFile, MuLawExpansion)
{
    // The top bit of the byte is the sign, set for positive: 129 gives 30592 and 1 gives -30592.
    // Zero has two codes, 255 and 127.
    const std::pair<std::uint8_t, std::int16_t> table[] = {
        {255, 0}, {129, 30592}, {128, 31616}, {1, -30592}, {0, -31616}, {127, 0},
        {240, 120}, {200, 1344}, {170, 5248}, {150, 12672}, {100, -304},
    };
    for (const auto& [byte, sample] : table) {
        EXPECT_EQ(Brio::MuLawToLinear(byte), sample) << int(byte);
    }
    // Each byte grows to a 16-bit sample, so the format must say 16 bits although the file stores
    // 8.
    const auto r = DecodeAu(Au(1, 8000, 1, {255, 129, 1}));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.sound.format.bitsPerSample, 16);
    EXPECT_EQ(r.sound.format.sampleRate, 8000);
    EXPECT_EQ(r.sound.data, Pcm16({0, 30592, -30592}));
}

TEST(AuFile, EightBitLinearSamplesBecomeUnsigned)
{
    // AU stores 8-bit samples signed, while the decoded sound uses the unsigned form of WAV.
    // Adding 0x80 modulo 256 converts them: 0x7F becomes 0xFF and 0x80 becomes 0x00.
    const auto r = DecodeAu(Au(2, 11025, 2, {0x00, 0x7F, 0x80, 0xFF}));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.sound.format.bitsPerSample, 8);
    EXPECT_EQ(r.sound.format.channels, 2);
    EXPECT_EQ(r.sound.data, (Bytes{0x80, 0xFF, 0x00, 0x7F}));
}

TEST(AuFile, HeaderSizesAreCheckedAgainstTheFile)
{
    // As signed samples these become 0x81 to 0x86, so the second check also shows that no byte of
    // the annotation was taken for sound.
    const Bytes samples = {1, 2, 3, 4, 5, 6};
    // Unknown size (all ones): the rest of the file.
    auto r = DecodeAu(Au(2, 8000, 1, samples, 0xFFFFFFFF));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.sound.data.size(), 6u);
    // A larger data offset (an annotation before the samples).
    r = DecodeAu(Au(2, 8000, 1, samples, 6, 32));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.sound.data, (Bytes{0x81, 0x82, 0x83, 0x84, 0x85, 0x86}));

    struct Case {
        const char* name;
        Bytes file;
    };
    // The data offset is a big-endian number in bytes 4 to 7, so setting b[7] changes its lowest
    // byte. The header takes 24 bytes and the file 30: an offset of 100 lies past the end, and 8
    // lies within the header. A size of 0x7FFFFFFF is not the all-ones mark for unknown and is
    // refused.
    const Case cases[] = {
        {"size beyond the file", Au(2, 8000, 1, samples, 0x7FFFFFFF)},
        {"offset beyond the file", [&] { auto b = Au(2, 8000, 1, samples); b[7] = 100; return b; }()},
        {"offset inside the header", [&] { auto b = Au(2, 8000, 1, samples); b[7] = 8; return b; }()},
        {"encoding 3", Au(3, 8000, 1, samples)},
        {"no channels", Au(2, 8000, 0, samples)},
        {"wrong magic", [&] { auto b = Au(2, 8000, 1, samples); b[0] = 'x'; return b; }()},
        {"short header", Bytes{'.', 's', 'n', 'd', 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r = DecodeAu(c.file);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
    }
}

TEST(OggFile, DecodesTheToneFixture)
{
    // tone.ogg: 0.1 s at 22050 Hz, left a 440 Hz sine at half scale, right 880 Hz at quarter scale.
    const auto r = DecodeOgg(ReadFile(OggFixture()));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.sound.format.channels, 2);
    EXPECT_EQ(r.sound.format.sampleRate, 22050);
    EXPECT_EQ(r.sound.format.bitsPerSample, 16);
    // Two channels of 16 bits make 4 bytes a frame. This has to be an ASSERT, since the copy below
    // writes that many bytes into a buffer of fixed size.
    ASSERT_EQ(r.sound.data.size(), 2205u * 4);

    std::vector<std::int16_t> samples(2205 * 2);
    std::memcpy(samples.data(), r.sound.data.data(), r.sound.data.size());
    const double amplitude[2] = {16384.0, 8192.0};
    const double frequency[2] = {440.0, 880.0};
    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch);
        double sumSquares = 0.0;
        double error = 0.0;
        for (int i = 0; i < 2205; ++i) {
            const double s = samples[2 * i + ch];
            // Interleaved samples put channel ch of frame i at 2 i + ch. The two channels differ
            // in pitch and level, so swapped channels would fail.
            const double expected = amplitude[ch] * std::sin(2.0 * M_PI * frequency[ch] * i / 22050.0);
            sumSquares += s * s;
            error += (s - expected) * (s - expected);
        }
        const double rms = std::sqrt(sumSquares / 2205);
        // A sine has an RMS of its amplitude / sqrt(2), about 11585 on the left. The 0.1 s hold 44
        // and 88 whole periods, so no part of a period shifts the value. The level alone would not
        // notice a shift in time; the error below does.
        EXPECT_NEAR(rms, amplitude[ch] / std::sqrt(2.0), amplitude[ch] * 0.05);
        // The decoded wave follows the tone (lossy coding leaves a small error).
        EXPECT_LT(std::sqrt(error / 2205), amplitude[ch] * 0.1);
    }
}

TEST(OggFile, DamagedStreamsFail)
{
    const Bytes whole = ReadFile(OggFixture());
    // Keeps the cuts below within the file: taking 300 bytes off the end or only the first 60
    // would otherwise form invalid iterators.
    ASSERT_GT(whole.size(), 1000u);
    // Most of the sound is still there, yet the decode has to fail as a whole and not hand back a
    // shorter sound.
    Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() - 300));
    // 0x4F is the letter O, with which each Ogg page begins, so a search for a page meets a false
    // start at every byte.
    Bytes garbage(2000, 0x4F);
    Bytes headerOnly(whole.begin(), whole.begin() + 60);
    for (const Bytes* file : {&cut, &garbage, &headerOnly}) {
        const auto r = DecodeOgg(*file);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
    }
}

TEST(OggStream, StreamsTheSameSamplesAsTheWholeDecode)
{
    const Bytes file = ReadFile(OggFixture());
    const auto whole = DecodeOgg(file);
    ASSERT_TRUE(whole.ok) << whole.error;
    std::vector<std::int16_t> expected(whole.sound.data.size() / 2);
    std::memcpy(expected.data(), whole.sound.data.data(), whole.sound.data.size());

    std::string error;
    auto stream = Brio::OpenOggStream(std::make_unique<MemoryStream>(file), error);
    ASSERT_NE(stream, nullptr) << error;
    EXPECT_EQ(stream->Length(), 2205u);
    EXPECT_EQ(stream->Format().channels, 2);
    EXPECT_EQ(stream->Format().sampleRate, 22050);

    std::vector<std::int16_t> streamed;
    std::vector<std::int16_t> block(300 * 2);
    // 2205 frames are not a multiple of 300, so a short read has to occur. The loop adds only the
    // n frames returned and ends at the first read of 0.
    while (const std::size_t n = stream->Read(block.data(), 300)) {
        streamed.insert(streamed.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n * 2));
    }
    EXPECT_EQ(streamed, expected);

    // The seek must land on the exact frame: frame 1000 in stereo is value 2000 of the whole
    // decode, and the ten frames read must match to the last bit.
    ASSERT_TRUE(stream->Seek(1000));
    ASSERT_EQ(stream->Read(block.data(), 10), 10u);
    EXPECT_EQ(std::vector<std::int16_t>(block.begin(), block.begin() + 20),
              std::vector<std::int16_t>(expected.begin() + 2000, expected.begin() + 2020));
}

TEST(OggStream, RefusesWhatIsNotOggVorbis)
{
    std::string error;
    EXPECT_EQ(Brio::OpenOggStream(std::make_unique<MemoryStream>(Bytes(500, 7)), error), nullptr);
    EXPECT_FALSE(error.empty());
    // A missing reader is refused with a null stream, like a bad file, so callers can pass on the
    // result of a failed open unchecked.
    EXPECT_EQ(Brio::OpenOggStream(nullptr, error), nullptr);
}
