// Sound files: the first byte picks the decoder (WAV, AU, Ogg whole, Ogg streamed, WAV
// streamed, a music file streamed by its content), the rest is the file.
#include "FuzzSupport.h"
#include "framework/sound/SoundFile.h"
#include "framework/sound/SoundFixtures.h"

#include <algorithm>

namespace {

// The values are the remainders of the first byte divided by 6, so they must run from 0 to 5
// without a gap to be reachable.
enum Decoder : char { kWav = 0, kAu = 1, kOgg = 2, kOggStream = 3, kWavStream = 4, kMusicStream = 5 };

// Reads a stream through, seeks to its middle and reads again.
void Drain(platform::StreamSource& stream)
{
    std::int16_t frames[512];
    // The request shrinks as channels grow: two channels ask for 128, and a count of 0 is taken as
    // 1 so the division holds. The 64 rounds keep a long stream from holding up the run.
    for (int i = 0; i < 64 && stream.Read(frames, 256 / std::max(1, stream.Format().channels)) > 0; ++i) {
    }
    stream.Seek(stream.Length() / 2);
    stream.Read(frames, 1);
}

} // namespace

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    using namespace BrioTest;
    // Holds both ends of the 16-bit range, 32767 and -32768, next to small values.
    const Bytes samples = Pcm16({0, 1000, -1000, 32767, -32768, 5, 6, 7});
    const Bytes ogg = ReadFile(OggFixture());
    return {
        MakeSeed("wav16", kWav, Riff({Fmt(1, 2, 44100, 16), Data(samples)})),
        MakeSeed("wav8_cache", kWav,
                      Riff({Dep("sounds\\click.ogg", 132000000000000000ull), Xor(0x5A),
                            Fmt(1, 1, 22050, 8), Data({1, 2, 3})})),
        MakeSeed("wav_cache_control_bytes", kWav,
                 Riff({Dep("\x1b]0;x\x07\xff", 132000000000000000ull), Fmt(1, 1, 22050, 16), Data(samples)})),
        MakeSeed("au_linear", kAu, Au(3, 8000, 1, samples)),
        MakeSeed("au_mulaw", kAu, Au(1, 8000, 2, {0x00, 0x7F, 0x80, 0xFF})),
        MakeSeed("ogg", kOgg, ogg),
        MakeSeed("ogg_stream", kOggStream, ogg),
        MakeSeed("wav_stream8", kWavStream, Riff({Xor(0x33), Fmt(1, 2, 11025, 8), Data({1, 2, 3, 4, 5})})),
        MakeSeed("music_wav", kMusicStream, Riff({Fmt(1, 1, 22050, 16), Data(samples)})),
        MakeSeed("music_ogg", kMusicStream, ogg),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Brio::DecodedSound sound;
    std::string error;
    // An input of one byte gives an empty stream. The stream sits in a unique_ptr because the
    // three streaming openers take it over, while the whole-file decoders only borrow it.
    auto file = std::make_unique<Brio::MemoryStream>(data + 1, size - 1);
    // The remainder lets any byte pick a decoder: 7 gives 1, the AU one.
    switch (data[0] % 6) {
    case kWav: Brio::DecodeWavSound(*file, sound, error); break;
    case kAu: Brio::DecodeAuSound(*file, sound, error); break;
    case kOgg: Brio::DecodeOggSound(*file, sound, error); break;
    case kOggStream:
        // A file the opener refuses gives a null stream, and there is nothing to drain.
        if (auto stream = Brio::OpenOggStream(std::move(file), error))
            Drain(*stream);
        break;
    case kWavStream:
        if (auto stream = Brio::OpenWavStream(std::move(file), error))
            Drain(*stream);
        break;
    case kMusicStream:
        if (auto stream = Brio::OpenMusicStream(std::move(file), error))
            Drain(*stream);
        break;
    }
    return 0;
}
