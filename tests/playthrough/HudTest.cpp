// The in-game HUD in the real game, on the demo data: a test location built from its scene
// carries the HUD of "properties\Menu.xml"; the player opens the in-game menu, its options and
// the quit question, and leaves the game through it; the journal button opens the journal.
#include "support/game/Gallery.h"
#include "support/game/PlayDriver.h"
#include "support/game/TestLocation.h"

#include "framework/scene/Clip.h"
#include "framework/scene/Scene.h"
#include "framework/scene/WidgetContent.h"
#include "framework/widgets/ButtonEx.h"
#include "game/app/GameApp.h"
#include "game/hud/MenuWidget.h"
#include "game/screens/NotebookScreen.h"
#include "game/screens/SettingsDialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using BrioTest::Aim;
using BrioTest::PlayDriver;
using BrioTest::TestLocation;
namespace keys = platform::keys;

namespace {

// The game started and loaded, with a test location on top whose HUD is built.
std::shared_ptr<TestLocation> HudEnterTestLocation(PlayDriver& game)
{
    // The location is pushed once loading is over, and it comes back with its HUD ready for the
    // tests to use.
    game.Start();
    game.WaitForLoading();
    return BrioTest::PushTestLocation(game);
}

// A clip that is missing counts as not shown, so a true result also proves that the clip exists.
// The HUD's scene itself must be loaded, as it is dereferenced unchecked.
bool HudShown(const Brio::TMenuWidget& hud, const char* path)
{
    const Brio::ClipPtr clip = hud.GetScene()->GetClip(path);
    return clip && clip->IsVisible();
}

TEST(Hud, TheDemoHudPutsEveryButtonOnItsClip)
{
    PlayDriver game;
    const auto location = HudEnterTestLocation(game);
    const Brio::TMenuWidget& hud = location->Hud();
    ASSERT_TRUE(hud.GetScene()) << "properties\\Menu.xml reads";
    for (const char* path : {"_root.Note", "_root.Reset", "_root.Hint", "_root.Question", "_root.ExMin.Button",
                             "_root.MinigameEndButt.ButtonClip.Button", "_root.Menu", "_root.continue", "_root.exit",
                             "_root.YESNO.YES_CLIP.YesBtn", "_root.YESNO.NO_CLIP.NoBtn", "_root.settings"}) {
        SCOPED_TRACE(path);
        const Brio::ClipPtr clip = hud.GetScene()->GetClip(path);
        ASSERT_TRUE(clip);
        // The cast gives null when the clip holds something other than a widget controller, so a
        // clip that exists but carries no button fails on the next line.
        const auto controller = boost::dynamic_pointer_cast<Brio::TWidgetControler>(clip->GetContent());
        ASSERT_TRUE(controller && controller->GetWidget());
        EXPECT_TRUE(controller->GetWidget()->GetManager()) << "the button is in the game's widget manager";
    }
    // These clips carry no button that the test looks for, so it is enough that the scene has
    // them.
    for (const char* path : {"_root.NoteOpen", "_root.NoteClosed", "_root.NoteFader", "_root.Compass",
                             "_root.MenuSquare", "_root.MenuImg", "_root.continueIm", "_root.settingsIm",
                             "_root.exitIm", "_root.YESNO", "_root.Trophy", "_root.ControlFader"})
        EXPECT_TRUE(hud.GetScene()->GetClip(path)) << path;
    std::string tutorial;
    EXPECT_TRUE(hud.GetScene()->QueryVarString("TrophyTutorial", tutorial, ""));
    // The scene variable holds the id of a text. The id is widened character by character, and a
    // lookup that gives back just the id counts as a missing text.
    EXPECT_NE(game.App().GetString(tutorial), std::wstring(tutorial.begin(), tutorial.end()))
        << "the trophy tutorial's text is in the string tables";
    for (const char* id : {"COMMON_TROPHIES", "COMMON_QUESTION", "COMMON_MENU", "COMMON_NOTE"})
        EXPECT_NE(game.App().GetString(id), std::wstring(id, id + std::char_traits<char>::length(id))) << id;
}

TEST(Hud, TheCountdownShowsItsBarWithoutWords)
{
    PlayDriver game;
    const auto location = HudEnterTestLocation(game);
    Brio::TMenuWidget& hud = location->Hud();
    game.Watch(0.5f);
    // Texts shown before the countdown are left out by starting the loop below at this index. With
    // 5 texts before and 7 after, entries 5 and 6 are reported, each as its own failure.
    const std::size_t before = game.GetShownTexts().size();
    hud.StartCountdown(60.0f, {});
    game.WatchUntil([&] { return hud.GetPanelMode() == 2 && hud.IsCountdownRunning(); }, "the countdown");
    game.Watch(1.0f);
    EXPECT_TRUE(HudShown(hud, "_root.Progress"));
    const std::vector<BrioTest::ShownText>& shown = game.GetShownTexts();
    for (std::size_t i = before; i < shown.size(); ++i)
        ADD_FAILURE() << "drawn with the countdown: " << shown[i].text;
}

TEST(Hud, TheMenuItsOptionsAndTheQuitQuestionEndTheGameSaved)
{
    PlayDriver game;
    const auto location = HudEnterTestLocation(game);
    Brio::TMenuWidget& hud = location->Hud();
    // With 120 frames drawn so far, index 119 is the last frame without the menu. It is compared
    // below with the newest frame, drawn after Escape.
    const int closed = game.GetFrameCount();

    game.PressKey(keys::Escape);
    EXPECT_TRUE(hud.IsMenuShown());
    EXPECT_TRUE(location->IsPaused());
    EXPECT_TRUE(HudShown(hud, "_root.continue"));
    EXPECT_NE(game.GetFrameChecksums().back(), game.GetFrameChecksums()[static_cast<std::size_t>(closed - 1)])
        << "the menu is drawn over the location";
    BrioTest::AddToGallery(game, "InGameMenu");

    game.Click("_root.settings");
    ASSERT_TRUE(hud.GetOptionsDialog());
    EXPECT_TRUE(hud.GetOptionsDialog()->IsShown());
    EXPECT_TRUE(hud.GetOptionsDialog()->GetMusicSlider()) << "the options of the demo data, with their controls";
    // The options take the place of the menu's buttons, yet the menu still counts as shown behind
    // them.
    EXPECT_FALSE(HudShown(hud, "_root.continue"));
    EXPECT_TRUE(hud.IsMenuShown());

    // Closing the options closes the menu with them and resumes the location. The busy count must
    // be back at 0, or the HUD would still hold the location as busy.
    game.Click(Brio::SettingsDialog::kCloseId);
    EXPECT_FALSE(hud.GetOptionsDialog()->IsShown());
    EXPECT_FALSE(hud.IsMenuShown());
    EXPECT_FALSE(location->IsPaused());
    EXPECT_EQ(hud.GetBusyCount(), 0);

    // Closing the window does not end the game by itself: it pauses the location and asks, and the
    // 3 s run shows that no answer is assumed.
    game.CloseWindow();
    EXPECT_TRUE(HudShown(hud, "_root.YESNO"));
    EXPECT_TRUE(location->IsPaused());
    game.Run(3.0f);
    EXPECT_FALSE(game.HasEnded()) << "the question waits for its answer";

    // Yes ends the game with status 0, after one save request and with the location marked as
    // quitting.
    game.Click("_root.YESNO.YES_CLIP.YesBtn");
    EXPECT_TRUE(game.HasEnded());
    EXPECT_EQ(game.GetExitStatus(), 0);
    EXPECT_EQ(location->saveRequests, 1);
    EXPECT_TRUE(location->IsQuitting());
    // The test room's scene sets none of a sub-view's values, and the driver looks for a HUD
    // clip in the room's scene first.
    const std::vector<BrioTest::ExpectedMiss> expected = {
        {Brio::LookupKind::SceneVariable, "MajorHint*", "the test room sets no sub-view values"},
        {Brio::LookupKind::SceneVariable, "HighlightPos", "the test room sets no sub-view values"},
        {Brio::LookupKind::SceneVariable, "LocationStartHint", "the test room sets no sub-view values"},
        {Brio::LookupKind::SceneVariable, "mb*", "the test room sets no sub-view values"},
        {Brio::LookupKind::Clip, "_root.settings", "looked for in the room's scene before the HUD's"},
        {Brio::LookupKind::Clip, "_root.YESNO.YES_CLIP.YesBtn", "looked for in the room's scene before the HUD's"},
    };
    const auto missed = game.GetUnexpectedLookups(expected);
    EXPECT_TRUE(missed.empty()) << "the HUD's data holds what it asks for:\n" << BrioTest::LookupRecorder::Describe(missed);
}

TEST(Hud, NoToTheQuitQuestionAndTheMenusExitQuestion)
{
    PlayDriver game;
    const auto location = HudEnterTestLocation(game);
    Brio::TMenuWidget& hud = location->Hud();

    // The question came from the window and not from the menu, so No returns straight to the
    // running location with no menu open.
    game.CloseWindow();
    game.Click("_root.YESNO.NO_CLIP.NoBtn");
    EXPECT_FALSE(hud.IsMenuShown());
    EXPECT_FALSE(location->IsPaused());

    // The menu's own exit asks the same question; yes leaves the location.
    game.Click("_root.Menu");
    game.Click("_root.exit");
    EXPECT_TRUE(HudShown(hud, "_root.YESNO"));
    // The same Yes button leads elsewhere here: asked from the menu, the location leaves for the
    // main menu, whereas after closing the window it quits. One save request in all also shows
    // that the earlier No asked for none.
    game.Click("_root.YESNO.YES_CLIP.YesBtn");
    EXPECT_EQ(location->saveRequests, 1);
    EXPECT_TRUE(location->IsLeavingToMenu());
}

TEST(Hud, TheJournalButtonOpensTheJournalAboveTheLocationWhichWaitsBusyForIt)
{
    PlayDriver game;
    const auto location = HudEnterTestLocation(game);
    Brio::TMenuWidget& hud = location->Hud();
    game.Click("_root.Note");
    // The journal's screen goes by the name "GamesBase", so the cast below is what proves that it
    // is the notebook.
    game.WaitForScreen("GamesBase");
    EXPECT_EQ(game.ScreenNames().back(), "GamesBase");
    // The location's HUD counts itself busy once for the open journal, and the count must be back
    // at 0 after the return.
    EXPECT_EQ(hud.GetBusyCount(), 1);
    auto* journal = dynamic_cast<Brio::NotebookScreen*>(game.TopScreen());
    ASSERT_NE(journal, nullptr);
    game.WaitUntil([&] { return journal->IsBuilt(); }, "the journal's build", 2.0f);

    // Its own HUD has no menu: Escape leaves it as it is.
    game.PressKey(keys::Escape);
    EXPECT_FALSE(journal->GetHud()->IsMenuShown());
    EXPECT_FALSE(journal->IsPaused());

    // Through the tutorial a click each, then the cross.
    for (int step = 1; step <= 4; ++step) {
        const std::string text = "message TUT_HINT_" + std::to_string(step);
        // Each text is awaited before its click, from TUT_HINT_1 to TUT_HINT_4, so that no click
        // lands before the message it is meant to dismiss.
        game.WaitUntil([&] { return !game.GetMessages().empty() && game.GetMessages().back() == text; }, text, 2.0f);
        game.Click(Aim::At(512.0f, 450.0f));
    }
    game.Run(0.5f);
    game.Click("_root.Exit2");
    game.WaitForScreen("TestLocation", 1.0f);
    EXPECT_EQ(hud.GetBusyCount(), 0);
    // The HUD kept its input blocked for the fade out of the location; it ends once the
    // location runs again.
    game.Run(0.2f);
    // Escape was ignored in the journal, so the menu opening now shows that the location's own HUD
    // takes input again.
    game.PressKey(keys::Escape);
    EXPECT_TRUE(hud.IsMenuShown()) << "the location's menu opens again";
}

} // namespace
