// Player profiles and the global settings: the input is written as the global profile
// "globalcfg.xml" and as the first player profile, then read as the manager reads them at
// start-up (the list of names, the settings) and as a player's profile is loaded.
#include "FuzzSupport.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/profiles/ProfileManager.h"

#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/nvp.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// A trophy with a counter, so that the seeds hold a trophy of a registered class.
class CountingTrophy : public Brio::Trophy {
public:
    CountingTrophy() = default;
    explicit CountingTrophy(int count) : mCount(count) {}
    int GetID() const override { return 3; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int)
    {
        ar& boost::serialization::make_nvp("Trophy", boost::serialization::base_object<Brio::Trophy>(*this));
        ar& boost::serialization::make_nvp("count", mCount);
    }

    int mCount = 0;
};

std::string UserFolder()
{
    const std::string folder = BrioFuzz::ScratchFolder() + "user/";
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace

BOOST_CLASS_EXPORT_KEY2(CountingTrophy, "CountingTrophy")
BOOST_CLASS_EXPORT_IMPLEMENT(CountingTrophy)

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    const std::string folder = UserFolder();
    {
        Brio::ProfileManager manager(folder);
        manager.SetString("CurrentProfilePath", "Profile_01");
        manager.SetInt("Volume", 70);
        manager.SetBool("Fullscreen", false);
        manager.SaveCurrentProfile();
        manager.CreateProfile(L"Anna \u00c5sa");
        std::shared_ptr<Brio::PlayerProfile> profile;
        if (manager.LoadProfileByName(profile, L"Anna \u00c5sa")) {
            profile->SetFloat("time", 1.5f);
            profile->SetString("note", L"<&>");
            profile->miPoints = 120;
            profile->AddCompletedGame("Mahjong");
            profile->AddTrophy(std::make_shared<CountingTrophy>(4));
            manager.SaveProfile(profile);
        }
    }
    const auto read = [&](const std::string& name) {
        std::ifstream in(folder + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    return {
        {"globalcfg", read("globalcfg.xml")},
        {"profile", read(Brio::ProfileManager::MakeProfileFileName(0))},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = UserFolder();
    BrioFuzz::WriteScratchFile("user/globalcfg.xml", data, size);
    BrioFuzz::WriteScratchFile("user/" + Brio::ProfileManager::MakeProfileFileName(0), data, size);
    Brio::ProfileManager manager(folder);
    std::string text;
    manager.GetString("CurrentProfilePath", text, "");
    std::wstring name;
    manager.GetLastProfileName(name);
    std::shared_ptr<Brio::PlayerProfile> profile;
    manager.LoadProfile(profile, Brio::ProfileManager::MakeProfilePath(0));
    return 0;
}
