#pragma once
// One player's record.

#include "framework/profiles/GameStatsCollector.h"
#include "framework/profiles/StatsListener.h"
#include "framework/profiles/Trophy.h"

#include <boost/serialization/split_member.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Brio {

// One player's record. Named values are kept as wide text: ints in decimal, bools as "1"/"0",
// floats with nine significant digits, 8-bit strings widened byte by byte.
class PlayerProfile : public StatsListener, public std::enable_shared_from_this<PlayerProfile> {
public:
    PlayerProfile();

    int GetInt(const std::string& key, int def) const;
    void SetInt(const std::string& key, int value);
    bool GetBool(const std::string& key, bool def) const;
    void SetBool(const std::string& key, bool value);
    float GetFloat(const std::string& key, float def) const;
    void SetFloat(const std::string& key, float value);
    std::wstring GetString(const std::string& key, const std::wstring& def) const;
    void SetString(const std::string& key, const std::wstring& value);
    std::string GetNarrowString(const std::string& key, const std::string& def) const;
    void SetNarrowString(const std::string& key, const std::string& value);

    void AddActiveTime(float seconds);

    float GetSoundVolume() const { return mfSoundVolume; }
    void SetSoundVolume(float volume) { mfSoundVolume = volume; }
    float GetMusicVolume() const { return mfMusicVolume; }
    void SetMusicVolume(float volume) { mfMusicVolume = volume; }
    bool GetCustomCursor() const { return m_customCursor; }
    void SetCustomCursor(bool enabled) { m_customCursor = enabled; }

    // File name without extension ("Profile_01" ... "Profile_10", "globalcfg"); empty until
    // the profile is loaded or created.
    std::string GetPath() const { return mPath; }

    // Takes the class name as the current location when it names a location class; saves the
    // current profile at once when this profile is the current one.
    void SetCurrentLocation(const std::string& className);

    void OnGameStarted(sLevelInfo& info) override;
    void OnGameFinished(sLevelInfo& info) override;

    bool IsGameCompleted(const std::string& name) const;
    void AddCompletedGame(const std::string& name);

    void AddTrophy(const std::shared_ptr<Trophy>& trophy);
    void AddTrophyIfMissing(const std::shared_ptr<Trophy>& trophy);
    // Index of the last trophy with this identifier, -1 when none.
    int FindTrophy(int id) const;

    std::shared_ptr<GameStatsCollector> GetStatsCollector() const { return mStats; }
    // The collector's listeners become the trophies of the list, in order, and the profile its
    // primary listener; every read and write of the profile's archive does it too.
    void RewireStats() const;

    // Forgets the variables, the current location and the game-in-progress save; keeps name,
    // points, time played, trophies and completed games. The profile file is rewritten before
    // the save beside it is deleted.
    void ResetProgress();

    // What the last read of the archive took in place of values outside their ranges
    // ("mfMusicVolume 3e+38 is outside 0 to 1; 1 is taken"), one line each.
    const std::vector<std::string>& GetReadNotes() const { return mReadNotes; }

    template <class Archive>
    void save(Archive& ar, const unsigned int version) const;
    template <class Archive>
    void load(Archive& ar, const unsigned int version);
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    float mfActiveTime = 0.0f;
    int miPoints = 0;
    std::string msCurLocation = "None";
    std::wstring m_Name = L"Player";
    bool mbFullscreen = true;
    bool m_customCursor = true;
    float mfSoundVolume = 1.0f;
    float mfMusicVolume = 1.0f;
    std::vector<std::shared_ptr<Trophy>> mTrophies;
    std::vector<std::string> m_completedGames;
    std::map<std::string, std::wstring> m_Vars;
    // The identifier of the trophy earned last, -1 for none; not archived.
    int miLastEarnedTrophy = -1;

private:
    friend class ProfileManager;

    std::string mPath;
    std::shared_ptr<GameStatsCollector> mStats;
    std::vector<std::string> mReadNotes;
};

// The location classes, a null-terminated list set once by the game at start-up; the list
// itself is not copied.
void SetLocationClassNames(const char* const* names);
// Whether the name is one of that list (false while no list is set, and for null).
bool IsLocationClassName(const char* name);

} // namespace Brio
