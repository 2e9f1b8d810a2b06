#pragma once

// The sound-effect service (SoundManager and its instances) and its implementation on the mixer.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace platform {
class AudioDevice;
class Mixer;
class SoundBuffer;
} // namespace platform

namespace Brio {

struct DecodedSound;
class ReadStream;

// One playing (or playable) copy of a loaded sound effect.
class SoundInstance {
public:
    virtual ~SoundInstance() = default;
    virtual void Release() = 0;
    virtual void SetBaseVolume(float volume) = 0;
    virtual void SetBasePan(int pan) = 0;
    virtual void AdjustPitch(float semitones) = 0;
    virtual void SetVolume(float volume) = 0;
    virtual void SetPan(int pan) = 0;
    virtual float GetLength() = 0;
    virtual bool Play(bool looping, bool autoRelease) = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsReleased() = 0;
    virtual float GetVolume() = 0;
    virtual void Update(float step) = 0;
    virtual void SetFadeOutRate(float rate) = 0;
};

// Sound effects held under ids 0-255 and the instances that play them.
class SoundManager {
public:
    virtual ~SoundManager() = default;
    virtual bool Init() = 0;
    virtual bool IsInitialized() = 0;
    virtual int FindOrLoadSound(const std::string& name) = 0;
    virtual bool LoadSound(unsigned int id, const std::string& name) = 0;
    virtual void ReleaseSound(unsigned int id) = 0;
    virtual void SetVolume(float volume) = 0;
    virtual bool SetBaseVolume(unsigned int id, float volume) = 0;
    virtual bool SetBasePan(unsigned int id, int pan) = 0;
    virtual std::shared_ptr<SoundInstance> GetSoundInstance(unsigned int id) = 0;
    virtual float GetSoundLength(unsigned int id) = 0;
    virtual void ReleaseAllSounds() = 0;
    virtual void ReleaseAllInstances() = 0;
    virtual float GetMasterVolume() = 0;
    virtual void SetMasterVolume(float volume) = 0;
    virtual void StopAllSounds() = 0;
    virtual int GetFreeSoundId() = 0;
    virtual int GetNumSounds() = 0;
    virtual void Update(float step) = 0;
};

class DSoundManager;

class DSoundInstance : public SoundInstance {
public:
    // source may be null (no device): the instance is then silent.
    DSoundInstance(DSoundManager* manager, const std::shared_ptr<platform::SoundBuffer>& source);
    ~DSoundInstance() override;

    void Release() override;
    void SetBaseVolume(float volume) override;
    void SetBasePan(int pan) override;
    void AdjustPitch(float semitones) override;
    void SetVolume(float volume) override;
    void SetPan(int pan) override;
    float GetLength() override;
    bool Play(bool looping, bool autoRelease) override;
    void Stop() override;
    void Pause() override;
    bool IsPlaying() override;
    bool IsReleased() override;
    float GetVolume() override;
    void Update(float step) override;
    void SetFadeOutRate(float rate) override;

    // False when the source could not be duplicated.
    bool HasBuffer() const { return mBuffer != nullptr; }
    bool GetAutoRelease() const { return mAutoRelease; }
    void SetAutoRelease(bool autoRelease) { mAutoRelease = autoRelease; }
    void RefreshVolume();
    const std::shared_ptr<platform::SoundBuffer>& GetBuffer() const { return mBuffer; }

private:
    void ApplyPan();

    DSoundManager* mManager;
    std::shared_ptr<platform::SoundBuffer> mBuffer;
    bool mAutoRelease = false;
    bool mHasPlayed = false;
    bool mReleased = false;
    bool mPaused = false;
    int mBasePan = 0;
    float mBaseVolume = 1.0f;
    int mPan = 0;
    float mVolume = 1.0f;
    unsigned int mBaseFrequency = 44100;
    float mFadeOutRate = 0.0f;
};

// Level in hundredths of a decibel for a volume factor 0..1: (log10(9x + 1) - 1) x 2333,
// truncated, and -10000 (silence) below -2000.
int VolumeToHundredthsDb(float volume);

// The sound and instance tables are guarded by one lock, so that a loading thread may load and
// release sounds (LoadSound, FindOrLoadSound, ReleaseSound, GetFreeSoundId...) while the main
// thread plays them. A sound is decoded outside the lock; its id is taken while it loads: other
// callers of FindOrLoadSound for its name wait for that load, GetFreeSoundId passes over it,
// and a second load of the same id supersedes the first. Instances are the main thread's.
class DSoundManager : public SoundManager {
public:
    static constexpr int kNumSounds = 256;
    static constexpr int kNumInstances = 32;

    // Plays through the program's audio device, opened by Init.
    DSoundManager();
    // Plays through the given mixer instead (no device is opened); tickMs gives the tick count
    // in milliseconds used by the reclaiming of finished instances.
    explicit DSoundManager(std::shared_ptr<platform::Mixer> mixer,
                           std::function<std::uint64_t()> tickMs = nullptr);
    ~DSoundManager() override;

    bool Init() override;
    bool IsInitialized() override;
    int FindOrLoadSound(const std::string& name) override;
    bool LoadSound(unsigned int id, const std::string& name) override;
    void ReleaseSound(unsigned int id) override;
    void SetVolume(float volume) override;
    bool SetBaseVolume(unsigned int id, float volume) override;
    bool SetBasePan(unsigned int id, int pan) override;
    std::shared_ptr<SoundInstance> GetSoundInstance(unsigned int id) override;
    float GetSoundLength(unsigned int id) override;
    void ReleaseAllSounds() override;
    void ReleaseAllInstances() override;
    float GetMasterVolume() override;
    void SetMasterVolume(float volume) override;
    void StopAllSounds() override;
    int GetFreeSoundId() override;
    int GetNumSounds() override;
    void Update(float step) override;

    bool LoadOggSound(unsigned int id, const std::string& fileName);
    bool LoadWavSound(unsigned int id, const std::string& fileName);
    bool LoadAuSound(unsigned int id, const std::string& fileName);

    // The effect volume set by SetVolume.
    float GetEffectVolume() const { return mVolume; }
    int GetDataSize(unsigned int id) const;

private:
    struct Sound {
        std::shared_ptr<platform::SoundBuffer> buffer;
        std::string name;
        int dataSize = 0;
        float baseVolume = 1.0f;
        int basePan = 0;
        bool loading = false;          // taken by a load that is decoding
        std::uint32_t generation = 0;  // counts the loads begun, so that a superseded one is dropped
    };
    // A load begun under the lock and finished outside it.
    struct PendingLoad {
        unsigned int id;
        std::string name;
        std::shared_ptr<platform::Mixer> mixer;  // null: no device, nothing to load
        std::uint32_t generation;
    };

    using Decoder = bool (*)(ReadStream&, DecodedSound&, std::string&);
    bool LoadWith(unsigned int id, const std::string& fileName, Decoder decode);
    static std::shared_ptr<platform::SoundBuffer> Decode(platform::Mixer& mixer,
                                                         const std::string& fileName,
                                                         Decoder decode);
    void Install(Sound& sound, std::shared_ptr<platform::SoundBuffer> buffer);
    // These expect the lock held.
    PendingLoad BeginLoad(unsigned int id, const std::string& name);
    void ReleaseSoundLocked(unsigned int id);
    void ReapplyVolumes();

    bool FinishLoad(const PendingLoad& load);

    mutable std::mutex mLock;
    std::condition_variable mLoadDone;
    std::array<Sound, kNumSounds> mSounds;
    std::array<std::shared_ptr<DSoundInstance>, kNumInstances> mInstances;
    std::atomic<float> mMasterVolume{1.0f};
    std::atomic<float> mVolume{1.0f};
    std::uint64_t mLastReclaimTime = 0;
    std::function<std::uint64_t()> mTickMs;
    std::shared_ptr<platform::Mixer> mGivenMixer;
    std::shared_ptr<platform::AudioDevice> mDevice;
    std::shared_ptr<platform::Mixer> mMixer; // the device's mixer or the given one; null = no device
};

} // namespace Brio
