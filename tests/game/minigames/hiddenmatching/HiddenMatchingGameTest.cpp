// The hidden matching symbols screen: the board of each stage, the timelines of a match, a miss
// and a stage's end, the board's drop in and out, the win with its owner pushed back, the skip,
// the hint, the tutorial and the stages finished kept per location in the profile.
#include "framework/scene/SceneResources.h"
#include "game/core/CoreTestSupport.h"

#include "framework/input/ZoomManager.h"
#include "framework/particles/ParticleSystemInfo.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/Clip.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/core/HintEffects.h"
#include "game/core/ProfileOperations.h"
#include "game/minigames/hiddenmatching/HiddenMatchingElements.h"
#include "support/ScreenClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

using Brio::HiddenMatchingElements;

namespace {

// Plays() looks these up by id, so a sound that a test counts has to be listed here to be
// registered in the manifest.
const char* const kSounds[] = {"SND_COMMON_MG_START",           "SND_COMMON_MG_FINISH",
                               "SOUND_HIDDEN_EL_CHEST_NEW_STAGE", "SOUND_HIDDEN_EL_CHEST_REVEAL",
                               "SOUND_HIDDEN_EL_CHEST_HIDE",      "SOUND_HIDDEN_EL_CHEST_MATCH",
                               "SOUND_HIDDEN_EL_CHEST_MATCH_FLY", "SOUND_HIDDEN_EL_CHEST_STAGE_FINISH"};
const char* const kParticles[] = {"PARTICLE_HIDDEN_EL_CHEST_MATCH", "PARTICLE_HIDDEN_EL_CHEST_POINTS",
                                  "PARTICLE_HIDDEN_EL_CHEST_COUNTER", "PARTICLE_9NC"};
// The first stage has 13 positions, an odd number, so one goes to the face and 12 cells remain.
// The second has 32, which pair up without a face.
constexpr const char* kDemoLevels = R"(<HiddenMatchingElements>
  <Level nr="1" row="3" col="3"/>
  <Level nr="2" row="4" col="5"/>
</HiddenMatchingElements>)";
// The root holds exactly three clips. The match test counts them again after the points have
// flown, so a clip added here changes that number too.
constexpr const char* kScene = R"(<scene><root>
  <clip name="Board"/>
  <clip name="StageCounter">
    <clip name="1" transx="940" transy="200">
      <ImageEx name="image" Path="IMAGE_HME_COUNTER" visible="false"/><clip name="particle"/>
    </clip>
    <clip name="2" transx="940" transy="320">
      <ImageEx name="image" Path="IMAGE_HME_COUNTER" visible="false"/><clip name="particle"/>
    </clip>
  </clip>
  <clip name="Menu"/>
</root></scene>)";
const float kGameRoot2 = std::sqrt(2.0f);
// The list is passed without a length and ends with a null entry. TestScreen is in it because the
// owner test expects the owner's class to become the current location.
const char* const kLocations[] = {"TLocationE", "TLocationH", "TestScreen", nullptr};

// Fixture that builds the manifest, scene and level table from strings in memory, then drives one
// game at a time with a fixed step. Tests change the profile or the files first and call Open()
// afterwards, since the game takes both in while it is being set up.
class HiddenMatchingGameTest : public BrioTest::ScreenClock<BrioTest::CoreTest> {
protected:
    // A sixteenth is exact in binary, so adding steps up brings no rounding error and 0.5 s is
    // exactly 8 steps. The timing tests rely on this when they check one step before a moment and
    // one step after it.
    static constexpr float kStep = 1.0f / 16.0f;

    HiddenMatchingGameTest() : ScreenClock(kStep)
    {
        // The level table and the location names are set without a game object and so outlast a
        // test. The destructor resets both, which keeps one test's levels from reaching the next.
        HiddenMatchingElements::ResetLevelTable();
        Brio::SetLocationClassNames(kLocations);
        // With the combo and correct action points at 0, a match's score comes from
        // HIDDEN_MATCHING_ELEMENTS alone, so the match test can expect exactly 40.
        app.properties = {{"COMBO_LENGTH", 0},
                          {"COMBO_DIVIDER", 1},
                          {"COMBO_POINTS", 0},
                          {"CORRECT_ACTION_POINTS", 0},
                          {"HIDDEN_MATCHING_ELEMENTS", 20}};
        system->mRenderer = renderer;
        system->mResourceManager = resources;
        system->mZoomManager = zoom;
        system->mSound = std::make_shared<BrioTest::LoadingSound>();
        // Window and game have the same size, so a cell's position can be used directly as a mouse
        // position in WidgetAtCell().
        zoom->SetGameSize(1024, 768);
        zoom->SetWindowSize(1024, 768, false);
        zoom->Init();
        // The manifest splits this picture into 4 columns, which gives frames of 120 x 120, the
        // size of an unscaled cell.
        renderer->Know("images/plate.png", 480, 120);
        renderer->Know("images/hole.png", 85, 85);
        renderer->Know("images/face.png", 120, 120);
        renderer->Know("images/symbol.png", 64, 64);
        renderer->Know("images/counter.png", 48, 48);
        renderer->Know("fx/spark.png", 4, 4);
        renderer->Know("fonts/_sheet.png", 8, 5);
        files.Add("fonts/main.txt", BrioTest::kFontScript);
        // Emitter and particles each last a quarter of a second, so an effect has burnt out after
        // about half a second and does not linger through the longer runs.
        Brio::TNoxParticleSystemInfo spark;
        spark.mTextureName = "spark.png";
        spark.nEmission = 10.0f;
        spark.fLifetime = 0.25f;
        spark.fParticleLifeMin = 0.25f;
        spark.fParticleLifeMax = 0.25f;
        files.Add("fx/spark.xml", Brio::WriteParticleSystemInfo(spark));
        std::string records =
            "<Image id=\"IMAGE_MINIGAME_HIDDENMATCHINGELEMENTS_GOLDEN_PLATE\" path=\"images/plate\" cols=\"4\" "
            "anim=\"once\" framedelay=\"12\"/>"
            "<Image id=\"IMAGE_MINIGAME_HIDDENMATCHINGELEMENTS_BACKGROUND_HOLE\" path=\"images/hole\"/>"
            "<Image id=\"IMAGE_MINIGAME_HIDDENMATCHINGELEMENTS_FACE\" path=\"images/face\"/>"
            "<Image id=\"IMAGE_HME_COUNTER\" path=\"images/counter\"/>"
            "<Font id=\"FONT_DEFAULT\" path=\"fonts/main.txt\"/>";
        // A board may draw any kind below kKinds, so each needs an image. They share one picture,
        // which is why the tests tell cells apart by kind and not by what is drawn.
        for (int kind = 0; kind < HiddenMatchingElements::kKinds; ++kind)
            records += "<Image id=\"" + HiddenMatchingElements::SymbolImageId(kind) + "\" path=\"images/symbol\"/>";
        for (const char* sound : kSounds)
            records += "<Sound id=\"" + std::string(sound) + "\" path=\"sounds/" + sound + "\"/>";
        for (const char* particle : kParticles)
            records += "<Particle id=\"" + std::string(particle) + "\" path=\"fx/spark.xml\"/>";
        // EXPECT is used because the ASSERT macros return from the function and do not compile in
        // a constructor. After a failure here the rest of the set-up still runs.
        EXPECT_TRUE(resources->ParseResourcesData(
            "hme.xml", "<ResourceManifest><Resources id=\"Hme\">" + records + "</Resources></ResourceManifest>"))
            << resources->GetErrorText();
        EXPECT_TRUE(resources->LoadResources("Hme")) << resources->GetErrorText();
        // The hint gets a bare pointer to a font held by this fixture's resources. The destructor
        // sets it back to null before the members are destroyed.
        Brio::Hint::SetFont(resources->GetFont("FONT_DEFAULT").get());
        files.Add(HiddenMatchingElements::kSceneFile, kScene);
        files.Add(Brio::kHiddenMatchingLevelsFile, kDemoLevels);
        for (int n = 2; n <= 6; ++n)
            app.strings["HIDDEN_MATCH_EL_TUTORIAL_" + std::to_string(n)] = L"Tutorial " + std::to_wstring(n);
        manager->SetMouseRects(Brio::Rect(0, 0, 1024, 768), Brio::Rect(0, 0, 1024, 768));
    }

    ~HiddenMatchingGameTest() override
    {
        // The game goes first, while the manager, the resources and the location names it was
        // opened with are still in place.
        Close();
        Brio::Hint::SetFont(nullptr);
        HiddenMatchingElements::ResetLevelTable();
        Brio::SetLocationClassNames(nullptr);
    }

    // Has to come before Open(). The mark is kept in the profile, so it also holds for later games
    // opened in the same test.
    void SkipTutorial() { Brio::AddCompletedGame(HiddenMatchingElements::kTutorialSeen); }

    void Close()
    {
        // The manager was given a bare pointer, so the widget has to leave it before it is
        // deleted. Leaving is also when the stage count is written to the profile. Tests that
        // removed the game themselves have no manager left here, and the removal is not repeated.
        if (game && game->GetManager())
            manager->RemoveWidget(game.get());
        game.reset();
    }

    // Made as a location makes it and pushed; set up after its first step.
    HiddenMatchingElements& Open(std::shared_ptr<Brio::GamesBase> owner = nullptr)
    {
        // Closing the previous game first lets it store its count before the new one reads the
        // profile. A test can therefore open twice to see what was kept.
        Close();
        game = std::make_unique<HiddenMatchingElements>(&app, std::move(owner));
        // Results are collected in a list instead of a single value, so a result reported twice
        // shows up as a second entry.
        game->SetResultCallback([this](const Brio::sMinigameResult& result) { results.push_back(result.kind); });
        manager->AddWidget(game.get());
        // Set-up comes with a step, not with adding the widget. The limit of 4 keeps a game that
        // fails to set up from hanging the test.
        for (int i = 0; i < 4 && !game->IsSetUp(); ++i)
            Step();
        return *game;
    }

    const HiddenMatchingElements::Cell& CellOf(int index) const
    {
        // The index is not checked, so callers must stay below the cell count. In particular the
        // -1 from Partner() or FirstUnmatched() must not be passed in.
        return *game->GetCells()[static_cast<std::size_t>(index)];
    }

    // The first other unmatched cell of the same kind, or of another kind.
    int Partner(int index, bool sameKind) const
    {
        const auto& cells = game->GetCells();
        for (int j = 0; j < static_cast<int>(cells.size()); ++j) {
            // Comparing the kind test with sameKind lets one condition serve both searches: for
            // false it accepts a cell exactly when the kinds differ. The search starts at 0, so
            // the result may lie before index.
            if (j != index && !cells[static_cast<std::size_t>(j)]->matched &&
                (cells[static_cast<std::size_t>(j)]->kind == CellOf(index).kind) == sameKind)
                return j;
        }
        return -1;
    }

    int FirstUnmatched() const
    {
        const auto& cells = game->GetCells();
        for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
            if (!cells[static_cast<std::size_t>(i)]->matched)
                return i;
        }
        // The value -1 means that the stage is fully matched, or has no cells, and it ends the
        // loop in MatchAll().
        return -1;
    }

    // Calls the game's handler directly, past the mouse and the button's disabled state. What a
    // real click would reach is checked with WidgetAtCell() instead.
    void Press(int index) { game->ButtonPress(HiddenMatchingElements::CellButtonId(index)); }

    // Every pair of the stage matched, each once the input opens again.
    void MatchAll()
    {
        // Needs the input open at the start and leaves it open at the end. Each pair takes 1.5 s
        // and one step, so on return the last pair was chosen that long ago and the stage's end is
        // still to come.
        for (int first = FirstUnmatched(); first >= 0; first = FirstUnmatched()) {
            const int second = Partner(first, true);
            ASSERT_GE(second, 0);
            Press(first);
            Press(second);
            Run(HiddenMatchingElements::kMatchConfirmDelay + HiddenMatchingElements::kMatchUnlockDelay + kStep);
            // A failed ASSERT leaves only this helper, not the test that called it, so the test
            // goes on with a partly matched board.
            ASSERT_FALSE(game->IsInputLocked());
        }
    }

    int Plays(const std::string& soundId) const
    {
        // The log names samples by number, so the id is translated first. The log is not cleared
        // between checks, so the counts add up over the whole test.
        const std::string entry = "app.PlaySample " + std::to_string(resources->GetSoundId(soundId));
        return static_cast<int>(std::count(app.log.begin(), app.log.end(), entry));
    }

    bool SymbolShown(int index) const
    {
        const Brio::ClipPtr& symbol = CellOf(index).symbol;
        return symbol && symbol->IsVisible();
    }

    // The widget a click at the cell's centre reaches.
    Brio::Widget* WidgetAtCell(int index) const
    {
        // Uses the cell's centre, which lies inside its button at any scale, and asks the manager
        // as the mouse would. A disabled button or one covered by another widget gives a different
        // result than Press().
        const Brio::BrioVector2 at = game->CellPosition(CellOf(index).column, CellOf(index).row);
        return manager->GetWidgetAt(static_cast<int>(at.x), static_cast<int>(at.y), nullptr, nullptr);
    }

    BrioTest::MemoryFiles files;
    const std::shared_ptr<BrioTest::PictureRenderer> renderer = std::make_shared<BrioTest::PictureRenderer>();
    const std::shared_ptr<Brio::ResourceManager> resources = std::make_shared<Brio::ResourceManager>();
    const std::shared_ptr<Brio::WinZoomManager> zoom = std::make_shared<Brio::WinZoomManager>();
    const std::shared_ptr<Brio::WidgetManager> manager = std::make_shared<Brio::WidgetManager>(nullptr);
    // Declared after the files, renderer, resources and manager, so it would be destroyed before
    // them even without Close().
    std::unique_ptr<HiddenMatchingElements> game;
    std::vector<Brio::sMinigameResult::eKind> results;

private:
    // Dereferences the game, so the clock may only run between Open() and Close(). A game removed
    // from the manager still exists and can be returned.
    Brio::WidgetContainer& Stepped() override { return *game; }
};

// --- the board ---------------------------------------------------------------------------------

TEST_F(HiddenMatchingGameTest, AThreeByThreeStageHasSixPairsAroundTheFaceUnderPlatesThatDropIn)
{
    SkipTutorial();
    Open();
    ASSERT_EQ(game->GetStage(), 0);
    EXPECT_EQ(game->GetColumns(), 3);
    EXPECT_EQ(game->GetRows(), 3);
    // The 13 positions less the one under the face leave 12 cells, hence 6 pairs.
    ASSERT_EQ(game->GetCells().size(), 12u);
    EXPECT_EQ(game->GetPairsLeft(), 6);
    // The face takes the middle position.
    EXPECT_EQ(game->GetFaceColumn(), 1);
    EXPECT_EQ(game->GetFaceRow(), 2);
    EXPECT_FLOAT_EQ(game->GetGeometry().scale, 1.0f);
    EXPECT_FLOAT_EQ(game->GetGeometry().originX, kGameRoot2 * 60.0f + 195.0f);
    EXPECT_EQ(Plays("SND_COMMON_MG_START"), 1);

    std::map<int, int> kinds;
    for (int i = 0; i < 12; ++i) {
        const HiddenMatchingElements::Cell& cell = CellOf(i);
        ++kinds[cell.kind];
        EXPECT_TRUE(cell.kind >= 0 && cell.kind < HiddenMatchingElements::kKinds);
        EXPECT_FALSE(cell.column == 1 && cell.row == 2) << "a cell on the face";
        ASSERT_TRUE(cell.button && cell.hole && cell.plate && cell.symbol);
        const Brio::BrioVector2 at = game->CellPosition(cell.column, cell.row);
        EXPECT_EQ(cell.button->GetRect().mWidth, 120);
        EXPECT_EQ(cell.button->GetRect().mX, static_cast<int>(at.x - 60.0f));
        EXPECT_EQ(cell.button->GetRect().mY, static_cast<int>(at.y - 60.0f));
        EXPECT_EQ(WidgetAtCell(i), cell.button.get()) << "cell " << i;
        EXPECT_FALSE(cell.symbol->IsVisible());
        // A plate's clip is named by column and then row, so the first cell is found as 0-0.
        EXPECT_EQ(game->GetScene()->GetClip("_root.Board." + std::to_string(cell.column) + "-" +
                                            std::to_string(cell.row)),
                  cell.plate);
        EXPECT_TRUE(game->GetPlateImage(i));
        // Lifted above its place, to land there.
        EXPECT_LT(cell.plate->GetPosition().y, at.y - 100.0f);
    }
    // The count is even but need not be 2, because two pairs may draw the same kind and give 4.
    for (const auto& [kind, count] : kinds)
        EXPECT_EQ(count % 2, 0) << "kind " << kind;
    // Every piece but the face lies in the board: holes, plates and symbols.
    EXPECT_EQ(game->GetScene()->GetClip("_root.Board")->GetChildCount(), 1 + 3 * 12);

    Run(HiddenMatchingElements::kDropTime + kStep);
    for (int i = 0; i < 12; ++i) {
        const Brio::BrioVector2 at = game->CellPosition(CellOf(i).column, CellOf(i).row);
        EXPECT_NEAR(CellOf(i).plate->GetPosition().y, at.y, 0.05f) << "cell " << i;
        EXPECT_NEAR(CellOf(i).plate->GetPosition().x, at.x, 0.05f) << "cell " << i;
    }
}

TEST_F(HiddenMatchingGameTest, StagesEndTwoSecondsAfterTheirLastMatchAndTheSecondIsLaidOutAtItsOwnScale)
{
    SkipTutorial();
    Open();
    Run(HiddenMatchingElements::kDropTime);
    // Five of the six pairs are matched here, each with time for the input to open again. The
    // sixth is left for the timing checks below.
    for (int pair = 0; pair < 5; ++pair) {
        const int first = FirstUnmatched();
        Press(first);
        Press(Partner(first, true));
        Run(1.5f + kStep);
    }
    const int first = FirstUnmatched();
    Press(first);
    Press(Partner(first, true));
    // Confirmed 1 s after the choice, the stage ends 2 s later.
    Run(3.0f - kStep);
    EXPECT_EQ(game->GetStage(), 0);
    // The pair count drops when the match is confirmed, 2 s before the stage number changes, so
    // for a while a stage has no pairs left and is still the current one.
    EXPECT_EQ(game->GetPairsLeft(), 0);
    EXPECT_EQ(Plays("SOUND_HIDDEN_EL_CHEST_STAGE_FINISH"), 0);
    // The run before stopped one step short of 3 s, and this one ends one step past it.
    Run(2 * kStep);
    EXPECT_EQ(game->GetStage(), 1);
    EXPECT_EQ(Plays("SOUND_HIDDEN_EL_CHEST_STAGE_FINISH"), 1);
    EXPECT_TRUE(game->GetScene()->GetContentAs<Brio::TImageExRenderable>("_root.StageCounter.1.image")->IsVisible());
    // The board falls out below the screen, then the next one is laid out.
    const Brio::ClipPtr plate = CellOf(0).plate;
    Run(HiddenMatchingElements::kDropTime - 2 * kStep);
    EXPECT_GT(plate->GetPosition().y, 768.0f);
    // The old cells stay until the drop is over, and the stage number is already 1 during that
    // time. Code that reads both must not assume that they belong together.
    EXPECT_EQ(game->GetCells().size(), 12u);
    Run(2 * kStep);
    // A total of 1 also shows that opening the first stage did not play this sound.
    EXPECT_EQ(Plays("SOUND_HIDDEN_EL_CHEST_NEW_STAGE"), 1);
    ASSERT_EQ(game->GetCells().size(), 32u);
    EXPECT_EQ(game->GetPairsLeft(), 16);
    // With 32 positions nothing is left over, so there is no face and its column is -1.
    EXPECT_EQ(game->GetFaceColumn(), -1);
    EXPECT_FLOAT_EQ(game->GetGeometry().scale, 0.8f);
    EXPECT_NEAR(game->GetGeometry().originY, kGameRoot2 * 120.0f * 0.8f * 0.5f + 5.0f + 35.0f, 1e-3f);
    // Spaced with the gap of its own scale, 5 x 0.8.
    const Brio::BrioVector2 a = game->CellPosition(0, 0);
    const Brio::BrioVector2 b = game->CellPosition(1, 0);
    EXPECT_NEAR(b.x - a.x, kGameRoot2 * 120.0f * 0.8f + 5.0f * 0.8f * 0.8f, 1e-3f);
    // The buttons shrink with the stage: 120 x 0.8 = 96.
    EXPECT_EQ(CellOf(0).button->GetRect().mWidth, 96);

    Run(HiddenMatchingElements::kDropTime);
    MatchAll();
    EXPECT_EQ(game->GetStage(), 1);
    // MatchAll() has already used 1.5 s and one step since the last choice, so this run ends one
    // step past the 3 s at which the stage ends.
    Run(3.0f - 1.5f);
    EXPECT_EQ(game->GetStage(), 2);
    EXPECT_EQ(Plays("SND_COMMON_MG_FINISH"), 1);
    // The last stage plays the finish sound of the minigame instead, so the stage sound stays at
    // the 1 from the first stage.
    EXPECT_EQ(Plays("SOUND_HIDDEN_EL_CHEST_STAGE_FINISH"), 1);
    // The win is reported only after the last board has dropped out, although the stage number is
    // already 2.
    EXPECT_TRUE(results.empty());
    Run(HiddenMatchingElements::kDropTime);
    EXPECT_EQ(results, std::vector<Brio::sMinigameResult::eKind>{Brio::sMinigameResult::FINISHED});
    EXPECT_TRUE(game->IsWon());
    manager->RemoveWidget(game.get());
    EXPECT_EQ(player->GetInt(game->GetStageKey(), -1), 2);
}

// --- a choice ----------------------------------------------------------------------------------

TEST_F(HiddenMatchingGameTest, AMatchOpensTheInputAfterOneAndAHalfSecondsAndItsCellsNeverOpenAgain)
{
    SkipTutorial();
    Open();
    const int first = 0;
    const int second = Partner(first, true);
    // Rules out -1 for no partner as well as cell 0 itself.
    ASSERT_GT(second, 0);
    Press(first);
    EXPECT_TRUE(game->IsFirstChosen());
    EXPECT_TRUE(game->GetPlateImage(first)->IsPlaying());
    EXPECT_FALSE(game->GetPlateImage(first)->IsReversed());
    EXPECT_EQ(Plays("SOUND_HIDDEN_EL_CHEST_REVEAL"), 1);
    // The open first cell clicked again does nothing.
    Press(first);
    EXPECT_TRUE(game->IsFirstChosen());
    EXPECT_FALSE(game->IsInputLocked());
    EXPECT_EQ(Plays("SOUND_HIDDEN_EL_CHEST_REVEAL"), 1);
    // The symbol appears half a second after the press, while the plate is opening. The two runs
    // stop one step before and one step after that moment.
    Run(0.5f - kStep);
    EXPECT_FALSE(SymbolShown(first));
    Run(2 * kStep);
    EXPECT_TRUE(SymbolShown(first));

    Press(second);
    EXPECT_TRUE(game->IsInputLocked());
    // The second press completes the choice, so the first is forgotten at once, long before the
    // match is confirmed.
    EXPECT_FALSE(game->IsFirstChosen());
    // Locked: another cell does not open.
    const int other = Partner(first, false);
    Press(other);
    // Two reveals are the two chosen cells; the press on a third cell during the lock added none.
    EXPECT_EQ(Plays("SOUND_HIDDEN_EL_CHEST_REVEAL"), 2);
    Run(1.0f - kStep);
    EXPECT_FALSE(CellOf(first).matched);
    Run(2 * kStep);
    EXPECT_TRUE(CellOf(first).matched);
    EXPECT_TRUE(CellOf(second).matched);
    EXPECT_EQ(Plays("SOUND_HIDDEN_EL_CHEST_MATCH"), 1);
    EXPECT_EQ(game->GetPairsLeft(), 5);
    EXPECT_TRUE(game->IsInputLocked());
    // One second and one step have passed since the second press, so this reaches 1.5 s less one
    // step and the next run goes just past it.
    Run(0.5f - 2 * kStep);
    EXPECT_TRUE(game->IsInputLocked());
    Run(2 * kStep);
    EXPECT_FALSE(game->IsInputLocked());
    // The matched cells' buttons take no click any more.
    EXPECT_NE(WidgetAtCell(first), CellOf(first).button.get());
    EXPECT_NE(WidgetAtCell(second), CellOf(second).button.get());
    EXPECT_TRUE(CellOf(first).button->mDisabled);

    // The points fly to the first counter: the property x 2 for each pair of the first stage.
    Run(6.0f);
    EXPECT_EQ(BrioTest::EntriesOf(app.log, "hud.AddPoints"), BrioTest::GameLog{"hud.AddPoints 40"});
    EXPECT_EQ(Plays("SOUND_HIDDEN_EL_CHEST_MATCH_FLY"), 1);
    // The three are Board, StageCounter and Menu from the scene, so nothing made for the flight
    // remains under the root.
    EXPECT_EQ(game->GetScene()->GetClip("_root")->GetChildCount(), 3) << "the flights' clips are gone";
}

TEST_F(HiddenMatchingGameTest, AMissHidesBothCellsAndOpensTheInputAfterTwoSeconds)
{
    SkipTutorial();
    Open();
    const int first = 0;
    const int second = Partner(first, false);
    ASSERT_GT(second, 0);
    Press(first);
    Press(second);
    EXPECT_TRUE(game->IsInputLocked());
    Run(2.0f - kStep);
    // A miss keeps the input locked for 2 s, longer than the 1.5 s of a match, and both cells stay
    // open until then.
    EXPECT_TRUE(game->IsInputLocked());
    EXPECT_EQ(Plays("SOUND_HIDDEN_EL_CHEST_HIDE"), 0);
    Run(2 * kStep);
    EXPECT_FALSE(game->IsInputLocked());
    // One sound for each of the two cells.
    EXPECT_EQ(Plays("SOUND_HIDDEN_EL_CHEST_HIDE"), 2);
    EXPECT_TRUE(game->GetPlateImage(first)->IsReversed());
    EXPECT_TRUE(game->GetPlateImage(second)->IsReversed());
    EXPECT_FALSE(CellOf(first).matched);
    EXPECT_EQ(game->GetPairsLeft(), 6);
    EXPECT_EQ(WidgetAtCell(first), CellOf(first).button.get());
    // The cells open again.
    Press(first);
    EXPECT_TRUE(game->IsFirstChosen());
}

TEST_F(HiddenMatchingGameTest, EqualKindsOfTwoPairsMatch)
{
    SkipTutorial();
    Open();
    // Two pairs of one kind: cells 0 and 1 of the first pair, 2 and 3 of the second.
    for (int i = 0; i < 4; ++i)
        game->GetCells()[static_cast<std::size_t>(i)]->kind = 7;
    // Cells 4 to 11 get the kinds 2, 2, 3, 3, 4, 4, 5, 5, so none of them shares the 7 above.
    // Changing the kinds after the layout is enough, as a match is decided by the kind at the time
    // of the press.
    for (int i = 4; i < 12; ++i)
        game->GetCells()[static_cast<std::size_t>(i)]->kind = i / 2;
    Press(0);
    // Cells 0 and 2 come from different pairs. The remaining 1 and 3 must still match each other,
    // otherwise the stage could not be finished.
    Press(2);
    Run(1.0f + kStep);
    EXPECT_TRUE(CellOf(0).matched);
    EXPECT_TRUE(CellOf(2).matched);
    Run(0.5f);
    Press(1);
    Press(3);
    Run(1.0f + kStep);
    EXPECT_TRUE(CellOf(1).matched);
    EXPECT_EQ(game->GetPairsLeft(), 4);
}

// --- the skip and the win ----------------------------------------------------------------------

TEST_F(HiddenMatchingGameTest, TheSkipInTheFirstStageWinsWithoutStoringAFinishedStage)
{
    SkipTutorial();
    Open();
    game->SkipMinigame();
    // The second call must change nothing: the single result and the single screen removal below
    // depend on it.
    game->SkipMinigame();
    EXPECT_FALSE(game->IsInputLocked());
    Run(kStep);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(game->GetPlateImage(i)->IsPlaying()) << "cell " << i;
    // The skip opens the plates without the sound that a pressed cell makes.
    EXPECT_EQ(Plays("SOUND_HIDDEN_EL_CHEST_REVEAL"), 0);
    // With the step already run, this stops one step short of 2 s plus the drop: the open board is
    // shown for 2 s and then falls out.
    Run(2.0f + HiddenMatchingElements::kDropTime - 2 * kStep);
    EXPECT_TRUE(results.empty());
    Run(2 * kStep);
    EXPECT_EQ(results, std::vector<Brio::sMinigameResult::eKind>{Brio::sMinigameResult::SKIPPED});
    EXPECT_EQ(game->GetStage(), 0);
    Run(1.0f);
    EXPECT_EQ(results, std::vector<Brio::sMinigameResult::eKind>{Brio::sMinigameResult::SKIPPED});
    EXPECT_EQ(BrioTest::EntriesOf(app.log, "app.RemoveScreenDeferred").size(), 1u);
    manager->RemoveWidget(game.get());
    // Skipping leaves the stage at 0, so the profile gets 0 and the same stage would start again
    // next time.
    EXPECT_EQ(player->GetInt(game->GetStageKey(), -1), 0);
}

TEST_F(HiddenMatchingGameTest, LeavingBeforeTheWinIsHeardAsLeft)
{
    SkipTutorial();
    Open();
    game->ExitMinigame();
    Run(1.0f);
    EXPECT_EQ(results, std::vector<Brio::sMinigameResult::eKind>{Brio::sMinigameResult::LEFT});
    EXPECT_FALSE(game->IsWon());
}

TEST_F(HiddenMatchingGameTest, AWonGamePushesItsOwnerBackAndAnEmptyOwnerNothing)
{
    SkipTutorial();
    const auto owner = std::make_shared<BrioTest::TestScreen>();
    player->msCurLocation = "TLocationE";
    Open(owner);
    EXPECT_EQ(player->msCurLocation, "TestScreen") << "the owner's class is the current location";
    game->SkipMinigame();
    Run(2.0f + HiddenMatchingElements::kDropTime + kStep);
    ASSERT_EQ(results, std::vector<Brio::sMinigameResult::eKind>{Brio::sMinigameResult::SKIPPED});
    // The same owner object is pushed back, exactly once.
    EXPECT_EQ(app.pushedScreens, (std::vector<std::shared_ptr<Brio::Widget>>{owner}));

    app.pushedScreens.clear();
    results.clear();
    // Opened without an owner. The pushed screens and results were cleared because both lists
    // belong to the fixture and outlive the first game.
    Open();
    game->SkipMinigame();
    Run(2.0f + HiddenMatchingElements::kDropTime + kStep);
    EXPECT_EQ(results, std::vector<Brio::sMinigameResult::eKind>{Brio::sMinigameResult::SKIPPED});
    EXPECT_TRUE(app.pushedScreens.empty());
}

// --- the hint ----------------------------------------------------------------------------------

TEST_F(HiddenMatchingGameTest, TheHintShowsAPairAndNothingOnceAllAreMatched)
{
    SkipTutorial();
    Open();
    const int before = game->GetParticleManager()->GetCount();
    EXPECT_TRUE(game->RequestHint());
    // The two new effects are one for each cell of the pair.
    EXPECT_EQ(game->GetParticleManager()->GetCount(), before + 2);

    Run(HiddenMatchingElements::kDropTime);
    MatchAll();
    // This ends about 2.5 s after the last choice, before the stage ends at 3 s, so the matched
    // cells are still there and the hint finds no pair among them.
    Run(1.0f);
    const int after = game->GetParticleManager()->GetCount();
    // The request still returns true with nothing to show, so the return value does not tell
    // whether a pair was marked.
    EXPECT_TRUE(game->RequestHint());
    EXPECT_EQ(game->GetParticleManager()->GetCount(), after);
}

// --- the tutorial ------------------------------------------------------------------------------

TEST_F(HiddenMatchingGameTest, TheTutorialWaitsForTheBoardAndRunsOncePerProfile)
{
    // The first stage is empty: it ends at once, and the board comes 2.5 s after the set-up.
    files.Add(Brio::kHiddenMatchingLevelsFile,
              R"(<HiddenMatchingElements><Level nr="2" row="3" col="3"/></HiddenMatchingElements>)");
    Open();
    Run(HiddenMatchingElements::kTutorialFirstDelay + 0.35f);
    EXPECT_TRUE(game->GetCells().empty());
    EXPECT_FALSE(game->IsMessageVisible()) << "the first step waits for the board";
    Run(0.25f);
    // Has to be an ASSERT, since the presses further down index into the cells.
    ASSERT_FALSE(game->GetCells().empty());
    EXPECT_TRUE(game->IsMessageVisible());
    EXPECT_EQ(game->GetMessageHint().GetTextId(), "HIDDEN_MATCH_EL_TUTORIAL_2");

    // The close-up ends: a pair is to be chosen, and its result picks the next text.
    game->TutorialStep(2, false);
    EXPECT_EQ(game->GetMessageHint().GetTextId(), "HIDDEN_MATCH_EL_TUTORIAL_3");
    const int first = 0;
    Press(first);
    Press(Partner(first, false));
    // The text changes with the second press, without waiting for the 2 s of the miss. A miss
    // leads to text 5, and text 4 is not reached on this path.
    EXPECT_EQ(game->GetMessageHint().GetTextId(), "HIDDEN_MATCH_EL_TUTORIAL_5");
    game->CloseMessage();
    EXPECT_EQ(game->GetMessageHint().GetTextId(), "HIDDEN_MATCH_EL_TUTORIAL_6");
    // The tutorial counts as seen only once its last message is closed, so leaving during text 6
    // would not mark it.
    EXPECT_FALSE(Brio::IsGameCompleted(HiddenMatchingElements::kTutorialSeen));
    game->CloseMessage();
    EXPECT_TRUE(Brio::IsGameCompleted(HiddenMatchingElements::kTutorialSeen));

    Open();
    Run(HiddenMatchingElements::kDropTime + HiddenMatchingElements::kTutorialFirstDelay + 0.5f);
    EXPECT_FALSE(game->IsMessageVisible()) << "seen once";
    game->TutorialStep(1, false);
    EXPECT_FALSE(game->IsMessageVisible()) << "every step ends at once once seen";
}

// --- the profile -------------------------------------------------------------------------------

TEST_F(HiddenMatchingGameTest, EachLocationKeepsItsOwnCountStoredOnLeaving)
{
    SkipTutorial();
    player->SetCurrentLocation("TLocationE");
    // Stored for the other location while TLocationE is current, so a key without the location
    // would make the first game start at stage 1.
    player->SetInt("TLocationHHiddenMatchingElements", 1);
    Open();
    EXPECT_EQ(game->GetStageKey(), "TLocationEHiddenMatchingElements");
    EXPECT_EQ(game->GetStage(), 0);
    EXPECT_EQ(game->GetCells().size(), 12u);

    player->SetCurrentLocation("TLocationH");
    Open();
    EXPECT_EQ(game->GetStageKey(), "TLocationHHiddenMatchingElements");
    // A stored count of 1 is the number of stages finished and also the index of the next one, so
    // the game starts on the 5 x 4 board with the first counter lit.
    EXPECT_EQ(game->GetStage(), 1);
    EXPECT_EQ(game->GetCells().size(), 32u);
    EXPECT_TRUE(game->GetScene()->GetContentAs<Brio::TImageExRenderable>("_root.StageCounter.1.image")->IsVisible());
    EXPECT_FALSE(game->GetScene()->GetContentAs<Brio::TImageExRenderable>("_root.StageCounter.2.image")->IsVisible());

    player->SetInt("TLocationEHiddenMatchingElements", -3);
    player->SetCurrentLocation("TLocationE");
    // Open() closes the TLocationH game first, which stores its count under its own key although
    // the current location has already changed.
    Open();
    EXPECT_EQ(game->GetStage(), 0) << "a negative count reads as none";
    manager->RemoveWidget(game.get());
    // The game writes back the 0 it used, so the negative count does not survive a visit.
    EXPECT_EQ(player->GetInt("TLocationEHiddenMatchingElements", -1), 0);
    EXPECT_EQ(player->GetInt("TLocationHHiddenMatchingElements", -1), 1);
}

TEST_F(HiddenMatchingGameTest, AStoredCountOfTwoWinsAtOnce)
{
    SkipTutorial();
    player->SetCurrentLocation("TLocationE");
    player->SetInt("TLocationEHiddenMatchingElements", 2);
    Open();
    // The count equals the number of stages, so the win is reported during set-up without a board
    // being laid out.
    EXPECT_EQ(results, std::vector<Brio::sMinigameResult::eKind>{Brio::sMinigameResult::FINISHED});
    EXPECT_TRUE(game->GetCells().empty());
    Run(1.0f);
    EXPECT_EQ(results, std::vector<Brio::sMinigameResult::eKind>{Brio::sMinigameResult::FINISHED});
    manager->RemoveWidget(game.get());
    EXPECT_EQ(player->GetInt("TLocationEHiddenMatchingElements", -1), 2);
}

TEST_F(HiddenMatchingGameTest, AStageTheFileLeftEmptyEndsAtOnce)
{
    SkipTutorial();
    files.Add(Brio::kHiddenMatchingLevelsFile,
              R"(<HiddenMatchingElements><Level nr="2" row="4" col="4"/></HiddenMatchingElements>)");
    Open();
    // The empty stage 0 is already over when Open() returns, but the next board is laid out only
    // after the usual drop time.
    EXPECT_EQ(game->GetStage(), 1);
    EXPECT_TRUE(game->GetCells().empty());
    Run(HiddenMatchingElements::kDropTime + kStep);
    EXPECT_EQ(game->GetCells().size(), 24u);
    EXPECT_EQ(game->GetFaceColumn(), 1);
    EXPECT_EQ(game->GetFaceRow(), 3);
    EXPECT_FLOAT_EQ(game->GetGeometry().originX, 190.0f);
    EXPECT_FLOAT_EQ(game->GetGeometry().originY, 35.0f);
}

} // namespace
