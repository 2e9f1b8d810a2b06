// The player chooser on the demo data, the real widget manager and the real profile manager,
// driven by clicks at its scene's clips.
#include "ScreensTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/profiles/PlayerProfile.h"
#include "game/core/ProfileOperations.h"
#include "game/screens/ChooseProfileWidget.h"
#include "support/RecordingRenderer.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace BrioTest;
using Brio::ChooseProfileWidget;

namespace {

using Log = std::vector<std::string>;

// Tests make their profiles first and then call Open(), because showing the chooser is what reads
// the names. The members are public because the table's scripts reach them through a Chooser&,
// which protected access would refuse from a derived test class.
class Chooser : public ScreensTest {
public:
    // The chooser as the menu holds it: hidden, added, then shown; its callbacks log.
    void Open()
    {
        // The manager is given a raw pointer to this object, so an earlier chooser has to go
        // through TearDown() before Open() runs again.
        chooser = std::make_unique<ChooseProfileWidget>();
        chooser->SetNewPlayerCallback([this] { callbacks.push_back("new player"); });
        chooser->SetPlayerChosenCallback([this] { callbacks.push_back("chosen"); });
        chooser->SetClosedCallback([this] { callbacks.push_back("closed"); });
        chooser->Show(false, false);
        manager->AddWidget(chooser.get());
        chooser->Show(true, false);
        // Sounds from building and showing are dropped, so a test's count starts at its first
        // click.
        sound->log.clear();
    }
    // Also called by hand after a table case. The null check lets the framework's own call
    // afterwards find nothing to do, and the widget leaves the manager before it is destroyed.
    void TearDown() override
    {
        if (chooser)
            manager->RemoveWidget(chooser.get());
        chooser.reset();
    }

    // Rows count from 0 here, as in GetSelectedRow() and in the clip names.
    void ClickRow(int row) { ClickClip(*chooser->GetScene(), "_root.ProfileButtons.Button_" + std::to_string(row)); }
    // Ok and Exit have two uses: they choose or close normally, and answer yes or no while the
    // delete question is open.
    void ClickOk() { ClickClip(*chooser->GetScene(), "_root.Ok"); }
    void ClickExit() { ClickClip(*chooser->GetScene(), "_root.Exit"); }
    void ClickNew() { ClickClip(*chooser->GetScene(), "_root.BUTTONS.New"); }
    void ClickDelete() { ClickClip(*chooser->GetScene(), "_root.BUTTONS.Delete"); }

    std::unique_ptr<ChooseProfileWidget> chooser;
    // Callback names in the order they fired, so a comparison checks order as well as number.
    Log callbacks;
};

TEST_F(Chooser, TheRowsAndButtonsSitOnTheirClipsAndTakeClicksOnlyWhileShown)
{
    MakeProfiles({L"Ann", L"Bob"});
    Open();
    EXPECT_EQ(chooser->GetNames(), (std::vector<std::wstring>{L"Ann", L"Bob"}));
    EXPECT_EQ(chooser->mWidth, 1024);
    // The parent clip's position is the centre of row 0; row 2, for example, is expected at rows.y
    // + 90.
    const Brio::BrioVector2 rows = ClipAt(*chooser->GetScene(), "_root.ProfileButtons");
    for (int row = 0; row < ChooseProfileWidget::kRowCount; ++row) {
        Brio::ButtonEx* button = chooser->GetRowButton(row);
        ASSERT_NE(button, nullptr) << row;
        // The rows share one id, so the id alone cannot tell which row was clicked.
        EXPECT_EQ(button->GetId(), ChooseProfileWidget::kButtonId);
        // Each row 45 pixels below the last, centred on its clip.
        EXPECT_FLOAT_EQ(button->mY + static_cast<float>(button->mHeight) / 2.0f, rows.y + 45.0f * row) << row;
        EXPECT_FLOAT_EQ(button->mX + static_cast<float>(button->mWidth) / 2.0f, rows.x) << row;
        EXPECT_FALSE(button->IsVisible()) << "drawn by its clip";
        // An invisible button gets its clicks through this flag, and hiding the chooser has to
        // switch it off again, as checked further down.
        EXPECT_TRUE(button->GetHitWhenHidden());
    }
    for (Brio::ButtonEx* button :
         {chooser->GetNewButton(), chooser->GetDeleteButton(), chooser->GetOkButton(), chooser->GetExitButton()})
        ASSERT_NE(button, nullptr);

    ClickRow(1);
    EXPECT_EQ(chooser->GetSelectedRow(), 1);
    EXPECT_TRUE(chooser->GetScene()->GetClip("_root.ProfileButtons.Button_1")->IsVisible()) << "the row's image";
    EXPECT_FALSE(chooser->GetScene()->GetClip("_root.ProfileButtons.Button_0")->IsVisible());

    chooser->Show(false, false);
    EXPECT_TRUE(callbacks.empty()) << "hidden without the closed callback";
    ClickRow(0);
    EXPECT_EQ(chooser->GetSelectedRow(), 1) << "a hidden chooser takes no clicks";
    EXPECT_FALSE(chooser->GetRowButton(0)->GetHitWhenHidden());

    // This adds to the two profiles already there, hence three names after the next Show.
    MakeProfiles({L"Cid"});
    chooser->Show(true, false);
    EXPECT_EQ(chooser->GetNames().size(), 3u) << "showing reads the names again";
}

TEST_F(Chooser, CasesOfThePlayersChoice)
{
    // One row of the table: the profiles and current player to start from, the clicks to make, and
    // the state expected afterwards. A current player of L"(none)" means that none is set.
    struct Case {
        const char* name;
        std::vector<std::wstring> profiles;
        const wchar_t* current;  // null: no current player
        std::function<void(Chooser&)> script;
        std::wstring expectedCurrent;
        Log expectedCallbacks;
        bool stillShown;
        // Counted from the last time the sound log was cleared, which a script may do itself
        // partway through.
        int clicks;  // "SND_COMMON_MENUCLICK" played
        std::vector<std::wstring> namesAfter;
    };
    const std::vector<std::wstring> ten = {L"P1", L"P2", L"P3", L"P4", L"P5", L"P6", L"P7", L"P8", L"P9", L"P10"};
    const Case cases[] = {
        {"New with ten players does nothing and plays nothing", ten, L"P1", [](Chooser& t) { t.ClickNew(); },
         L"P1", {}, true, 0, ten},
        {"New with fewer players hides the chooser and asks for a name", {L"Ann"}, L"Ann",
         [](Chooser& t) { t.ClickNew(); }, L"Ann", {"new player"}, false, 1, {L"Ann"}},
        {"Delete with one player plays the click and asks nothing", {L"Ann"}, L"Ann",
         [](Chooser& t) {
             // The row and Delete each play the click, which gives the two expected although no
             // question opens.
             t.ClickRow(0);
             t.ClickDelete();
             EXPECT_FALSE(t.chooser->IsDeleteQuestionOpen());
         },
         L"Ann", {}, true, 2, {L"Ann"}},
        {"Ok without a selection takes the first player", {L"Ann", L"Bob", L"Cid"}, L"Cid",
         [](Chooser& t) { t.ClickOk(); }, L"Ann", {"chosen", "closed"}, false, 1, {L"Ann", L"Bob", L"Cid"}},
        {"an empty row and Ok take the last player", {L"Ann", L"Bob", L"Cid"}, nullptr,
         [](Chooser& t) {
             // The selection stays at 6 although the names end at index 2; Ok then falls back to
             // index 2, Cid.
             t.ClickRow(6);
             EXPECT_EQ(t.chooser->GetSelectedRow(), 6);
             for (int row = 0; row < ChooseProfileWidget::kRowCount; ++row)
                 EXPECT_FALSE(t.chooser->GetScene()->GetClip("_root.ProfileButtons.Button_" + std::to_string(row))
                                  ->IsVisible())
                     << "no highlight for an empty row";
             t.ClickOk();
         },
         L"Cid", {"chosen", "closed"}, false, 2, {L"Ann", L"Bob", L"Cid"}},
        {"deleting the current player, then Exit selects the first that remains", {L"Ann", L"Bob", L"Cid"}, L"Bob",
         [](Chooser& t) {
             t.ClickRow(1);
             t.ClickDelete();
             ASSERT_TRUE(t.chooser->IsDeleteQuestionOpen());
             // Here Ok answers the question, so the chooser stays open and "chosen" is not logged.
             t.ClickOk();
             EXPECT_FALSE(t.chooser->IsDeleteQuestionOpen());
             EXPECT_EQ(t.CurrentName(), L"(none)");
             EXPECT_EQ(t.chooser->GetSelectedRow(), -1);
             // With no current player left, Exit takes index 0, now Ann, and logs "closed" without
             // "chosen". The four clicks are the row, Delete, Ok and Exit.
             t.ClickExit();
         },
         L"Ann", {"closed"}, false, 4, {L"Ann", L"Cid"}},
        {"Exit with no player and no profile at index 0 keeps the chooser open", {}, nullptr,
         [](Chooser& t) { t.ClickExit(); }, L"(none)", {}, true, 1, {}},
        {"Exit with the current player listed just closes", {L"Ann", L"Bob"}, L"Bob",
         [](Chooser& t) {
             // Selecting a row does not change the player by itself: Exit ignores the selection
             // and Bob stays current.
             t.ClickRow(0);
             t.ClickExit();
         },
         L"Bob", {"closed"}, false, 2, {L"Ann", L"Bob"}},
        {"during the question only Ok and Exit answer; Exit keeps the player", {L"Ann", L"Bob"}, L"Ann",
         [](Chooser& t) {
             t.ClickRow(1);
             t.ClickDelete();
             ASSERT_TRUE(t.chooser->IsDeleteQuestionOpen());
             EXPECT_TRUE(t.chooser->GetScene()->GetClip("_root.YESNO")->IsVisible());
             EXPECT_FALSE(t.chooser->GetScene()->GetClip("_root.BUTTONS")->IsVisible());
             // Clearing here leaves out the clicks that opened the question, so the one click
             // expected at the end is the Exit that answers it.
             t.sound->log.clear();
             t.ClickRow(0);
             t.ClickNew();
             t.ClickDelete();
             t.Click(20, 20);
             EXPECT_TRUE(t.sound->log.empty()) << "swallowed clicks play nothing";
             EXPECT_EQ(t.chooser->GetSelectedRow(), 1);
             EXPECT_TRUE(t.chooser->IsDeleteQuestionOpen());
             // Exit means no here: the question closes, but the chooser stays shown and "closed"
             // is not logged.
             t.ClickExit();
             EXPECT_FALSE(t.chooser->IsDeleteQuestionOpen());
             EXPECT_TRUE(t.chooser->GetScene()->GetClip("_root.BUTTONS")->IsVisible());
         },
         L"Ann", {}, true, 1, {L"Ann", L"Bob"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        callbacks.clear();
        // Profiles left by the previous case are deleted from the highest index down, so a removal
        // does not shift those still to visit: three profiles go as 2, 1, 0.
        for (int i = profiles->GetProfileCount(); i-- > 0;) {
            std::wstring name;
            profiles->GetProfileName(i, name);
            profiles->DeleteProfile(name, ".locsave");
        }
        // The current player is global state and would otherwise carry over into a case that
        // starts with none.
        Brio::SetCurrentPlayerProfile(nullptr);
        MakeProfiles(c.profiles);
        if (c.current != nullptr) {
            ASSERT_TRUE(Brio::SelectPlayerProfile(c.current));
        }
        Open();
        // A failed ASSERT inside a script returns from the script alone; the checks below still
        // run for that case.
        c.script(*this);
        EXPECT_EQ(CurrentName(), c.expectedCurrent);
        EXPECT_EQ(callbacks, c.expectedCallbacks);
        EXPECT_EQ(chooser->IsVisible(), c.stillShown);
        EXPECT_EQ(Plays("SND_COMMON_MENUCLICK"), c.clicks);
        EXPECT_EQ(chooser->GetNames(), c.namesAfter);
        // Removes this case's chooser from the manager before the next Open() replaces it.
        TearDown();
    }
}

TEST_F(Chooser, DeletingRemovesTheProfileFileAndItsSaveByTheirPaths)
{
    MakeProfiles({L"Ann", L"Bob"});
    // Bob is the second profile made, so his file has number 02; the save shares that base name
    // with its own extension.
    const std::string bobsFile = folder.Path("Profile_02.xml");
    const std::string bobsSave = folder.Write("Profile_02.locsave", "game in progress");
    ASSERT_TRUE(std::filesystem::exists(bobsFile));
    const std::filesystem::path before = std::filesystem::current_path();
    Open();
    ClickRow(1);
    ClickDelete();
    ClickOk();
    EXPECT_FALSE(std::filesystem::exists(bobsFile));
    EXPECT_FALSE(std::filesystem::exists(bobsSave));
    EXPECT_TRUE(std::filesystem::exists(folder.Path("Profile_01.xml")));
    EXPECT_EQ(std::filesystem::current_path(), before) << "the current folder never changes";
    EXPECT_EQ(chooser->GetNames(), std::vector<std::wstring>{L"Ann"});
}

TEST_F(Chooser, OkSavesThePlayerLeftAndTheChosenOneBecomesCurrent)
{
    MakeProfiles({L"Ann", L"Bob"});
    ASSERT_TRUE(Brio::SelectPlayerProfile(L"Ann"));
    // Changed in memory only, so the 77 can be read back below only if choosing Bob saved Ann
    // first.
    Brio::GetCurrentPlayerProfile()->miPoints = 77;
    Open();
    ClickRow(1);
    ClickOk();
    EXPECT_EQ(CurrentName(), L"Bob");
    std::shared_ptr<Brio::PlayerProfile> ann;
    ASSERT_TRUE(profiles->LoadProfileByName(ann, L"Ann"));
    EXPECT_EQ(ann->miPoints, 77) << "the player left was saved";
}

TEST_F(Chooser, NamesAreDrawnInTheirRowsSelectedAndHoveredInTheirColours)
{
    MakeProfiles({L"Ann", L"Bob", L"Cid"});
    Open();
    // Row 1 is selected and the pointer later rests on row 2, which leaves row 0 plain: one name
    // for each of the three colours.
    ClickRow(1);
    const Brio::BrioVector2 row2 = ClipAt(*chooser->GetScene(), "_root.ProfileButtons.Button_2");
    sound->log.clear();
    MoveTo(static_cast<int>(row2.x), static_cast<int>(row2.y));
    EXPECT_EQ(chooser->GetHoveredRow(), 2);
    EXPECT_EQ(Plays("SND_COMMON_GUI_OVER"), 1) << "a row with a name";
    const Brio::BrioVector2 row7 = ClipAt(*chooser->GetScene(), "_root.ProfileButtons.Button_7");
    MoveTo(static_cast<int>(row7.x), static_cast<int>(row7.y));
    EXPECT_EQ(chooser->GetHoveredRow(), 7);
    EXPECT_EQ(Plays("SND_COMMON_GUI_OVER"), 1) << "an empty row plays nothing";
    // Back to a row with a name, as hovering the empty row 7 would leave no name in the hover
    // colour.
    MoveTo(static_cast<int>(row2.x), static_cast<int>(row2.y));

    const auto recording = std::make_shared<RecordingRenderer>();
    const std::shared_ptr<Brio::Renderer> real = system->mRenderer;
    // Draw() is called directly with the recorder in place, so the log holds the chooser's drawing
    // and no other widget's. The real renderer goes back before the checks.
    system->mRenderer = recording;
    Brio::Graphics g;
    g.SetColor(Brio::Color(1, 2, 3));
    chooser->Draw(g);
    system->mRenderer = real;

    std::vector<std::string> colours;
    for (const RecordingRenderer::Draw& d : recording->draws) {
        // The first sprite's colour stands for its whole batch; empty batches have none and are
        // skipped.
        if (d.kind == "batch" && !d.sprites.empty())
            colours.push_back(RecordingRenderer::Hex(d.sprites.front().mColor));
    }
    // The scene's own texts first (the list's title, the New and Delete captions), then each name.
    const Log expected = {"fff4d890", "ffffffff", "ffffffff", "ff808080", "ffffffff",
                          "ff808080", "ffff4040", "ff808080", "ffc0c0ff"};
    // Nine colours: three scene texts, then a shadow and a name for Ann, Bob and Cid. The shadow
    // is ff808080 each time, so the name colours are ffffffff, ffff4040 and ffc0c0ff.
    EXPECT_EQ(colours, expected) << "title and captions, then shadow and name: plain, selected, hovered";
    EXPECT_EQ(g.GetColor(), Brio::Color(1, 2, 3)) << "the drawing colour is put back";
}

TEST_F(Chooser, ASceneWithoutTheQuestionOrTheNewAndDeleteClipsIsReportedAndNeverAsks)
{
    // The scene has to be replaced before Open(), which loads it and reports the missing clips
    // while stderr is captured.
    ReplaceDataFile(ChooseProfileWidget::kSceneFile, R"(<scene><root>
        <clip name="ProfileButtons" transx="512" transy="173"/>
        <clip name="Ok" transx="900" transy="700"/><clip name="Exit" transx="124" transy="700"/>
      </root></scene>)");
    MakeProfiles({L"Ann", L"Bob"});
    testing::internal::CaptureStderr();
    Open();
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find("properties/ProfilesWidget.xml: the clip \"_root.YESNO\" is missing"), std::string::npos)
        << reported;
    EXPECT_NE(reported.find("properties/ProfilesWidget.xml: the clip \"_root.BUTTONS\" is missing"),
              std::string::npos)
        << reported;
    EXPECT_EQ(chooser->GetNewButton(), nullptr);
    EXPECT_EQ(chooser->GetDeleteButton(), nullptr);

    ClickRow(1);
    // Called directly because there is no Delete button to click in this scene.
    chooser->OnDelete();
    EXPECT_FALSE(chooser->IsDeleteQuestionOpen()) << "there is nothing to ask with";
    // Had the question opened, this Ok would have answered it and deleted Bob; instead he becomes
    // current and both profiles remain.
    ClickOk();
    EXPECT_EQ(CurrentName(), L"Bob") << "Ok still chooses";
    EXPECT_EQ(profiles->GetProfileCount(), 2);
}

} // namespace
