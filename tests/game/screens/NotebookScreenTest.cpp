// The journal on a small chapter table: the page it opens on, page turning with its ends,
// the collections, the map and its chapter switch, the bookmarks' lift, the pictures, the
// tutorial once per profile, the close, and the data it refuses.
#include "NotebookTestSupport.h"

#include "framework/core/StringUtils.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/RenderableString.h"
#include "framework/scene/TransModifier.h"
#include "game/core/HintEffects.h"
#include "game/core/ProfileOperations.h"

#include <gmock/gmock.h>

namespace BrioTest {
namespace {

using Brio::NotebookInfo;
using testing::HasSubstr;

// Letters form one collection; traces and observations share the other and are numbered together,
// which the expected page counts below rely on.
constexpr int kLetter = NotebookInfo::kStoryNote;
constexpr int kTrace = NotebookInfo::kTraceNote;
constexpr int kObservation = NotebookInfo::kObservationNote;

// One row for AddNotes. The last row of a list is the newest note, and the name also decides the
// sketch: A_BOOTPRINTS has a picture in the test resources, A_PLAIN has none.
struct Note {
    int type;
    const char* location;
    const char* name;
    const wchar_t* content;
};

// Shorthand over the shared fixture. The Shown helpers read what the scene strings hold now, which
// during a fade is still the old page, not the one the journal has already prepared.
class NotebookScreenTest : public NotebookTest {
protected:
    // Keeps the order of the list, so the caller chooses the newest note by placing it last. Call
    // it before Open, because the opening chapter, collection and page come from that note.
    void AddNotes(const std::vector<Note>& notes)
    {
        for (const Note& note : notes)
            AddNote(note.type, note.location, note.name, note.content);
    }
    // Long enough for any fade or slide of the test scene to end.
    void Settle() { Run(1.0f); }
    std::wstring ShownText() const { return journal->GetPageTextString()->GetText(); }
    std::wstring ShownNumber() const { return journal->GetPageNumberString()->GetText(); }
    std::wstring ShownChapter() const { return journal->GetChapterString()->GetText(); }
    // The chapter is its number as text: "1" looks up _root.MAP_1_GLOW, an InfFader that the test
    // scene places over the map part of the same chapter.
    boost::shared_ptr<Brio::TFaderInf> Glow(const std::string& chapter) const
    {
        return Scene().GetContentAs<Brio::TFaderInf>("_root.MAP_" + chapter + "_GLOW");
    }
    // Gives the text id of the visible message, or an empty string when none is up, so a test can
    // compare with "" instead of asking for visibility first.
    std::string MessageShown() const
    {
        return journal->IsMessageVisible() ? journal->GetMessageHint().GetTextId() : std::string();
    }
};

// Checks the whole opening state in one pass: page, arrows, bookmarks and glow all have to agree
// with the newest note.
TEST_F(NotebookScreenTest, OpensOnTheChapterAndCollectionOfTheNewestNoteAtItsLastPage)
{
    // The page is an index from 0, the number counts from 1. In the letter case the newest note
    // lies in D1, so chapter 2 opens; its letters are "first" and "second", the camp letter
    // belongs to chapter 1, and page 1 reads "2/2". Without notes the number is one blank, not an
    // empty string.
    const struct {
        const char* what;
        std::vector<Note> notes;
        const char* chapter;
        bool letters;
        int page;
        const wchar_t* number;
        const wchar_t* text;
        const wchar_t* title;
        bool left;
        bool right;
    } cases[] = {
        {"no note", {}, "1", false, 0, L" ", L"Nothing yet.", L"The Camp", false, false},
        {"newest a letter",
         {{kTrace, "A", "A_TRACE", L"trace"},
          {kLetter, "C", "C_LETTER", L"first"},
          {kLetter, "A", "A_LETTER", L"camp"},
          {kLetter, "D1", "D1_LETTER", L"second"}},
         "2", true, 1, L"2/2", L"second", L"The Gate", true, false},
        {"newest a trace",
         {{kLetter, "C", "C_LETTER", L"letter"}, {kObservation, "A", "A_SEEN", L"seen"}, {kTrace, "B", "B_TRACE", L"trace"}},
         "1", false, 1, L"2/2", L"trace", L"The Camp", true, false},
        {"newest an observation",
         {{kTrace, "A", "A_TRACE", L"trace"}, {kObservation, "E1", "E1_SEEN", L"seen"}},
         "3", false, 0, L"1/1", L"seen", L"The Halls", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh player for each case: its own notes and its tutorial seen.
        ASSERT_TRUE(Brio::CreatePlayerProfile(Brio::StringToWString(c.what)));
        // The notebook object is shared by the cases, so it has to take over the new, empty
        // profile before notes are added; notes left from the case before would change the page
        // counts.
        notebook.ReloadFromProfile();
        // Has to follow the creation of the profile, since the mark is kept per player and one set
        // earlier would belong to the previous case.
        SkipTutorial();
        AddNotes(c.notes);
        Open();
        // Stops here with the journal's own error text when the build failed; the checks below
        // dereference arrows and strings that a failed build does not create.
        ASSERT_TRUE(journal->IsBuilt()) << journal->GetDataError();
        Settle();
        EXPECT_EQ(journal->GetChapter(), c.chapter);
        EXPECT_EQ(journal->IsLettersMode(), c.letters);
        EXPECT_EQ(journal->GetPage(), c.page);
        EXPECT_EQ(ShownNumber(), c.number);
        EXPECT_EQ(ShownText(), c.text);
        EXPECT_EQ(ShownChapter(), c.title);
        EXPECT_EQ(journal->GetLeftArrow()->IsActive(), c.left);
        EXPECT_EQ(journal->GetRightArrow()->IsActive(), c.right);
        // ImageAlpha gives -1 for a missing image, so a wrong path fails here whichever value is
        // expected.
        EXPECT_EQ(ImageAlpha("_root.ArrowLeft.ArrowClip.image"), c.left ? 1.0f : 0.0f) << "an inactive arrow stays out";
        EXPECT_EQ(ImageAlpha("_root.ArrowRight.ArrowClip.image"), c.right ? 1.0f : 0.0f);
        EXPECT_EQ(journal->GetPageTextString()->GetFader()->GetAlpha(), 1.0f);

        // The bookmark of the collection stands lifted and cannot be clicked; the other is down.
        const Brio::BrioVector2 letters = ClipAt("_root.BookmarkLetters");
        const Brio::BrioVector2 notes = ClipAt("_root.BookmarkNotes");
        // The scene puts the bookmarks at (200, 80) and (340, 80). The one of the open collection
        // stands 1 to the left and 10 higher: (199, 70) for letters, (339, 70) for notes.
        EXPECT_NEAR(letters.x, c.letters ? 199.0f : 200.0f, 1e-3f);
        EXPECT_NEAR(letters.y, c.letters ? 70.0f : 80.0f, 1e-3f);
        EXPECT_NEAR(notes.x, c.letters ? 340.0f : 339.0f, 1e-3f);
        EXPECT_NEAR(notes.y, c.letters ? 80.0f : 70.0f, 1e-3f);
        EXPECT_EQ(journal->GetLettersBookmark()->IsActive(), !c.letters);
        EXPECT_EQ(journal->GetNotesBookmark()->IsActive(), c.letters);
        // The chapter's part of the map pulses.
        ASSERT_TRUE(Glow(c.chapter));
        EXPECT_TRUE(Glow(c.chapter)->IsRunning());
        // While the chapter is current its glow swings no lower than half; a chapter switch sets
        // this floor to 0 so that the glow can fade out and stop.
        EXPECT_EQ(Glow(c.chapter)->GetMinAlpha(), 0.5f);
    }
}

// Walks the whole range down and up again. The sound count after each leg shows that a refused
// turn is silent and that each real turn plays one sound.
TEST_F(NotebookScreenTest, FivePagesTurnOneByOneAndStopAtBothEndsWithoutSound)
{
    SkipTutorial();
    // Mixes both note types and both places of chapter 1, so that "5/5" is reached only if they
    // are joined into one run of pages in the order they were added.
    AddNotes({{kTrace, "A", "T1", L"one"},
              {kObservation, "B", "T2", L"two"},
              {kTrace, "A", "T3", L"three"},
              {kObservation, "A", "T4", L"four"},
              {kTrace, "B", "T5", L"five"}});
    Open();
    Settle();
    ASSERT_EQ(journal->GetPageCount(), 5);
    EXPECT_EQ(ShownNumber(), L"5/5");
    const wchar_t* const texts[] = {L"one", L"two", L"three", L"four", L"five"};

    // Waits for the fades after each turn; compared earlier, the string would still hold the text
    // of the page before.
    const auto turn = [this](bool forward) {
        if (forward)
            journal->NextPage();
        else
            journal->PrevPage();
        Settle();
    };
    // The journal opened on the last page, index 4, so this turn has nowhere to go and has to
    // leave both index and sound count alone.
    journal->NextPage();
    EXPECT_EQ(PageSounds(), 0) << "past the last page: nothing";
    EXPECT_EQ(journal->GetPage(), 4);
    // Four turns back, from index 3 to 0. At page 3 the number reads "4/5" and the text is "four".
    for (int page = 3; page >= 0; --page) {
        turn(false);
        EXPECT_EQ(ShownNumber(), std::to_wstring(page + 1) + L"/5");
        EXPECT_EQ(ShownText(), texts[page]);
    }
    EXPECT_EQ(PageSounds(), 4);
    EXPECT_FALSE(journal->GetLeftArrow()->IsActive());
    EXPECT_TRUE(journal->GetRightArrow()->IsActive());
    turn(false);
    EXPECT_EQ(journal->GetPage(), 0);
    EXPECT_EQ(PageSounds(), 4) << "before the first page: nothing";
    for (int page = 1; page < 5; ++page) {
        turn(true);
        EXPECT_EQ(ShownNumber(), std::to_wstring(page + 1) + L"/5");
        EXPECT_EQ(ShownText(), texts[page]);
        EXPECT_TRUE(journal->GetLeftArrow()->IsActive());
        // The right arrow goes inactive on reaching index 4, and not one page sooner.
        EXPECT_EQ(journal->GetRightArrow()->IsActive(), page < 4);
    }
    // Four turns back and four forward; the two refused ones at the ends add nothing.
    EXPECT_EQ(PageSounds(), 8);
    EXPECT_EQ(ImageAlpha("_root.ArrowRight.ArrowClip.image"), 0.0f) << "faded out on the last page";
    EXPECT_EQ(ImageAlpha("_root.ArrowLeft.ArrowClip.image"), 1.0f);
}

// Follows one turn through time: the new text is ready at once, the string keeps the old one until
// it has faded out, and then the new one fades in.
TEST_F(NotebookScreenTest, ATurnFadesTheTextOutThenTheNewTextIn)
{
    SkipTutorial();
    AddNotes({{kTrace, "A", "T1", L"one"}, {kTrace, "A", "T2", L"two"}});
    Open();
    Settle();
    journal->PrevPage();
    EXPECT_EQ(journal->GetPageText(), L"one") << "prepared at once";
    // Half of the fade time leaves the old text partly transparent, which shows that the change is
    // gradual and not a jump.
    Run(kFadeTime / 2.0f);
    const float half = journal->GetPageTextString()->GetFader()->GetAlpha();
    EXPECT_GT(half, 0.0f);
    EXPECT_LT(half, 1.0f);
    EXPECT_EQ(ShownText(), L"two") << "the old text while it fades out";
    // The second half ends the fade-out, and the extra step lets the text be swapped. The fade-in
    // has just begun then, hence an alpha below 0.5.
    Run(kFadeTime / 2.0f + kStep);
    EXPECT_EQ(ShownText(), L"one");
    EXPECT_LT(journal->GetPageTextString()->GetFader()->GetAlpha(), 0.5f) << "fading in";
    Settle();
    EXPECT_EQ(journal->GetPageTextString()->GetFader()->GetAlpha(), 1.0f);
}

// Unlike opening and a chapter switch, which go to the last page, changing the collection starts
// at the first page.
TEST_F(NotebookScreenTest, ACollectionSwitchShowsItsFirstPageAndSwapsTheBookmarks)
{
    SkipTutorial();
    AddNotes({{kTrace, "A", "T1", L"trace one"},
              {kObservation, "B", "T2", L"trace two"},
              {kTrace, "A", "T3", L"trace three"},
              {kLetter, "A", "L1", L"letter one"},
              {kLetter, "B", "L2", L"letter two"}});
    // The newest note is a letter, so the journal opens on letters at "2/2", and ShowNotes below
    // is a real change of collection.
    Open();
    Settle();
    ASSERT_TRUE(journal->IsLettersMode());
    ASSERT_EQ(ShownNumber(), L"2/2");

    journal->ShowNotes();
    Settle();
    EXPECT_FALSE(journal->IsLettersMode());
    EXPECT_EQ(journal->GetPage(), 0);
    EXPECT_EQ(ShownNumber(), L"1/3");
    EXPECT_EQ(ShownText(), L"trace one");
    EXPECT_NEAR(ClipAt("_root.BookmarkNotes").y, 70.0f, 1e-3f);
    EXPECT_NEAR(ClipAt("_root.BookmarkNotes").x, 339.0f, 1e-3f);
    EXPECT_NEAR(ClipAt("_root.BookmarkLetters").y, 80.0f, 1e-3f);
    EXPECT_NEAR(ClipAt("_root.BookmarkLetters").x, 200.0f, 1e-3f);
    EXPECT_FALSE(journal->GetNotesBookmark()->IsActive());
    EXPECT_TRUE(journal->GetLettersBookmark()->IsActive());
    EXPECT_EQ(PageSounds(), 0) << "the page sound is the arrows' only";

    // The notes are left on their second page while that turn is still fading. The letters must
    // start at "1/2" all the same: neither the page index nor the unfinished turn may carry over.
    journal->NextPage();
    journal->ShowLetters();
    Settle();
    EXPECT_EQ(ShownNumber(), L"1/2");
    EXPECT_EQ(ShownText(), L"letter one");
    EXPECT_NEAR(ClipAt("_root.BookmarkLetters").y, 70.0f, 1e-3f);
    EXPECT_NEAR(ClipAt("_root.BookmarkNotes").y, 80.0f, 1e-3f);
}

// Clicks three icons in turn: one of the current chapter, one of a chapter with notes, and one
// whose only note belongs to the other collection.
TEST_F(NotebookScreenTest, AnIconOfAnotherChapterTurnsToItsLastPageAndMovesTheGlow)
{
    SkipTutorial();
    AddNotes({{kTrace, "C", "C1", L"gate one"},
              {kObservation, "D1", "C2", L"gate two"},
              {kTrace, "D1", "C3", L"gate three"},
              {kLetter, "E1", "E_LETTER", L"halls letter"},
              {kTrace, "A", "A1", L"camp one"},
              {kTrace, "B", "A2", L"camp two"}});
    // Discovered out of order on purpose; the icons must still come as A, C, E1, so their order
    // cannot come from the order of discovery.
    for (const char* location : {"E1", "A", "C"})
        Discover(location);
    Open();
    Settle();
    // The newest note lies in B, which was not discovered. The opening chapter follows the notes
    // alone, while the icons follow the discovered places.
    ASSERT_EQ(journal->GetChapter(), "1");
    const auto& icons = journal->GetMapButtons();
    ASSERT_EQ(icons.size(), 3u);
    EXPECT_EQ(icons[0]->GetName(), "ICON_A") << "in the table's order";
    EXPECT_EQ(icons[1]->GetName(), "ICON_C");
    EXPECT_EQ(icons[2]->GetName(), "ICON_E1");

    // The current chapter's icon changes nothing.
    journal->OnMapIconClick(*icons[0]);
    // A single step, not Settle: a page change begun by mistake would be back at alpha 1 after a
    // full second and would go unnoticed.
    Step();
    EXPECT_EQ(journal->GetPage(), 1);
    EXPECT_EQ(journal->GetPageTextString()->GetFader()->GetAlpha(), 1.0f) << "no page change began";
    EXPECT_TRUE(Glow("1")->IsRunning());

    // ICON_C belongs to chapter 2, whose three traces and observations from C and D1 make "3/3".
    journal->OnMapIconClick(*icons[1]);
    Settle();
    EXPECT_EQ(journal->GetChapter(), "2");
    EXPECT_FALSE(journal->IsLettersMode()) << "the collection stays";
    EXPECT_EQ(ShownNumber(), L"3/3");
    EXPECT_EQ(ShownText(), L"gate three");
    EXPECT_EQ(ShownChapter(), L"The Gate");
    EXPECT_FALSE(Glow("1")->IsRunning()) << "faded out and stopped";
    EXPECT_EQ(Glow("1")->GetMinAlpha(), 0.0f);
    EXPECT_TRUE(Glow("2")->IsRunning());
    EXPECT_EQ(Glow("2")->GetMinAlpha(), 0.5f);
    EXPECT_EQ(PageSounds(), 0);

    // A chapter without notes of the collection shows its empty page.
    journal->OnMapIconClick(*icons[2]);
    // E1 has only a letter, and the journal stays in the notes collection, so chapter 3 has no
    // page to show here.
    Settle();
    EXPECT_EQ(journal->GetChapter(), "3");
    EXPECT_EQ(journal->GetPage(), 0);
    EXPECT_EQ(ShownText(), L"Nothing yet.");
    EXPECT_EQ(ShownNumber(), L" ");
    EXPECT_FALSE(journal->GetLeftArrow()->IsActive());
    EXPECT_FALSE(journal->GetRightArrow()->IsActive());
}

// One discovered place is enough to show the map part of its chapter, but an icon appears just for
// the place itself.
TEST_F(NotebookScreenTest, TheMapShowsThePartsAndIconsOfTheDiscoveredPlaces)
{
    SkipTutorial();
    Discover("C");
    Discover("A");
    Open();
    // Looked at before any time passes, so that an undiscovered place does not flash up during the
    // build either.
    EXPECT_FALSE(ImageVisible("_root.ICON_B.icon"));
    Settle();
    for (const char* chapter : {"1", "2"}) {
        SCOPED_TRACE(chapter);
        EXPECT_TRUE(ImageVisible(std::string("_root.MAP_") + chapter));
        EXPECT_EQ(ImageAlpha(std::string("_root.MAP_") + chapter), 1.0f);
    }
    EXPECT_FALSE(ImageVisible("_root.MAP_3"));
    EXPECT_TRUE(ImageVisible("_root.ICON_A.icon"));
    EXPECT_TRUE(ImageVisible("_root.ICON_C.icon"));
    EXPECT_FALSE(ImageVisible("_root.ICON_B.icon"));
    // D1 stays hidden although the map part of its chapter is shown, because only C was discovered
    // there.
    EXPECT_FALSE(ImageVisible("_root.ICON_D1.icon"));

    // The mouse over an icon shows its glow; over an arrow, the arrow's glow and sway.
    journal->OnIconEnter("_root.ICON_C");
    EXPECT_TRUE(ImageVisible("_root.ICON_C.glow"));
    journal->OnIconLeave("_root.ICON_C");
    EXPECT_FALSE(ImageVisible("_root.ICON_C.glow"));
    const std::string arrow = "_root.ArrowLeft.ArrowClip";
    // The sway is a modifier on the arrow's inner clip. It exists from the build on but is
    // switched off until the mouse enters.
    const auto waver = boost::dynamic_pointer_cast<Brio::TWaver>(Scene().GetClip(arrow)->GetTransModifier());
    ASSERT_TRUE(waver);
    EXPECT_FALSE(waver->bEnabled);
    // Scale 4 and speed 9 are the WaverScale and WaverSpeed values of the test scene, so this also
    // shows that the tuning reaches the arrows.
    EXPECT_EQ(waver->fWaveScaleX, 4.0f);
    EXPECT_EQ(waver->fWaveSpeedX, 9.0f);
    journal->OnArrowEnter(arrow);
    EXPECT_TRUE(waver->bEnabled);
    EXPECT_TRUE(ImageVisible(arrow + ".glow"));
    journal->OnArrowLeave(arrow);
    EXPECT_FALSE(waver->bEnabled);
    EXPECT_FALSE(ImageVisible(arrow + ".glow"));
}

// Enter and leave can arrive more than once for the same bookmark, and the offset must not add up.
TEST_F(NotebookScreenTest, ABookmarkEnteredTwiceLiftsOnceAndSinksOnce)
{
    SkipTutorial();
    // Without notes the journal opens on the notes collection, so the letters bookmark is the one
    // that is down and free to lift.
    Open();
    Settle();
    const std::string path = "_root.BookmarkLetters";
    journal->RaiseBookmark(path);
    journal->RaiseBookmark(path);
    Settle();
    EXPECT_TRUE(journal->IsBookmarkRaised(true));
    EXPECT_FALSE(journal->IsBookmarkRaised(false));
    // The lift is 3 to the left and 25 up from (200, 80). Applied twice it would end at (194, 30).
    EXPECT_NEAR(ClipAt(path).x, 197.0f, 1e-3f);
    EXPECT_NEAR(ClipAt(path).y, 55.0f, 1e-3f);
    journal->LowerBookmark(path);
    journal->LowerBookmark(path);
    Settle();
    EXPECT_FALSE(journal->IsBookmarkRaised(true));
    // Back at the exact rest position; a second sinking would have gone on to (203, 105).
    EXPECT_NEAR(ClipAt(path).x, 200.0f, 1e-3f);
    EXPECT_NEAR(ClipAt(path).y, 80.0f, 1e-3f);
}

// The sketch is matched by the note's name: the test resources hold IMAGE_NOTE_SKETCH_A_BOOTPRINTS
// and nothing for A_PLAIN.
TEST_F(NotebookScreenTest, APageWithASketchShowsItAndAPageWithoutOneLeavesItFadedOut)
{
    SkipTutorial();
    AddNotes({{kTrace, "A", "A_BOOTPRINTS", L"prints"}, {kTrace, "A", "A_PLAIN", L"plain"}});
    Open();
    Settle();
    // The scene's Sketch clip starts empty. Its image appears with the first page that has a
    // picture and is then kept, so later pages have to be judged by alpha.
    EXPECT_FALSE(Scene().GetClip("_root.Sketch.image")) << "the newest note has no sketch";
    journal->PrevPage();
    Settle();
    ASSERT_TRUE(Scene().GetClip("_root.Sketch.image"));
    EXPECT_EQ(ImageAlpha("_root.Sketch.image"), 1.0f);
    journal->NextPage();
    Settle();
    ASSERT_TRUE(Scene().GetClip("_root.Sketch.image")) << "the previous picture stays";
    EXPECT_EQ(ImageAlpha("_root.Sketch.image"), 0.0f) << "faded out";
}

// Does without SkipTutorial, so the texts come up by themselves, and each closed message has to
// bring the next one.
TEST_F(NotebookScreenTest, TheTutorialWalksItsFourTextsOncePerProfile)
{
    Open();
    Run(0.25f);
    EXPECT_EQ(MessageShown(), "") << "0.3 s after the build";
    // Together with the 0.25 s before, this makes 0.35 s and so passes the delay of 0.3 s.
    Run(0.1f);
    EXPECT_EQ(MessageShown(), "TUT_HINT_1");
    CloseMessage();
    EXPECT_EQ(MessageShown(), "TUT_HINT_2");
    EXPECT_EQ(journal->PointedAt().x, 333.0f) << "without a discovered place: at the map";
    EXPECT_EQ(journal->PointedAt().y, 240.0f);
    CloseMessage();
    EXPECT_EQ(MessageShown(), "TUT_HINT_3");
    EXPECT_EQ(journal->PointedAt().x, 700.0f);
    EXPECT_EQ(journal->PointedAt().y, 230.0f);
    CloseMessage();
    EXPECT_EQ(MessageShown(), "TUT_HINT_4");
    EXPECT_EQ(journal->PointedAt().x, 601.0f);
    EXPECT_EQ(journal->PointedAt().y, 734.0f);
    // With the fourth text still open the tutorial does not count as seen; the mark is set when
    // that text is closed.
    EXPECT_FALSE(Brio::IsGameCompleted(Brio::NotebookScreen::kTutorialSeen));
    // Emptied so that the HUD entry checked below stems from the end of the tutorial and not from
    // the opening.
    app.log.clear();
    CloseMessage();
    Settle();
    EXPECT_EQ(MessageShown(), "");
    EXPECT_TRUE(Brio::IsGameCompleted(Brio::NotebookScreen::kTutorialSeen));
    EXPECT_EQ(Entries("hud.DisableButtons").back(), "hud.DisableButtons true") << "the HUD stays quiet";

    Open();
    // Two seconds are far beyond the 0.3 s delay, so a repeated tutorial would have shown by now.
    Run(2.0f);
    EXPECT_EQ(MessageShown(), "") << "seen by this player";
}

// With an icon on the map the second text singles it out and limits the mouse to it; both limits
// must be gone when the third text comes.
TEST_F(NotebookScreenTest, WithADiscoveredPlaceTheMapTextZoomsOnItsFirstIcon)
{
    Discover("C");
    Discover("B");
    Open();
    Run(0.35f);
    ASSERT_EQ(MessageShown(), "TUT_HINT_1");
    CloseMessage();
    EXPECT_EQ(MessageShown(), "TUT_HINT_2");
    Brio::Widget* icon = journal->GetMapButtons().front()->GetButton().get();
    // B was discovered after C but stands before it in the table, so its icon is the first.
    ASSERT_EQ(journal->GetMapButtons().front()->GetName(), "ICON_B");
    EXPECT_TRUE(icon->mExclusiveAllowed) << "only the icon and the message take the mouse";
    EXPECT_TRUE(manager->mExclusiveMouse);
    CloseMessage();
    EXPECT_EQ(MessageShown(), "TUT_HINT_3");
    // If these flags stayed set, the rest of the journal would take no mouse input after the
    // tutorial text.
    EXPECT_FALSE(icon->mExclusiveAllowed);
    EXPECT_FALSE(manager->mExclusiveMouse);
}

TEST_F(NotebookScreenTest, ClosingRemovesTheScreenOnceAndGivesTheCursorBack)
{
    SkipTutorial();
    // A value other than the 0 the journal sets, so that giving it back can be told from leaving
    // it alone.
    app.cursor = 7;
    Open();
    EXPECT_EQ(app.cursor, 0);
    EXPECT_THAT(Entries("hud."), testing::IsSupersetOf({"hud.SetJournalFrozen true", "hud.SetMenuAllowed false",
                                                        "hud.BringButtonsToFront", "hud.DisableButtons true",
                                                        "hud.SetYesNoOnly true"}));
    // A window-close request finds no question here: the journal goes on, not paused.
    EXPECT_FALSE(journal->ShowQuitQuestion([] {}));
    EXPECT_FALSE(journal->IsPaused());

    journal->OnExitClick();
    // The second click falls before the next step, and the removal must still be asked for just
    // once.
    journal->OnExitClick();
    Step();
    EXPECT_EQ(Entries("app.RemoveScreenDeferred"), GameLog{"app.RemoveScreenDeferred GamesBase"});
    EXPECT_EQ(app.cursor, 7);
    // Further time must not bring a second removal either.
    Run(1.0f);
    EXPECT_EQ(Entries("app.RemoveScreenDeferred").size(), 1u);
}

// Each case must name the scene file and the cause, build no widgets, and ask for the removal of
// the screen.
TEST_F(NotebookScreenTest, BadTuningOrAnUnreadableSceneIsReportedAndClosesTheJournal)
{
    const struct {
        const char* variable;
        const char* value;
        const char* mentions;
    } cases[] = {
        {"TextFadingTime", "", "the variable TextFadingTime is missing"},
        {"WaverScale", "wide", "the variable WaverScale is not a number (\"wide\")"},
        {"WaverSpeed", "3x", "the variable WaverSpeed is not a number"},
        {"BookmarkSlideTime", "0", "the variable BookmarkSlideTime must be a time above 0"},
        {"MapFadeTime", "-1", "the variable MapFadeTime must be a time above 0"},
        {"TextFadingTime", "0.0", "the variable TextFadingTime must be a time above 0"},
        {nullptr, nullptr, "cannot be loaded"},
    };
    app.cursor = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mentions);
        // Without this the removals of earlier cases would add up and the comparison with a single
        // entry would fail.
        app.log.clear();
        UseScene(c.variable ? SceneText({{c.variable, c.value}}) : "<level/>");
        Open();
        EXPECT_FALSE(journal->IsBuilt());
        EXPECT_THAT(journal->GetDataError(), HasSubstr("properties\\SceneNotebook.xml"));
        EXPECT_THAT(journal->GetDataError(), HasSubstr(c.mentions));
        EXPECT_TRUE(journal->GetMapButtons().empty());
        EXPECT_FALSE(journal->GetLeftArrow());
        Step();
        EXPECT_EQ(Entries("app.RemoveScreenDeferred"), GameLog{"app.RemoveScreenDeferred GamesBase"});
        EXPECT_EQ(app.cursor, 3) << "the cursor was never changed";
        // Longer than the tutorial delay, so a message started in spite of the failed build would
        // be seen.
        Run(1.0f);
        EXPECT_EQ(MessageShown(), "") << "no tutorial";
    }
}

} // namespace
} // namespace BrioTest
