/*
 * Holds one player's values in memory and moves them to and from a Boost XML archive. The typed
 * getters parse the text in m_Vars on every call and return the caller's default when it has the
 * wrong form. save and load handle the same fields in the same order, and both finish with
 * RewireStats, which ties the trophies and the profile to the stats collector. SetCurrentLocation
 * and ResetProgress reach the disk through the installed ProfileHost; with no host they change
 * memory only.
 */
#include "framework/profiles/PlayerProfile.h"

#include "framework/core/StringUtils.h"

#include "framework/profiles/ProfileHost.h"
#include "framework/profiles/ProfileManager.h"

#include "framework/profiles/BoundedXmlWIArchive.h"

#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/utility.hpp>
#include <boost/serialization/vector.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Brio {

namespace {

// Borrowed, not copied: the array and its strings must stay alive as long as lookups run. The walk
// over it stops at the null entry.
const char* const* gLocationClassNames = nullptr;

// 8-bit text that converts exactly (no unit above 255).
bool Narrow(const std::wstring& wide, std::string& text)
{
    // Text that does not fit converts to an empty string, so an empty result counts as success
    // only when the input was empty too.
    text = WStringToString(wide);
    return !text.empty() || wide.empty();
}

// The whole text must be an optional sign and decimal digits within the int range.
bool ParseInt(const std::wstring& text, int& value)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    // Empty text and a lone sign have no digits and are refused.
    if (i == text.size())
        return false;
    long long magnitude = 0;
    // The negative side reaches one further, 2147483648 against 2147483647, so the smallest int
    // still parses.
    const long long limit = negative ? -static_cast<long long>(std::numeric_limits<int>::min())
                                     : std::numeric_limits<int>::max();
    for (; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return false;
        magnitude = magnitude * 10 + (text[i] - L'0');
        // Testing after each digit stops the loop before magnitude can overflow long long, however
        // long the text is.
        if (magnitude > limit)
            return false;
    }
    // The sign is applied while the value is still a long long, because 2147483648 itself does not
    // fit in an int.
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

// Decimal or exponent form, or inf/nan, with nothing before or after it.
bool ParseFloat(const std::wstring& wide, float& value)
{
    std::string text;
    if (wide.empty() || !Narrow(wide, text))
        return false;
    for (const char c : text) {
        // strtof by itself would skip leading white space and take hexadecimal numbers and the
        // nan(...) form, so their characters are refused first.
        if (static_cast<unsigned char>(c) > 0x7F || c == 'x' || c == 'X' || c == '(' || c == ' '
            || (c >= '\t' && c <= '\r'))
            return false;
    }
    // strtof sets errno on a range error but does not clear it, so an old ERANGE would be taken
    // for one from this call.
    errno = 0;
    char* end = nullptr;
    const float parsed = std::strtof(text.c_str(), &end);
    // Trailing characters stop the parse early. So does an embedded null character, since size()
    // counts past it.
    if (end != text.c_str() + text.size())
        return false;
    // Overflow such as 1e50 is refused. The written word inf sets no ERANGE and passes, and so
    // does a result too small for a normal float.
    if (errno == ERANGE && std::isinf(parsed))
        return false;
    value = parsed;
    return true;
}

// Only the value to be written is replaced; the profile's own member keeps what it had.
float Finite(float value, float def, const char* field)
{
    if (std::isfinite(value))
        return value;
    std::fprintf(stderr, "Profile field %s is not a finite number; %g is saved instead\n", field,
                 static_cast<double>(def));
    return def;
}

// A volume read from a file: 0 to 1, one outside taken as the nearer end with a note saying so.
float ReadVolume(float value, const char* field, std::vector<std::string>& notes)
{
    if (value >= 0.0f && value <= 1.0f)
        return value;
    // NaN fails both comparisons above and is not greater than 1, so it becomes 0, as negative
    // values do.
    const float taken = value > 1.0f ? 1.0f : 0.0f;
    notes.push_back(StrFormat("%s %.9g is outside 0 to 1; %g is taken", field, static_cast<double>(value),
                              static_cast<double>(taken)));
    return taken;
}

// Points read from a file: far beyond what the game gives, near enough to zero that adding
// any award stays within the int range.
constexpr int kMostPoints = 1000000000;

std::wstring FormatFloat(float value)
{
    char buffer[64];
    // Nine significant digits are enough to read back the same float: 0.1f is written as
    // 0.100000001.
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    return StringToWString(buffer);
}

} // namespace

void SetLocationClassNames(const char* const* names)
{
    gLocationClassNames = names;
}

bool IsLocationClassName(const char* name)
{
    if (gLocationClassNames == nullptr || name == nullptr)
        return false;
    for (const char* const* location = gLocationClassNames; *location != nullptr; ++location) {
        if (std::strcmp(name, *location) == 0)
            return true;
    }
    return false;
}

// The new collector has no listeners yet. AddTrophy adds trophies one by one, and the profile
// becomes its primary listener in RewireStats.
PlayerProfile::PlayerProfile()
    : mStats(std::make_shared<GameStatsCollector>())
{
}

int PlayerProfile::GetInt(const std::string& key, int def) const
{
    const auto found = m_Vars.find(key);
    int value;
    // value stays unset unless ParseInt succeeds, and the order of the tests keeps it from being
    // read before that.
    return found != m_Vars.end() && ParseInt(found->second, value) ? value : def;
}

void PlayerProfile::SetInt(const std::string& key, int value)
{
    m_Vars[key] = std::to_wstring(value);
}

bool PlayerProfile::GetBool(const std::string& key, bool def) const
{
    const auto found = m_Vars.find(key);
    if (found == m_Vars.end())
        return def;
    // Only the exact texts "1" and "0" count; a stored "2" or "true" gives the default.
    if (found->second == L"1")
        return true;
    if (found->second == L"0")
        return false;
    return def;
}

void PlayerProfile::SetBool(const std::string& key, bool value)
{
    m_Vars[key] = value ? L"1" : L"0";
}

float PlayerProfile::GetFloat(const std::string& key, float def) const
{
    const auto found = m_Vars.find(key);
    float value;
    return found != m_Vars.end() && ParseFloat(found->second, value) ? value : def;
}

void PlayerProfile::SetFloat(const std::string& key, float value)
{
    m_Vars[key] = FormatFloat(value);
}

std::wstring PlayerProfile::GetString(const std::string& key, const std::wstring& def) const
{
    const auto found = m_Vars.find(key);
    return found != m_Vars.end() ? found->second : def;
}

void PlayerProfile::SetString(const std::string& key, const std::wstring& value)
{
    m_Vars[key] = value;
}

std::string PlayerProfile::GetNarrowString(const std::string& key, const std::string& def) const
{
    const auto found = m_Vars.find(key);
    if (found == m_Vars.end())
        return def;
    // Stored text with a unit above 255 comes back as an empty string, not as def.
    return WStringToString(found->second);
}

void PlayerProfile::SetNarrowString(const std::string& key, const std::string& value)
{
    m_Vars[key] = StringToWString(value);
}

void PlayerProfile::AddActiveTime(float seconds)
{
    mfActiveTime += seconds;
}

void PlayerProfile::SetCurrentLocation(const std::string& className)
{
    if (gLocationClassNames == nullptr)
        return;
    for (const char* const* name = gLocationClassNames; *name != nullptr; ++name) {
        // A name outside the list leaves the location as it was and saves nothing.
        if (className != *name)
            continue;
        msCurLocation = className;
        ProfileHost* host = GetProfileHost();
        // The host writes whichever profile it holds as current, so for another profile this call
        // would write the wrong record.
        if (host != nullptr && host->GetCurrentPlayerProfile().get() == this)
            host->SaveCurrentProfile();
        return;
    }
}

void PlayerProfile::OnGameStarted(sLevelInfo& info)
{
    if (info.sName != nullptr)
        SetCurrentLocation(info.sName);
}

void PlayerProfile::OnGameFinished(sLevelInfo&)
{
}

bool PlayerProfile::IsGameCompleted(const std::string& name) const
{
    for (const std::string& game : m_completedGames) {
        if (game == name)
            return true;
    }
    return false;
}

void PlayerProfile::AddCompletedGame(const std::string& name)
{
    m_completedGames.push_back(name);
}

void PlayerProfile::AddTrophy(const std::shared_ptr<Trophy>& trophy)
{
    mTrophies.push_back(trophy);
    // The trophy joins the collector at once, without waiting for the next RewireStats.
    mStats->AddListener(trophy);
}

void PlayerProfile::AddTrophyIfMissing(const std::shared_ptr<Trophy>& trophy)
{
    if (trophy && FindTrophy(trophy->GetID()) == -1)
        AddTrophy(trophy);
}

int PlayerProfile::FindTrophy(int id) const
{
    // The index is tested before it is lowered, so the unsigned counter does not wrap inside the
    // loop: three trophies are visited as 2, 1, 0. Null entries are skipped.
    for (std::size_t i = mTrophies.size(); i-- > 0;) {
        if (mTrophies[i] && mTrophies[i]->GetID() == id)
            return static_cast<int>(i);
    }
    return -1;
}

void PlayerProfile::ResetProgress()
{
    m_Vars.clear();
    msCurLocation.clear();

    ProfileHost* host = GetProfileHost();
    const std::shared_ptr<ProfileManager> manager = host ? host->GetProfileManager() : nullptr;
    // Null when no shared_ptr owns this profile, where shared_from_this would throw. Such a
    // profile is reset in memory only.
    const std::shared_ptr<PlayerProfile> self = weak_from_this().lock();
    bool written = false;
    // The current profile is saved through the host, which writes the global profile as well.
    // Another profile goes straight to the manager and its own file.
    if (host != nullptr && self && host->GetCurrentPlayerProfile() == self)
        written = host->SaveCurrentProfile();
    else if (manager && self)
        written = manager->SaveProfile(self);

    // The game-in-progress save goes only once the profile file holds the reset state.
    if (written && manager) {
        manager->RemoveUserFile(mPath + ".locsave");
        manager->LoadProfileList();
    }
}

void PlayerProfile::RewireStats() const
{
    // Clearing first keeps repeated saves and loads from registering the same trophy twice.
    mStats->ClearListeners();
    for (const std::shared_ptr<Trophy>& trophy : mTrophies) {
        if (trophy)
            mStats->AddListener(trophy);
    }
    // save is const and calls this method, so the constness is cast away to register the profile
    // as a listener.
    mStats->SetPrimaryListener(const_cast<PlayerProfile*>(this));
}

template <class Archive>
void PlayerProfile::save(Archive& ar, const unsigned int) const
{
    using boost::serialization::make_nvp;
    // 8-bit texts go into the archive widened byte by byte.
    const std::wstring location = StringToWString(msCurLocation);
    std::vector<std::wstring> completedWide;
    completedWide.reserve(m_completedGames.size());
    for (const std::string& game : m_completedGames)
        completedWide.push_back(StringToWString(game));
    std::map<std::wstring, std::wstring> varsWide;
    // Strings compare their bytes as unsigned values and widening keeps that order, so each key
    // belongs at the end and the hint makes the insertion cheap.
    for (const auto& [key, value] : m_Vars)
        varsWide.emplace_hint(varsWide.end(), StringToWString(key), value);
    const std::vector<std::wstring>& completed = completedWide;
    const std::map<std::wstring, std::wstring>& vars = varsWide;

    // A float that is not finite would be written as text no archive reads back: its default
    // is written instead.
    const float activeTime = Finite(mfActiveTime, 0.0f, "mfActiveTime");
    const float soundVolume = Finite(mfSoundVolume, 1.0f, "mfSoundVolume");
    const float musicVolume = Finite(mfMusicVolume, 1.0f, "mfMusicVolume");

    // load reads these fields by the same names in the same order, and neither side looks at the
    // version number. A field added, moved or renamed here needs the same change there.
    ar << make_nvp("mfActiveTime", activeTime);
    ar << make_nvp("miPoints", miPoints);
    ar << make_nvp("msCurLocation", location);
    ar << make_nvp("m_Name", m_Name);
    ar << make_nvp("mbFullscreen", mbFullscreen);
    ar << make_nvp("mfSoundVolume", soundVolume);
    ar << make_nvp("mfMusicVolume", musicVolume);
    ar << make_nvp("m_customCursor", m_customCursor);
    ar << make_nvp("mTrophies", mTrophies);
    ar << make_nvp("m_completedGames", completed);
    ar << make_nvp("m_Vars", vars);
    RewireStats();
}

template <class Archive>
void PlayerProfile::load(Archive& ar, const unsigned int)
{
    using boost::serialization::make_nvp;
    std::wstring location;
    std::vector<std::wstring> completed;
    std::map<std::wstring, std::wstring> vars;

    // Fields are read straight into the members, so an exception part way leaves the profile half
    // filled. ProfileManager therefore reads into a fresh object and drops it on failure.
    ar >> make_nvp("mfActiveTime", mfActiveTime);
    ar >> make_nvp("miPoints", miPoints);
    ar >> make_nvp("msCurLocation", location);
    ar >> make_nvp("m_Name", m_Name);
    ar >> make_nvp("mbFullscreen", mbFullscreen);
    ar >> make_nvp("mfSoundVolume", mfSoundVolume);
    ar >> make_nvp("mfMusicVolume", mfMusicVolume);
    ar >> make_nvp("m_customCursor", m_customCursor);
    ar >> make_nvp("mTrophies", mTrophies);
    ar >> make_nvp("m_completedGames", completed);
    ar >> make_nvp("m_Vars", vars);

    // The notes describe this read alone, so those of an earlier one go first.
    mReadNotes.clear();
    mfSoundVolume = ReadVolume(mfSoundVolume, "mfSoundVolume", mReadNotes);
    mfMusicVolume = ReadVolume(mfMusicVolume, "mfMusicVolume", mReadNotes);
    if (miPoints < -kMostPoints || miPoints > kMostPoints) {
        const int taken = miPoints < 0 ? -kMostPoints : kMostPoints;
        // The note is made before miPoints is overwritten, so it shows the number from the file:
        // 2000000000 is reported and 1000000000 is kept.
        mReadNotes.push_back(StrFormat("miPoints %d is outside %d to %d; %d is taken", miPoints, -kMostPoints,
                                       kMostPoints, taken));
        miPoints = taken;
    }

    // Texts that do not fit in 8 bits: the location reads as empty, other entries are dropped.
    msCurLocation = WStringToString(location);
    m_completedGames.clear();
    std::string text;
    for (const std::wstring& game : completed) {
        if (Narrow(game, text))
            m_completedGames.push_back(text);
    }
    m_Vars.clear();
    for (auto& [key, value] : vars) {
        // Skipping a key leaves the rest in ascending order, so the end of the map is still the
        // right hint.
        if (Narrow(key, text))
            m_Vars.emplace_hint(m_Vars.end(), text, std::move(value));
    }
    // Reading replaced mTrophies, so the collector has to be pointed at the new objects.
    RewireStats();
}

// The template bodies are in this source file, so other sources can link only to the archive types
// instantiated here. Another archive type needs its own line.
template void PlayerProfile::save<boost::archive::xml_woarchive>(
    boost::archive::xml_woarchive&, const unsigned int) const;
template void PlayerProfile::load<BoundedXmlWIArchive>(BoundedXmlWIArchive&, const unsigned int);

} // namespace Brio
