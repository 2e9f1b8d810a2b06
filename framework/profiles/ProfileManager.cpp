/*
 * Keeps the global settings in memory and maps player names to numbered XML files in the user
 * folder. Reads pass through ReadArchiveFile, which limits the size, and ReadProfileArchive, which
 * decodes and parses. Writes end in SaveProfileAs, which builds the whole archive in memory before
 * it replaces a file. mProfiles is a cached list of names and slots, so LoadProfileList has to run
 * after profile files change, as it does in CreateProfile and DeleteProfile. A damaged settings
 * file that cannot be renamed makes SaveCurrentProfile refuse from then on.
 */
#include "framework/profiles/ProfileManager.h"

#include "framework/core/DataText.h"
#include "framework/core/StringUtils.h"
#include "framework/core/WideText.h"

#include "framework/profiles/BoundedXmlWIArchive.h"
#include "framework/profiles/ProfileHost.h"
#include "platform/Files.h"

#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>

#include <cstdio>
#include <exception>
#include <locale>
#include <sstream>
#include <utility>

namespace Brio {

namespace {

const char kGlobalPath[] = "globalcfg";
const char kExtension[] = ".xml";
// Far beyond any profile (a few kilobytes); a larger file is not one.
constexpr std::size_t kMaxProfileFileBytes = 4u << 20;

void Report(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
}

// The text ends with the archive's closing tag (white space after it aside).
bool EndsWithClosingTag(const std::wstring& text)
{
    static const std::wstring kClosing = L"</boost_serialization>";
    const std::size_t end = text.find_last_not_of(L" \t\r\n");
    // The size test comes before the subtraction, which would wrap around for text shorter than
    // the tag.
    return end != std::wstring::npos && end + 1 >= kClosing.size() &&
           text.compare(end + 1 - kClosing.size(), kClosing.size(), kClosing) == 0;
}

// Where a damaged settings file is set aside: "globalcfg.damaged.xml", then
// "globalcfg.damaged-2.xml" and so on when that name is taken.
constexpr int kMaxSetAsideNames = 100;

std::string SetAsideName(int attempt)
{
    return std::string(kGlobalPath)
           + (attempt == 1 ? std::string(".damaged") : StrFormat(".damaged-%d", attempt))
           + kExtension;
}

} // namespace

// With a null profile only the name is read, which is enough for the list, and the test for a
// complete file is left out. name is set only on success, but a failed read may leave the profile
// partly filled.
bool ReadProfileArchive(const std::string& bytes, std::wstring& name, PlayerProfile* profile,
                        std::string* why)
{
    const auto fail = [why](const std::string& cause) {
        if (why)
            *why = cause;
        return false;
    };
    std::wstring text;
    if (!Utf8ToUtf16Strict(bytes, text))
        return fail("not UTF-8 text");
    // A file cut short is refused before anything of it is parsed.
    if (profile && !EndsWithClosingTag(text))
        return fail("the file ends before the archive does");
    // Boost archives report malformed input by throwing; the exception is turned into a false
    // result and its text goes to why.
    try {
        BoundedXmlWIArchive ar(text);
        std::wstring read;
        ar >> boost::serialization::make_nvp("name", read);
        if (profile) {
            ar >> boost::serialization::make_nvp("profile", *profile);
            ar.Finish();
        }
        name = std::move(read);
        return true;
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}

ProfileManager::ArchiveRead ProfileManager::ReadArchiveFile(const std::string& filePath,
                                                            std::wstring& name,
                                                            PlayerProfile* profile,
                                                            std::string& why) const
{
    std::string bytes;
    std::string error;
    switch (platform::ReadWholeFile(filePath, bytes, kMaxProfileFileBytes, &error)) {
    // Missing is kept apart from Damaged because the constructor simply keeps its defaults for the
    // first but sets the file aside for the second.
    case platform::ReadResult::Missing:
        why = "no such file";
        return ArchiveRead::Missing;
    case platform::ReadResult::TooLarge:
        why = "the file is longer than " + GroupedCount(kMaxProfileFileBytes) + " bytes, which no profile is";
        return ArchiveRead::Damaged;
    case platform::ReadResult::Failed:
        // A file that exists but cannot be read counts as damaged, so the constructor does not
        // treat it as a first start.
        why = "the file cannot be read: " + error;
        return ArchiveRead::Damaged;
    case platform::ReadResult::Ok:
        break;
    }
    if (!ReadProfileArchive(bytes, name, profile, &why))
        return ArchiveRead::Damaged;
    // Values out of range do not fail the read; each one load replaced is reported here with the
    // file it came from.
    if (profile)
        for (const std::string& note : profile->GetReadNotes())
            Report("Profile file " + DataText(filePath) + ": " + note);
    return ArchiveRead::Ok;
}

ProfileManager::ProfileManager(std::string userFolder, bool keepsFiles)
    : mUserFolder(std::move(userFolder)), mKeepsFiles(keepsFiles)
{
    // The defaults are built first, so mGlobal is set whatever happens to the file below.
    mGlobal = std::make_shared<PlayerProfile>();
    mGlobal->m_Name = L"Global Configuration Profile";
    mGlobal->mPath = kGlobalPath;
    if (!mKeepsFiles)
        return;
    LoadProfileList();
    const std::string filePath = UserFilePath(kGlobalPath + std::string(kExtension));
    // Read into a separate object, so a file that fails half way leaves the defaults in mGlobal
    // untouched.
    auto global = std::make_shared<PlayerProfile>();
    std::wstring name;
    std::string why;
    const ArchiveRead result = ReadArchiveFile(filePath, name, global.get(), why);
    if (result == ArchiveRead::Ok) {
        // The path is not part of the archive, and without it SaveProfile would refuse the
        // settings.
        global->mPath = kGlobalPath;
        mGlobal = std::move(global);
    } else if (result == ArchiveRead::Damaged) {
        SetAsideDamagedSettings(filePath, why);
    }
}

void ProfileManager::SetAsideDamagedSettings(const std::string& filePath, const std::string& why)
{
    for (int attempt = 1; attempt <= kMaxSetAsideNames; ++attempt) {
        const std::string aside = UserFilePath(SetAsideName(attempt));
        // The rename does not overwrite, so files set aside earlier are kept and the next name is
        // tried.
        switch (platform::RenameNoReplace(filePath, aside)) {
        case platform::RenameResult::Taken:
            continue;
        case platform::RenameResult::Failed:
            // This leaves only the switch; the break after the switch ends the loop, so a failed
            // rename is not tried again under other names.
            break;
        case platform::RenameResult::Ok:
            // mGlobal still holds the defaults here, and they are written at once under the name
            // that has just become free.
            if (SaveProfile(mGlobal)) {
                Report("Settings file " + filePath + " does not read (" + why
                       + "); it was renamed to " + aside + " and fresh settings were written");
            } else {
                Report("Settings file " + filePath + " does not read (" + why
                       + "); it was renamed to " + aside + "; fresh settings could not be written");
            }
            return;
        }
        break;
    }
    // Reached when the rename failed or all hundred names were taken. The flag keeps
    // SaveCurrentProfile from overwriting the file that is still in place.
    mGlobalFileDamaged = true;
    Report("Settings file " + filePath + " does not read (" + why
           + ") and could not be renamed; it is kept as it is and settings are not saved");
}

bool ProfileManager::SaveCurrentProfile()
{
    if (!mKeepsFiles)
        return false;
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
    // value is set in either case, to def when the key is absent or its text is not an int, and is
    // returned as well.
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

std::string ProfileManager::GetSettingsFilePath() const
{
    return UserFilePath(kGlobalPath + std::string(kExtension));
}

int ProfileManager::GetProfileCount() const
{
    return static_cast<int>(mProfiles.size());
}

bool ProfileManager::GetProfileName(int index, std::wstring& name) const
{
    // The index is a position in the list, not a file number: if Profile_02 is absent, position 1
    // may be Profile_03.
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
        // HasProfile sees the entries added so far, so when two files hold the same name the lower
        // slot is listed and the other left out.
        if (ReadProfileName(MakeProfileFileName(index), name) && !HasProfile(name))
            mProfiles.push_back(ProfileEntry{name, index});
    }
}

bool ProfileManager::ReadProfileName(const std::string& fileName, std::wstring& name) const
{
    std::string why;
    // The cause is dropped, so empty and damaged slots are passed over in silence while the list
    // is built.
    return ReadArchiveFile(UserFilePath(fileName), name, nullptr, why) == ArchiveRead::Ok;
}

bool ProfileManager::GetLastProfileName(std::wstring& name) const
{
    // The value is the path stored by RememberCurrentProfile. The name is read from the file
    // itself, so a file that is gone or damaged gives false.
    const std::string path = mGlobal->GetNarrowString("CurrentProfilePath", std::string());
    return !path.empty() && ReadProfileName(path + kExtension, name);
}

void ProfileManager::RememberCurrentProfile()
{
    ProfileHost* host = GetProfileHost();
    const std::shared_ptr<PlayerProfile> current = host ? host->GetCurrentPlayerProfile() : nullptr;
    // This changes the settings in memory only; a later SaveCurrentProfile puts it in the file.
    // With no current profile the earlier value stays.
    if (current)
        mGlobal->SetNarrowString("CurrentProfilePath", current->GetPath());
}

bool ProfileManager::LoadProfile(std::shared_ptr<PlayerProfile>& profile, const std::string& path)
{
    // The caller's profile is replaced only after a full read; on failure it still points at what
    // it had.
    auto fresh = std::make_shared<PlayerProfile>();
    const std::string filePath = UserFilePath(path + kExtension);
    std::wstring name;
    std::string why;
    const ArchiveRead result = ReadArchiveFile(filePath, name, fresh.get(), why);
    // A missing file returns false without a message; only a damaged one is reported.
    if (result == ArchiveRead::Damaged)
        Report("Profile file does not read (" + why + ") and is left as it is: " + filePath);
    if (result != ArchiveRead::Ok)
        return false;
    // Set by hand because the archive does not hold it, and SaveProfile takes its file name from
    // it.
    fresh->mPath = path;
    profile = std::move(fresh);
    return true;
}

bool ProfileManager::LoadProfileByName(std::shared_ptr<PlayerProfile>& profile, const std::wstring& name)
{
    ProfileEntry entry;
    // The name is looked up in the cached list, so a file added since the last LoadProfileList is
    // not found.
    return FindProfile(name, entry) && LoadProfile(profile, MakeProfilePath(entry.index));
}

bool ProfileManager::SaveProfile(const std::shared_ptr<PlayerProfile>& profile, std::string* why)
{
    if (profile)
        return SaveProfileAs(profile, profile->mPath, why);
    if (why)
        *why = "there is no profile";
    return false;
}

bool ProfileManager::SaveProfileAs(const std::shared_ptr<PlayerProfile>& profile, const std::string& path,
                                   std::string* why)
{
    const auto fail = [why](const std::string& cause) {
        if (why)
            *why = cause;
        return false;
    };
    if (!profile)
        return fail("there is no profile");
    if (path.empty())
        return fail("the profile has no file");
    std::wostringstream out;
    // The classic locale keeps digit grouping and decimal commas of a global locale out of the
    // numbers.
    out.imbue(std::locale::classic());
    try {
        // The archive writes its closing tag when it is destroyed. It has to go out of scope
        // before out.str() is taken, or ReadProfileArchive would refuse the file as cut short.
        boost::archive::xml_woarchive ar(out);
        const std::wstring name = profile->m_Name;
        const PlayerProfile& record = *profile;
        // The name goes ahead of the record so that a list of names can be built without parsing
        // the rest.
        ar << boost::serialization::make_nvp("name", name);
        ar << boost::serialization::make_nvp("profile", record);
    } catch (const std::exception& error) {
        Report("Saving profile " + path + " failed: " + error.what());
        return fail(std::string("its contents could not be written: ") + error.what());
    }
    const std::string file = UserFilePath(path + kExtension);
    std::string error;
    // The disk is touched only now, so an exception while the archive was being built leaves the
    // old file as it was.
    if (platform::WriteFileReplacing(file, Utf16ToUtf8(out.str(), true), &error))
        return true;
    Report("Saving profile " + file + " failed: " + error);
    return fail(error.empty() ? "cannot write " + file : error);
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
    // The list is read again from the files, so the new entry appears in slot order and not at the
    // end.
    LoadProfileList();
    return true;
}

bool ProfileManager::DeleteProfile(const std::wstring& name, const std::string& suffix)
{
    ProfileEntry entry;
    if (!FindProfile(name, entry))
        return false;
    // Both deletions are tried even if the first fails, and a file that is already absent counts
    // as deleted.
    const bool removed = RemoveUserFile(MakeProfileFileName(entry.index));
    const bool removedSave = RemoveUserFile(MakeProfilePath(entry.index) + suffix);
    // Refreshed even after a failure, because one of the two files may be gone.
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
        // The list alone is not enough: a damaged file is not listed, yet a new profile must not
        // overwrite it. A leftover .locsave also blocks the slot, or it would pass to the new
        // player.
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
    // Slots count from 0 and file names from 1, so 0 gives Profile_01 and 9 gives Profile_10.
    return StrFormat("Profile_%02d", index + 1);
}

std::string ProfileManager::MakeProfileFileName(int index)
{
    return MakeProfilePath(index) + kExtension;
}

std::string ProfileManager::UserFilePath(const std::string& fileName) const
{
    // An empty folder leaves the name relative to the working folder, where adding a slash would
    // point it at the root.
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
