// The application's settings kept in the player's configuration: the volumes, mute and the cursors.

#include "framework/app/BrioAppBase.h"

#include "framework/core/DataText.h"
#include "framework/core/System.h"
#include "framework/profiles/ProfileManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Brio {

namespace {

constexpr int kMostVolumeSetting = 100;

// A volume factor as the settings store it: x 100, truncated toward zero. The product is
// taken in double precision, so that 0.29 (a little less in single precision) gives 28. A
// factor outside 0 to 1 is stored as the nearer end, one that is no number as 1.
int VolumeSetting(float volume)
{
    if (std::isnan(volume))
        return kMostVolumeSetting;
    const double clamped = std::clamp(static_cast<double>(volume), 0.0, 1.0);
    return static_cast<int>(clamped * kMostVolumeSetting);
}

// A stored whole number, low to high; one outside is said and taken as the nearer end.
int ReadSetting(ProfileManager& config, const char* key, int def, int low, int high)
{
    int value = 0;
    config.GetInt(key, value, def);
    if (value >= low && value <= high)
        return value;
    const int taken = std::clamp(value, low, high);
    std::fprintf(stderr, "Settings file %s: %s %d is outside %d to %d; %d is taken\n",
                 DataText(config.GetSettingsFilePath()).c_str(), key, value, low, high, taken);
    return taken;
}

float ReadVolumeSetting(ProfileManager& config, const char* key)
{
    return static_cast<float>(ReadSetting(config, key, kMostVolumeSetting, 0, kMostVolumeSetting) / 100.0);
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
    const std::shared_ptr<ProfileManager> config = System::GetProfileManager();
    if (!config)
        return;
    mMasterVolume = ReadVolumeSetting(*config, "MasterVolume");
    mMusicVolume = ReadVolumeSetting(*config, "MusicVolume");
    mSfxVolume = ReadVolumeSetting(*config, "SfxVolume");
    // Saved as 0 or 1: a larger count would take as many unmutes, a negative one never mute.
    mMuteCount = ReadSetting(*config, "Muted", 0, 0, 1);
    mAutoMuteCount = 0;
    int value = 0;
    config->GetInt("CustomCursors", value, 1);
    SetCustomCursorsEnabled(value != 0);
    config->SetInt("InProgress", 1);
    config->SaveCurrentProfile();
    mSettingsLoaded = true;
}

} // namespace Brio
