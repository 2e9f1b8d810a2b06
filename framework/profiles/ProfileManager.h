#pragma once
// The list of players and the profile files.

#include "framework/profiles/IConfiguration.h"
#include "framework/profiles/PlayerProfile.h"

#include <memory>
#include <string>
#include <vector>

namespace Brio {

// One line of the profile list.
struct ProfileEntry {
    std::wstring name;
    int index = 0; // 0 to 9; the file is numbered index + 1
};

// Keeps the list of player profiles in the per-user folder and the global profile
// "globalcfg", whose named values are the settings store. Every file is reached by an
// absolute path in that folder and replaced only once its new contents are on disk.
class ProfileManager : public IConfiguration {
public:
    static constexpr int kMaxProfiles = 10;

    // userFolder: the per-user folder (the registry passes GetUserFolder()). A settings file
    // that does not read is renamed aside ("globalcfg.damaged.xml", or "globalcfg.damaged-N.xml"
    // when that is taken) and fresh settings are written in its place. Without keepsFiles (the
    // folder cannot be used, which the caller has said) nothing is read, the settings start
    // fresh and are not saved, quietly.
    explicit ProfileManager(std::string userFolder, bool keepsFiles = true);

    bool SaveCurrentProfile() override;
    void GetString(const std::string& key, std::string& value, const std::string& def) override;
    int GetInt(const std::string& key, int& value, int def) override;
    bool GetBool(const std::string& key, bool& value, bool def) override;
    void SetString(const std::string& key, const std::string& value) override;
    void SetInt(const std::string& key, int value) override;
    void SetBool(const std::string& key, bool value) override;

    // Where the settings are kept, for messages.
    std::string GetSettingsFilePath() const;

    int GetProfileCount() const;
    bool GetProfileName(int index, std::wstring& name) const;
    void LoadProfileList();
    bool ReadProfileName(const std::string& fileName, std::wstring& name) const;
    bool GetLastProfileName(std::wstring& name) const;
    void RememberCurrentProfile();

    bool LoadProfile(std::shared_ptr<PlayerProfile>& profile, const std::string& path);
    bool LoadProfileByName(std::shared_ptr<PlayerProfile>& profile, const std::wstring& name);
    // False, reported and with the cause in why (when given; it names the file), when the
    // profile's file could not be written.
    bool SaveProfile(const std::shared_ptr<PlayerProfile>& profile, std::string* why = nullptr);
    bool SaveProfileAs(const std::shared_ptr<PlayerProfile>& profile, const std::string& path,
                       std::string* why = nullptr);
    bool CreateProfile(const std::wstring& name);
    bool DeleteProfile(const std::wstring& name, const std::string& suffix);

    // The smallest number that no listed profile uses and that no file (profile or
    // game-in-progress save) occupies, so creating a profile never replaces anything.
    bool FindFreeIndex(int& index) const;
    bool HasProfile(const std::wstring& name) const;
    bool FindProfile(const std::wstring& name, ProfileEntry& entry) const;

    static std::string MakeProfilePath(int index);
    static std::string MakeProfileFileName(int index);

private:
    friend class PlayerProfile;

    enum class ArchiveRead { Ok, Missing, Damaged };
    // Reads a profile file: its name, and the profile too when one is given.
    ArchiveRead ReadArchiveFile(const std::string& filePath, std::wstring& name,
                                PlayerProfile* profile, std::string& why) const;
    // Renames the unreadable settings file aside and writes fresh settings in its place.
    void SetAsideDamagedSettings(const std::string& filePath, const std::string& why);

    std::string UserFilePath(const std::string& fileName) const;
    bool RemoveUserFile(const std::string& fileName);

    std::string mUserFolder;
    std::vector<ProfileEntry> mProfiles;
    std::shared_ptr<PlayerProfile> mGlobal;
    // The global profile's file did not read and could not be renamed aside: it is kept,
    // never written over.
    bool mGlobalFileDamaged = false;
    bool mKeepsFiles = true;
};

// Reads the bytes of a profile file: its top-level name and, when profile is not null, the
// profile itself, which must then be the whole archive. False, with the cause in why, for
// bytes that are not a profile this program reads; profile may then be partly filled.
bool ReadProfileArchive(const std::string& bytes, std::wstring& name, PlayerProfile* profile,
                        std::string* why = nullptr);

} // namespace Brio
