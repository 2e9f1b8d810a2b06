// The journal in the real game on the demo data, opened by the journal button of a location's
// HUD for a player whose profile holds notes and discovered places: its tutorial is clicked
// through, its pages turn with the arrows, its bookmarks and a map icon switch what it shows, a close request of the
// window waits for the location, and its cross takes the player back.
#include "support/game/Gallery.h"
#include "support/game/PlayDriver.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/System.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/RenderableString.h"
#include "framework/scene/Scene.h"
#include "game/app/GameApp.h"
#include "game/core/GamesBase.h"
#include "game/core/HintEffects.h"
#include "game/core/NotebookInfo.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"
#include "game/screens/NotebookScreen.h"
#include "support/game/TestLocation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

using BrioTest::Aim;
using BrioTest::PlayDriver;
using BrioTest::PlayFailure;
using Brio::NotebookInfo;
using Brio::NotebookScreen;
using BrioTest::TestLocation;

namespace {

struct Note {
    int type;
    const char* location;
    const char* name;
    const wchar_t* content;
};

// In the order the player found them: the newest is the torn map of the camp.
const Note kNotes[] = {
    {NotebookInfo::kStoryNote, "C", "C_STORY_", L"Mira, the gate will not open by force. Look for the signs. - Tomas"},
    {NotebookInfo::kTraceNote, "C", "C_CHALK_MARK", L"Three chalk circles on the gate, one inside the other."},
    {NotebookInfo::kStoryNote, "A", "A_STORY_", L"Dear Mira, the camp is ready. Come as soon as you can. - Tomas"},
    {NotebookInfo::kTraceNote, "A", "A_BOOTPRINTS", L"Bootprints lead from the tent towards the river."},
    {NotebookInfo::kObservationNote, "B", "B_ROPE", L"A cut rope hangs from the old bridge."},
    {NotebookInfo::kTraceNote, "A", "A_TORN_MAP", L"Half of a map, torn along the river."},
};

class Notebook : public ::testing::Test {
protected:
    // The player and the font are the process's: the next run starts without them.
    ~Notebook() override
    {
        Brio::Hint::SetFont(nullptr);
        if (game.IsRunning())
            Brio::SetCurrentPlayerProfile(nullptr);
    }

    // The game loaded, a player with the notes and places of the run, and the location on top.
    void StartAtLocation()
    {
        game.Start();
        game.FastForwardToScreen("TMenuScreen");
        ASSERT_TRUE(Brio::CreatePlayerProfile(L"Mira"));
        notebook = game.App().GetNotebookInfo();
        ASSERT_NE(notebook, nullptr);
        for (const Note& note : kNotes)
            ASSERT_TRUE(notebook->AddNote(note.type, note.location, note.name, note.content)) << note.name;
        for (const char* place : {"A", "B", "C"})
            notebook->SetLocationDiscovered(place);
        ASSERT_TRUE(Brio::SaveCurrentProfile());

        location = BrioTest::PushTestLocation(game);
    }

    // The journal button of the location's HUD: the journal comes above the location, which
    // counts its HUD busy until the journal has gone.
    std::shared_ptr<NotebookScreen> OpenJournal()
    {
        game.Click("_root.Note");
        game.WaitForScreen("GamesBase");
        auto journal = std::dynamic_pointer_cast<NotebookScreen>(game.App().GetScreens().back());
        EXPECT_TRUE(journal);
        if (!journal)
            return journal;
        EXPECT_EQ(location->Hud().GetBusyCount(), 1);
        game.WaitUntil([&] { return journal->IsBuilt() || !journal->GetDataError().empty(); }, "the journal's build",
                       2.0f);
        EXPECT_EQ(journal->GetDataError(), "");
        return journal;
    }

    // The journal's cross or clasp, and the location is back with its HUD free again.
    void CloseJournal(const char* exit)
    {
        game.Click(exit);
        game.WaitForScreen("TestLocation", 1.0f);
        EXPECT_EQ(location->Hud().GetBusyCount(), 0);
        // The HUD's input stays blocked for the location's fade out, until the location has run
        // on a moment.
        game.Run(0.2f);
    }

    static std::wstring Shown(const boost::shared_ptr<Brio::TRenderableString>& text)
    {
        return text ? text->GetText() : std::wstring(L"(no text)");
    }

    // A click on the page, then the fades of the turn.
    void ClickAndSettle(const Aim& aim)
    {
        game.Click(aim);
        game.Run(0.6f);
    }

    PlayDriver game;
    NotebookInfo* notebook = nullptr;
    std::shared_ptr<TestLocation> location;
};

TEST_F(Notebook, TheDemoSceneHoldsWhatTheJournalUsesForEveryPlaceOfTheChapterTable)
{
    StartAtLocation();
    const std::shared_ptr<NotebookScreen> journal = OpenJournal();
    ASSERT_TRUE(journal->IsBuilt());
    Brio::Scene& scene = *journal->GetSubGame().scene;
    std::vector<std::string> paths = {"_root.Exit2", "_root.Exit3", "_root.Text", "_root.ChapterNameText",
                                      "_root.PageNrText", "_root.Sketch", "_root.Picked",
                                      "_root.ArrowLeft.ArrowClip.image", "_root.ArrowLeft.ArrowClip.glow",
                                      "_root.ArrowRight.ArrowClip.image", "_root.ArrowRight.ArrowClip.glow"};
    for (const char* bookmark : {"Letters", "Notes", "Map"})
        paths.push_back(std::string("_root.Bookmark") + bookmark + ".text.string");
    for (const std::string& chapter : notebook->GetRegions()) {
        paths.push_back("_root.MAP_" + chapter);
        EXPECT_TRUE(scene.GetContentAs<Brio::TFaderInf>("_root.MAP_" + chapter + "_GLOW")) << chapter;
    }
    for (const NotebookInfo::sLocation& place : notebook->GetLocations()) {
        paths.push_back("_root.ICON_" + place.name + ".icon");
        paths.push_back("_root.ICON_" + place.name + ".glow");
    }
    for (const std::string& path : paths)
        EXPECT_TRUE(scene.GetClip(path)) << path;

    std::vector<std::string> texts = {"NOTE_LETTERS", "NOTE_NOTES", "NOTE_MAP_CONTEXT", "NOTE_EMPTY_PAGE"};
    for (const std::string& chapter : notebook->GetRegions())
        texts.push_back("NOTE_CHAPTER_NAME_" + chapter);
    for (int step = 1; step <= 4; ++step)
        texts.push_back("TUT_HINT_" + std::to_string(step));
    for (const std::string& id : texts) {
        std::wstring text;
        EXPECT_TRUE(game.App().LookupString(id, text)) << id;
    }
    for (const char* sketch : {"A_BOOTPRINTS", "A_TORN_MAP", "C_CHALK_MARK"})
        EXPECT_TRUE(Brio::System::GetResourceManager()->HasImage(std::string("IMAGE_NOTE_SKETCH_") + sketch)) << sketch;
}

TEST_F(Notebook, OpensAboveALocationTurnsPagesSwitchesCollectionsAndChaptersAndClosesBackToIt)
{
    StartAtLocation();
    game.App().SetCursor(1);
    const std::shared_ptr<NotebookScreen> journal = OpenJournal();
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TestLocation", "GamesBase"}));
    EXPECT_EQ(game.App().GetCursor(), 0);

    // The tutorial, one click each; its map text shows the first discovered place.
    for (int step = 1; step <= 4; ++step) {
        const std::string text = "message TUT_HINT_" + std::to_string(step);
        game.WaitUntil([&] { return !game.GetMessages().empty() && game.GetMessages().back() == text; }, text, 2.0f);
        if (step == 2) {
            EXPECT_EQ(journal->GetMapButtons().front()->GetName(), "ICON_A");
        }
        game.Click(Aim::At(512.0f, 450.0f));
    }
    game.Run(0.5f);
    EXPECT_FALSE(journal->IsMessageVisible());
    EXPECT_TRUE(Brio::IsGameCompleted(NotebookScreen::kTutorialSeen));

    // The newest note's chapter and collection, at its last page with its sketch.
    BrioTest::AddToGallery(game, "Notebook");
    EXPECT_EQ(journal->GetChapter(), "1");
    EXPECT_FALSE(journal->IsLettersMode());
    EXPECT_EQ(Shown(journal->GetPageNumberString()), L"3/3");
    EXPECT_EQ(Shown(journal->GetPageTextString()), L"Half of a map, torn along the river.");
    EXPECT_EQ(Shown(journal->GetChapterString()), L"Chapter 1: The Camp and the Temple Gate");
    EXPECT_TRUE(journal->GetSubGame().scene->GetClip("_root.Sketch.image"));
    const std::uint64_t lastPage = game.GetFrameChecksums().back();

    ClickAndSettle("_root.ArrowLeft.ArrowClip");
    EXPECT_EQ(Shown(journal->GetPageNumberString()), L"2/3");
    EXPECT_EQ(Shown(journal->GetPageTextString()), L"A cut rope hangs from the old bridge.");
    ClickAndSettle("_root.ArrowLeft.ArrowClip");
    EXPECT_EQ(Shown(journal->GetPageNumberString()), L"1/3");
    EXPECT_EQ(Shown(journal->GetPageTextString()), L"Bootprints lead from the tent towards the river.");
    EXPECT_NE(game.GetFrameChecksums().back(), lastPage) << "another page is drawn";
    EXPECT_THROW(game.Click("_root.ArrowLeft.ArrowClip"), PlayFailure) << "no page before the first";
    ClickAndSettle("_root.ArrowRight.ArrowClip");
    EXPECT_EQ(Shown(journal->GetPageNumberString()), L"2/3");

    // The letters from their first page, then another chapter through its map icon.
    ClickAndSettle("_root.BookmarkLetters");
    EXPECT_TRUE(journal->IsLettersMode());
    EXPECT_EQ(Shown(journal->GetPageNumberString()), L"1/1");
    EXPECT_EQ(Shown(journal->GetPageTextString()), L"Dear Mira, the camp is ready. Come as soon as you can. - Tomas");
    ClickAndSettle("_root.ICON_C");
    EXPECT_EQ(journal->GetChapter(), "2");
    EXPECT_EQ(Shown(journal->GetChapterString()), L"Chapter 2: The Board and the Fire Hall");
    EXPECT_EQ(Shown(journal->GetPageTextString()), L"Mira, the gate will not open by force. Look for the signs. - Tomas");
    ClickAndSettle("_root.BookmarkNotes");
    EXPECT_FALSE(journal->IsLettersMode());
    EXPECT_EQ(Shown(journal->GetPageTextString()), L"Three chalk circles on the gate, one inside the other.");

    // The window's close button while the journal is open: the journal cannot ask, so it is
    // neither paused nor ended, and the request waits.
    game.CloseWindow();
    game.Run(0.5f);
    EXPECT_FALSE(game.HasEnded());
    EXPECT_FALSE(journal->IsPaused());
    EXPECT_FALSE(location->Hud().IsMenuShown());

    // The cross closes it; the location is back on top, and it answers the waiting request.
    CloseJournal("_root.Exit2");
    EXPECT_EQ(game.App().GetCursor(), 1) << "the cursor the journal found";
    game.WaitUntil([&] { return location->Hud().IsMenuShown(); }, "the location's quit question", 2.5f);
    const Brio::ClipPtr question = location->Hud().GetScene()->GetClip("_root.YESNO");
    EXPECT_TRUE(question && question->IsVisible());
    EXPECT_TRUE(location->IsPaused());
    EXPECT_FALSE(game.HasEnded());
    game.Click("_root.YESNO.NO_CLIP.NoBtn");
    EXPECT_FALSE(location->IsPaused());
    EXPECT_EQ(location->Hud().GetBusyCount(), 0);
}

TEST_F(Notebook, ASecondOpeningShowsNoTutorialAndItsClaspClosesIt)
{
    StartAtLocation();
    Brio::AddCompletedGame(NotebookScreen::kTutorialSeen);
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        const std::shared_ptr<NotebookScreen> journal = OpenJournal();
        ASSERT_TRUE(journal->IsBuilt());
        game.Run(1.0f);
        EXPECT_FALSE(journal->IsMessageVisible());
        CloseJournal("_root.Exit3");
    }
    EXPECT_TRUE(game.GetMessages().empty()) << game.GetMessages().front();
}

// A player who entered the game at a later place and has written nothing yet: the journal opens
// on the first chapter, whose glow marks the outline of a place not found, while the chapter the
// player stands in shows its map part over its outline.
TEST_F(Notebook, WithNothingWrittenTheFirstChapterGlowsOverItsPlaceNotYetFound)
{
    game.Start();
    game.FastForwardToScreen("TMenuScreen");
    ASSERT_TRUE(Brio::CreatePlayerProfile(L"Mira"));
    notebook = game.App().GetNotebookInfo();
    ASSERT_NE(notebook, nullptr);
    notebook->SetLocationDiscovered("F");
    Brio::AddCompletedGame(NotebookScreen::kTutorialSeen);
    ASSERT_TRUE(Brio::SaveCurrentProfile());
    location = BrioTest::PushTestLocation(game);

    const std::shared_ptr<NotebookScreen> journal = OpenJournal();
    ASSERT_TRUE(journal->IsBuilt());
    game.Run(1.0f);
    BrioTest::AddToGallery(game, "Notebook nothing written");
    EXPECT_EQ(journal->GetChapter(), "1");
    EXPECT_EQ(Shown(journal->GetPageTextString()), L"Nothing is written here yet.");
    EXPECT_TRUE(game.Sees("_root.MAP_1_GLOW"));
    EXPECT_TRUE(game.Sees("_root.MAP_1_UNKNOWN")) << "the glowing chapter's place is drawn";
    EXPECT_TRUE(game.Sees("_root.MAP_4"));
    EXPECT_FALSE(game.Sees("_root.MAP_4_UNKNOWN")) << "a chapter found covers its outline";
    CloseJournal("_root.Exit3");
}

// Another journal above the journal reads the atlas file again; the journal beneath still draws
// its pictures when it comes back on top.
TEST_F(Notebook, AJournalAboveTheJournalLeavesThePicturesOfTheOneBeneath)
{
    StartAtLocation();
    Brio::AddCompletedGame(NotebookScreen::kTutorialSeen);
    const std::shared_ptr<NotebookScreen> beneath = OpenJournal();
    ASSERT_TRUE(beneath->IsBuilt());
    auto above = std::make_shared<NotebookScreen>();
    game.App().PushScreen(above, false);
    game.WaitUntil([&] { return above->IsBuilt(); }, "the second journal's build", 2.0f);
    game.Run(1.0f);
    game.Click("_root.Exit3");
    game.WaitUntil([&] { return game.App().GetScreens().back() == beneath; }, "the journal beneath on top", 2.0f);
    above.reset();
    game.Run(1.0f);
    const boost::shared_ptr<Brio::TImageExRenderable> sketch =
        beneath->GetSubGame().scene->GetContentAs<Brio::TImageExRenderable>("_root.Sketch.image");
    ASSERT_TRUE(sketch);
    EXPECT_GT(sketch->GetWidth(), 0);
    CloseJournal("_root.Exit3");
}

} // namespace

namespace {

// The middle of a HUD button, in GUI coordinates.
Aim Middle(const Brio::ButtonEx& button)
{
    const Brio::Point at = button.GetAbsPos();
    return Aim::AtGui(static_cast<float>(at.mX) + static_cast<float>(button.mWidth) / 2.0f,
                      static_cast<float>(at.mY) + static_cast<float>(button.mHeight) / 2.0f);
}

} // namespace

// The journal's own HUD stays without scene and buttons through the journal's build and its
// tutorial: nothing under the journal's pages opens a journal above it, where the location's
// journal button lies or anywhere else.
TEST_F(Notebook, NothingInTheOpenJournalOpensAnotherJournal)
{
    StartAtLocation();
    const std::shared_ptr<Brio::ButtonEx> note = location->Hud().GetNoteButton();
    ASSERT_TRUE(note);
    const std::shared_ptr<NotebookScreen> journal = OpenJournal();
    ASSERT_TRUE(journal && journal->IsBuilt());
    const auto* own = dynamic_cast<const Brio::TMenuWidget*>(journal->GetHud().get());
    ASSERT_TRUE(own);
    for (int step = 1; step <= 4; ++step) {
        const std::string text = "message TUT_HINT_" + std::to_string(step);
        game.WaitUntil([&] { return !game.GetMessages().empty() && game.GetMessages().back() == text; }, text, 2.0f);
        EXPECT_FALSE(own->GetScene()) << text;
        game.Click(Aim::At(512.0f, 450.0f));
    }
    game.Run(0.5f);
    EXPECT_FALSE(own->GetScene());
    EXPECT_FALSE(own->GetNoteButton());
    game.Click(Middle(*note));
    game.Run(1.5f);
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TestLocation", "GamesBase"}));
    EXPECT_EQ(location->Hud().GetBusyCount(), 1);
    CloseJournal("_root.Exit3");
}
