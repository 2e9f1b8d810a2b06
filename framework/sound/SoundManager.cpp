#include "framework/sound/SoundManager.h"

#include "framework/sound/SoundFile.h"
#include "platform/AudioDevice.h"
#include "platform/AudioMixer.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace Brio {

namespace {

constexpr std::uint64_t kReclaimIntervalMs = 1000;
constexpr double kSemitone = 1.0594631;

} // namespace

int VolumeToHundredthsDb(float volume)
{
    if (!(volume > 0.0f)) {
        return platform::kAudioSilence;
    }
    const float level = (std::log10(9.0f * volume + 1.0f) - 1.0f) * 2333.0f;
    const int truncated = static_cast<int>(std::clamp(level, -1.0e6f, 1.0e6f));
    return truncated < -2000 ? platform::kAudioSilence : truncated;
}

// ---- DSoundInstance --------------------------------------------------------------------

DSoundInstance::DSoundInstance(DSoundManager* manager,
                               const std::shared_ptr<platform::SoundBuffer>& source)
    : mManager(manager)
{
    if (source) {
        try {
            mBuffer = source->Duplicate();
        } catch (const std::bad_alloc&) {
            mBuffer = nullptr;
        }
        if (mBuffer) {
            mBaseFrequency = mBuffer->GetFrequency();
        }
    }
    RefreshVolume();
}

DSoundInstance::~DSoundInstance() = default;

void DSoundInstance::RefreshVolume()
{
    if (!mBuffer) {
        return;
    }
    const float x = mVolume * mBaseVolume * mManager->GetEffectVolume() * mManager->GetMasterVolume();
    mBuffer->SetVolume(VolumeToHundredthsDb(x));
}

void DSoundInstance::ApplyPan()
{
    if (mBuffer) {
        // Out of range, the buffer refuses and keeps its pan.
        mBuffer->SetPan(mPan + mBasePan);
    }
}

void DSoundInstance::Release()
{
    Stop();
    mReleased = true;
}

void DSoundInstance::SetBaseVolume(float volume)
{
    mBaseVolume = volume;
    RefreshVolume();
}

void DSoundInstance::SetBasePan(int pan)
{
    mBasePan = pan;
    ApplyPan();
}

void DSoundInstance::AdjustPitch(float semitones)
{
    if (!mBuffer) {
        return;
    }
    double frequency = std::pow(kSemitone, static_cast<double>(semitones)) * mBaseFrequency;
    if (std::isnan(frequency)) {
        return;
    }
    frequency = std::min(std::max(frequency, static_cast<double>(platform::kAudioMinFrequency)),
                         static_cast<double>(platform::kAudioMaxFrequency));
    mBuffer->SetFrequency(static_cast<std::uint32_t>(std::lround(frequency)));
}

void DSoundInstance::SetVolume(float volume)
{
    mVolume = volume;
    RefreshVolume();
}

void DSoundInstance::SetPan(int pan)
{
    mPan = pan;
    ApplyPan();
}

float DSoundInstance::GetLength()
{
    if (!mBuffer) {
        return 0.0f;
    }
    return static_cast<float>(static_cast<double>(mBuffer->SizeBytes()) /
                              mBuffer->Format().BytesPerSecond());
}

bool DSoundInstance::Play(bool looping, bool autoRelease)
{
    mHasPlayed = true;
    mAutoRelease = autoRelease;
    mPaused = false;
    if (!mBuffer) {
        return false;
    }
    mBuffer->Play(looping);
    return true;
}

void DSoundInstance::Stop()
{
    if (mBuffer) {
        mBuffer->Stop();
        mBuffer->SetPosition(0);
    }
    mAutoRelease = false;
}

void DSoundInstance::Pause()
{
    if (mBuffer) {
        mBuffer->Stop();
    }
    mAutoRelease = false;
    mPaused = true;
}

bool DSoundInstance::IsPlaying()
{
    return mHasPlayed && mBuffer && mBuffer->IsPlaying();
}

bool DSoundInstance::IsReleased()
{
    if (!mReleased && mAutoRelease && mHasPlayed && !mPaused && !IsPlaying()) {
        Release();
    }
    return mReleased;
}

float DSoundInstance::GetVolume()
{
    return mVolume;
}

void DSoundInstance::Update(float)
{
    if (mFadeOutRate > 0.0f) {
        mVolume -= mFadeOutRate;
        if (mVolume <= 0.0f) {
            Release();
        } else {
            RefreshVolume();
        }
    }
}

void DSoundInstance::SetFadeOutRate(float rate)
{
    mFadeOutRate = rate;
}

// ---- DSoundManager ---------------------------------------------------------------------

DSoundManager::DSoundManager() : mTickMs(platform::MonotonicMilliseconds) {}

DSoundManager::DSoundManager(std::shared_ptr<platform::Mixer> mixer,
                             std::function<std::uint64_t()> tickMs)
    : mTickMs(tickMs ? std::move(tickMs) : std::function<std::uint64_t()>(platform::MonotonicMilliseconds)),
      mGivenMixer(std::move(mixer))
{
}

DSoundManager::~DSoundManager()
{
    ReleaseAllInstances();
    ReleaseAllSounds();
    mMixer.reset();
    mDevice.reset();
}

bool DSoundManager::Init()
{
    mVolume = 1.0f;
    mMasterVolume = 1.0f;
    mDevice.reset();
    mMixer.reset();
    mLastReclaimTime = 0;
    for (Sound& sound : mSounds) {
        sound.buffer.reset();
        sound.baseVolume = 1.0f;
        sound.basePan = 0;
    }
    for (auto& instance : mInstances) {
        instance.reset();
    }

    if (mGivenMixer) {
        mMixer = mGivenMixer;
        return true;
    }
    platform::AudioOpenResult result = platform::AudioOpenResult::Opened;
    std::string error;
    mDevice = platform::AudioDevice::Acquire(&result, &error);
    if (!mDevice) {
        std::fprintf(stderr, "Sound effects are off: %s\n", error.c_str());
        // Without any audio driver the game runs silent as a matter of course; a device that
        // exists but does not open is a failure.
        return result == platform::AudioOpenResult::NoDriver;
    }
    mMixer = mDevice->GetMixer();
    return true;
}

bool DSoundManager::IsInitialized()
{
    return mMixer != nullptr;
}

int DSoundManager::FindOrLoadSound(const std::string& name)
{
    for (int id = 0; id < kNumSounds; ++id) {
        if (mSounds[id].name == name) {
            return id;
        }
    }
    for (int id = kNumSounds - 1; id >= 0; --id) {
        if (!mSounds[id].buffer) {
            return LoadSound(static_cast<unsigned int>(id), name) ? id : -1;
        }
    }
    return -1;
}

bool DSoundManager::LoadSound(unsigned int id, const std::string& name)
{
    if (id >= kNumSounds) {
        return false;
    }
    ReleaseSound(id);
    if (!mMixer) {
        return true;
    }
    mSounds[id].name = name;
    if (LoadOggSound(id, name + ".ogg") || LoadWavSound(id, name + ".wav") ||
        LoadAuSound(id, name + ".au")) {
        return true;
    }
    // A failed load leaves the id free and unnamed, so that a later lookup by name does not
    // take it for a loaded sound.
    mSounds[id].name.clear();
    return false;
}

void DSoundManager::ReleaseSound(unsigned int id)
{
    if (id >= kNumSounds || !mSounds[id].buffer) {
        return;
    }
    mSounds[id].buffer.reset();
    mSounds[id].name.clear();
    mSounds[id].dataSize = 0;
}

void DSoundManager::SetVolume(float volume)
{
    mVolume = volume;
    ReapplyVolumes();
}

bool DSoundManager::SetBaseVolume(unsigned int id, float volume)
{
    if (id >= kNumSounds) {
        return false;
    }
    mSounds[id].baseVolume = volume;
    return true;
}

bool DSoundManager::SetBasePan(unsigned int id, int pan)
{
    if (id >= kNumSounds) {
        return false;
    }
    mSounds[id].basePan = pan;
    return true;
}

std::shared_ptr<SoundInstance> DSoundManager::GetSoundInstance(unsigned int id)
{
    if (id >= kNumSounds) {
        return nullptr;
    }
    const std::uint64_t now = mTickMs();
    if (now - mLastReclaimTime > kReclaimIntervalMs) {
        for (auto& instance : mInstances) {
            if (instance && instance->IsReleased()) {
                instance.reset();
            }
        }
        mLastReclaimTime = now;
    }
    int slot = -1;
    for (int i = 0; i < kNumInstances; ++i) {
        if (!mInstances[i]) {
            slot = i;
            break;
        }
        if (mInstances[i]->IsReleased()) {
            mInstances[i].reset();
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        return nullptr;
    }

    std::shared_ptr<DSoundInstance> instance;
    if (mMixer) {
        const Sound& sound = mSounds[id];
        if (!sound.buffer) {
            return nullptr;
        }
        instance = std::make_shared<DSoundInstance>(this, sound.buffer);
        if (!instance->HasBuffer()) {
            std::fprintf(stderr, "Sound \"%s\" cannot be played now; skipped\n", sound.name.c_str());
            return nullptr;
        }
    } else {
        instance = std::make_shared<DSoundInstance>(this, nullptr);
    }
    mInstances[slot] = instance;
    instance->SetBasePan(mSounds[id].basePan);
    instance->SetBaseVolume(mSounds[id].baseVolume);
    return instance;
}

float DSoundManager::GetSoundLength(unsigned int id)
{
    if (id >= kNumSounds || !mSounds[id].buffer) {
        return 0.0f;
    }
    DSoundInstance probe(this, mSounds[id].buffer);
    return probe.GetLength();
}

void DSoundManager::ReleaseAllSounds()
{
    for (Sound& sound : mSounds) {
        sound.buffer.reset();
        sound.dataSize = 0;
    }
}

void DSoundManager::ReleaseAllInstances()
{
    for (auto& instance : mInstances) {
        instance.reset();
    }
}

float DSoundManager::GetMasterVolume()
{
    return mMasterVolume;
}

void DSoundManager::SetMasterVolume(float volume)
{
    mMasterVolume = volume;
    ReapplyVolumes();
}

void DSoundManager::StopAllSounds()
{
    for (auto& instance : mInstances) {
        if (instance) {
            const bool autoRelease = instance->GetAutoRelease();
            instance->Stop();
            instance->SetAutoRelease(autoRelease);
        }
    }
}

int DSoundManager::GetFreeSoundId()
{
    for (int id = 0; id < kNumSounds; ++id) {
        if (!mSounds[id].buffer) {
            return id;
        }
    }
    return -1;
}

int DSoundManager::GetNumSounds()
{
    return static_cast<int>(std::count_if(mSounds.begin(), mSounds.end(),
                                          [](const Sound& s) { return s.buffer != nullptr; }));
}

void DSoundManager::Update(float step)
{
    for (auto& instance : mInstances) {
        if (instance) {
            instance->Update(step);
        }
    }
}

int DSoundManager::GetDataSize(unsigned int id) const
{
    return id < kNumSounds ? mSounds[id].dataSize : 0;
}

void DSoundManager::ReapplyVolumes()
{
    for (auto& instance : mInstances) {
        if (instance) {
            instance->RefreshVolume();
        }
    }
}

bool DSoundManager::LoadWith(unsigned int id, const std::string& fileName, Decoder decode)
{
    if (id >= kNumSounds || !mMixer) {
        return false;
    }
    DecodedSound sound;
    {
        std::unique_ptr<ReadStream> file = OpenSoundFile(fileName);
        if (!file) {
            return false;
        }
        std::string error;
        if (!decode(*file, sound, error)) {
            std::fprintf(stderr, "Sound file %s: %s\n", fileName.c_str(), error.c_str());
            return false;
        }
    }
    std::shared_ptr<platform::SoundBuffer> buffer;
    try {
        buffer = mMixer->CreateBuffer(sound.format, std::move(sound.data));
    } catch (const std::bad_alloc&) {
        buffer = nullptr;
    }
    if (!buffer) {
        std::fprintf(stderr, "Sound file %s: cannot make its buffer\n", fileName.c_str());
        return false;
    }
    mSounds[id].buffer = std::move(buffer);
    mSounds[id].dataSize = static_cast<int>(mSounds[id].buffer->SizeBytes());
    return true;
}

bool DSoundManager::LoadOggSound(unsigned int id, const std::string& fileName)
{
    return LoadWith(id, fileName, DecodeOggSound);
}

bool DSoundManager::LoadWavSound(unsigned int id, const std::string& fileName)
{
    return LoadWith(id, fileName, DecodeWavSound);
}

bool DSoundManager::LoadAuSound(unsigned int id, const std::string& fileName)
{
    return LoadWith(id, fileName, DecodeAuSound);
}

} // namespace Brio
