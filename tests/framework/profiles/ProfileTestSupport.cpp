/*
 * Implements the fixture's folder handling: SetUp prepares a temporary folder, the file helpers
 * work on names relative to it, and the profile helpers go through a ProfileManager.
 */
#include "ProfileTestSupport.h"

#include "game/LocationList.h"

#include <boost/serialization/export.hpp>

#include <cstdlib>
#include <filesystem>

BOOST_CLASS_EXPORT_IMPLEMENT(BrioTest::BrokenTrophy)

namespace BrioTest {

void ProfileFolderTest::SetUp()
{
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a folder.
    ASSERT_FALSE(mTemp.Path().empty());
    mFolder = mTemp.Path("");
    // PathOf joins by plain concatenation and relies on this slash.
    mFolder += "/";
    Brio::SetLocationClassNames(Brio::kLocationClassNames);
}

void ProfileFolderTest::TearDown()
{
    Brio::SetProfileHost(nullptr);
}

bool ProfileFolderTest::Exists(const std::string& fileName) const
{
    return std::filesystem::exists(PathOf(fileName));
}

std::string ProfileFolderTest::ReadBytes(const std::string& fileName) const
{
    return ReadWhole(PathOf(fileName));
}

void ProfileFolderTest::WriteBytes(const std::string& fileName, const std::string& bytes) const
{
    WriteWhole(PathOf(fileName), bytes);
}

std::vector<std::string> ProfileFolderTest::FolderContents() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so sorting makes two listings comparable.
    std::sort(names.begin(), names.end());
    return names;
}

void ProfileFolderTest::WriteProfileFile(int index, const std::wstring& name) const
{
    Brio::ProfileManager writer(mFolder);
    auto profile = std::make_shared<Brio::PlayerProfile>();
    profile->m_Name = name;
    ASSERT_TRUE(writer.SaveProfileAs(profile, Brio::ProfileManager::MakeProfilePath(index)));
}

std::vector<std::wstring> ProfileFolderTest::ListedNames(const Brio::ProfileManager& manager) const
{
    std::vector<std::wstring> names;
    std::wstring name;
    // The first refused index ends the list.
    for (int i = 0; manager.GetProfileName(i, name); ++i)
        names.push_back(name);
    return names;
}

} // namespace BrioTest
