/*
 * Sound buffers and decoded streams are each resampled to the output rate and added up as floats
 * in the 16-bit range, then clamped to 16-bit stereo. Voices own a share of the mixer while it
 * holds only raw pointers to them, so their destructors leave its lists under its mutex, which
 * also guards their changing state. A buffer is listed from Play until it stops or ends; a stream
 * is listed for its whole life and skipped while not playing. Stream frames go from the source
 * through Refill into the ring, and MixInto takes them out, so Refill has to keep pace with
 * mixing.
 */
#include "platform/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// 2^-32: turns the low 32 bits of a position into a fraction, so 0x80000000 gives 0.5.
constexpr float kFractionScale = 1.0f / 4294967296.0f;

// Step between source frames per output frame, 32.32 fixed point.
std::uint64_t StepFor(std::uint32_t sourceRate, int outputRate)
{
    // A 22050 Hz source on a 44100 Hz output gives 0x80000000, half a source frame per output
    // frame. The divisor is above zero because the Mixer constructor replaces other rates with
    // 44100.
    return (static_cast<std::uint64_t>(sourceRate) << 32) / static_cast<std::uint64_t>(outputRate);
}

// Both sample sizes come out on the 16-bit scale, so voices of either kind can be summed directly.
template <int Bits>
inline float Sample(const std::uint8_t* data, std::size_t index)
{
    // Unsigned 8-bit samples are centred on 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    if constexpr (Bits == 8) {
        return (static_cast<float>(data[index]) - 128.0f) * 256.0f;
    } else {
        std::int16_t s;
        // Copied bytewise because the data is a byte array, which must not be read through an
        // int16_t pointer.
        std::memcpy(&s, data + index * 2, sizeof s);
        return static_cast<float>(s);
    }
}

// Working copy of a voice's position (32.32 fixed point) and playing flag; SoundBuffer::MixInto
// stores it back after the pass.
struct VoiceState {
    std::uint64_t position;
    bool playing;
};

// Mixes up to n output frames of one voice with linear interpolation between source frames.
template <int Bits, int Channels>
std::size_t MixVoice(const std::uint8_t* data, std::size_t frames, std::uint64_t step,
                     bool looping, float gainLeft, float gainRight, VoiceState& state,
                     float* out, std::size_t n)
{
    // Needs at least one frame and a starting position below this end. CreateBuffer and
    // SetPosition see to both; with no frames the modulo below would divide by zero.
    const std::uint64_t end = static_cast<std::uint64_t>(frames) << 32;
    std::uint64_t pos = state.position;
    std::size_t i = 0;
    // The fraction must be zero too: a voice left between two frames by an earlier frequency still
    // needs interpolation, even at a step of exactly one frame.
    if (step == (std::uint64_t{1} << 32) && static_cast<std::uint32_t>(pos) == 0) {
        // Played at the output rate: whole frames, nothing to interpolate.
        std::size_t index = static_cast<std::size_t>(pos >> 32);
        while (i < n) {
            // A run ends at the end of the output or of the samples. With 100 frames, index 90 and
            // n 64, a looping voice mixes 10 frames, wraps to 0 and mixes 54 more.
            const std::size_t run = std::min(n - i, frames - index);
            for (std::size_t k = 0; k < run; ++k) {
                if constexpr (Channels == 1) {
                    const float v = Sample<Bits>(data, index + k);
                    out[2 * (i + k)] += v * gainLeft;
                    out[2 * (i + k) + 1] += v * gainRight;
                } else {
                    out[2 * (i + k)] += Sample<Bits>(data, 2 * (index + k)) * gainLeft;
                    out[2 * (i + k) + 1] += Sample<Bits>(data, 2 * (index + k) + 1) * gainRight;
                }
            }
            i += run;
            index += run;
            if (index == frames) {
                index = 0;
                if (!looping) {
                    state.playing = false;
                    break;
                }
            }
        }
        // After a voice has ended the index is 0, so the next Play starts from the beginning.
        state.position = static_cast<std::uint64_t>(index) << 32;
        return i;
    }
    while (i < n) {
        const std::size_t index = static_cast<std::size_t>(pos >> 32);
        std::size_t next = index + 1;
        // The last frame has no successor: a loop blends it into frame 0, a single pass holds it,
        // and neither reads past the data.
        if (next >= frames) {
            next = looping ? 0 : index;
        }
        const float frac = static_cast<float>(static_cast<std::uint32_t>(pos)) * kFractionScale;
        if constexpr (Channels == 1) {
            const float s0 = Sample<Bits>(data, index);
            const float s1 = Sample<Bits>(data, next);
            const float v = s0 + (s1 - s0) * frac;
            out[2 * i] += v * gainLeft;
            out[2 * i + 1] += v * gainRight;
        } else {
            const float l0 = Sample<Bits>(data, 2 * index);
            const float l1 = Sample<Bits>(data, 2 * next);
            const float r0 = Sample<Bits>(data, 2 * index + 1);
            const float r1 = Sample<Bits>(data, 2 * next + 1);
            out[2 * i] += (l0 + (l1 - l0) * frac) * gainLeft;
            out[2 * i + 1] += (r0 + (r1 - r0) * frac) * gainRight;
        }
        ++i;
        pos += step;
        if (pos >= end) {
            if (!looping) {
                state.playing = false;
                pos = 0;
                break;
            }
            // A modulo rather than one subtraction, since a large step can pass a very short loop
            // more than once: with 3 frames, position 10 becomes 1. The fraction survives the
            // wrap, which keeps the pitch steady.
            pos %= end;
        }
    }
    state.position = pos;
    return i;
}

} // namespace

bool PcmFormat::IsPlayable() const
{
    // Passing this also means that BlockAlign is 1, 2 or 4, so dividing a byte count by it is well
    // defined.
    return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
           sampleRate >= 100 && sampleRate <= 200000;
}

float GainFromHundredthsDb(int level)
{
    // The formula alone would give 0.00001 at -10000, not true silence.
    if (level <= kAudioSilence) {
        return 0.0f;
    }
    // A factor of ten in amplitude is 20 dB, or 2000 hundredths: -600 gives about 0.501.
    return static_cast<float>(std::pow(10.0, level / 2000.0));
}

// ---- SoundBuffer -----------------------------------------------------------------------

SoundBuffer::SoundBuffer(std::shared_ptr<Mixer> mixer,
                         std::shared_ptr<const std::vector<std::uint8_t>> data,
                         const PcmFormat& format)
    : mMixer(std::move(mixer)), mData(std::move(data)), mFormat(format),
      mFrames(mData->size() / static_cast<std::size_t>(format.BlockAlign())),
      mFrequency(static_cast<std::uint32_t>(format.sampleRate))
{
}

// Taking the lock waits for a running Mix to finish, so it cannot go on using this voice. The lock
// is released before the members go, as mMixer may be the last owner of the mutex.
SoundBuffer::~SoundBuffer()
{
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    mMixer->UnqueueLocked(this);
}

// The new voice shares the samples and takes over level, pan and frequency, but starts stopped at
// frame 0. The mixer does not know it until its first Play.
std::shared_ptr<SoundBuffer> SoundBuffer::Duplicate() const
{
    std::shared_ptr<SoundBuffer> copy(new SoundBuffer(mMixer, mData, mFormat));
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    copy->mVolume = mVolume;
    copy->mPan = mPan;
    copy->mFrequency = mFrequency;
    copy->UpdateGains();
    return copy;
}

std::size_t SoundBuffer::SizeBytes() const
{
    return mFrames * static_cast<std::size_t>(mFormat.BlockAlign());
}

bool SoundBuffer::SetVolume(int level)
{
    if (level < kAudioSilence || level > 0) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    mVolume = level;
    // Done under the same lock as the change, so Mix cannot pair a new level with old gains.
    UpdateGains();
    return true;
}

int SoundBuffer::GetVolume() const
{
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    return mVolume;
}

bool SoundBuffer::SetPan(int pan)
{
    if (pan < -kAudioPanLimit || pan > kAudioPanLimit) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    mPan = pan;
    UpdateGains();
    return true;
}

int SoundBuffer::GetPan() const
{
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    return mPan;
}

bool SoundBuffer::SetFrequency(std::uint32_t hz)
{
    if (hz < kAudioMinFrequency || hz > kAudioMaxFrequency) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    // MixInto derives its step from this on each call, so a playing voice changes pitch at the
    // next Mix.
    mFrequency = hz;
    return true;
}

std::uint32_t SoundBuffer::GetFrequency() const
{
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    return mFrequency;
}

// Calling this on a voice already playing only changes whether it loops; the position stays and it
// is not queued twice.
void SoundBuffer::Play(bool looping)
{
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    mLooping = looping;
    mPlaying = true;
    mMixer->QueueLocked(this);
}

void SoundBuffer::Stop()
{
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    mPlaying = false;
    mMixer->UnqueueLocked(this);
}

void SoundBuffer::SetPosition(std::size_t frame)
{
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    // Clamped to the last frame, which keeps the position below the end as MixVoice requires: 5000
    // in a 1000-frame buffer becomes 999. The subtraction cannot wrap, since a buffer has at least
    // one frame.
    mPosition = static_cast<std::uint64_t>(std::min(frame, mFrames - 1)) << 32;
}

std::size_t SoundBuffer::GetPosition() const
{
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    return static_cast<std::size_t>(mPosition >> 32);
}

bool SoundBuffer::IsPlaying() const
{
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    return mPlaying;
}

// The caller holds the mixer's mutex. Pan only attenuates the opposite side: volume -600 with pan
// 600 gives about 0.251 left and 0.501 right.
void SoundBuffer::UpdateGains()
{
    const float gain = GainFromHundredthsDb(mVolume);
    mGainLeft = gain;
    mGainRight = gain;
    if (mPan < 0) {
        mGainRight *= GainFromHundredthsDb(mPan);
    } else if (mPan > 0) {
        mGainLeft *= GainFromHundredthsDb(-mPan);
    }
}

// Called by Mix with the mutex held. Choosing the MixVoice instance here keeps the format tests
// out of the loop over samples.
std::size_t SoundBuffer::MixInto(float* out, std::size_t frames, int outputRate)
{
    VoiceState state{mPosition, mPlaying};
    const std::uint64_t step = StepFor(mFrequency, outputRate);
    const std::uint8_t* data = mData->data();
    std::size_t mixed = 0;
    if (mFormat.bitsPerSample == 8) {
        mixed = mFormat.channels == 1
                    ? MixVoice<8, 1>(data, mFrames, step, mLooping, mGainLeft, mGainRight, state, out, frames)
                    : MixVoice<8, 2>(data, mFrames, step, mLooping, mGainLeft, mGainRight, state, out, frames);
    } else {
        mixed = mFormat.channels == 1
                    ? MixVoice<16, 1>(data, mFrames, step, mLooping, mGainLeft, mGainRight, state, out, frames)
                    : MixVoice<16, 2>(data, mFrames, step, mLooping, mGainLeft, mGainRight, state, out, frames);
    }
    mPosition = state.position;
    mPlaying = state.playing;
    return mixed;
}

// ---- AudioStream -----------------------------------------------------------------------

AudioStream::AudioStream(std::shared_ptr<Mixer> mixer, std::unique_ptr<StreamSource> source,
                         std::size_t ringFrames)
    : mMixer(std::move(mixer)), mSource(std::move(source)), mFormat(mSource->Format()),
      mLength(mSource->Length()),
      mRing(ringFrames * static_cast<std::size_t>(mFormat.channels)), mRingFrames(ringFrames)
{
}

AudioStream::~AudioStream()
{
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    auto& list = mMixer->mStreams;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void AudioStream::Play()
{
    bool finished;
    {
        // Ended and drained means the stream played to its end, so Play starts it over; a stream
        // merely stopped continues where it was.
        std::lock_guard<std::mutex> lock(mMixer->mMutex);
        finished = mSourceEnded && mReadFrame >= mWriteFrame;
    }
    if (finished) {
        // SetPosition takes the mutex itself, and std::mutex is not recursive, so the block above
        // must have released it.
        SetPosition(0);
    }
    // Decoding comes before the playing flag is set, so the first Mix finds frames in the ring.
    Refill();
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    mPlaying = true;
}

void AudioStream::Stop()
{
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    mPlaying = false;
}

void AudioStream::Reset()
{
    // The ring is empty afterwards, so a playing stream is silent until the next Refill.
    SetPosition(0);
}

bool AudioStream::IsPlaying() const
{
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    return mPlaying;
}

void AudioStream::SetRepeat(bool repeat)
{
    bool restart;
    {
        std::lock_guard<std::mutex> lock(mMixer->mMutex);
        mRepeat = repeat;
        // A source that ended while frames are still to be mixed goes on from its start.
        restart = repeat && mSourceEnded && mReadFrame < mWriteFrame;
    }
    // Refill does nothing once the source has ended, so the flag has to be cleared for decoding to
    // resume. The frames still in the ring play first and the restarted source is appended after
    // them.
    if (restart && mSource->Seek(0)) {
        std::lock_guard<std::mutex> lock(mMixer->mMutex);
        mSourceEnded = false;
    }
}

bool AudioStream::GetRepeat() const
{
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    return mRepeat;
}

void AudioStream::SetVolume(float volume)
{
    // Written as a negation so that NaN, which fails every comparison, also becomes 0.
    if (!(volume >= 0.0f)) {
        volume = 0.0f;
    }
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    mVolume = std::min(volume, 1.0f);
}

float AudioStream::GetVolume() const
{
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    return mVolume;
}

void AudioStream::SetPosition(std::uint64_t frame)
{
    if (mLength > 0 && frame > mLength) {
        frame = mLength;
    }
    {
        std::lock_guard<std::mutex> lock(mMixer->mMutex);
        // Equal counters mean an empty ring, so frames decoded before the seek are dropped. The
        // ended flag is cleared with them, because an empty ring with that flag set would make
        // MixInto stop the stream.
        mReadFrame = 0;
        mWriteFrame = 0;
        mFraction = 0;
        mSeekBase = frame;
        mSourceEnded = false;
    }
    // The decoder seeks outside the lock: meanwhile the mixer finds an empty ring.
    const bool ok = mSource->Seek(frame);
    if (!ok) {
        std::lock_guard<std::mutex> lock(mMixer->mMutex);
        // After a failed seek nothing more is decoded, and a playing stream stops at the next Mix.
        mSourceEnded = true;
    }
}

std::uint64_t AudioStream::GetPosition() const
{
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    // The read counter runs on when a repeating source restarts, so the sum can pass the length.
    // With length 1000, base 900 and 250 frames read, the result is 150 when repeating and 1000
    // otherwise.
    const std::uint64_t pos = mSeekBase + mReadFrame;
    if (mLength == 0) {
        return pos;
    }
    return mRepeat ? pos % mLength : std::min(pos, mLength);
}

std::uint64_t AudioStream::GetLength() const
{
    return mLength;
}

std::size_t AudioStream::BufferedFrames() const
{
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    return static_cast<std::size_t>(mWriteFrame - mReadFrame);
}

// Works in three steps: measure the free space under the lock, decode without it so that Mix is
// not held up, then copy under it. The mixer can only free more space in between, so the decoded
// frames still fit.
void AudioStream::Refill()
{
    std::size_t space;
    bool repeat;
    {
        std::lock_guard<std::mutex> lock(mMixer->mMutex);
        if (mSourceEnded) {
            return;
        }
        space = mRingFrames - static_cast<std::size_t>(mWriteFrame - mReadFrame);
        repeat = mRepeat;
    }
    if (space == 0) {
        return;
    }
    const std::size_t channels = static_cast<std::size_t>(mFormat.channels);
    mScratch.resize(space * channels);
    std::size_t got = 0;
    bool ended = false;
    bool restarted = false;
    while (got < space) {
        std::size_t n = mSource->Read(mScratch.data() + got * channels, space - got);
        // Guards the scratch buffer arithmetic against a source that reports more frames than were
        // asked for.
        n = std::min(n, space - got);
        if (n == 0) {
            // At the end: start again when repeating, unless the source gives nothing even
            // from its start.
            if (repeat && !restarted && mSource->Seek(0)) {
                restarted = true;
                continue;
            }
            ended = true;
            break;
        }
        // Any frames read allow another restart, so a short source can repeat within one refill:
        // 10 frames fill a space of 64 in seven passes, the last one partial.
        restarted = false;
        got += n;
    }

    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    std::size_t at = static_cast<std::size_t>(mWriteFrame % mRingFrames);
    // The copy splits where the ring wraps: in a ring of 64 with the write position at 60, 10
    // frames go 4 to the end and 6 to the front.
    const std::size_t first = std::min(got, mRingFrames - at);
    std::copy_n(mScratch.data(), first * channels, mRing.data() + at * channels);
    std::copy_n(mScratch.data() + first * channels, (got - first) * channels, mRing.data());
    mWriteFrame += got;
    // Set together with the new frames, so the mixer cannot see the end before the frames that
    // precede it.
    mSourceEnded = ended;
}

// Called by Mix with the mutex held, for playing streams.
std::size_t AudioStream::MixInto(float* out, std::size_t frames, int outputRate)
{
    const std::uint64_t step = StepFor(static_cast<std::uint32_t>(mFormat.sampleRate), outputRate);
    const float gain = mVolume;
    const bool stereo = mFormat.channels == 2;
    std::size_t i = 0;
    for (; i < frames; ++i) {
        const std::uint64_t avail = mWriteFrame - mReadFrame;
        // An empty ring stops the stream only when the source has ended. Otherwise the rest of the
        // block gets nothing from it and playing goes on after a refill.
        if (avail == 0) {
            if (mSourceEnded) {
                mPlaying = false;
            }
            break;
        }
        if (avail == 1 && !mSourceEnded) {
            break; // the next frame is not decoded yet: wait for a refill
        }
        const std::size_t i0 = static_cast<std::size_t>(mReadFrame % mRingFrames);
        // The final frame of an ended source is interpolated with itself.
        const std::size_t i1 = avail > 1 ? static_cast<std::size_t>((mReadFrame + 1) % mRingFrames) : i0;
        const float frac = static_cast<float>(mFraction) * kFractionScale;
        if (stereo) {
            const float l0 = mRing[2 * i0], l1 = mRing[2 * i1];
            const float r0 = mRing[2 * i0 + 1], r1 = mRing[2 * i1 + 1];
            out[2 * i] += (l0 + (l1 - l0) * frac) * gain;
            out[2 * i + 1] += (r0 + (r1 - r0) * frac) * gain;
        } else {
            const float s0 = mRing[i0], s1 = mRing[i1];
            const float v = (s0 + (s1 - s0) * frac) * gain;
            out[2 * i] += v;
            out[2 * i + 1] += v;
        }
        // The high half of the sum is whole frames to advance, the low half the new fraction: from
        // 0.5, a step of 1.5 advances two frames and leaves 0.
        const std::uint64_t advance = static_cast<std::uint64_t>(mFraction) + step;
        mFraction = static_cast<std::uint32_t>(advance);
        // A step above one frame could pass the write counter, and the unsigned difference of the
        // two would then become huge.
        mReadFrame = std::min(mReadFrame + (advance >> 32), mWriteFrame);
    }
    return i;
}

// ---- Mixer -----------------------------------------------------------------------------

Mixer::Mixer(int outputRate) : mOutputRate(outputRate > 0 ? outputRate : 44100) {}

std::shared_ptr<Mixer> Mixer::Create(int outputRate)
{
    // The mixer must be owned by a shared_ptr, because the Create methods for voices call
    // shared_from_this.
    return std::shared_ptr<Mixer>(new Mixer(outputRate));
}

std::shared_ptr<SoundBuffer> Mixer::CreateBuffer(const PcmFormat& format,
                                                 std::vector<std::uint8_t> bytes)
{
    if (!format.IsPlayable()) {
        return nullptr;
    }
    const std::size_t align = static_cast<std::size_t>(format.BlockAlign());
    const std::size_t frames = bytes.size() / align;
    // The voice code relies on there being at least one frame.
    if (frames == 0) {
        return nullptr;
    }
    // Drops a trailing partial frame: 10 bytes of 16-bit stereo keep 8, which is two frames.
    bytes.resize(frames * align);
    auto data = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    return std::shared_ptr<SoundBuffer>(new SoundBuffer(shared_from_this(), std::move(data), format));
}

std::shared_ptr<AudioStream> Mixer::CreateStream(std::unique_ptr<StreamSource> source,
                                                 double ringSeconds)
{
    if (!source) {
        return nullptr;
    }
    const PcmFormat format = source->Format();
    // The ring holds 16-bit samples, so 8-bit sources are refused here although buffers accept
    // them.
    if (!format.IsPlayable() || format.bitsPerSample != 16) {
        return nullptr;
    }
    const double wanted = std::max(ringSeconds, 0.01) * format.sampleRate;
    // The floor matters at low rates: 0.01 s at 1000 Hz would be only 10 frames, and MixInto waits
    // for two before it interpolates.
    const std::size_t ringFrames = std::max<std::size_t>(static_cast<std::size_t>(wanted), 64);
    std::shared_ptr<AudioStream> stream(new AudioStream(shared_from_this(), std::move(source), ringFrames));
    std::lock_guard<std::mutex> lock(mMutex);
    // The list does not own the stream; its destructor removes this pointer.
    mStreams.push_back(stream.get());
    return stream;
}

// The caller holds the mutex. The flag prevents a second entry, which would mix and advance the
// voice twice per block.
void Mixer::QueueLocked(SoundBuffer* voice)
{
    if (!voice->mQueued) {
        voice->mQueued = true;
        mVoices.push_back(voice);
    }
}

// The caller holds the mutex. A voice that is not queued is left alone, so stopping twice or
// destroying an idle voice is harmless.
void Mixer::UnqueueLocked(SoundBuffer* voice)
{
    if (voice->mQueued) {
        voice->mQueued = false;
        mVoices.erase(std::remove(mVoices.begin(), mVoices.end(), voice), mVoices.end());
    }
}

void Mixer::Mix(std::int16_t* out, std::size_t frames)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mAccum.assign(frames * kOutputChannels, 0.0f);
    float* acc = mAccum.data();

    // Finished voices are squeezed out in place while the loop runs: if B ends in A, B, C, then C
    // moves to slot 1 and the size becomes 2. Clearing mQueued lets a later Play queue the voice
    // again.
    std::size_t kept = 0;
    for (SoundBuffer* voice : mVoices) {
        voice->MixInto(acc, frames, mOutputRate);
        if (voice->mPlaying) {
            mVoices[kept++] = voice;
        } else {
            voice->mQueued = false;
        }
    }
    mVoices.resize(kept);

    for (AudioStream* stream : mStreams) {
        if (stream->mPlaying) {
            stream->MixInto(acc, frames, mOutputRate);
        }
    }

    for (std::size_t i = 0; i < frames * kOutputChannels; ++i) {
        // Clamped only after summing, so voices of 30000 and 10000 give 32767 instead of wrapping
        // to a negative sample.
        const float v = std::min(std::max(acc[i], -32768.0f), 32767.0f);
        out[i] = static_cast<std::int16_t>(std::lrint(v));
    }
}

void Mixer::Update()
{
    std::vector<AudioStream*> streams;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Refill takes the mutex itself, so the loop runs over a copy without holding it. The copy
        // has raw pointers, so the streams must stay alive until the loop is done.
        streams = mStreams;
    }
    for (AudioStream* stream : streams) {
        stream->Refill();
    }
}

std::size_t Mixer::PlayingVoices() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Each listed buffer is playing, since Stop and Mix remove the others; streams have to be
    // tested one by one.
    std::size_t n = mVoices.size();
    for (const AudioStream* stream : mStreams) {
        n += stream->mPlaying ? 1 : 0;
    }
    return n;
}

} // namespace platform
