#pragma once
// What the profiles need of the game that owns the current player.

#include <memory>

namespace Brio {

class PlayerProfile;
class ProfileManager;

// What the profiles need of the game that owns the current player: which profile is current,
// how the current profile is saved, and where the profile manager is. The game installs its
// host at start-up; without a host no profile is current and there is no manager to reach.
class ProfileHost {
public:
    virtual ~ProfileHost() = default;

    virtual std::shared_ptr<PlayerProfile> GetCurrentPlayerProfile() = 0;
    // Writes the global profile and the current player profile; true when the player's
    // profile was written.
    virtual bool SaveCurrentProfile() = 0;
    virtual std::shared_ptr<ProfileManager> GetProfileManager() = 0;
};

// The host is not owned; null removes it.
void SetProfileHost(ProfileHost* host);
ProfileHost* GetProfileHost();

} // namespace Brio
