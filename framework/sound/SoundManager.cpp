/*
 * Loads sound files into numbered slots and hands out instances that play them through a platform
 * mixer. Init has to run first, since it obtains the mixer; without one, loading by name and
 * playing go on silently. A load marks its slot under mLock, decodes the file with the lock free,
 * then takes the lock again to install the buffer. GetSoundInstance gives the caller an instance
 * playing its own duplicate of that buffer, while the manager keeps a share in a fixed table so
 * that volume changes, fades and StopAllSounds reach it. Table entries are reused once their
 * instances report themselves released.
 */
#include "framework/sound/SoundManager.h"

#include "framework/core/DataText.h"
#include "framework/core/LookupObserver.h"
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

// Maps a linear volume to hundredths of a decibel on a logarithmic curve: 1.0 gives 0, 0.5 gives
// -605 and 0.05 gives -1956. Results under -2000 become silence, so 0.04, which works out at
// -2021, is not heard.
int VolumeToHundredthsDb(float volume)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up as
    // silence.
    if (!(volume > 0.0f)) {
        return platform::kAudioSilence;
    }
    const float level = (std::log10(9.0f * volume + 1.0f) - 1.0f) * 2333.0f;
    // The clamp keeps the cast to int defined when the volume is infinite.
    const int truncated = static_cast<int>(std::clamp(level, -1.0e6f, 1.0e6f));
    return truncated < -2000 ? platform::kAudioSilence : truncated;
}

// ---- DSoundInstance --------------------------------------------------------------------

DSoundInstance::DSoundInstance(DSoundManager* manager,
                               const std::shared_ptr<platform::SoundBuffer>& source)
    : mManager(manager)
{
    // Instances play a duplicate, so volume, pan, pitch and position can differ between instances
    // of one sound. When memory runs out mBuffer stays null, which GetSoundInstance detects
    // through HasBuffer. The manager pointer is kept for RefreshVolume, so the manager has to
    // outlive the use of an instance with a buffer.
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

// The four linear factors are multiplied before the conversion to decibels: 0.5 for the instance
// and 0.5 for the effects, with the others at 1, give 0.25 and so -1138. This also runs while the
// manager holds mLock (from ReapplyVolumes and GetSoundInstance), so nothing called here may take
// that lock.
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

// Marks the instance as finished; the manager frees its table entry later, when it next finds
// IsReleased true. A caller that still holds the pointer keeps a valid object.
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
    // The shift starts from the frequency recorded at construction, not the current one, so
    // repeated calls do not add up. With a base of 22050 Hz, 12 semitones give 44100 Hz and 0
    // restores 22050, before the limits below apply.
    double frequency = std::pow(kSemitone, static_cast<double>(semitones)) * mBaseFrequency;
    // NaN would pass through the min and max below, and rounding it to an integer has no defined
    // result, so the pitch is left as it was.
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
    // Length in seconds at the format's own rate; AdjustPitch does not change it. 88200 bytes at
    // 176400 bytes per second give 0.5.
    return static_cast<float>(static_cast<double>(mBuffer->SizeBytes()) /
                              mBuffer->Format().BytesPerSecond());
}

bool DSoundInstance::Play(bool looping, bool autoRelease)
{
    // The flags are set before the buffer check so that a silent instance played with autoRelease
    // counts as finished at once and gives its table entry back.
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
        // Rewinding is what sets this apart from Pause: the next Play starts at the beginning.
        mBuffer->SetPosition(0);
    }
    // With this cleared, a stopped instance is not taken for one that played to its end, and it
    // keeps its table entry until Release is called or it is played again with autoRelease.
    mAutoRelease = false;
}

// Leaves the position alone, so Play continues from there. Automatic release is switched off and
// has to be asked for again in that Play call.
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

// Not a plain query: an instance played with autoRelease that has come to its end is released
// here, the first time somebody asks. One that was never played, or is paused, does not count as
// ended.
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

// The fade advances per call, whatever the step: from volume 1.0 at rate 0.25, the fourth call
// reaches 0 and releases the instance. The fade lowers mVolume itself, so GetVolume reports the
// faded value.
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

// A given mixer makes Init skip the audio device. An empty tickMs falls back to the platform
// clock, because calling an empty std::function would throw.
DSoundManager::DSoundManager(std::shared_ptr<platform::Mixer> mixer,
                             std::function<std::uint64_t()> tickMs)
    : mTickMs(tickMs ? std::move(tickMs) : std::function<std::uint64_t()>(platform::MonotonicMilliseconds)),
      mGivenMixer(std::move(mixer))
{
}

DSoundManager::~DSoundManager()
{
    // Taken down from the users to what they use: instances hold duplicates of the sound buffers,
    // those come from the mixer, and the mixer comes from the device.
    ReleaseAllInstances();
    ReleaseAllSounds();
    mMixer.reset();
    mDevice.reset();
}

// Returns the manager to its starting state: volumes go to 1 and buffers and instances are dropped
// before a mixer is chosen. True does not imply sound; IsInitialized tells whether there is a
// mixer.
bool DSoundManager::Init()
{
    std::lock_guard<std::mutex> lock(mLock);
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
    std::lock_guard<std::mutex> lock(mLock);
    return mMixer != nullptr;
}

// Returns the id already holding the name, or loads it into the highest free id; -1 when the load
// fails or no id is free. GetFreeSoundId searches from the low end instead, which keeps
// automatically chosen ids away from those.
int DSoundManager::FindOrLoadSound(const std::string& name)
{
    std::unique_lock<std::mutex> lock(mLock);
    for (;;) {
        const auto named = std::find_if(mSounds.begin(), mSounds.end(),
                                        [&](const Sound& s) { return s.name == name; });
        if (named == mSounds.end()) {
            break;
        }
        if (!named->loading) {
            return static_cast<int>(named - mSounds.begin());
        }
        // Another thread is loading it: its outcome decides.
        mLoadDone.wait(lock);
    }
    for (int id = kNumSounds - 1; id >= 0; --id) {
        if (!mSounds[id].buffer && !mSounds[id].loading) {
            // BeginLoad marks the id as loading before the lock is dropped, so no other lookup
            // picks the same id during the slow decoding.
            const PendingLoad load = BeginLoad(static_cast<unsigned int>(id), name);
            lock.unlock();
            return FinishLoad(load) ? id : -1;
        }
    }
    return -1;
}

bool DSoundManager::LoadSound(unsigned int id, const std::string& name)
{
    if (id >= kNumSounds) {
        return false;
    }
    std::unique_lock<std::mutex> lock(mLock);
    const PendingLoad load = BeginLoad(id, name);
    lock.unlock();
    return FinishLoad(load);
}

// The caller holds mLock. The returned record carries its own name and a share of the mixer, so
// FinishLoad can decode without the lock.
DSoundManager::PendingLoad DSoundManager::BeginLoad(unsigned int id, const std::string& name)
{
    ReleaseSoundLocked(id);
    Sound& sound = mSounds[id];
    // Without a mixer nothing is recorded in the slot, and the null mixer in the record makes
    // FinishLoad report success, so a silent game does not see its loads fail.
    if (!mMixer) {
        return {id, name, nullptr, sound.generation};
    }
    sound.name = name;
    sound.loading = true;
    // The new generation outdates a load of the same id still in progress. If the first load got 5
    // and a second gets 6, the first finds 6 on finishing, drops its buffer and returns false.
    return {id, name, mMixer, ++sound.generation};
}

// Must be called without mLock, which it takes itself once decoding is done. A candidate file that
// exists but cannot be decoded also leads on to the next format.
bool DSoundManager::FinishLoad(const PendingLoad& load)
{
    if (!load.mixer) {
        return true;
    }
    std::shared_ptr<platform::SoundBuffer> buffer;
    {
        // The formats are tried in turn: the ones that are not there are no misses.
        const OptionalLookup candidates;
        buffer = Decode(*load.mixer, load.name + ".ogg", DecodeOggSound);
        if (!buffer) {
            buffer = Decode(*load.mixer, load.name + ".wav", DecodeWavSound);
        }
        if (!buffer) {
            buffer = Decode(*load.mixer, load.name + ".au", DecodeAuSound);
        }
    }
    if (!buffer) {
        ReportFailedLookup(LookupKind::File, load.name);
    }
    bool loaded = false;
    {
        std::lock_guard<std::mutex> lock(mLock);
        Sound& sound = mSounds[load.id];
        // On a mismatch the slot belongs to a newer load, so its name and loading flag must stay
        // untouched.
        if (sound.generation == load.generation) {
            sound.loading = false;
            if (buffer) {
                Install(sound, std::move(buffer));
                loaded = true;
            } else {
                // A failed load leaves the id free and unnamed, so that a later lookup by name
                // does not take it for a loaded sound.
                sound.name.clear();
            }
        }
    }
    // Wakes all waiters, since they may be waiting for different names; each one checks its own
    // again.
    mLoadDone.notify_all();
    return loaded;
}

void DSoundManager::ReleaseSound(unsigned int id)
{
    std::lock_guard<std::mutex> lock(mLock);
    ReleaseSoundLocked(id);
}

// The caller holds mLock. The base volume and pan stay with the id, so a sound loaded into it
// afterwards takes them over. Instances already playing have their own duplicates.
void DSoundManager::ReleaseSoundLocked(unsigned int id)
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
    std::lock_guard<std::mutex> lock(mLock);
    mVolume = volume;
    ReapplyVolumes();
}

bool DSoundManager::SetBaseVolume(unsigned int id, float volume)
{
    if (id >= kNumSounds) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mLock);
    // Only recorded here: instances created later pick it up in GetSoundInstance, while existing
    // ones keep the base volume they were given.
    mSounds[id].baseVolume = volume;
    return true;
}

bool DSoundManager::SetBasePan(unsigned int id, int pan)
{
    if (id >= kNumSounds) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mLock);
    mSounds[id].basePan = pan;
    return true;
}

// Null when the id is out of range, its sound is not loaded, the table is full or the buffer
// cannot be duplicated. The table entry is filled only after these checks, so a failure uses none
// up.
std::shared_ptr<SoundInstance> DSoundManager::GetSoundInstance(unsigned int id)
{
    if (id >= kNumSounds) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mLock);
    const std::uint64_t now = mTickMs();
    // The full sweep runs at most about once a second, because the slot search below stops at the
    // first usable entry and would leave finished instances behind it in the table.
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
            std::fprintf(stderr, "Sound \"%s\" cannot be played now; skipped\n", DataText(sound.name).c_str());
            return nullptr;
        }
    } else {
        // Without a mixer the caller still gets an object to work with, loaded sound or not; its
        // Play returns false and its length is 0.
        instance = std::make_shared<DSoundInstance>(this, nullptr);
    }
    mInstances[slot] = instance;
    instance->SetBasePan(mSounds[id].basePan);
    instance->SetBaseVolume(mSounds[id].baseVolume);
    return instance;
}

float DSoundManager::GetSoundLength(unsigned int id)
{
    std::shared_ptr<platform::SoundBuffer> buffer;
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (id >= kNumSounds || !mSounds[id].buffer) {
            return 0.0f;
        }
        // The shared pointer keeps the buffer alive after the lock is dropped, even if the id is
        // released meanwhile. The probe below is never entered in the instance table, so a length
        // can be had when the table is full.
        buffer = mSounds[id].buffer;
    }
    DSoundInstance probe(this, buffer);
    return probe.GetLength();
}

void DSoundManager::ReleaseAllSounds()
{
    std::lock_guard<std::mutex> lock(mLock);
    for (Sound& sound : mSounds) {
        sound.buffer.reset();
        sound.dataSize = 0;
    }
}

void DSoundManager::ReleaseAllInstances()
{
    std::lock_guard<std::mutex> lock(mLock);
    for (auto& instance : mInstances) {
        instance.reset();
    }
}

// Takes no lock because RefreshVolume calls it while the manager already holds mLock, and locking
// a std::mutex twice in one thread is undefined.
float DSoundManager::GetMasterVolume()
{
    return mMasterVolume;
}

void DSoundManager::SetMasterVolume(float volume)
{
    std::lock_guard<std::mutex> lock(mLock);
    mMasterVolume = volume;
    ReapplyVolumes();
}

void DSoundManager::StopAllSounds()
{
    std::lock_guard<std::mutex> lock(mLock);
    for (auto& instance : mInstances) {
        if (instance) {
            // Stop clears the automatic release; putting it back lets IsReleased reclaim these
            // instances, which nobody may be holding any more.
            const bool autoRelease = instance->GetAutoRelease();
            instance->Stop();
            instance->SetAutoRelease(autoRelease);
        }
    }
}

// Does not reserve the id: another thread can take it before the caller loads into it.
int DSoundManager::GetFreeSoundId()
{
    std::lock_guard<std::mutex> lock(mLock);
    for (int id = 0; id < kNumSounds; ++id) {
        if (!mSounds[id].buffer && !mSounds[id].loading) {
            return id;
        }
    }
    return -1;
}

int DSoundManager::GetNumSounds()
{
    std::lock_guard<std::mutex> lock(mLock);
    return static_cast<int>(std::count_if(mSounds.begin(), mSounds.end(),
                                          [](const Sound& s) { return s.buffer != nullptr; }));
}

void DSoundManager::Update(float step)
{
    std::lock_guard<std::mutex> lock(mLock);
    for (auto& instance : mInstances) {
        if (instance) {
            instance->Update(step);
        }
    }
}

int DSoundManager::GetDataSize(unsigned int id) const
{
    std::lock_guard<std::mutex> lock(mLock);
    return id < kNumSounds ? mSounds[id].dataSize : 0;
}

// The caller holds mLock, which protects the walk through the table.
void DSoundManager::ReapplyVolumes()
{
    for (auto& instance : mInstances) {
        if (instance) {
            instance->RefreshVolume();
        }
    }
}

// Runs without mLock, as reading and decoding can take long. A file that cannot be opened gives
// null without a message, since FinishLoad tries several extensions; a file that fails to decode
// is reported with the decoder's reason.
std::shared_ptr<platform::SoundBuffer> DSoundManager::Decode(platform::Mixer& mixer,
                                                            const std::string& fileName,
                                                            Decoder decode)
{
    // Declared outside the block so that the samples outlive the file, which is closed before the
    // mixer buffer is made.
    DecodedSound sound;
    {
        std::unique_ptr<ReadStream> file = OpenSoundFile(fileName);
        if (!file) {
            return nullptr;
        }
        std::string error;
        if (!decode(*file, sound, error)) {
            std::fprintf(stderr, "Sound file %s: %s\n", DataText(fileName).c_str(), error.c_str());
            return nullptr;
        }
    }
    std::shared_ptr<platform::SoundBuffer> buffer;
    try {
        buffer = mixer.CreateBuffer(sound.format, std::move(sound.data));
    } catch (const std::bad_alloc&) {
        buffer = nullptr;
    }
    if (!buffer) {
        std::fprintf(stderr, "Sound file %s: cannot make its buffer\n", DataText(fileName).c_str());
    }
    return buffer;
}

void DSoundManager::Install(Sound& sound, std::shared_ptr<platform::SoundBuffer> buffer)
{
    // The size has to be read before the move, which leaves the parameter null. The caller holds
    // mLock and passes a buffer that is not null.
    sound.dataSize = static_cast<int>(buffer->SizeBytes());
    sound.buffer = std::move(buffer);
}

// Loads one exact file name in one format. Unlike LoadSound it keeps the old sound in place until
// the new one is decoded, leaves the slot's name alone, and returns false when there is no mixer.
bool DSoundManager::LoadWith(unsigned int id, const std::string& fileName, Decoder decode)
{
    if (id >= kNumSounds) {
        return false;
    }
    std::shared_ptr<platform::Mixer> mixer;
    std::uint32_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(mLock);
        mixer = mMixer;
        generation = mSounds[id].generation;
    }
    if (!mixer) {
        return false;
    }
    std::shared_ptr<platform::SoundBuffer> buffer = Decode(*mixer, fileName, decode);
    if (!buffer) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mLock);
    // A load of the id begun meanwhile owns it.
    if (mSounds[id].generation != generation) {
        return false;
    }
    Install(mSounds[id], std::move(buffer));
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
