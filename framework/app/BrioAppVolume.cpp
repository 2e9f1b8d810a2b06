// The application's volumes: master, music and effects, and mute counted for the player and for the program.

#include "framework/app/BrioAppBase.h"

#include "framework/core/System.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"

namespace Brio {

// The wanted volume is kept even while muted, and only what is sent to the sound and music
// services becomes 0; Mute and Unmute call this again with the kept value to apply a changed
// count.
void BrioAppBase::SetMasterVolume(float volume)
{
    mMasterVolume = volume;
    const float applied = mMuteCount > 0 ? 0.0f : volume;
    if (auto sound = System::GetSoundManager())
        sound->SetMasterVolume(applied);
    if (auto music = System::GetMusicInterface())
        music->SetMasterVolume(applied);
}

void BrioAppBase::SetMusicVolume(float volume)
{
    mMusicVolume = volume;
    if (auto music = System::GetMusicInterface())
        music->SetVolume(volume);
}

void BrioAppBase::SetSfxVolume(float volume)
{
    mSfxVolume = volume;
    if (auto sound = System::GetSoundManager())
        sound->SetVolume(volume);
}

// Mutes nest: after two calls, one Unmute leaves the count at 1 and the sound still silent.
void BrioAppBase::Mute(bool automatic)
{
    ++mMuteCount;
    if (automatic)
        ++mAutoMuteCount;
    SetMasterVolume(mMasterVolume);
}

void BrioAppBase::Unmute(bool automatic)
{
    if (mMuteCount <= 0)
        return;
    // SaveSettings stores the difference of the two counts, so an automatic unmute lowers both.
    --mMuteCount;
    if (automatic && mAutoMuteCount > 0)
        --mAutoMuteCount;
    SetMasterVolume(mMasterVolume);
}

} // namespace Brio
