#include "framework/profiles/ProfileManager.h"

#include "framework/core/StringUtils.h"
#include "framework/core/WideText.h"

#include "framework/profiles/ProfileHost.h"
#include "platform/Files.h"

#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>

#include <cstdio>
#include <exception>
#include <iterator>
#include <locale>
#include <sstream>
#include <utility>

namespace Brio {

namespace {

const char kGlobalPath[] = "globalcfg";
const char kExtension[] = ".xml";
// Far beyond any profile; a larger file is not one.
constexpr std::size_t kMaxProfileFileBytes = 64u << 20;

void Report(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
}

enum class ArchiveRead { Ok, Missing, Damaged };

// Whether what is left of the stream is the archive's closing tag, optionally after white
// space; the stream's position is kept.
bool AtClosingTag(std::wistream& in)
{
    const std::wistream::pos_type at = in.tellg();
    const std::wstring rest{std::istreambuf_iterator<wchar_t>(in), std::istreambuf_iterator<wchar_t>()};
    in.clear();
    in.seekg(at);
    const std::size_t start = rest.find_first_not_of(L" \t\r\n");
    return start != std::wstring::npos && rest.compare(start, 22, L"</boost_serialization>") == 0;
}

// The text ends with the archive's closing tag (white space after it aside).
bool EndsWithClosingTag(const std::wstring& text)
{
    static const std::wstring kClosing = L"</boost_serialization>";
    const std::size_t end = text.find_last_not_of(L" \t\r\n");
    return end != std::wstring::npos && end + 1 >= kClosing.size() &&
           text.compare(end + 1 - kClosing.size(), kClosing.size(), kClosing) == 0;
}

// Leaves the archive. Its destructor would read the closing tag and throw from there (which
// ends the program) when the file stops short; leaving through an exception skips that read.
struct LeaveArchive {
    bool complete;
};

// Reads the file as a wide XML archive: read receives the archive once its header is read;
// with wholeFile, the archive must end right after what read took.
template <class Read>
ArchiveRead ReadArchive(const std::string& filePath, bool wholeFile, Read&& read)
{
    std::string bytes;
    switch (platform::ReadWholeFile(filePath, bytes, kMaxProfileFileBytes)) {
    case platform::ReadResult::Missing:
        return ArchiveRead::Missing;
    case platform::ReadResult::Failed:
        return ArchiveRead::Damaged;
    case platform::ReadResult::Ok:
        break;
    }
    std::wstring text;
    if (!Utf8ToUtf16Strict(bytes, text))
        return ArchiveRead::Damaged;
    // A file cut short never reaches the archive: Boost leaks the objects it made for a
    // pointer when the file ends inside that pointer's element.
    if (wholeFile && !EndsWithClosingTag(text))
        return ArchiveRead::Damaged;
    try {
        std::wistringstream in(text);
        in.imbue(std::locale::classic());
        boost::archive::xml_wiarchive ar(in);
        read(ar);
        throw LeaveArchive{!wholeFile || AtClosingTag(in)};
    } catch (const LeaveArchive& leave) {
        return leave.complete ? ArchiveRead::Ok : ArchiveRead::Damaged;
    } catch (const std::exception&) {
        return ArchiveRead::Damaged;
    }
}

} // namespace

ProfileManager::ProfileManager(std::string userFolder)
    : mUserFolder(std::move(userFolder))
{
    LoadProfileList();
    if (!LoadProfile(mGlobal, kGlobalPath)) {
        mGlobal = std::make_shared<PlayerProfile>();
        mGlobal->m_Name = L"Global Configuration Profile";
        mGlobal->mPath = kGlobalPath;
        mGlobalFileDamaged = platform::FileExists(UserFilePath(kGlobalPath + std::string(kExtension)));
    }
}

bool ProfileManager::SaveCurrentProfile()
{
    if (mGlobalFileDamaged) {
        Report("Settings not saved: " + UserFilePath(kGlobalPath + std::string(kExtension))
               + " does not read and is kept as it is");
        return false;
    }
    return SaveProfile(mGlobal);
}

void ProfileManager::GetString(const std::string& key, std::string& value, const std::string& def)
{
    value = mGlobal->GetNarrowString(key, def);
}

int ProfileManager::GetInt(const std::string& key, int& value, int def)
{
    value = mGlobal->GetInt(key, def);
    return value;
}

bool ProfileManager::GetBool(const std::string& key, bool& value, bool def)
{
    value = mGlobal->GetBool(key, def);
    return value;
}

void ProfileManager::SetString(const std::string& key, const std::string& value)
{
    mGlobal->SetNarrowString(key, value);
}

void ProfileManager::SetInt(const std::string& key, int value)
{
    mGlobal->SetInt(key, value);
}

void ProfileManager::SetBool(const std::string& key, bool value)
{
    mGlobal->SetBool(key, value);
}

int ProfileManager::GetProfileCount() const
{
    return static_cast<int>(mProfiles.size());
}

bool ProfileManager::GetProfileName(int index, std::wstring& name) const
{
    if (index < 0 || index >= GetProfileCount())
        return false;
    name = mProfiles[static_cast<std::size_t>(index)].name;
    return true;
}

void ProfileManager::LoadProfileList()
{
    mProfiles.clear();
    for (int index = 0; index < kMaxProfiles; ++index) {
        std::wstring name;
        if (ReadProfileName(MakeProfileFileName(index), name) && !HasProfile(name))
            mProfiles.push_back(ProfileEntry{name, index});
    }
}

bool ProfileManager::ReadProfileName(const std::string& fileName, std::wstring& name) const
{
    std::wstring read;
    const ArchiveRead result = ReadArchive(UserFilePath(fileName), false, [&read](auto& ar) {
        ar >> boost::serialization::make_nvp("name", read);
    });
    if (result != ArchiveRead::Ok)
        return false;
    name = std::move(read);
    return true;
}

bool ProfileManager::GetLastProfileName(std::wstring& name) const
{
    const std::string path = mGlobal->GetNarrowString("CurrentProfilePath", std::string());
    return !path.empty() && ReadProfileName(path + kExtension, name);
}

void ProfileManager::RememberCurrentProfile()
{
    ProfileHost* host = GetProfileHost();
    const std::shared_ptr<PlayerProfile> current = host ? host->GetCurrentPlayerProfile() : nullptr;
    if (current)
        mGlobal->SetNarrowString("CurrentProfilePath", current->GetPath());
}

bool ProfileManager::LoadProfile(std::shared_ptr<PlayerProfile>& profile, const std::string& path)
{
    auto fresh = std::make_shared<PlayerProfile>();
    const std::string filePath = UserFilePath(path + kExtension);
    const ArchiveRead result = ReadArchive(filePath, true, [&fresh](auto& ar) {
        std::wstring name;
        ar >> boost::serialization::make_nvp("name", name);
        ar >> boost::serialization::make_nvp("profile", *fresh);
    });
    if (result == ArchiveRead::Damaged)
        Report("Profile file does not read and is left as it is: " + filePath);
    if (result != ArchiveRead::Ok)
        return false;
    fresh->mPath = path;
    profile = std::move(fresh);
    return true;
}

bool ProfileManager::LoadProfileByName(std::shared_ptr<PlayerProfile>& profile, const std::wstring& name)
{
    ProfileEntry entry;
    return FindProfile(name, entry) && LoadProfile(profile, MakeProfilePath(entry.index));
}

bool ProfileManager::SaveProfile(const std::shared_ptr<PlayerProfile>& profile)
{
    return profile && SaveProfileAs(profile, profile->mPath);
}

bool ProfileManager::SaveProfileAs(const std::shared_ptr<PlayerProfile>& profile, const std::string& path)
{
    if (!profile || path.empty())
        return false;
    std::wostringstream out;
    out.imbue(std::locale::classic());
    try {
        boost::archive::xml_woarchive ar(out);
        const std::wstring name = profile->m_Name;
        const PlayerProfile& record = *profile;
        ar << boost::serialization::make_nvp("name", name);
        ar << boost::serialization::make_nvp("profile", record);
    } catch (const std::exception& error) {
        Report("Saving profile " + path + " failed: " + error.what());
        return false;
    }
    const std::string file = UserFilePath(path + kExtension);
    std::string error;
    if (platform::WriteFileReplacing(file, Utf16ToUtf8(out.str(), true), &error))
        return true;
    Report("Saving profile " + file + " failed: " + error);
    return false;
}

bool ProfileManager::CreateProfile(const std::wstring& name)
{
    int index;
    if (!FindFreeIndex(index))
        return false;
    auto profile = std::make_shared<PlayerProfile>();
    profile->m_Name = name;
    profile->mPath = MakeProfilePath(index);
    if (!SaveProfile(profile)) {
        Report("Saving new profile failed. Filename: " + profile->mPath);
        return false;
    }
    LoadProfileList();
    return true;
}

bool ProfileManager::DeleteProfile(const std::wstring& name, const std::string& suffix)
{
    ProfileEntry entry;
    if (!FindProfile(name, entry))
        return false;
    const bool removed = RemoveUserFile(MakeProfileFileName(entry.index));
    const bool removedSave = RemoveUserFile(MakeProfilePath(entry.index) + suffix);
    LoadProfileList();
    return removed && removedSave;
}

bool ProfileManager::FindFreeIndex(int& index) const
{
    for (int candidate = 0; candidate < kMaxProfiles; ++candidate) {
        bool used = false;
        for (const ProfileEntry& entry : mProfiles)
            used = used || entry.index == candidate;
        const std::string path = MakeProfilePath(candidate);
        used = used || platform::FileExists(UserFilePath(path + kExtension))
            || platform::FileExists(UserFilePath(path + ".locsave"));
        if (!used) {
            index = candidate;
            return true;
        }
    }
    return false;
}

bool ProfileManager::HasProfile(const std::wstring& name) const
{
    ProfileEntry entry;
    return FindProfile(name, entry);
}

bool ProfileManager::FindProfile(const std::wstring& name, ProfileEntry& entry) const
{
    for (const ProfileEntry& candidate : mProfiles) {
        if (candidate.name == name) {
            entry = candidate;
            return true;
        }
    }
    return false;
}

std::string ProfileManager::MakeProfilePath(int index)
{
    return StrFormat("Profile_%02d", index + 1);
}

std::string ProfileManager::MakeProfileFileName(int index)
{
    return MakeProfilePath(index) + kExtension;
}

std::string ProfileManager::UserFilePath(const std::string& fileName) const
{
    if (mUserFolder.empty() || mUserFolder.back() == '/')
        return mUserFolder + fileName;
    return mUserFolder + '/' + fileName;
}

bool ProfileManager::RemoveUserFile(const std::string& fileName)
{
    const bool removed = platform::RemoveFileIfPresent(UserFilePath(fileName));
    if (!removed)
        Report("Could not delete " + UserFilePath(fileName));
    return removed;
}

} // namespace Brio
