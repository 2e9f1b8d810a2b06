#pragma once

// A sound service that hands every call to another one and records, by sound id, each sound
// played and each instance stopped, released or faded out, with the time it happened. The
// instances it gives out wrap the other service's, so the game's own bookkeeping of its sounds
// (which compares instances) is unchanged.

#include "framework/sound/SoundManager.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace BrioTest {

struct SoundCall {
    enum class Kind { Play, Stop, Release, FadeOut, StopAll };

    Kind kind;
    int id;          // -1 for StopAll
    bool looping;    // Play only
    float volume;    // the instance's volume when it was played
    double time;     // the clock's reading at the call

    std::string Describe() const;
};

class RecordingSound : public Brio::SoundManager {
public:
    // clock gives the time each call is recorded with; none: 0.
    explicit RecordingSound(std::shared_ptr<Brio::SoundManager> inner, std::function<double()> clock = nullptr);

    // Every call recorded, oldest first.
    const std::vector<SoundCall>& GetCalls() const { return mLog->calls; }
    // The sounds played, by id, oldest first, in the calls from that index on.
    std::vector<int> PlayedIds(std::size_t from = 0) const;
    // How many times the sound was played, in the calls from that index on.
    int PlayCount(int id, std::size_t from = 0) const;
    void Clear() { mLog->calls.clear(); }
    const std::shared_ptr<Brio::SoundManager>& GetInner() const { return mInner; }

    bool Init() override { return mInner->Init(); }
    bool IsInitialized() override { return mInner->IsInitialized(); }
    int FindOrLoadSound(const std::string& name) override { return mInner->FindOrLoadSound(name); }
    bool LoadSound(unsigned int id, const std::string& name) override { return mInner->LoadSound(id, name); }
    void ReleaseSound(unsigned int id) override { mInner->ReleaseSound(id); }
    void SetVolume(float volume) override { mInner->SetVolume(volume); }
    bool SetBaseVolume(unsigned int id, float volume) override { return mInner->SetBaseVolume(id, volume); }
    bool SetBasePan(unsigned int id, int pan) override { return mInner->SetBasePan(id, pan); }
    std::shared_ptr<Brio::SoundInstance> GetSoundInstance(unsigned int id) override;
    float GetSoundLength(unsigned int id) override { return mInner->GetSoundLength(id); }
    void ReleaseAllSounds() override { mInner->ReleaseAllSounds(); }
    void ReleaseAllInstances() override { mInner->ReleaseAllInstances(); }
    float GetMasterVolume() override { return mInner->GetMasterVolume(); }
    void SetMasterVolume(float volume) override { mInner->SetMasterVolume(volume); }
    void StopAllSounds() override;
    int GetFreeSoundId() override { return mInner->GetFreeSoundId(); }
    int GetNumSounds() override { return mInner->GetNumSounds(); }
    void Update(float step) override { mInner->Update(step); }

    // Shared with the instances given out, which may outlive the service.
    struct Log {
        std::vector<SoundCall> calls;
        std::function<double()> clock;
        void Add(SoundCall::Kind kind, int id, bool looping, float volume);
    };

private:
    std::shared_ptr<Brio::SoundManager> mInner;
    std::shared_ptr<Log> mLog;
};

} // namespace BrioTest
