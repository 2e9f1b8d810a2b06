// The application's settings kept in the player's configuration: the volumes, mute and the cursors.

#include "framework/app/BrioAppBase.h"

#include "framework/core/System.h"
#include "framework/profiles/ProfileManager.h"

#include <algorithm>

namespace Brio {

namespace {

// A volume factor as the settings store it: x 100, truncated toward zero. The product is
// taken in double precision, so that 0.29 (a little less in single precision) gives 28.
int VolumeSetting(float volume)
{
    return static_cast<int>(static_cast<double>(volume) * 100.0);
}

} // namespace

void BrioAppBase::SaveSettings()
{
    // An application that ends before reading its settings leaves them as they are.
    const std::shared_ptr<IConfiguration> config = System::GetProfileManager();
    if (!config || !mSettingsLoaded)
        return;
    config->SetInt("MasterVolume", VolumeSetting(mMasterVolume));
    config->SetInt("MusicVolume", VolumeSetting(mMusicVolume));
    config->SetInt("SfxVolume", VolumeSetting(mSfxVolume));
    config->SetInt("Muted", mMuteCount - mAutoMuteCount > 0 ? 1 : 0);
    config->SetInt("CustomCursors", GetCustomCursorsEnabled() ? 1 : 0);
    config->SetInt("InProgress", 0);
    config->SaveCurrentProfile();
}

void BrioAppBase::LoadSettings()
{
    const std::shared_ptr<IConfiguration> config = System::GetProfileManager();
    if (!config)
        return;
    int value = 0;
    config->GetInt("MasterVolume", value, 100);
    mMasterVolume = static_cast<float>(value / 100.0);
    config->GetInt("MusicVolume", value, 100);
    mMusicVolume = static_cast<float>(value / 100.0);
    config->GetInt("SfxVolume", value, 100);
    mSfxVolume = static_cast<float>(value / 100.0);
    config->GetInt("Muted", value, 0);
    // A negative count from a damaged file would never mute.
    mMuteCount = std::max(value, 0);
    mAutoMuteCount = 0;
    config->GetInt("CustomCursors", value, 1);
    SetCustomCursorsEnabled(value != 0);
    config->SetInt("InProgress", 1);
    config->SaveCurrentProfile();
    mSettingsLoaded = true;
}

} // namespace Brio
