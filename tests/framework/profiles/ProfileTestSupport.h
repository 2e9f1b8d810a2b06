#pragma once
// A broken trophy, a profile host and the profile-folder fixture the profile tests share.

#include "framework/profiles/BoundedXmlWIArchive.h"
#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/nvp.hpp>

#include "framework/profiles/PlayerProfile.h"
#include "framework/profiles/ProfileHost.h"
#include "framework/profiles/ProfileManager.h"
#include "support/StatsRecording.h"
#include "support/CountingTrophy.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace BrioTest {

// A trophy whose archive write breaks off with an error.
class BrokenTrophy : public Brio::Trophy {
public:
    int GetID() const override { return 99; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int)
    {
        ar& boost::serialization::make_nvp("Trophy", boost::serialization::base_object<Brio::Trophy>(*this));
        throw std::runtime_error("trophy write failed");
    }
};

// The game's side: a current profile, the manager and a record of the saves asked for.
class FakeHost : public Brio::ProfileHost {
public:
    std::shared_ptr<Brio::PlayerProfile> GetCurrentPlayerProfile() override { return current; }
    bool SaveCurrentProfile() override
    {
        ++saves;
        manager->SaveCurrentProfile();
        return current && manager->SaveProfile(current);
    }
    std::shared_ptr<Brio::ProfileManager> GetProfileManager() override { return manager; }

    std::shared_ptr<Brio::PlayerProfile> current;
    std::shared_ptr<Brio::ProfileManager> manager;
    int saves = 0;
};

// A fresh per-user folder for each test, removed afterwards.
class ProfileFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string PathOf(const std::string& fileName) const { return mFolder + fileName; }
    bool Exists(const std::string& fileName) const;
    std::string ReadBytes(const std::string& fileName) const;
    void WriteBytes(const std::string& fileName, const std::string& bytes) const;
    std::vector<std::string> FolderContents() const;
    // Writes a player profile of the given name straight into Profile_NN.xml.
    void WriteProfileFile(int index, const std::wstring& name) const;
    std::vector<std::wstring> ListedNames(const Brio::ProfileManager& manager) const;

    TempFolder mTemp;
    std::string mFolder; // ends with "/"
};

} // namespace BrioTest

BOOST_CLASS_EXPORT_KEY2(BrioTest::BrokenTrophy, "BrokenTrophy")
