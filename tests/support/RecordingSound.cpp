/*
 * Wraps another sound service and notes plays, stops, releases, fade-outs and stop-all calls in a
 * log before passing them on. GetSoundInstance asks the inner service for an instance and hands
 * out a wrapper that writes to the same log as the service. Tests then read the log back through
 * PlayedIds and PlayCount, or as text through Describe.
 */
#include "RecordingSound.h"

#include <algorithm>
#include <utility>

namespace BrioTest {

namespace {

class RecordingInstance : public Brio::SoundInstance {
public:
    RecordingInstance(std::shared_ptr<Brio::SoundInstance> inner, int id, std::shared_ptr<RecordingSound::Log> log)
        : mInner(std::move(inner)), mId(id), mLog(std::move(log))
    {
    }

    void Release() override
    {
        // The volume is asked of the inner instance, so this has to come before its Release. The
        // other entries use mVolume.
        mLog->Add(SoundCall::Kind::Release, mId, false, mInner->GetVolume());
        mInner->Release();
    }
    void SetBaseVolume(float volume) override { mInner->SetBaseVolume(volume); }
    void SetBasePan(int pan) override { mInner->SetBasePan(pan); }
    void AdjustPitch(float semitones) override { mInner->AdjustPitch(semitones); }
    void SetVolume(float volume) override
    {
        mVolume = volume;
        mInner->SetVolume(volume);
    }
    void SetPan(int pan) override { mInner->SetPan(pan); }
    float GetLength() override { return mInner->GetLength(); }
    bool Play(bool looping, bool autoRelease) override
    {
        mLog->Add(SoundCall::Kind::Play, mId, looping, mVolume);
        return mInner->Play(looping, autoRelease);
    }
    void Stop() override
    {
        mLog->Add(SoundCall::Kind::Stop, mId, false, mVolume);
        mInner->Stop();
    }
    void Pause() override { mInner->Pause(); }
    bool IsPlaying() override { return mInner->IsPlaying(); }
    bool IsReleased() override { return mInner->IsReleased(); }
    float GetVolume() override { return mInner->GetVolume(); }
    void Update(float step) override { mInner->Update(step); }
    void SetFadeOutRate(float rate) override
    {
        // A rate of zero or less still reaches the inner instance but is not logged as a fade-out.
        if (rate > 0.0f)
            mLog->Add(SoundCall::Kind::FadeOut, mId, false, mVolume);
        mInner->SetFadeOutRate(rate);
    }

private:
    std::shared_ptr<Brio::SoundInstance> mInner;
    int mId;
    std::shared_ptr<RecordingSound::Log> mLog;
    // The volume the game set (the inner instance may report its mixed level instead).
    float mVolume = 1.0f;
};

} // namespace

std::string SoundCall::Describe() const
{
    // Indexed by the value of Kind, so the names must stay in the order of the enum; a new kind
    // needs its name at the same position.
    const char* const names[] = {"play", "stop", "release", "fade out", "stop all"};
    std::string text = std::string(names[static_cast<int>(kind)]) + " " + std::to_string(id);
    // A looping play of sound 5 at volume 0.5, two seconds in, reads "play 5 looping at 0.500000
    // (2.000000 s)"; the other kinds leave out the middle part.
    if (kind == Kind::Play)
        text += (looping ? " looping" : " once") + std::string(" at ") + std::to_string(volume);
    return text + " (" + std::to_string(time) + " s)";
}

void RecordingSound::Log::Add(SoundCall::Kind kind, int id, bool looping, float volume)
{
    // An empty clock cannot be called, so those entries get time 0.
    calls.push_back({kind, id, looping, volume, clock ? clock() : 0.0});
}

RecordingSound::RecordingSound(std::shared_ptr<Brio::SoundManager> inner, std::function<double()> clock)
    : mInner(std::move(inner)), mLog(std::make_shared<Log>())
{
    mLog->clock = std::move(clock);
}

std::shared_ptr<Brio::SoundInstance> RecordingSound::GetSoundInstance(unsigned int id)
{
    std::shared_ptr<Brio::SoundInstance> instance = mInner->GetSoundInstance(id);
    // Null stays null, so the caller sees the failure; a wrapper around it would crash on its
    // first forwarded call.
    if (!instance)
        return nullptr;
    return std::make_shared<RecordingInstance>(std::move(instance), static_cast<int>(id), mLog);
}

void RecordingSound::StopAllSounds()
{
    // The wrappers are not told, so this adds one entry with id -1 and no Stop entry for each
    // sound.
    mLog->Add(SoundCall::Kind::StopAll, -1, false, 0.0f);
    mInner->StopAllSounds();
}

std::vector<int> RecordingSound::PlayedIds(std::size_t from) const
{
    std::vector<int> ids;
    // With play 3, stop 3, play 7 recorded, from = 1 gives {7}; an index past the end gives an
    // empty list.
    for (std::size_t i = from; i < mLog->calls.size(); ++i)
        if (mLog->calls[i].kind == SoundCall::Kind::Play)
            ids.push_back(mLog->calls[i].id);
    return ids;
}

int RecordingSound::PlayCount(int id, std::size_t from) const
{
    const std::vector<int> ids = PlayedIds(from);
    return static_cast<int>(std::count(ids.begin(), ids.end(), id));
}

} // namespace BrioTest
