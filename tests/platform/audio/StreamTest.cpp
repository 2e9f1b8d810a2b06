/*
 * Plays a generated ramp of samples through the mixer and checks the mixed output sample by
 * sample. A source frame's value is its index plus one, so a lost, repeated or silent frame shows
 * as a wrong number. Play decodes the first frames ahead, Mix takes from what is decoded, and
 * Update decodes more, so a test that mixes more than Play prepared has to call Update in between.
 * Mixing moves the stream on, and successive reads in one test therefore continue where the last
 * one ended.
 */
#include "platform/AudioMixer.h"

#include "AudioTestRate.h"

#include <gtest/gtest.h>

using platform::AudioStream;
using platform::Mixer;
using platform::PcmFormat;
using platform::StreamSource;

using BrioTest::kRate;

namespace {

// Frame i of the source holds the sample i + 1 (so no frame is silent).
class RampSource : public StreamSource {
public:
    RampSource(std::uint64_t length, int channels = 1, int rate = kRate, std::size_t maxRead = 1000)
        : mLength(length), mChannels(channels), mRate(rate), mMaxRead(maxRead)
    {
    }
    PcmFormat Format() const override { return PcmFormat{mChannels, mRate, 16}; }
    // Counts are in frames, not samples. One call gives at most mMaxRead frames, so a short count
    // does not mean the end; with the default limit, only 0 for a non-zero request does.
    std::size_t Read(std::int16_t* out, std::size_t count) override
    {
        std::size_t n = 0;
        while (n < count && n < mMaxRead && mPos < mLength) {
            for (int c = 0; c < mChannels; ++c) {
                // For the right channel the -1 becomes unsigned 64-bit and the product wraps, but
                // the cast keeps the low 16 bits: mPos 1 gives -2. Lengths must stay below 32768
                // or the ramp itself wraps.
                out[n * mChannels + c] = static_cast<std::int16_t>((mPos + 1) * (c == 0 ? 1 : -1));
            }
            ++n;
            ++mPos;
        }
        reads += n;
        return n;
    }
    bool Seek(std::uint64_t frame) override
    {
        // Seeking to mLength itself is allowed; the next Read then returns 0.
        if (frame > mLength) {
            return false;
        }
        mPos = frame;
        return true;
    }
    std::uint64_t Length() const override { return mLength; }

    std::uint64_t reads = 0;

private:
    std::uint64_t mLength;
    int mChannels;
    int mRate;
    std::size_t mMaxRead;
    std::uint64_t mPos = 0;
};

std::vector<std::int16_t> LeftChannel(Mixer& mixer, std::size_t frames)
{
    // Mix writes interleaved stereo, left sample first, so frame i starts at out[2 * i].
    std::vector<std::int16_t> out(frames * 2);
    mixer.Mix(out.data(), frames);
    std::vector<std::int16_t> left(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        left[i] = out[2 * i];
    }
    return left;
}

std::vector<std::int16_t> Ramp(int from, int count)
{
    std::vector<std::int16_t> v(count);
    for (int i = 0; i < count; ++i) {
        v[i] = static_cast<std::int16_t>(from + i);
    }
    return v;
}

} // namespace

TEST(AudioStream, PlaysDecodedAheadAcrossRefills)
{
    auto mixer = Mixer::Create(kRate);
    auto stream = mixer->CreateStream(std::make_unique<RampSource>(20000), 0.01); // 441 frames ahead
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetLength(), 20000u);
    EXPECT_EQ(stream->BufferedFrames(), 0u);
    stream->Play();
    EXPECT_TRUE(stream->IsPlaying());
    EXPECT_EQ(stream->BufferedFrames(), 441u);

    std::vector<std::int16_t> heard;
    for (int chunk = 0; chunk < 20; ++chunk) {
        // 300 is below the 440 frames that 441 decoded ones can give, so no chunk runs dry as long
        // as Update follows it.
        const auto part = LeftChannel(*mixer, 300);
        heard.insert(heard.end(), part.begin(), part.end());
        mixer->Update();
    }
    EXPECT_EQ(heard, Ramp(1, 6000));
    EXPECT_EQ(stream->GetPosition(), 6000u);
}

TEST(AudioStream, UnderrunGivesSilenceAndLosesNoFrame)
{
    auto mixer = Mixer::Create(kRate);
    auto stream = mixer->CreateStream(std::make_unique<RampSource>(5000), 0.01);
    stream->Play();
    // 441 frames decoded: 440 can be mixed, the last waits for the frame after it.
    auto part = LeftChannel(*mixer, 500);
    EXPECT_EQ(std::vector<std::int16_t>(part.begin(), part.begin() + 440), Ramp(1, 440));
    EXPECT_EQ(std::vector<std::int16_t>(part.begin() + 440, part.end()), std::vector<std::int16_t>(60, 0));
    EXPECT_TRUE(stream->IsPlaying());
    // Frame 441, held back during the underrun, must be the first one heard after the refill.
    mixer->Update();
    part = LeftChannel(*mixer, 10);
    EXPECT_EQ(part, Ramp(441, 10));
}

TEST(AudioStream, StopsAtTheEndWithoutRepeat)
{
    auto mixer = Mixer::Create(kRate);
    auto stream = mixer->CreateStream(std::make_unique<RampSource>(100));
    stream->Play();
    // At the end of the source the last frame waits for no successor: all 100 sound, then 50
    // zeros.
    auto part = LeftChannel(*mixer, 150);
    EXPECT_EQ(std::vector<std::int16_t>(part.begin(), part.begin() + 100), Ramp(1, 100));
    EXPECT_EQ(std::vector<std::int16_t>(part.begin() + 100, part.end()), std::vector<std::int16_t>(50, 0));
    EXPECT_FALSE(stream->IsPlaying());
    EXPECT_EQ(stream->GetPosition(), 100u);
    // Playing a finished stream starts it again.
    stream->Play();
    EXPECT_EQ(LeftChannel(*mixer, 3), Ramp(1, 3));
}

TEST(AudioStream, RepeatWrapsWithoutAGap)
{
    auto mixer = Mixer::Create(kRate);
    auto stream = mixer->CreateStream(std::make_unique<RampSource>(100));
    stream->SetRepeat(true);
    EXPECT_TRUE(stream->GetRepeat());
    stream->Play();
    // No Update runs here, so the frames decoded by Play must already contain both wraps. 250
    // frames are two rounds and a half, which leaves the position at 50.
    const auto part = LeftChannel(*mixer, 250);
    for (int i = 0; i < 250; ++i) {
        ASSERT_EQ(part[i], i % 100 + 1) << i;
    }
    EXPECT_TRUE(stream->IsPlaying());
    EXPECT_EQ(stream->GetPosition(), 50u);
}

TEST(AudioStream, PositionResetStopAndVolume)
{
    auto mixer = Mixer::Create(kRate);
    auto stream = mixer->CreateStream(std::make_unique<RampSource>(1000));
    stream->SetPosition(500);
    stream->Play();
    EXPECT_EQ(LeftChannel(*mixer, 3), Ramp(501, 3));
    EXPECT_EQ(stream->GetPosition(), 503u);

    // Stop works as a pause: the position stays at 503 and Play goes on with sample 504.
    stream->Stop();
    EXPECT_FALSE(stream->IsPlaying());
    EXPECT_EQ(LeftChannel(*mixer, 2), std::vector<std::int16_t>(2, 0));
    EXPECT_EQ(stream->GetPosition(), 503u);
    stream->Play();
    EXPECT_EQ(LeftChannel(*mixer, 1), Ramp(504, 1));

    // Reset goes back to the first frame without stopping the stream; Update then runs before the
    // next Mix so that frames from the start are decoded.
    stream->Reset();
    EXPECT_TRUE(stream->IsPlaying());
    mixer->Update();
    EXPECT_EQ(LeftChannel(*mixer, 2), Ramp(1, 2));

    stream->SetVolume(0.5f);
    EXPECT_EQ(LeftChannel(*mixer, 2), (std::vector<std::int16_t>{2, 2})); // 3 * 0.5 and 4 * 0.5, rounded to even
    stream->SetVolume(7.0f);
    EXPECT_FLOAT_EQ(stream->GetVolume(), 1.0f);
    stream->SetVolume(-1.0f);
    EXPECT_FLOAT_EQ(stream->GetVolume(), 0.0f);
}

TEST(AudioStream, StereoSourceAtAnotherRateIsResampled)
{
    auto mixer = Mixer::Create(kRate);
    auto stream = mixer->CreateStream(std::make_unique<RampSource>(1000, 2, kRate / 2));
    stream->Play();
    std::vector<std::int16_t> out(8);
    // At half the mixer's rate each output frame advances the source by 0.5. The values 1.5 and
    // 2.5 both round to 2, the even neighbour, hence three equal pairs.
    mixer->Mix(out.data(), 4);
    // Frames 1, 1.5, 2, 2.5 of the source; the right channel is negated.
    EXPECT_EQ(out, (std::vector<std::int16_t>{1, -1, 2, -2, 2, -2, 2, -2}));
}

TEST(AudioStream, RejectsSourcesItCannotPlay)
{
    auto mixer = Mixer::Create(kRate);
    EXPECT_EQ(mixer->CreateStream(nullptr), nullptr);
    EXPECT_EQ(mixer->CreateStream(std::make_unique<RampSource>(10, 3)), nullptr);
}

TEST(AudioStream, EmptyRepeatingSourceDoesNotSpin)
{
    auto mixer = Mixer::Create(kRate);
    auto stream = mixer->CreateStream(std::make_unique<RampSource>(0));
    // With no frames, wrapping to the start never yields anything, so the stream has to give up
    // and stop instead of repeating.
    stream->SetRepeat(true);
    stream->Play();
    EXPECT_EQ(LeftChannel(*mixer, 4), std::vector<std::int16_t>(4, 0));
    EXPECT_FALSE(stream->IsPlaying());
}
