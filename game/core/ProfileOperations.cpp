/*
 * Holds the program's current player profile in one shared slot that the functions here read and
 * SetCurrentPlayerProfile replaces. Selecting a profile loads it through the profile manager, runs
 * the completion callback on it and then installs it, which refreshes the notebook and passes the
 * profile's settings to the application. Saving goes the other way: the application's settings are
 * copied into the profile, the manager writes it, and the notebook reloads. The reporting
 * functions forward to the current profile or its statistics collector and do nothing when there
 * is none.
 */
#include "game/core/ProfileOperations.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/ProgramState.h"
#include "framework/core/System.h"
#include "framework/input/InputManager.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/profiles/ProfileHost.h"
#include "framework/profiles/ProfileManager.h"
#include "game/core/GameServices.h"
#include "game/core/GamesBase.h"
#include "game/core/NotebookInfo.h"

namespace Brio {

namespace {

// A function-local static is built on first use, so the reset object below and code in other
// translation units can reach it whatever the order of static initialisation. The returned
// reference is the slot itself, so assigning to it changes the current profile.
std::shared_ptr<PlayerProfile>& Current()
{
    static std::shared_ptr<PlayerProfile> current;
    return current;
}

std::function<void(const std::shared_ptr<PlayerProfile>&)>& Completion()
{
    static std::function<void(const std::shared_ptr<PlayerProfile>&)> complete;
    return complete;
}

// What the profiles see of the game: its current profile and its way of saving it.
class GameProfileHost : public ProfileHost {
public:
    std::shared_ptr<PlayerProfile> GetCurrentPlayerProfile() override { return Current(); }
    bool SaveCurrentProfile() override { return Brio::SaveCurrentProfile(); }
    std::shared_ptr<ProfileManager> GetProfileManager() override { return System::GetProfileManager(); }
};

// A new program has no player until it reads or makes one.
const ProgramStateReset gCurrentProfileReset([] { Current().reset(); });

// Null while there is no application or the application has no notebook, so callers test the
// result each time.
NotebookInfo* Notebook()
{
    IGameApp* app = GetGameApp();
    return app ? app->GetNotebookInfo() : nullptr;
}

} // namespace

std::shared_ptr<PlayerProfile> GetCurrentPlayerProfile()
{
    return Current();
}

void SetCurrentPlayerProfile(std::shared_ptr<PlayerProfile> profile)
{
    // The host is registered by address, so it is static and outlives this call. Setting it again
    // on each change of profile is harmless because it is the same object.
    static GameProfileHost host;
    SetProfileHost(&host);
    Current() = std::move(profile);
    GamesBase::TrophyNotices().clear();
    // Runs after the slot is filled, because the notebook reads its flags and notes from whichever
    // profile is current at that moment.
    if (NotebookInfo* notebook = Notebook())
        notebook->ReloadFromProfile();
    const std::shared_ptr<PlayerProfile>& current = Current();
    IGameApp* app = GetGameApp();
    if (current && app) {
        app->SetMusicVolume(current->GetMusicVolume());
        app->SetSfxVolume(current->GetSoundVolume());
        app->SetCustomCursors(current->GetCustomCursor());
    }
}

bool SaveCurrentProfile(std::string* why)
{
    const std::shared_ptr<ProfileManager> manager = System::GetProfileManager();
    if (manager)
        manager->SaveCurrentProfile();
    const std::shared_ptr<PlayerProfile> profile = Current();
    IGameApp* app = GetGameApp();
    // The settings go into the profile before SaveProfile below; copied later, they would miss the
    // file until the next save.
    if (profile && app) {
        profile->SetMusicVolume(app->GetMusicVolume());
        profile->SetSoundVolume(app->GetSfxVolume());
        profile->SetCustomCursor(app->GetCustomCursors());
    }
    if (profile && gApp)
        profile->mbFullscreen = !gApp->IsWindowed();
    // The tests stop at the first failure, so why reaches only SaveProfile and stays untouched
    // when the profile or the manager is absent. A failed write also leaves the notebook as it
    // was.
    if (!profile || !manager || !manager->SaveProfile(profile, why))
        return false;
    if (NotebookInfo* notebook = Notebook())
        notebook->ReloadFromProfile();
    return true;
}

bool SelectPlayerProfile(const std::wstring& name)
{
    const std::shared_ptr<ProfileManager> manager = System::GetProfileManager();
    std::shared_ptr<PlayerProfile> profile;
    if (!manager || !manager->LoadProfileByName(profile, name))
        return false;
    // Completion runs while the old profile is still current; the new one is installed only
    // afterwards, so the notebook reload and the settings hand-over see it completed. A failed
    // load returned earlier and kept the old profile.
    if (Completion() && profile)
        Completion()(profile);
    SetCurrentPlayerProfile(std::move(profile));
    return true;
}

void SetProfileCompletion(std::function<void(const std::shared_ptr<PlayerProfile>&)> complete)
{
    Completion() = std::move(complete);
}

bool CreatePlayerProfile(const std::wstring& name)
{
    const std::shared_ptr<ProfileManager> manager = System::GetProfileManager();
    // Each step runs only if the one before it succeeded, so a name the manager refuses leaves the
    // current profile in place.
    return manager && manager->CreateProfile(name) && SelectPlayerProfile(name);
}

void ClearGlobalGameQueue()
{
    GamesBase::TrophyNotices().clear();
}

void AddCompletedGame(const std::string& name)
{
    if (const std::shared_ptr<PlayerProfile>& profile = Current())
        profile->AddCompletedGame(name);
}

bool IsGameCompleted(const std::string& name)
{
    const std::shared_ptr<PlayerProfile>& profile = Current();
    return profile && profile->IsGameCompleted(name);
}

std::vector<std::shared_ptr<Trophy>>& GetProfileTrophies()
{
    static std::vector<std::shared_ptr<Trophy>> none;
    const std::shared_ptr<PlayerProfile>& profile = Current();
    if (!profile) {
        // Callers get a modifiable reference and may have added to this shared list, so it is
        // emptied before being handed out again.
        none.clear();
        return none;
    }
    return profile->mTrophies;
}

std::shared_ptr<GameStatsCollector> GetStatsCollector()
{
    const std::shared_ptr<PlayerProfile>& profile = Current();
    return profile ? profile->GetStatsCollector() : nullptr;
}

void ReportMove(bool correct)
{
    if (const std::shared_ptr<GameStatsCollector> stats = GetStatsCollector())
        stats->OnMove(correct);
}

void ReportMinigameSolved(bool solved)
{
    if (const std::shared_ptr<GameStatsCollector> stats = GetStatsCollector())
        stats->StageResult(solved);
}

void ReportMinigameLeft(int /*unused*/)
{
    if (const std::shared_ptr<GameStatsCollector> stats = GetStatsCollector())
        stats->StageStarted();
}

void ReportMinigameFinished(bool solved)
{
    if (const std::shared_ptr<GameStatsCollector> stats = GetStatsCollector())
        stats->MinigameResult(solved);
}

BrioVector2 GetCursorPosition()
{
    const std::shared_ptr<InputManager> input = System::GetInputManager();
    return input ? input->GetMousePosition() : BrioVector2();
}

} // namespace Brio
