/*
 * Plays small hand-made buffers through the software mixer and compares the output sample by
 * sample with values worked out here. A test creates a Mixer, makes voices from it, sets their
 * state and pulls interleaved stereo frames with Mix, so playback moves only as far as the frames
 * asked for. That makes positions and ends exact. Mono voices come out alike on both sides, so
 * many checks look at the left sample, 2 * i, alone. The last test mixes on a second thread
 * instead.
 */
#include "platform/AudioMixer.h"

#include "AudioTestRate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

using platform::GainFromHundredthsDb;
using platform::Mixer;
using platform::PcmFormat;
using platform::SoundBuffer;

using BrioTest::kRate;

namespace {

// The bytes are copied as they lie in memory, two to a sample in the machine's own order.
std::vector<std::uint8_t> Pcm16(const std::vector<std::int16_t>& samples)
{
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

// At the default rate one source frame gives one output frame, so nothing is interpolated and
// samples can be compared exactly.
std::shared_ptr<SoundBuffer> Mono16(Mixer& mixer, const std::vector<std::int16_t>& samples,
                                    int rate = kRate)
{
    return mixer.CreateBuffer(PcmFormat{1, rate, 16}, Pcm16(samples));
}

// Interleaved stereo output of n frames.
std::vector<std::int16_t> MixFrames(Mixer& mixer, std::size_t n)
{
    // Filled with 12345 so that Mix has to overwrite every sample; a test that expects silence
    // would otherwise see leftovers.
    std::vector<std::int16_t> out(n * 2, 12345);
    mixer.Mix(out.data(), n);
    return out;
}

// Rounds to the nearest integer, not towards zero, and the mixer has to round alike for the exact
// comparisons to hold.
std::int16_t Scaled(std::int16_t sample, float gain)
{
    return static_cast<std::int16_t>(std::lrint(static_cast<float>(sample) * gain));
}

// Holds both 16-bit limits, zero, and a 7 that shows rounding: at a gain of 0.1 it is 0.7 and
// becomes 1.
const std::vector<std::int16_t> kSamples = {1000, -2000, 32767, -32768, 12345, 0, 7};

} // namespace

TEST(AudioGain, FollowsDecibelsAndSilencesAtTheFloor)
{
    EXPECT_FLOAT_EQ(GainFromHundredthsDb(0), 1.0f);
    // Levels are hundredths of a decibel and the gain is 10^(level / 2000), so -600 gives 10^-0.3,
    // about 0.501.
    EXPECT_NEAR(GainFromHundredthsDb(-600), 0.501187f, 1e-6f);
    EXPECT_NEAR(GainFromHundredthsDb(-2000), 0.1f, 1e-7f);
    EXPECT_NEAR(GainFromHundredthsDb(-9999), 1.0011e-5f, 1e-8f);
    // The floor is exactly zero, where the formula alone would still give 0.00001.
    EXPECT_EQ(GainFromHundredthsDb(-10000), 0.0f);
    EXPECT_EQ(GainFromHundredthsDb(-20000), 0.0f);
}

TEST(AudioMixer, AppliesTheVolumeLevelToEverySample)
{
    for (int level : {0, -1, -605, -1138, -1682, -2000, -6000, -9999, -10000}) {
        SCOPED_TRACE(level);
        // A new mixer for each level keeps the voices of earlier rounds out of the sum.
        auto mixer = Mixer::Create(kRate);
        auto voice = Mono16(*mixer, kSamples);
        ASSERT_TRUE(voice->SetVolume(level));
        voice->Play(false);
        const auto out = MixFrames(*mixer, kSamples.size());
        const float gain = GainFromHundredthsDb(level);
        for (std::size_t i = 0; i < kSamples.size(); ++i) {
            EXPECT_EQ(out[2 * i], Scaled(kSamples[i], gain)) << "frame " << i;
            EXPECT_EQ(out[2 * i + 1], Scaled(kSamples[i], gain)) << "frame " << i;
        }
    }
}

TEST(AudioMixer, RefusesLevelsPanAndFrequencyOutOfRange)
{
    auto mixer = Mixer::Create(kRate);
    auto voice = Mono16(*mixer, kSamples);
    ASSERT_TRUE(voice->SetVolume(-300));
    EXPECT_FALSE(voice->SetVolume(1));
    EXPECT_FALSE(voice->SetVolume(-10001));
    // A refused value leaves the last accepted one in place; the same is checked for pan below.
    EXPECT_EQ(voice->GetVolume(), -300);
    ASSERT_TRUE(voice->SetPan(-10000));
    EXPECT_FALSE(voice->SetPan(10001));
    EXPECT_FALSE(voice->SetPan(-10001));
    EXPECT_EQ(voice->GetPan(), -10000);
    EXPECT_EQ(voice->GetFrequency(), 44100u);
    EXPECT_FALSE(voice->SetFrequency(99));
    EXPECT_FALSE(voice->SetFrequency(100001));
    // 100 is the lowest frequency accepted, as 99 was just refused.
    EXPECT_TRUE(voice->SetFrequency(100));
    EXPECT_EQ(voice->GetFrequency(), 100u);
}

TEST(AudioMixer, PanAttenuatesTheOtherSide)
{
    struct Case {
        int pan;
        float left;
        float right;
    };
    // A negative pan lowers the right side and a positive one the left, while the near side stays
    // at full level. At -600 a sample of 1000 gives 1000 on the left and 501 on the right.
    const Case cases[] = {
        {0, 1.0f, 1.0f},
        {-600, 1.0f, GainFromHundredthsDb(-600)},
        {600, GainFromHundredthsDb(-600), 1.0f},
        {-10000, 1.0f, 0.0f},
        {10000, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pan);
        auto mixer = Mixer::Create(kRate);
        auto voice = Mono16(*mixer, kSamples);
        ASSERT_TRUE(voice->SetPan(c.pan));
        voice->Play(false);
        const auto out = MixFrames(*mixer, kSamples.size());
        for (std::size_t i = 0; i < kSamples.size(); ++i) {
            EXPECT_EQ(out[2 * i], Scaled(kSamples[i], c.left));
            EXPECT_EQ(out[2 * i + 1], Scaled(kSamples[i], c.right));
        }
    }
}

TEST(AudioMixer, VolumeAndPanMultiply)
{
    auto mixer = Mixer::Create(kRate);
    auto voice = Mono16(*mixer, {20000});
    voice->SetVolume(-1000);
    voice->SetPan(-500);
    voice->Play(false);
    const auto out = MixFrames(*mixer, 1);
    const float gain = GainFromHundredthsDb(-1000);
    // 20000 * 0.31623 rounds to 6325 on the left; the right is lowered by a further 0.56234, to
    // 3557. The gains are multiplied before the one rounding.
    EXPECT_EQ(out[0], Scaled(20000, gain));
    EXPECT_EQ(out[1], Scaled(20000, gain * GainFromHundredthsDb(-500)));
}

TEST(AudioMixer, ReadsEightBitAndStereoLayouts)
{
    auto mixer = Mixer::Create(kRate);
    auto eight = mixer->CreateBuffer(PcmFormat{1, kRate, 8}, {0, 128, 255, 64});
    eight->Play(false);
    auto out = MixFrames(*mixer, 4);
    // Eight-bit samples are unsigned around 128 and are scaled by 256: 255 gives 127 * 256 =
    // 32512, and 64 gives -64 * 256 = -16384.
    const std::int16_t expected8[] = {-32768, 0, 32512, -16384};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[2 * i], expected8[i]);
        EXPECT_EQ(out[2 * i + 1], expected8[i]);
    }

    // The eight-bit voice ended with its fourth frame, so it adds nothing to what follows on the
    // same mixer.
    auto stereo = mixer->CreateBuffer(PcmFormat{2, kRate, 16}, Pcm16({100, -100, 200, -200}));
    stereo->Play(false);
    out = MixFrames(*mixer, 2);
    EXPECT_EQ(out, (std::vector<std::int16_t>{100, -100, 200, -200}));
}

TEST(AudioMixer, RejectsUnplayableBuffersAndDropsPartialFrames)
{
    auto mixer = Mixer::Create(kRate);
    // Each of these four breaks one rule: three channels, 24 bits, a rate below 100, and 3 bytes
    // where one stereo frame needs 4.
    EXPECT_EQ(mixer->CreateBuffer(PcmFormat{3, kRate, 16}, std::vector<std::uint8_t>(12)), nullptr);
    EXPECT_EQ(mixer->CreateBuffer(PcmFormat{1, kRate, 24}, std::vector<std::uint8_t>(12)), nullptr);
    EXPECT_EQ(mixer->CreateBuffer(PcmFormat{1, 50, 16}, std::vector<std::uint8_t>(12)), nullptr);
    EXPECT_EQ(mixer->CreateBuffer(PcmFormat{2, kRate, 16}, std::vector<std::uint8_t>(3)), nullptr);
    // Ten bytes hold two whole frames of 4 bytes; the 2 left over are dropped from both counts.
    auto voice = mixer->CreateBuffer(PcmFormat{2, kRate, 16}, std::vector<std::uint8_t>(10));
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->Frames(), 2u);
    EXPECT_EQ(voice->SizeBytes(), 8u);
}

TEST(AudioMixer, LoopingVoiceWrapsToItsStart)
{
    auto mixer = Mixer::Create(kRate);
    auto voice = Mono16(*mixer, {100, 200, 300, 400});
    voice->Play(true);
    const auto out = MixFrames(*mixer, 10);
    const std::int16_t expected[] = {100, 200, 300, 400, 100, 200, 300, 400, 100, 200};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(out[2 * i], expected[i]) << i;
    }
    EXPECT_TRUE(voice->IsPlaying());
    // Ten frames through a loop of four leave the position at 10 - 8 = 2.
    EXPECT_EQ(voice->GetPosition(), 2u);

    // Resampled, the last frame interpolates towards the first.
    auto slow = Mono16(*mixer, {0, 1000}, kRate / 2);
    // A voice left looping would be added to the slow one's output.
    voice->Stop();
    slow->Play(true);
    const auto wrapped = MixFrames(*mixer, 6);
    // The source moves half a frame per output frame: 0, 0.5, 1, 1.5, then round again. At 1.5 the
    // value lies halfway from 1000 back to 0, hence 500.
    const std::int16_t expectedSlow[] = {0, 500, 1000, 500, 0, 500};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(wrapped[2 * i], expectedSlow[i]) << i;
    }
}

TEST(AudioMixer, VoiceStopsAtTheEndAndGoesBackToTheStart)
{
    auto mixer = Mixer::Create(kRate);
    auto voice = Mono16(*mixer, {100, 200, 300, 400});
    voice->SetPosition(1);
    voice->Play(false);
    auto out = MixFrames(*mixer, 3);
    EXPECT_EQ(out, (std::vector<std::int16_t>{200, 200, 300, 300, 400, 400}));
    // The status clears as the last frame is mixed, not one call later.
    EXPECT_FALSE(voice->IsPlaying());
    // The position goes back to 0, not to the 1 that playback began from, so the next Play gives
    // all four frames.
    EXPECT_EQ(voice->GetPosition(), 0u);
    EXPECT_EQ(mixer->PlayingVoices(), 0u);

    voice->Play(false);
    out = MixFrames(*mixer, 6);
    // The two frames past the end are written as silence.
    EXPECT_EQ(out, (std::vector<std::int16_t>{100, 100, 200, 200, 300, 300, 400, 400, 0, 0, 0, 0}));
    EXPECT_FALSE(voice->IsPlaying());
}

TEST(AudioMixer, StopKeepsThePositionAndPlayContinues)
{
    auto mixer = Mixer::Create(kRate);
    auto voice = Mono16(*mixer, {1, 2, 3, 4, 5, 6});
    voice->Play(false);
    MixFrames(*mixer, 2);
    voice->Stop();
    EXPECT_FALSE(voice->IsPlaying());
    EXPECT_EQ(voice->GetPosition(), 2u);
    EXPECT_EQ(MixFrames(*mixer, 1), (std::vector<std::int16_t>{0, 0}));
    voice->Play(false);
    // Playback goes on at position 2, whose sample is 3; the frame mixed while stopped did not
    // move it.
    EXPECT_EQ(MixFrames(*mixer, 1), (std::vector<std::int16_t>{3, 3}));
    // The voice is still playing here, so the new position takes effect in the next mix.
    voice->SetPosition(0);
    EXPECT_EQ(MixFrames(*mixer, 1), (std::vector<std::int16_t>{1, 1}));
}

TEST(AudioMixer, DuplicatesShareSamplesButNotState)
{
    auto mixer = Mixer::Create(kRate);
    auto original = Mono16(*mixer, {1000, 2000, 3000});
    original->SetVolume(-2000);
    auto copy = original->Duplicate();
    // The copy takes over the volume set before it was made; later changes to the copy do not
    // reach the original.
    EXPECT_EQ(copy->GetVolume(), -2000);
    EXPECT_EQ(copy->Frames(), 3u);
    copy->SetVolume(0);
    copy->SetPosition(1);
    copy->Play(false);
    EXPECT_EQ(MixFrames(*mixer, 1), (std::vector<std::int16_t>{2000, 2000}));
    EXPECT_EQ(original->GetVolume(), -2000);
    EXPECT_EQ(original->GetPosition(), 0u);
    EXPECT_FALSE(original->IsPlaying());
}

TEST(AudioMixer, SumsVoicesAndClipsTheSum)
{
    auto mixer = Mixer::Create(kRate);
    auto a = Mono16(*mixer, {30000, -30000, 1000});
    auto b = Mono16(*mixer, {30000, -30000, -400});
    a->Play(false);
    b->Play(false);
    // The sums 60000 and -60000 are held at the 16-bit limits instead of wrapping, while 1000 -
    // 400 passes as 600.
    EXPECT_EQ(MixFrames(*mixer, 3), (std::vector<std::int16_t>{32767, 32767, -32768, -32768, 600, 600}));
}

TEST(AudioMixer, ResamplesByLinearInterpolation)
{
    // Half the output rate: every second output frame lies halfway between two source frames.
    auto mixer = Mixer::Create(kRate);
    auto voice = Mono16(*mixer, {0, 1000, 3000, -1000}, kRate / 2);
    voice->Play(false);
    auto out = MixFrames(*mixer, 8);
    // Four source frames last for eight output frames. The last one, at 3.5, has no next frame to
    // move towards, so it holds -1000.
    const std::int16_t expected[] = {0, 500, 1000, 2000, 3000, 1000, -1000, -1000};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(out[2 * i], expected[i]) << i;
    }
    EXPECT_FALSE(voice->IsPlaying());

    // Twice the output rate: every second source frame.
    voice->SetFrequency(2 * kRate);
    voice->Play(false);
    out = MixFrames(*mixer, 3);
    // The voice went back to its start when it ended, so it reads frames 0 and 2 and is then past
    // the end, leaving the third output frame silent.
    EXPECT_EQ(out, (std::vector<std::int16_t>{0, 0, 3000, 3000, 0, 0}));
}

TEST(AudioMixer, ResampledToneKeepsItsPitchAndShape)
{
    // One second of a 1 kHz tone at 22050 Hz played into 44100 Hz output.
    const int sourceRate = 22050;
    std::vector<std::int16_t> tone(sourceRate);
    for (int i = 0; i < sourceRate; ++i) {
        tone[i] = static_cast<std::int16_t>(std::lrint(16000.0 * std::sin(2.0 * M_PI * 1000.0 * i / sourceRate)));
    }
    auto mixer = Mixer::Create(kRate);
    auto voice = Mono16(*mixer, tone, sourceRate);
    voice->Play(false);
    const auto out = MixFrames(*mixer, kRate);
    int crossings = 0;
    double worst = 0.0;
    for (int i = 0; i + 2 < kRate; ++i) { // the last frame holds instead of interpolating
        const double expected = 16000.0 * std::sin(2.0 * M_PI * 1000.0 * i / kRate);
        worst = std::max(worst, std::abs(out[2 * i] - expected));
        // A sign change between neighbouring left samples counts as a crossing; a sine has two per
        // period, so 1000 periods give about 2000.
        if (i > 0 && (out[2 * (i - 1)] < 0) != (out[2 * i] < 0)) {
            ++crossings;
        }
    }
    EXPECT_NEAR(crossings, 2000, 2);
    // The limit is 480. Halfway between source samples a straight line misses the peak by about 1
    // percent, or 162, which leaves room for rounding.
    EXPECT_LT(worst, 16000.0 * 0.03); // linear interpolation of a 1 kHz tone at 22 kHz
}

TEST(AudioMixer, VoicesMayComeAndGoWhileAnotherThreadMixes)
{
    auto mixer = Mixer::Create(kRate);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<std::int16_t> out(256 * 2);
        while (!done) {
            mixer->Mix(out.data(), 256);
        }
    });
    // Never played itself; it only lends its samples to the duplicates.
    auto base = Mono16(*mixer, std::vector<std::int16_t>(64, 500));
    for (int i = 0; i < 2000; ++i) {
        // Each duplicate is dropped at the end of its round, often while still playing, and those
        // with an even i loop and would never end by themselves.
        auto voice = base->Duplicate();
        // Runs from 0 down to -1999, inside the accepted range.
        voice->SetVolume(-(i % 3000));
        voice->Play(i % 2 == 0);
        if (i % 3 == 0) {
            voice->Stop();
        }
    }
    // The flag has to be set before the join, or the mixing thread would never leave its loop. No
    // early return may come between, since destroying a std::thread that is still joinable ends
    // the process.
    done = true;
    audio.join();
    // Counted after the join, when nothing mixes any more: voices whose owner let go, looping ones
    // included, must not remain.
    EXPECT_EQ(mixer->PlayingVoices(), 0u);
}
