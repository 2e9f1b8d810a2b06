// Player profiles and the global settings: the input is written as the global profile
// "globalcfg.xml" and as the first player profile, then read as the manager reads them at
// start-up (the list of names, the settings) and as a player's profile is loaded. The seed
// profile holds the game's nineteen trophies, some counting, earned or failed, beside the
// tests' counting trophy.
#include "FuzzSupport.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/profiles/ProfileManager.h"
#include "game/trophies/TrophyTable.h"
#include "game/trophies/Trophies.h"
#include "support/CountingTrophy.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>

namespace {

std::string UserFolder()
{
    const std::string folder = BrioFuzz::ScratchFolder() + "user/";
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace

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
            // The game's trophies in their three states, and a trophy of the tests' own class.
            Brio::TrophyTable(profile);
            Brio::sLevelInfo pairs;
            pairs.sName = "TwoMatchingMinigame";
            Brio::sLevelInfo sliders;
            sliders.sName = "SlidersMinigame";
            for (const auto& trophy : profile->mTrophies) {
                trophy->OnStageSolved(pairs);
                trophy->OnObservableFound(pairs);
                trophy->OnMinigameSolved(sliders);
            }
            profile->mTrophies[4]->OnGameRestarted(sliders);
            for (int i = 0; i < 7; ++i)
                profile->mTrophies[0]->OnObservableFound(pairs);
            profile->AddTrophy(std::make_shared<BrioTest::CountingTrophy>(30, 4));
            manager.SaveProfile(profile);
        }
    }
    const std::string profile = BrioTest::ReadWhole(folder + Brio::ProfileManager::MakeProfileFileName(0));
    const auto with = [&profile](const std::string& from, const std::string& to) {
        std::string text = profile;
        const std::size_t at = text.find(from);
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    return {
        {"globalcfg", BrioTest::ReadWhole(folder + "globalcfg.xml")},
        {"profile", profile},
        {"loudMusic", with("<mfMusicVolume>1<", "<mfMusicVolume>3.4e38<")},
        {"mostPoints", with("<miPoints>120<", "<miPoints>2147483647<")},
        {"bareProfileTag", with("<profile class_id=\"0\" tracking_level=\"0\" version=\"0\">", "<profile>")},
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
    // A profile read holds volumes and points the game can use as they are.
    if (manager.LoadProfile(profile, Brio::ProfileManager::MakeProfilePath(0)) &&
        (!(profile->mfMusicVolume >= 0.0f && profile->mfMusicVolume <= 1.0f) ||
         !(profile->mfSoundVolume >= 0.0f && profile->mfSoundVolume <= 1.0f) || profile->miPoints > 1000000000 ||
         profile->miPoints < -1000000000))
        std::abort();
    return 0;
}
