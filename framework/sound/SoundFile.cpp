/*
 * Decodes Ogg Vorbis, RIFF WAVE and AU data into PCM, either whole into a DecodedSound or piece by
 * piece behind a platform::StreamSource. The whole decoders set the format, fill the bytes and end
 * in FinishPcm, which checks the layout and trims to whole frames. A stream source first takes
 * ownership of its file, then Open reads the headers; it must succeed before Read or Seek is used.
 * Both WAVE paths find their samples through ReadWavLayout. Failed decodes and stream opens leave
 * a reason in error.
 */
#include "framework/sound/SoundFile.h"

#include "framework/core/DataText.h"
#include "framework/files/PakInterface.h"
#include "platform/Files.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Brio {

namespace {

// Largest decoded sound effect accepted (a damaged header must not make us allocate more).
constexpr std::uint64_t kMaxDecodedBytes = 512ull * 1024 * 1024;
// Seconds between 1601-01-01 and 1970-01-01.
constexpr std::uint64_t kFileTimeEpochOffset = 11644473600ull;

// A short read counts as a failure, although the buffer may already hold the bytes that did
// arrive.
bool ReadExact(ReadStream& file, void* buffer, std::size_t size)
{
    return file.Read(buffer, size) == size;
}

std::uint32_t Le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t Le32(const std::uint8_t* p)
{
    // The top byte is widened to unsigned before the shift; as a plain int, a value of 128 or more
    // would be shifted into the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint32_t Be32(const std::uint8_t* p)
{
    // Most significant byte first, as AU headers store their fields: 00 00 00 18 gives 24.
    return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

std::uint64_t BytesLeft(const ReadStream& file, std::uint64_t from)
{
    const std::uint64_t size = file.Size();
    // A start at or beyond the end gives 0; the unsigned subtraction would otherwise wrap to a
    // huge count.
    return from < size ? size - from : 0;
}

// Reads count bytes at the current position into a new vector; false when the file has fewer.
bool ReadBlock(ReadStream& file, std::uint64_t count, std::vector<std::uint8_t>& out)
{
    // The count often comes from a file header, so it is held against the file's real size before
    // any memory is set aside for it.
    if (count > BytesLeft(file, file.Tell())) {
        return false;
    }
    out.resize(static_cast<std::size_t>(count));
    return ReadExact(file, out.data(), out.size());
}

std::string UnsupportedLayout(const platform::PcmFormat& format)
{
    return "unsupported sample layout (" + std::to_string(format.channels) + " channels, " +
           std::to_string(format.bitsPerSample) + " bits, " + std::to_string(format.sampleRate) + " Hz)";
}

// Last step of the whole decoders, also called early with an unplayable format just to get the
// error text and the false result.
bool FinishPcm(DecodedSound& out, std::string& error)
{
    // The layout is checked before its block size serves as a divisor below.
    if (!out.format.IsPlayable()) {
        error = UnsupportedLayout(out.format);
        return false;
    }
    const std::size_t align = static_cast<std::size_t>(out.format.BlockAlign());
    // Drops an incomplete frame at the end: with 4-byte frames, 10 bytes become 8.
    out.data.resize(out.data.size() / align * align);
    if (out.data.empty()) {
        error = "no samples";
        return false;
    }
    return true;
}

// ---- Ogg Vorbis through Tremor ---------------------------------------------------------

size_t OggRead(void* ptr, size_t size, size_t nmemb, void* source)
{
    // The result counts whole items, as with fread, so an item size of 0 would divide by zero.
    if (size == 0) {
        return 0;
    }
    auto* file = static_cast<ReadStream*>(source);
    return file->Read(ptr, size * nmemb) / size;
}

int OggSeek(void* source, ogg_int64_t offset, int whence)
{
    auto* file = static_cast<ReadStream*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = static_cast<ogg_int64_t>(file->Tell());
    } else if (whence == SEEK_END) {
        base = static_cast<ogg_int64_t>(file->Size());
    } else if (whence != SEEK_SET) {
        return -1;
    }
    const ogg_int64_t target = base + offset;
    // A negative target is refused before the cast, which would turn it into a very large unsigned
    // position.
    if (target < 0 || !file->Seek(static_cast<std::uint64_t>(target))) {
        return -1;
    }
    return 0;
}

// Does nothing because ov_clear calls it while the ReadStream still belongs to the caller or to
// the stream source, which releases it itself.
int OggClose(void*) { return 0; }

long OggTell(void* source)
{
    return static_cast<long>(static_cast<ReadStream*>(source)->Tell());
}

} // namespace

// ---- files ----------------------------------------------------------------------------

std::unique_ptr<ReadStream> OpenSoundFile(const std::string& name)
{
    return OpenDataStream(name);
}

// The last-write time in 100 ns units since 1601, the form in which "dep " chunks store it. 0
// stands for a time that could not be read or that lies before 1601.
std::uint64_t FileWriteTime100ns(const std::string& name)
{
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    std::int64_t unixSeconds = 0;
    std::int64_t nanoseconds = 0;
    if (!platform::FileWriteTime(path, unixSeconds, nanoseconds)) {
        return 0;
    }
    // Moves the origin from 1970 to 1601: Unix time 0 becomes 11644473600 seconds, returned as
    // 116444736000000000.
    const std::int64_t seconds = unixSeconds + static_cast<std::int64_t>(kFileTimeEpochOffset);
    if (seconds < 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(seconds) * 10000000ull +
           static_cast<std::uint64_t>(nanoseconds) / 100;
}

// ---- decoders --------------------------------------------------------------------------

std::int16_t MuLawToLinear(std::uint8_t byte)
{
    // The top bit holds the sign, set for positive values; the other seven bits hold the
    // magnitude.
    const int sign = byte >= 128 ? 1 : -1;
    // With the top bit forced on, both signs share one table over 128 to 255, in which lower codes
    // are louder. Each branch covers 16 codes, and the step between codes doubles from 2 in the
    // first branch to 256 in the last. The branches join up without overlap: 240 gives 30 and 239
    // gives 32.
    const int h = byte | 128;
    int m;
    if (h >= 240) {
        m = (255 - h) * 2;
    } else if (h >= 224) {
        m = (247 - h) * 4;
    } else if (h >= 208) {
        m = (235 - h) * 8;
    } else if (h >= 192) {
        m = (221 - h) * 16;
    } else if (h >= 176) {
        m = (206 - h) * 32;
    } else if (h >= 160) {
        m = 12192 - 64 * h;
    } else if (h >= 144) {
        m = 22368 - 128 * h;
    } else {
        m = 40672 - 256 * h;
    }
    // The loudest code, h = 128, gives m = 7904 and so 31616, which fits 16 bits with either sign.
    return static_cast<std::int16_t>(sign * m * 4);
}

bool DecodeOggSound(ReadStream& file, DecodedSound& out, std::string& error)
{
    const ov_callbacks callbacks{OggRead, OggSeek, OggClose, OggTell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) < 0) {
        error = "not an Ogg Vorbis stream";
        return false;
    }
    // Made only once the open has succeeded, so each later return clears the decoder while a
    // failed open does not.
    struct Closer {
        OggVorbis_File* vf;
        ~Closer() { ov_clear(vf); }
    } closer{&vf};

    const vorbis_info* info = ov_info(&vf, -1);
    const ogg_int64_t total = ov_pcm_total(&vf, -1);
    // ov_pcm_total reports failure as a negative number, so the test also covers streams whose
    // length cannot be determined.
    if (!info || total <= 0) {
        error = "Ogg Vorbis stream of unknown length";
        return false;
    }
    out.format.channels = info->channels;
    out.format.sampleRate = static_cast<int>(info->rate);
    out.format.bitsPerSample = 16;
    if (!out.format.IsPlayable()) {
        return FinishPcm(out, error);
    }
    // Two bytes per sample: 44100 stereo frames need 176400 bytes. The layout was checked first,
    // so the channel count is a usable factor here.
    const std::uint64_t bytes = static_cast<std::uint64_t>(total) *
                                static_cast<std::uint64_t>(info->channels) * 2;
    if (bytes > kMaxDecodedBytes) {
        error = "Ogg Vorbis stream too long";
        return false;
    }
    // The decoded size grows with what actually decodes, not with what the header claims.
    out.data.clear();
    std::uint8_t chunk[8192];
    while (out.data.size() < bytes) {
        int section = 0;
        const long n = ov_read(&vf, reinterpret_cast<char*>(chunk), sizeof chunk, &section);
        // The end of the data and a decoding error both stop the loop; the size check after it
        // turns either into a failure if samples are missing.
        if (n <= 0) {
            break;
        }
        // Cuts the last chunk so that the output never grows past the announced size, which the
        // equality check below relies on.
        const std::size_t take = static_cast<std::size_t>(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(n), bytes - out.data.size()));
        out.data.insert(out.data.end(), chunk, chunk + take);
    }
    if (out.data.size() != bytes) {
        error = "Ogg Vorbis stream ends early";
        return false;
    }
    return FinishPcm(out, error);
}

namespace {

// Decodes Ogg Vorbis on demand from a file it owns. Damage in the middle ends the stream early
// with the frames read so far, whereas DecodeOggSound rejects such a file.
class OggStreamSource : public platform::StreamSource {
public:
    explicit OggStreamSource(std::unique_ptr<ReadStream> file) : mFile(std::move(file)) {}
    ~OggStreamSource() override
    {
        // ov_clear may only run on a decoder that was opened; after a failed open there is nothing
        // to clear.
        if (mOpen) {
            ov_clear(&mVorbis);
        }
    }

    bool Open(std::string& error)
    {
        const ov_callbacks callbacks{OggRead, OggSeek, OggClose, OggTell};
        if (ov_open_callbacks(mFile.get(), &mVorbis, nullptr, 0, callbacks) < 0) {
            error = "not an Ogg Vorbis stream";
            return false;
        }
        // Set before the checks that follow, so a stream they reject is still cleared by the
        // destructor.
        mOpen = true;
        const vorbis_info* info = ov_info(&mVorbis, -1);
        if (!info) {
            error = "Ogg Vorbis stream without information";
            return false;
        }
        mFormat = platform::PcmFormat{info->channels, static_cast<int>(info->rate), 16};
        if (!mFormat.IsPlayable()) {
            error = "unsupported Ogg Vorbis layout (" + std::to_string(info->channels) + " channels)";
            return false;
        }
        const ogg_int64_t total = ov_pcm_total(&mVorbis, -1);
        // An unknown length is kept as 0 and the stream still opens; 0 therefore does not mean
        // that there are no samples.
        mLength = total > 0 ? static_cast<std::uint64_t>(total) : 0;
        return true;
    }

    platform::PcmFormat Format() const override { return mFormat; }

    // Counts are in frames, so out must have room for count times the channel number of samples.
    // Fewer frames than asked means the end or damage.
    std::size_t Read(std::int16_t* out, std::size_t count) override
    {
        const std::size_t frameBytes = static_cast<std::size_t>(mFormat.BlockAlign());
        char* bytes = reinterpret_cast<char*>(out);
        const std::size_t wanted = count * frameBytes;
        std::size_t got = 0;
        // ov_read may deliver less than asked at a time, so it is called until the request is
        // filled. For 1000 stereo frames that is 4000 bytes.
        while (got < wanted) {
            int section = 0;
            // ov_read takes its length as an int, so each request is capped at 65536 bytes.
            const int ask = static_cast<int>(std::min<std::size_t>(wanted - got, 1 << 16));
            const long n = ov_read(&mVorbis, bytes + got, ask, &section);
            if (n <= 0) {
                break; // the end, or damage: the stream ends here
            }
            got += static_cast<std::size_t>(n);
        }
        return got / frameBytes;
    }

    bool Seek(std::uint64_t frame) override
    {
        return ov_pcm_seek(&mVorbis, static_cast<ogg_int64_t>(frame)) == 0;
    }

    std::uint64_t Length() const override { return mLength; }

private:
    // The decoder keeps a raw pointer to this stream. The destructor body clears the decoder
    // before the members are destroyed, so the file outlives its last use.
    std::unique_ptr<ReadStream> mFile;
    OggVorbis_File mVorbis{};
    bool mOpen = false;
    platform::PcmFormat mFormat;
    std::uint64_t mLength = 0;
};

} // namespace

// Takes the file over in any case: when opening fails, it is destroyed together with the source.
std::unique_ptr<platform::StreamSource> OpenOggStream(std::unique_ptr<ReadStream> file,
                                                      std::string& error)
{
    if (!file) {
        error = "no file";
        return nullptr;
    }
    auto source = std::make_unique<OggStreamSource>(std::move(file));
    if (!source->Open(error)) {
        return nullptr;
    }
    return source;
}

namespace {

// True when four printable ASCII characters stand at the position. It moves the file position, so
// callers must seek again before reading on.
bool LooksLikeChunkId(ReadStream& file, std::uint64_t at)
{
    std::uint8_t id[4];
    if (!file.Seek(at) || !ReadExact(file, id, 4)) {
        return false;
    }
    return std::all_of(id, id + 4, [](std::uint8_t c) { return c >= 0x20 && c <= 0x7E; });
}

// Start of the chunk after one of the given size. RIFF pads an odd-sized chunk with a zero
// byte; cache files were written without it, so a chunk id that follows at once is taken as is.
std::uint64_t NextChunk(ReadStream& file, std::uint64_t dataStart, std::uint32_t size)
{
    const std::uint64_t unpadded = dataStart + size;
    if ((size & 1) == 0) {
        return unpadded;
    }
    // With data at 20 and size 5, the next chunk starts at 25 or 26. A zero byte at 25 is padding
    // and gives 26; four printable characters there give 25; anything else gives 26. At the end of
    // the file the padded position is returned, and the caller's next header read fails.
    std::uint8_t first = 0;
    if (!file.Seek(unpadded) || !ReadExact(file, &first, 1) || first == 0) {
        return unpadded + 1;
    }
    return LooksLikeChunkId(file, unpadded) ? unpadded : unpadded + 1;
}

} // namespace

namespace {

// Where a RIFF WAVE file's samples lie and how they are laid out.
struct WavLayout {
    // Mono, 22050 Hz, 16 bits: used as it stands when no "fmt " chunk comes before the data.
    platform::PcmFormat format{1, 22050, 16};
    std::uint64_t dataStart = 0;
    std::uint32_t dataSize = 0;
    std::uint8_t mask = 0; // every sample byte is stored xor this
};

// Walks the chunks up to "data"; the data chunk lies inside the file.
bool ReadWavLayout(ReadStream& file, WavLayout& out, std::string& error)
{
    std::uint8_t header[12];
    if (!file.Seek(0) || !ReadExact(file, header, sizeof header) ||
        std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    out = WavLayout{};

    std::uint64_t pos = sizeof header;
    // Each pass moves on by at least the 8 header bytes, so the walk ends at the data chunk or at
    // the end of the file. Chunks after "data" are not looked at, so format, cache and mask chunks
    // count only when they come before it.
    for (;;) {
        std::uint8_t chunk[8];
        if (!file.Seek(pos) || !ReadExact(file, chunk, sizeof chunk)) {
            error = "no \"data\" chunk";
            return false;
        }
        const std::uint32_t size = Le32(chunk + 4);
        const std::uint64_t start = pos + sizeof chunk;
        const std::uint64_t left = BytesLeft(file, start);

        if (std::memcmp(chunk, "data", 4) == 0) {
            if (size > left) {
                error = "\"data\" chunk larger than the file";
                return false;
            }
            out.dataStart = start;
            out.dataSize = size;
            return true;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            std::uint8_t f[16];
            // Only the first 16 bytes are needed; a longer chunk is accepted and NextChunk skips
            // the rest by its size.
            if (size < sizeof f || left < sizeof f || !ReadExact(file, f, sizeof f)) {
                error = "short \"fmt \" chunk";
                return false;
            }
            const std::uint32_t tag = Le16(f);
            if (tag != 1) {
                error = "format tag " + std::to_string(tag) + " is not PCM";
                return false;
            }
            out.format.channels = static_cast<int>(Le16(f + 2));
            // Limited to 2^30 so that the conversion to int cannot turn negative; IsPlayable
            // judges the rate later.
            out.format.sampleRate = static_cast<int>(std::min<std::uint32_t>(Le32(f + 4), 1u << 30));
            out.format.bitsPerSample = static_cast<int>(Le16(f + 14));
        } else if (std::memcmp(chunk, "dep ", 4) == 0) {
            // Cache chunk: the source file's name and its last-write time when the cache was made.
            std::uint8_t n[2];
            if (size < 2 || left < 2 || !ReadExact(file, n, 2)) {
                error = "short \"dep \" chunk";
                return false;
            }
            const std::uint32_t nameLength = Le16(n);
            std::vector<std::uint8_t> rest;
            // The chunk holds a 2-byte length, the name and an 8-byte time, so a 10-character name
            // needs a size of at least 20.
            if (size < 2 + nameLength + 8 || !ReadBlock(file, nameLength + 8, rest)) {
                error = "short \"dep \" chunk";
                return false;
            }
            const std::string source(rest.begin(), rest.begin() + nameLength);
            // The time is stored as two little-endian halves, the low one first.
            const std::uint64_t stored =
                Le32(rest.data() + nameLength) |
                (static_cast<std::uint64_t>(Le32(rest.data() + nameLength + 4)) << 32);
            // Any difference is refused, not just a newer source. A source whose time cannot be
            // read counts as 0 and so matches only a stored 0.
            if (stored != FileWriteTime100ns(source)) {
                error = "cached sound is older than its source " + DataText(source);
                return false;
            }
        } else if (std::memcmp(chunk, "xor ", 4) == 0) {
            if (size < 1 || left < 1 || !ReadExact(file, &out.mask, 1)) {
                error = "short \"xor \" chunk";
                return false;
            }
        }
        pos = NextChunk(file, start, size);
    }
}

// The samples of a RIFF WAVE file read piece by piece, 8-bit ones widened to 16 bits.
class WavStreamSource : public platform::StreamSource {
public:
    explicit WavStreamSource(std::unique_ptr<ReadStream> file) : mFile(std::move(file)) {}

    bool Open(std::string& error)
    {
        if (!ReadWavLayout(*mFile, mLayout, error)) {
            return false;
        }
        if (!mLayout.format.IsPlayable()) {
            error = UnsupportedLayout(mLayout.format);
            return false;
        }
        mFrameBytes = static_cast<std::size_t>(mLayout.format.BlockAlign());
        // Whole frames only: 10 data bytes at 4 bytes a frame give a length of 2.
        mLength = mLayout.dataSize / mFrameBytes;
        if (mLength == 0) {
            error = "no samples";
            return false;
        }
        return true;
    }

    platform::PcmFormat Format() const override
    {
        // Reports 16 bits whatever the file holds, because Read widens 8-bit samples.
        return platform::PcmFormat{mLayout.format.channels, mLayout.format.sampleRate, 16};
    }

    std::size_t Read(std::int16_t* out, std::size_t count) override
    {
        // Read and Seek keep mPosition at or below mLength, so this subtraction cannot wrap.
        count = static_cast<std::size_t>(std::min<std::uint64_t>(count, mLength - mPosition));
        // The byte position is worked out anew for each read: with data at 44 and 4-byte frames,
        // frame 100 starts at 444.
        if (count == 0 || !mFile->Seek(mLayout.dataStart + mPosition * mFrameBytes)) {
            return 0;
        }
        mBytes.resize(count * mFrameBytes);
        // A short read is rounded down to whole frames, and mPosition advances by just those.
        const std::size_t frames = mFile->Read(mBytes.data(), mBytes.size()) / mFrameBytes;
        const std::size_t samples = frames * static_cast<std::size_t>(mLayout.format.channels);
        const std::uint8_t mask = mLayout.mask;
        if (mLayout.format.bitsPerSample == 8) {
            for (std::size_t i = 0; i < samples; ++i) {
                // 8-bit samples are unsigned around 128, so after unmasking 128 becomes 0, 255
                // becomes 32512 and 0 becomes -32768.
                out[i] = static_cast<std::int16_t>((static_cast<int>(mBytes[i] ^ mask) - 128) * 256);
            }
        } else {
            for (std::size_t i = 0; i < samples; ++i) {
                // Both bytes are unmasked before they are joined, low byte first.
                const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(mBytes[2 * i] ^ mask),
                                               static_cast<std::uint8_t>(mBytes[2 * i + 1] ^ mask)};
                out[i] = static_cast<std::int16_t>(Le16(bytes));
            }
        }
        mPosition += frames;
        return frames;
    }

    bool Seek(std::uint64_t frame) override
    {
        if (frame > mLength) {
            return false;
        }
        // Only the frame number changes; the next Read moves the file. Seeking to the very end is
        // allowed, and Read then returns 0.
        mPosition = frame;
        return true;
    }

    std::uint64_t Length() const override { return mLength; }

private:
    std::unique_ptr<ReadStream> mFile;
    WavLayout mLayout;
    std::size_t mFrameBytes = 0;
    std::uint64_t mLength = 0;
    std::uint64_t mPosition = 0;
    std::vector<std::uint8_t> mBytes;
};

bool IsRiffWave(ReadStream& file)
{
    std::uint8_t header[12];
    const bool riff = file.Seek(0) && ReadExact(file, header, sizeof header) &&
                      std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "WAVE", 4) == 0;
    // Rewinds whatever the outcome, because the Ogg decoder starts reading at the current
    // position.
    file.Seek(0);
    return riff;
}

} // namespace

bool DecodeWavSound(ReadStream& file, DecodedSound& out, std::string& error)
{
    WavLayout layout;
    if (!ReadWavLayout(file, layout, error)) {
        return false;
    }
    out.format = layout.format;
    if (!out.format.IsPlayable()) {
        return FinishPcm(out, error);
    }
    if (!file.Seek(layout.dataStart) || !ReadBlock(file, layout.dataSize, out.data)) {
        error = "cannot read the samples";
        return false;
    }
    // A mask of 0 leaves the bytes as they are. Unlike the stream, this path keeps 8-bit samples
    // at 8 bits.
    for (std::uint8_t& b : out.data) {
        b ^= layout.mask;
    }
    return FinishPcm(out, error);
}

std::unique_ptr<platform::StreamSource> OpenWavStream(std::unique_ptr<ReadStream> file,
                                                      std::string& error)
{
    if (!file) {
        error = "no file";
        return nullptr;
    }
    auto source = std::make_unique<WavStreamSource>(std::move(file));
    if (!source->Open(error)) {
        return nullptr;
    }
    return source;
}

std::unique_ptr<platform::StreamSource> OpenMusicStream(std::unique_ptr<ReadStream> file,
                                                        std::string& error)
{
    if (!file) {
        error = "no file";
        return nullptr;
    }
    // The content decides, not the file name. A WAVE file that fails to open is not tried as Ogg
    // Vorbis, so its own error is kept.
    if (IsRiffWave(*file)) {
        return OpenWavStream(std::move(file), error);
    }
    auto source = OpenOggStream(std::move(file), error);
    if (!source) {
        error = "neither RIFF WAVE nor a playable Ogg Vorbis stream: " + error;
    }
    return source;
}

bool DecodeAuSound(ReadStream& file, DecodedSound& out, std::string& error)
{
    std::uint8_t header[24];
    // The four magic bytes are read on their own, so a foreign file and a cut-off AU header give
    // different errors.
    if (!file.Seek(0) || !ReadExact(file, header, 4) || std::memcmp(header, ".snd", 4) != 0) {
        error = "not an AU file";
        return false;
    }
    if (!ReadExact(file, header + 4, 20)) {
        error = "short AU header";
        return false;
    }
    const std::uint32_t offset = Be32(header + 4);
    std::uint32_t size = Be32(header + 8);
    const std::uint32_t encoding = Be32(header + 12);
    const std::uint32_t rate = Be32(header + 16);
    const std::uint32_t channels = Be32(header + 20);
    // The samples may start later than byte 24, and whatever lies between is skipped; an offset
    // inside the header is refused.
    if (offset < sizeof header || offset > file.Size() || !file.Seek(offset)) {
        error = "AU data offset outside the file";
        return false;
    }
    const std::uint64_t left = BytesLeft(file, offset);
    if (size == 0xFFFFFFFFu) {
        size = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, 0xFFFFFFFEu)); // unknown: the rest
    } else if (size > left) {
        error = "AU data larger than the file";
        return false;
    }
    // 1 is mu-law, expanded to 16 bits below; 2 is signed 8-bit PCM, kept at 8 bits.
    if (encoding != 1 && encoding != 2) {
        error = "AU encoding " + std::to_string(encoding) + " is not supported";
        return false;
    }
    // The limits keep both casts to int positive; whether the layout can be played is left to
    // IsPlayable.
    out.format.channels = static_cast<int>(std::min<std::uint32_t>(channels, 64));
    out.format.sampleRate = static_cast<int>(std::min<std::uint32_t>(rate, 1u << 30));
    out.format.bitsPerSample = encoding == 1 ? 16 : 8;
    if (!out.format.IsPlayable()) {
        return FinishPcm(out, error);
    }
    std::vector<std::uint8_t> raw;
    if (!ReadBlock(file, size, raw)) {
        error = "cannot read the samples";
        return false;
    }
    if (encoding == 1) {
        // Each mu-law byte becomes one 16-bit sample, so 8000 bytes grow to 16000.
        out.data.resize(raw.size() * 2);
        for (std::size_t i = 0; i < raw.size(); ++i) {
            const std::int16_t s = MuLawToLinear(raw[i]);
            std::memcpy(out.data.data() + 2 * i, &s, 2);
        }
    } else {
        // AU 8-bit samples are signed; the PCM layout keeps 8-bit samples unsigned.
        out.data = std::move(raw);
        for (std::uint8_t& b : out.data) {
            // Flipping the top bit adds 128: silence goes from 0 to 128, -128 to 0 and 127 to 255.
            b ^= 0x80;
        }
    }
    return FinishPcm(out, error);
}

} // namespace Brio
