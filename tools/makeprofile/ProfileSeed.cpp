/*
 * Turns a ProfileSeed into a stored player profile and makes it the current player. Folder, name
 * and location are checked before anything is written; then the profile's index is found or
 * created, a new PlayerProfile is filled and saved under it, the game in progress is removed, and
 * the current-player setting is written last. The first step that fails returns false with its
 * reason, and steps already done are not undone.
 */
#include "tools/makeprofile/ProfileSeed.h"

#include "framework/core/UserFolder.h"
#include "framework/core/WideText.h"
#include "framework/profiles/ProfileManager.h"
#include "platform/Files.h"

#include <memory>

namespace Brio {

namespace {

// The game's company and product names, which name its folder (GameApp).
const char* const kCompany = "Orrinvale";
const char* const kProduct = "Brio Adventure";
const char* const kSaveSuffix = ".locsave";

} // namespace

std::string GameUserFolder()
{
    const std::string data = GetAppDataFolder();
    // Empty stays empty instead of becoming a path at the filesystem root; WriteProfileSeed
    // refuses it.
    return data.empty() ? std::string() : data + "/" + kCompany + "/" + kProduct;
}

bool WriteProfileSeed(const std::string& userFolder, const ProfileSeed& seed, std::string& error,
                      std::string* profilePath)
{
    if (userFolder.empty()) {
        error = "there is no per-user folder";
        return false;
    }
    if (seed.name.empty() || seed.location.empty()) {
        error = "a profile needs a name and a location";
        return false;
    }
    std::wstring name;
    if (!Utf8ToUtf16Strict(seed.name, name)) {
        error = "the name is not UTF-8";
        return false;
    }
    CreateFolders(userFolder);
    if (!RestrictFolderToOwner(userFolder)) {
        error = "cannot make the folder " + userFolder;
        return false;
    }

    ProfileManager manager(userFolder);
    ProfileEntry entry;
    // A known name keeps its index, even when the list is full. After a creation the second lookup
    // is what fills entry.
    if (!manager.FindProfile(name, entry) && !(manager.CreateProfile(name) && manager.FindProfile(name, entry))) {
        error = manager.GetProfileCount() >= ProfileManager::kMaxProfiles
                    ? "there are " + std::to_string(ProfileManager::kMaxProfiles) + " profiles already"
                    : "cannot write a profile into " + userFolder;
        return false;
    }
    const std::string path = ProfileManager::MakeProfilePath(entry.index);

    // Built from nothing, not loaded, so no values of a replaced profile are copied in.
    auto profile = std::make_shared<PlayerProfile>();
    profile->m_Name = name;
    profile->msCurLocation = seed.location;
    profile->miPoints = seed.points;
    for (const auto& [key, value] : seed.ints)
        profile->SetInt(key, value);
    for (const auto& [key, value] : seed.bools)
        profile->SetBool(key, value);
    for (const auto& [key, value] : seed.strings) {
        std::wstring text;
        // A bad value returns before SaveProfileAs and the deletion below.
        if (!Utf8ToUtf16Strict(value, text)) {
            error = "the value of " + key + " is not UTF-8";
            return false;
        }
        profile->SetString(key, text);
    }
    for (const std::string& game : seed.completedGames)
        profile->AddCompletedGame(game);
    if (!manager.SaveProfileAs(profile, path)) {
        error = "cannot write " + path + " into " + userFolder;
        return false;
    }
    // The suffix follows the whole profile path: "P" gives "P.locsave" in the user folder.
    const std::string save = userFolder + "/" + path + kSaveSuffix;
    if (!platform::RemoveFileIfPresent(save)) {
        error = "cannot delete the game in progress " + save;
        return false;
    }
    manager.SetString("CurrentProfilePath", path);
    if (!manager.SaveCurrentProfile()) {
        error = "cannot write the settings into " + userFolder;
        return false;
    }
    // Set only on success, so callers must not read it after false.
    if (profilePath)
        *profilePath = userFolder + "/" + ProfileManager::MakeProfileFileName(entry.index);
    return true;
}

} // namespace Brio
