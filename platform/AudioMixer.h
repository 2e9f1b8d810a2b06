#pragma once
// The software mixer of sound buffers and streams.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Software mixer: in-memory sound buffers (one voice each, duplicates share the samples) and
// streaming voices fed by a decoder, mixed into 16-bit stereo. Every operation may be called
// while another thread runs Mixer::Mix; the decoders of streams run only inside
// AudioStream::Refill / Mixer::Update, on the caller's thread.
namespace platform {

// Layout of PCM samples: 8-bit samples are unsigned, 16-bit ones signed little-endian;
// channels are interleaved.
struct PcmFormat {
    int channels = 1;
    int sampleRate = 22050;
    int bitsPerSample = 16;

    int BlockAlign() const { return channels * bitsPerSample / 8; }
    int BytesPerSecond() const { return BlockAlign() * sampleRate; }
    // One or two channels of 8 or 16 bits at a rate the mixer accepts.
    bool IsPlayable() const;
};

// Levels are in hundredths of a decibel: 0 is full level, -10000 silence.
constexpr int kAudioSilence = -10000;
constexpr int kAudioPanLimit = 10000;
constexpr std::uint32_t kAudioMinFrequency = 100;
constexpr std::uint32_t kAudioMaxFrequency = 100000;

// Linear gain of a level in hundredths of a decibel: 10^(level / 2000); 0 at or below -10000.
float GainFromHundredthsDb(int level);

class Mixer;

// PCM data in memory played by one voice with its own position, level, pan and playback
// frequency. Duplicate() gives another voice over the same samples.
class SoundBuffer {
public:
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;
    ~SoundBuffer();

    std::shared_ptr<SoundBuffer> Duplicate() const;

    const PcmFormat& Format() const { return mFormat; }
    std::size_t SizeBytes() const;
    std::size_t Frames() const { return mFrames; }

    // Refused (false, the old value stays) outside -10000..0.
    bool SetVolume(int level);
    int GetVolume() const;
    // Negative attenuates the right channel, positive the left; refused outside +-10000.
    bool SetPan(int pan);
    int GetPan() const;
    // Playback rate in Hz; refused outside 100..100000. Starts at the format's rate.
    bool SetFrequency(std::uint32_t hz);
    std::uint32_t GetFrequency() const;

    // Plays from the current position. A voice that is not looping stops at the end of its
    // samples and goes back to the start.
    void Play(bool looping);
    // Stops where it is; Play continues from there.
    void Stop();
    void SetPosition(std::size_t frame);
    std::size_t GetPosition() const;
    bool IsPlaying() const;

private:
    friend class Mixer;
    SoundBuffer(std::shared_ptr<Mixer> mixer, std::shared_ptr<const std::vector<std::uint8_t>> data,
                const PcmFormat& format);
    void UpdateGains();
    std::size_t MixInto(float* out, std::size_t frames, int outputRate);

    std::shared_ptr<Mixer> mMixer;
    std::shared_ptr<const std::vector<std::uint8_t>> mData;
    PcmFormat mFormat;
    std::size_t mFrames = 0;
    int mVolume = 0;
    int mPan = 0;
    std::uint32_t mFrequency = 0;
    float mGainLeft = 1.0f;
    float mGainRight = 1.0f;
    std::uint64_t mPosition = 0; // frames, 32.32 fixed point
    bool mPlaying = false;
    bool mLooping = false;
    bool mQueued = false;
};

// Decoder behind a stream: 16-bit signed interleaved frames.
class StreamSource {
public:
    virtual ~StreamSource() = default;
    virtual PcmFormat Format() const = 0;
    // Decodes up to count frames into out; 0 at the end (or on a decoding error).
    virtual std::size_t Read(std::int16_t* out, std::size_t count) = 0;
    virtual bool Seek(std::uint64_t frame) = 0;
    // Length in frames; 0 when unknown.
    virtual std::uint64_t Length() const = 0;
};

// A streaming voice: the source is decoded ahead into a ring that the mixer drains.
class AudioStream {
public:
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;
    ~AudioStream();

    // Starts or continues playing (decoding the first part at once).
    void Play();
    // Stops where it is.
    void Stop();
    // Back to the first frame; the playing state stays.
    void Reset();
    bool IsPlaying() const;
    // Repeat: the source starts again at its end instead of the stream stopping.
    void SetRepeat(bool repeat);
    bool GetRepeat() const;
    // Linear level 0..1 (clamped).
    void SetVolume(float volume);
    float GetVolume() const;
    void SetPosition(std::uint64_t frame);
    std::uint64_t GetPosition() const;
    std::uint64_t GetLength() const;
    const PcmFormat& Format() const { return mFormat; }

    // Decodes ahead until the ring is full or the source ends. Not thread-safe against
    // other calls on this stream, only against the mixer.
    void Refill();
    // Frames decoded and not yet mixed.
    std::size_t BufferedFrames() const;

private:
    friend class Mixer;
    AudioStream(std::shared_ptr<Mixer> mixer, std::unique_ptr<StreamSource> source,
                std::size_t ringFrames);
    std::size_t MixInto(float* out, std::size_t frames, int outputRate);

    std::shared_ptr<Mixer> mMixer;
    std::unique_ptr<StreamSource> mSource; // used by Refill and seeks only
    PcmFormat mFormat;
    std::uint64_t mLength = 0;
    std::vector<std::int16_t> mRing;
    std::size_t mRingFrames = 0;
    std::uint64_t mReadFrame = 0;  // frames taken from the ring, counted since the last seek
    std::uint64_t mWriteFrame = 0; // frames put into the ring, counted since the last seek
    std::uint32_t mFraction = 0;   // position between ring frames, 0.32 fixed point
    std::uint64_t mSeekBase = 0;   // source frame of the last seek
    bool mSourceEnded = false;
    bool mPlaying = false;
    bool mRepeat = false;
    float mVolume = 1.0f;
    std::vector<std::int16_t> mScratch;
};

class Mixer : public std::enable_shared_from_this<Mixer> {
public:
    static constexpr int kOutputChannels = 2;

    static std::shared_ptr<Mixer> Create(int outputRate);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int OutputRate() const { return mOutputRate; }

    // A stopped voice over a copy of the samples (whole frames only); null when the format
    // cannot be played or there is no whole frame.
    std::shared_ptr<SoundBuffer> CreateBuffer(const PcmFormat& format,
                                              std::vector<std::uint8_t> bytes);
    // A stopped stream decoding ahead ringSeconds of sound; null without a playable source.
    std::shared_ptr<AudioStream> CreateStream(std::unique_ptr<StreamSource> source,
                                              double ringSeconds = 1.0);

    // Mixes every playing voice into frames of interleaved 16-bit stereo (overwriting out).
    void Mix(std::int16_t* out, std::size_t frames);
    // Refills every stream's ring (the device update).
    void Update();

    std::size_t PlayingVoices() const;

private:
    friend class SoundBuffer;
    friend class AudioStream;
    explicit Mixer(int outputRate);
    void QueueLocked(SoundBuffer* voice);
    void UnqueueLocked(SoundBuffer* voice);

    int mOutputRate;
    mutable std::mutex mMutex;
    std::vector<SoundBuffer*> mVoices;
    std::vector<AudioStream*> mStreams;
    std::vector<float> mAccum;
};

} // namespace platform
