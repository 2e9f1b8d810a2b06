// Points, statistics reports and the profile operations over the current player.
#include "CoreTestSupport.h"

#include "framework/profiles/PlayerProfile.h"
#include "game/core/NotebookInfo.h"
#include "game/core/ProfileOperations.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace BrioTest;
using Brio::GamesBase;

// These tests drive the free functions that act on the current player, plus the statistics and
// location-save calls that depend on that player. The fixture supplies Anna as the current
// profile; a test calls an operation and then reads the effect back from the profile, the
// application's log, the profile manager or the files in the test's folder. Log entries are
// compared as whole lists, so a missing, extra or reordered entry fails. Several tests then take
// the current profile or the profile manager away and expect the same calls to answer false, null
// or empty.
TEST_F(CoreTest, PointsGoToTheProfileAndTheHud)
{
    TestScreen screen;
    screen.AddPoints(30);
    screen.AddPoints(-5);
    // 30 - 5 = 25: a negative amount is taken off the points rather than refused.
    EXPECT_EQ(player->miPoints, 25);
    screen.SetPoints(100);
    EXPECT_EQ(player->miPoints, 100);
    // The HUD is told the change (-5), not the new total (25); only SetPoints passes a total.
    EXPECT_EQ(EntriesOf(app.log, "hud."),
              (GameLog{"hud.AddPoints 30", "hud.AddPoints -5", "hud.SetPoints 100"}));

    // With no spawner set the points still have to reach the profile: 100 + 7 = 107.
    Brio::SetMenuSpawner(nullptr);
    TestScreen withoutHud;
    withoutHud.AddPoints(7);
    EXPECT_EQ(player->miPoints, 107);

    Brio::SetCurrentPlayerProfile(nullptr);
    screen.AddPoints(1);  // nothing to add to
    // The fixture's own pointer keeps the player readable after it stops being the current one.
    EXPECT_EQ(player->miPoints, 107);
}

TEST_F(CoreTest, StatisticsReportsReachTheCurrentProfilesCollector)
{
    TestScreen screen;
    ASSERT_EQ(Brio::GetStatsCollector(), player->GetStatsCollector());
    // The reports do not name a screen, so the game attached here is the one the expected entries
    // end with; it has to be attached before the first report.
    Brio::GetStatsCollector()->AttachGame(&screen);
    struct Case {
        std::function<void()> report;
        const char* event;
    };
    // The order counts: the hidden-objects row comes last, and its stage 1 and 12.5 seconds are
    // read back from the last record below.
    const Case cases[] = {
        {[] { Brio::ReportMove(true); }, "stats.OnCorrectMove TestScreen"},
        {[] { Brio::ReportMove(false); }, "stats.OnIncorrectMove TestScreen"},
        {[] { Brio::ReportMinigameSolved(false); }, "stats.OnStageFailed TestScreen"},
        {[] { Brio::ReportMinigameSolved(true); }, "stats.OnStageSolved TestScreen"},
        {[] { Brio::ReportMinigameLeft(); }, "stats.OnStageStarted TestScreen"},
        {[] { Brio::ReportMinigameFinished(true); }, "stats.OnMinigameSolved TestScreen"},
        {[] { Brio::ReportMinigameFinished(false); }, "stats.OnMinigameFailed TestScreen"},
        {[&screen] { screen.ReportFinished(false); }, "stats.OnGameFinished TestScreen"},
        {[&screen] { screen.ReportHiddenObjectsTime(1, 12.5f); }, "stats.OnHiddenListCompleted TestScreen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Clearing before each report makes the comparison prove that it wrote exactly one entry.
        app.log.clear();
        c.report();
        EXPECT_EQ(app.log, GameLog{c.event});
    }
    const Brio::sLevelInfo& record = *app.stats->records.back();
    EXPECT_EQ(record.iGameId, screen.GetGameId());
    EXPECT_TRUE(record.bUnsolved);
    EXPECT_FLOAT_EQ(record.fHiddenListTime, 12.5f);
    EXPECT_EQ(record.iStage, 1);

    Brio::SetCurrentPlayerProfile(nullptr);
    EXPECT_EQ(Brio::GetStatsCollector(), nullptr);
    app.log.clear();
    // The same reports run again without a collector, including the two made through the screen,
    // which is still alive, and must leave no entry.
    for (const Case& c : cases)
        c.report();
    EXPECT_TRUE(app.log.empty());
}

TEST_F(CoreTest, CompletedGamesAndTrophiesOfTheCurrentProfile)
{
    EXPECT_FALSE(Brio::IsGameCompleted("HOTutorial"));
    Brio::AddCompletedGame("HOTutorial");
    EXPECT_TRUE(Brio::IsGameCompleted("HOTutorial"));
    // Comparing addresses shows that the caller gets the profile's own container, not a copy of
    // it.
    EXPECT_EQ(&Brio::GetProfileTrophies(), &player->mTrophies);

    Brio::SetCurrentPlayerProfile(nullptr);
    // Completion belongs to the profile: the game recorded above does not count once no profile is
    // current.
    EXPECT_FALSE(Brio::IsGameCompleted("HOTutorial"));
    Brio::AddCompletedGame("Other");
    EXPECT_TRUE(Brio::GetProfileTrophies().empty());
}

TEST_F(CoreTest, TheCurrentProfileAndTheApplicationShareTheirSettings)
{
    player->SetMusicVolume(0.25f);
    player->SetSoundVolume(0.75f);
    player->SetCustomCursor(false);
    // The player is current already, but setting it again is the step after which the application
    // must hold its three settings.
    Brio::SetCurrentPlayerProfile(player);
    EXPECT_FLOAT_EQ(app.musicVolume, 0.25f);
    EXPECT_FLOAT_EQ(app.sfxVolume, 0.75f);
    EXPECT_FALSE(app.customCursors);

    // Now the other direction: these values are changed in the application only, and the save has
    // to carry them into the profile.
    app.musicVolume = 0.1f;
    app.customCursors = true;
    Brio::NotebookInfo notebook;
    const char* const regions[] = {"1"};
    const char* const locations[] = {"A"};
    notebook.AddRegions(regions, 1);
    notebook.AddLocations("1", locations, 1);
    app.notebook = &notebook;
    // The key ends in the location's name, \"A\". The flag is set on the profile alone; the
    // notebook is checked after the save.
    player->SetBool("NOTEBOOK_LOC_DISCOV_A", true);
    ASSERT_TRUE(Brio::SaveCurrentProfile());
    EXPECT_TRUE(notebook.GetLocations()[0].discovered) << "the notebook re-reads the saved profile";

    std::shared_ptr<Brio::PlayerProfile> stored;
    // The profile is loaded into a separate object, so the checks read what was stored and not the
    // player in memory.
    ASSERT_TRUE(profiles->LoadProfileByName(stored, L"Anna"));
    EXPECT_FLOAT_EQ(stored->GetMusicVolume(), 0.1f);
    EXPECT_TRUE(stored->GetCustomCursor());

    // A save that cannot be written answers false and leaves the notebook alone.
    player->SetBool("NOTEBOOK_LOC_DISCOV_A", false);
    // A directory under the temporary file's name keeps the save from writing there.
    std::filesystem::create_directory(folder.Path() + "/" + player->GetPath() + ".xml.tmp");
    EXPECT_FALSE(Brio::SaveCurrentProfile());
    // The profile now says false, so a notebook that had re-read it would no longer show the
    // location as discovered.
    EXPECT_TRUE(notebook.GetLocations()[0].discovered);
}

TEST_F(CoreTest, SelectingAndCreatingProfiles)
{
    EXPECT_FALSE(Brio::SelectPlayerProfile(L"Nobody"));
    // A failed selection must not disturb the current player.
    EXPECT_EQ(Brio::GetCurrentPlayerProfile(), player);
    // Creating a profile also makes it the current one; Anna has to be selected again afterwards.
    ASSERT_TRUE(Brio::CreatePlayerProfile(L"Ben"));
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->m_Name, L"Ben");
    ASSERT_TRUE(Brio::SelectPlayerProfile(L"Anna"));
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->m_Name, L"Anna");

    system->mProfileManager.reset();
    EXPECT_FALSE(Brio::SelectPlayerProfile(L"Ben"));
    EXPECT_FALSE(Brio::CreatePlayerProfile(L"Cleo"));
    EXPECT_FALSE(Brio::SaveCurrentProfile());
}

TEST_F(CoreTest, DeletingAProfileDropsTheCurrentOneOnlyWhenItIsThatPlayer)
{
    ASSERT_TRUE(Brio::CreatePlayerProfile(L"Ben"));
    // This pointer keeps Ben's object alive through both deletions, so it can still be compared.
    const std::shared_ptr<Brio::PlayerProfile> ben = Brio::GetCurrentPlayerProfile();
    TestScreen screen;
    // Ben is current here, so both the save and the path read next belong to him.
    ASSERT_TRUE(screen.SaveLocationState());
    const std::string bensSave = GamesBase::GetLocationSavePath();
    const std::string bensFile = folder.Path() + "/" + ben->GetPath() + ".xml";
    ASSERT_TRUE(std::filesystem::exists(bensSave));
    // Refused saves kept aside, one of them with a gap in the names before it.
    const std::vector<std::string> bensKept = {bensSave + ".damaged", bensSave + ".damaged-3"};
    // Number 3 exists without 1 or 2, so a clean-up that stops at the first missing number would
    // leave it behind.
    for (const std::string& kept : bensKept)
        WriteWhole(kept, "refused");
    const std::string annasFile = folder.Path() + "/" + player->GetPath() + ".xml";
    const std::string annasKept = folder.Path() + "/" + player->GetPath() + ".locsave.damaged";
    WriteWhole(annasKept, "refused");

    // Anna is not current, so Ben must stay current and keep his files.
    EXPECT_TRUE(GamesBase::DeleteProfileLocationSave(L"Anna"));
    EXPECT_EQ(Brio::GetCurrentPlayerProfile(), ben);
    EXPECT_FALSE(std::filesystem::exists(annasFile));
    EXPECT_FALSE(std::filesystem::exists(annasKept));
    EXPECT_FALSE(profiles->HasProfile(L"Anna"));
    EXPECT_TRUE(std::filesystem::exists(bensSave));
    EXPECT_TRUE(std::filesystem::exists(bensFile));

    EXPECT_TRUE(GamesBase::DeleteProfileLocationSave(L"Ben"));
    EXPECT_FALSE(std::filesystem::exists(bensSave));
    EXPECT_FALSE(std::filesystem::exists(bensFile));
    for (const std::string& kept : bensKept)
        EXPECT_FALSE(std::filesystem::exists(kept)) << kept;
    // Ben was the current player this time, so no profile is current after his deletion.
    EXPECT_EQ(Brio::GetCurrentPlayerProfile(), nullptr);
    EXPECT_EQ(profiles->GetProfileCount(), 0);
    EXPECT_FALSE(GamesBase::DeleteProfileLocationSave(L"Nobody"));
}
