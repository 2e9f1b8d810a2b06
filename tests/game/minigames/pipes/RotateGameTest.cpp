// The rotating pipes screen with time in fixed steps: a level solved by turning its pieces, the
// next level's build, the single-level mode, the skip, the hint's timeline, a finished set
// opened again and the level index kept in the profile.
#include "PipesTestSupport.h"

#include "framework/scene/SceneResources.h"
#include "game/core/CoreTestSupport.h"

#include "framework/input/ZoomManager.h"
#include "framework/particles/ParticleSystemInfo.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/widgets/WidgetManager.h"
#include "game/core/ProfileOperations.h"
#include "game/minigames/common/MinigameRandom.h"
#include "game/minigames/pipes/RotateGame.h"
#include "support/ScreenClock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using Brio::TRotateGame;
using BrioTest::PointStruct;
using BrioTest::Struct;
using BrioTest::Var;
using testing::ElementsAre;

namespace {

// One sixteenth is an exact binary fraction, so adding up steps gathers no rounding error: 24
// steps are exactly 1.5 s and 48 exactly 3 s. The tests that stop one step before or after a
// moment lean on that.
constexpr float kStep = 1.0f / 16.0f;
const char* const kScene = "properties/SceneTest_Rotate.xml";

// Three levels of one row of straight pieces (three, or `firstWidth` in the first level) from
// the left to the right of the board, hinted in that order, with the extra variables; the start turns drawn as none, so
// each piece stands upright and takes one click.
std::string ThreeRows(int firstWidth = 3, const std::vector<std::string>& extra = {})
{
    std::vector<std::string> variables = {Var("Levels", "3"), Struct("ResetAreaDef", "Width=\"40\" Height=\"40\"")};
    variables.insert(variables.end(), extra.begin(), extra.end());
    for (int level = 0; level < 3; ++level) {
        const std::string l = "L" + std::to_string(level);
        const int width = level == 0 ? firstWidth : 3;
        std::string pieces;
        std::string hints;
        // Columns count from 1 because the number is also the hint's own, and a 0 in a hint row
        // names no hint. A width of 3 gives the pieces "D D D " and the hints "1 2 3 ".
        for (int column = 1; column <= width; ++column) {
            pieces += "D ";
            hints += std::to_string(column) + " ";
        }
        variables.push_back(Struct("Level" + std::to_string(level), "Width=\"" + std::to_string(width) + "\" Height=\"1\""));
        variables.push_back(Var(l + "_Y1", pieces));
        variables.push_back(Var(l + "_Y1_HINT", hints));
        // Points count cells from 1, with the places outside the board at 0 and width + 1. For a
        // width of 3 the row is entered at (0, 1), left of its first cell, and left at (4, 1),
        // right of its last, so three joined straight pieces solve it.
        variables.push_back(PointStruct(l + "_Start", 0, 1));
        variables.push_back(PointStruct(l + "_End", width + 1, 1));
    }
    std::string text = "<scene><variables>";
    for (const std::string& v : variables)
        text += v;
    text += R"(</variables><root>
  <clip name="Rotate">
    <ImageEx name="Spout" Path="IMAGE_ROTATE_BASE"/>
    <ImageEx name="OilAnim" Path="IMAGE_ROTATE_BASE" visible="false"/>
    <ImageEx name="Oil" Path="IMAGE_ROTATE_BASE" visible="false"/>
    <clip name="Pipes"/>
    <clip name="FinalTubes">)";
    // One base, tube and hinge for each of the three levels, numbered from 1: level index 1 owns
    // Tube2 and RustHinge2, which the first test looks up by name.
    for (int k = 1; k <= 3; ++k)
        text += "<ImageEx name=\"Base" + std::to_string(k) + "\" Path=\"IMAGE_ROTATE_BASE\"/><ImageEx name=\"Tube" +
                std::to_string(k) + "\" Path=\"IMAGE_ROTATE_PIPE2\"/>";
    text += "</clip><clip name=\"Hinges\">";
    // The rust fader starts paused, so that a later IsRunning() proves the game itself started it.
    for (int k = 1; k <= 3; ++k)
        text += "<ImageEx name=\"Hinge" + std::to_string(k) + "\" Path=\"IMAGE_ROTATE_BASE\" visible=\"false\"/>"
                "<InfFader name=\"RustHinge" + std::to_string(k) +
                "\" Path=\"IMAGE_ROTATE_BASE\" bFadeInFirst=\"false\" Looping=\"false\" Paused=\"true\"/>"
                "<InfFader name=\"GlowHinge" + std::to_string(k) + "\" Path=\"IMAGE_ROTATE_BASE\"/>";
    text += R"(</clip>
    <clip name="Out"><ImageEx name="OilAnim" Path="IMAGE_ROTATE_BASE" visible="false"/><ImageEx name="Oil" Path="IMAGE_ROTATE_BASE" visible="false"/></clip>
  </clip>
  <clip name="ResetArea" transx="900" transy="600"/>
  <clip name="Menu"/>
</root></scene>)";
    return text;
}

class RotateGameTest : public BrioTest::ScreenClock<BrioTest::CoreTest> {
protected:
    RotateGameTest() : ScreenClock(kStep)
    {
        system->mRenderer = renderer;
        system->mResourceManager = resources;
        system->mZoomManager = zoom;
        system->mSound = std::make_shared<BrioTest::LoadingSound>();
        zoom->SetGameSize(1024, 768);
        zoom->SetWindowSize(1024, 768, false);
        zoom->Init();
        // The last test counts on the 64 pixels of this picture: a hinge moved by -1 cell puts its
        // tube at x = -64.
        renderer->Know("images/cell.png", 64, 64);
        renderer->Know("fx/spark.png", 4, 4);
        Brio::TNoxParticleSystemInfo spark;
        spark.mTextureName = "spark.png";
        spark.nEmission = 10.0f;
        // Five seconds outlast the 4.4 s that the hint test runs, and the time between the reset
        // particles and the rebuild in the first test. A shorter life would let the particle count
        // fall while it is being compared.
        spark.fLifetime = 5.0f;
        files.Add("fx/spark.xml", Brio::WriteParticleSystemInfo(spark));
        std::string records;
        for (const char* image : {"IMAGE_ROTATE_PIPE1", "IMAGE_ROTATE_PIPE2", "IMAGE_ROTATE_BASE", "IMAGE_ROTATE_WHEEL"})
            records += "<Image id=\"" + std::string(image) + "\" path=\"images/cell\"/>";
        for (const char* sound : {"SND_ROT_TURN", "SND_ROT_RESET", "SND_ROT_OIL", "SND_ROT_STAGE_FINISH",
                                  "SND_COMMON_MG_START", "SND_COMMON_MG_FINISH"})
            records += "<Sound id=\"" + std::string(sound) + "\" path=\"sounds/" + sound + "\"/>";
        for (const char* particle : {"PARTICLE_ROT_RESET", "PARTICLE_ROT_HINT"})
            records += "<Particle id=\"" + std::string(particle) + "\" path=\"fx/spark.xml\"/>";
        EXPECT_TRUE(resources->ParseResourcesData(
            "rotate.xml", "<ResourceManifest><Resources id=\"RotateGame\">" + records + "</Resources></ResourceManifest>"))
            << resources->GetErrorText();
        // Pictures, particle file and manifest are all in place before this call, which resolves
        // the manifest's paths.
        EXPECT_TRUE(resources->LoadResources("RotateGame")) << resources->GetErrorText();
        files.Add(TRotateGame::kHelpFile, "<scene><root><clip name=\"Page\"/></root></scene>");
        files.Add(kScene, ThreeRows());
        manager->SetMouseRects(Brio::Rect(0, 0, 1024, 768), Brio::Rect(0, 0, 1024, 768));
        Brio::AddCompletedGame(TRotateGame::kClassName);
        // The source is shared by the whole program, not owned by the fixture, so the destructor
        // puts the default back. Drawing 0 each time makes the boards repeatable, and without it
        // the single click per piece would not be enough.
        Brio::SetMinigameRandSource([] { return 0; });
    }

    ~RotateGameTest() override
    {
        // The manager was given a plain pointer to the screen, so the screen has to leave it
        // before it is destroyed.
        Leave();
        // Destroyed by hand while `results` still exists: members go in reverse order of
        // declaration, so `results`, which the screen's callback writes to, would otherwise be
        // gone first.
        game.reset();
        Brio::SetMinigameRandSource({});
    }

    // A new screen for the current player, pushed and run until its board is built.
    TRotateGame& Open(bool singleLevel = false)
    {
        // The old screen leaves before the assignment below destroys it. Leaving also stores its
        // level index in the profile, which is where the new screen takes up the game.
        Leave();
        game = std::make_unique<TRotateGame>(&app, kScene);
        game->SetResultCallback(
            [this](const Brio::sMinigameResult& result) { results.emplace_back(result.kind, result.value); });
        // The mode has to be chosen before the screen enters the manager, since the steps after
        // that build the board.
        if (singleLevel)
            game->SetSingleLevelMode();
        manager->AddWidget(game.get());
        // The wait is limited to 16 steps, one second of game time, so a scene that never gets
        // ready fails the expectation below instead of hanging the test.
        for (int i = 0; i < 16 && !game->IsSceneReady(); ++i)
            Step();
        EXPECT_TRUE(game->IsSceneReady());
        return *game;
    }
    // Takes the screen out of the manager but keeps the object, so a test can still read it. With
    // no screen, or one already out, it does nothing, which lets Open() and the destructor call it
    // freely.
    void Leave()
    {
        if (game && game->GetManager())
            manager->RemoveWidget(game.get());
    }
    // Clicks every cell of the row once: the level is solved when the last turn ends.
    void TurnTheRow()
    {
        // The presses only start the turns. The caller has to run at least
        // TRotateGame::kTurnSeconds before the row is joined, and a level wider than three cells
        // is not solved by this.
        for (int column = 0; column < 3; ++column)
            game->ButtonPress(game->CellButtonId(0, column), 0, 1);
    }
    int Plays(const std::string& soundId) const
    {
        // Whole entries are compared, so sound 1 is not counted for sound 12. The log is never
        // cleared here, so a test that needs the plays of one moment takes a count before it and
        // compares the difference.
        const std::string entry = "app.PlaySample " + std::to_string(resources->GetSoundId(soundId));
        return static_cast<int>(std::count(app.log.begin(), app.log.end(), entry));
    }
    // A count of what lives now: unlike Plays(), it can go down again as particles run out.
    int Particles() const { return game->GetParticleManager()->GetCount(); }
    Brio::ClipPtr Clip(const std::string& path) const { return game->GetMinigameScene()->GetClip(path); }

    BrioTest::MemoryFiles files;
    const std::shared_ptr<BrioTest::PictureRenderer> renderer = std::make_shared<BrioTest::PictureRenderer>();
    const std::shared_ptr<Brio::ResourceManager> resources = std::make_shared<Brio::ResourceManager>();
    const std::shared_ptr<Brio::WinZoomManager> zoom = std::make_shared<Brio::WinZoomManager>();
    const std::shared_ptr<Brio::WidgetManager> manager = std::make_shared<Brio::WidgetManager>(nullptr);
    std::unique_ptr<TRotateGame> game;
    // The results heard: kind and levels solved.
    std::vector<std::pair<Brio::sMinigameResult::eKind, int>> results;

private:
    // The clock steps whatever this returns, so no Step() or Run() may come before the first
    // Open().
    Brio::WidgetContainer& Stepped() override { return *game; }
};

TEST_F(RotateGameTest, SolvingTheSecondOfThreeLevelsOpensItsHingeAndBuildsTheThird)
{
    // The profile key is the scene's path followed directly by the class name. A stored 1 opens
    // the second level.
    Brio::GetCurrentPlayerProfile()->SetInt(std::string(kScene) + TRotateGame::kClassName, 1);
    Open();
    ASSERT_EQ(game->GetLevelIndex(), 1);
    EXPECT_FALSE(game->IsLevelSolved()) << "the upright pieces do not join";
    TurnTheRow();
    EXPECT_FALSE(game->IsLevelSolved()) << "the pieces still turn";
    // One step beyond the turn's length, so that a turn ending exactly on the boundary is already
    // handled when the level is checked.
    Step();
    Run(TRotateGame::kTurnSeconds);
    ASSERT_TRUE(game->IsLevelSolved());
    // The value is the level reached, not the number solved in this session: index 1 solved gives
    // 2, though only one level was played here.
    EXPECT_THAT(results, ElementsAre(std::make_pair(Brio::sMinigameResult::STAGE, 2)));
    EXPECT_TRUE(game->ArePipesBlocked());
    const auto tube2 = game->GetMinigameScene()->GetContentAs<Brio::TImageExRenderable>("_root.Rotate.FinalTubes.Tube2");
    ASSERT_TRUE(tube2);
    EXPECT_EQ(tube2->GetColor(), Brio::kPipeOilColor);
    EXPECT_EQ(Plays("SND_ROT_STAGE_FINISH"), 1);

    const auto rust2 = boost::dynamic_pointer_cast<Brio::TFaderInf>(Clip("_root.Rotate.Hinges.RustHinge2")->GetContent());
    ASSERT_TRUE(rust2);
    // 1.4 s is 22.4 steps and the fade is due at 24, so the check falls before it whether the run
    // is rounded up or down. The further 0.2 s then carries it past.
    Run(1.4f);
    EXPECT_FALSE(rust2->IsRunning()) << "the rust stays until 1.5 s";
    Run(0.2f);
    EXPECT_TRUE(rust2->IsRunning()) << "the rust of hinge 2 fades away";

    // The reset sound may have been played before this point, so only the difference from here on
    // counts.
    const int resets = Plays("SND_ROT_RESET");
    // 1.4 s and 0.2 s have already gone by, so this stops one step short of 3 s after the solve.
    // The two steps that follow cross that mark, and the reset has to fall between them.
    Run(3.0f - 1.6f - kStep);
    EXPECT_EQ(Plays("SND_ROT_RESET"), resets);
    Run(2 * kStep);
    EXPECT_EQ(Plays("SND_ROT_RESET"), resets + 1);
    EXPECT_GE(Particles(), 3) << "the reset particles on the three cells";
    Run(0.2f);
    EXPECT_EQ(game->GetLevelIndex(), 2);
    EXPECT_FALSE(game->IsLevelSolved());
    EXPECT_FALSE(game->ArePipesBlocked());
    EXPECT_GE(Particles(), 3) << "the rebuild keeps the reset's particles";
}

TEST_F(RotateGameTest, TheSingleLevelModePlaysLevelOneAloneAndCloses)
{
    Open(true);
    EXPECT_EQ(game->GetLevelIndex(), 1);
    // The count is 2 because the set ends after index 1. Solving that level makes 1 + 1 = 2
    // levels, which equals the count, so the result below is FINISHED and not STAGE.
    EXPECT_EQ(game->GetLevelCount(), 2);
    TurnTheRow();
    Run(TRotateGame::kTurnSeconds + kStep);
    EXPECT_THAT(results, ElementsAre(std::make_pair(Brio::sMinigameResult::FINISHED, 2)));
    // 2.75 s is 44 whole steps and 0.375 s is 6 more, so the close has to come between 2.75 s and
    // 3.125 s after the solve check.
    Run(2.75f);
    EXPECT_FALSE(game->IsCloseRequested());
    Run(0.375f);
    EXPECT_TRUE(game->IsCloseRequested());
    EXPECT_EQ(results.size(), 1u) << "nothing more at the close";
    EXPECT_TRUE(game->IsAllDone());
}

TEST_F(RotateGameTest, TheSkipEndsWithTheLevelCountAndKeepsIt)
{
    Open();
    game->SkipMinigame();
    // Nothing was solved, yet the value is the full count of 3, and the index moves past the last
    // level, so the skipped set counts as played through.
    EXPECT_THAT(results, ElementsAre(std::make_pair(Brio::sMinigameResult::SKIPPED, 3)));
    EXPECT_EQ(game->GetLevelIndex(), 3);
    EXPECT_FALSE(game->IsAllDone()) << "a skipped game is not solved";
    // A single step is enough here, where a solved set waits about 3 s for its effects.
    Step();
    EXPECT_TRUE(game->IsCloseRequested()) << "the close without the solved effects";
    EXPECT_EQ(Plays("SND_ROT_STAGE_FINISH"), 0);
    Leave();
    // The fallback of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->GetInt(std::string(kScene) + TRotateGame::kClassName, -1), 3);

    // Opened again, the finished set plays the built-in level.
    Open();
    // The scene describes Level0 to Level2 only, so index 3 finds no Level3 and the built-in board
    // is used: 5 cells wide, entered from the left of row 2.
    EXPECT_EQ(game->GetLevelIndex(), 3);
    EXPECT_EQ(game->GetGrid().GetWidth(), 5);
    EXPECT_EQ(game->GetGrid().GetStartPlace(), (Brio::sPipePoint{Brio::kPipeRight, 2, 0}));
}

TEST_F(RotateGameTest, TheHintShowsItsCellsOneAfterAnother)
{
    // Replaces the file written by the constructor, and has to come before Open(), which reads it.
    // Only the first level becomes four cells wide.
    files.Add(kScene, ThreeRows(4));
    Open();
    ASSERT_EQ(game->GetHints().size(), 4u);
    Run(4.0f);
    // Particles left from the build may still be alive, so the hint's own are counted on top of
    // this number.
    const int before = Particles();
    EXPECT_TRUE(game->RequestHint());
    // The scene gives no HintDelay, so the default of 0.1 s applies and each pass of this loop
    // adds one cell: before + 1 after the first, before + 4 after the last.
    for (int k = 1; k <= 4; ++k) {
        Run(0.1f);
        EXPECT_EQ(Particles(), before + k) << "after " << k * 0.1f << " s";
    }
}

TEST_F(RotateGameTest, TheLevelIndexIsKeptWhenTheScreenLeaves)
{
    Open();
    TurnTheRow();
    Run(TRotateGame::kTurnSeconds + kStep);
    // The index moves on as soon as the level is solved, about 3 s before the next board is built.
    // A player who leaves in between therefore keeps the solved level.
    EXPECT_EQ(game->GetLevelIndex(), 1);
    Leave();
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->GetInt(std::string(kScene) + TRotateGame::kClassName, -1), 1);
}

} // namespace

TEST_F(RotateGameTest, AResetDuringATurnBuildsAFreshBoardThatTheTurnLeavesAlone)
{
    Open();
    // Building a board blocks the reset for a while. That has to run out first, or the block seen
    // after the restart could still be the old one.
    Run(TRotateGame::kResetBlockedSeconds + kStep);
    EXPECT_FALSE(game->IsResetBlocked());
    const int resets = Plays("SND_ROT_RESET");
    game->ButtonPress(game->CellButtonId(0, 0), 0, 1);
    EXPECT_TRUE(game->GetGrid().GetCell(0, 0).turning);
    game->RestartLevel(false);
    Run(0.125f);
    EXPECT_EQ(Plays("SND_ROT_RESET"), resets + 1);
    EXPECT_TRUE(game->IsResetBlocked()) << "blocked again by the build";
    EXPECT_FALSE(game->GetGrid().GetCell(0, 0).turning) << "the new board's cell";
    game->ButtonPress(game->CellButtonId(0, 0), 0, 1);
    // The first press is now 0.25 s old and the second only 0.125 s. The end of the turn begun on
    // the old board falls due in this window, while the new turn still needs longer.
    Run(0.125f);
    EXPECT_TRUE(game->GetGrid().GetCell(0, 0).turning) << "the old turn's end does not touch the new turn";
    Run(0.25f);
    EXPECT_FALSE(game->GetGrid().GetCell(0, 0).turning);
    // One of the three pieces has turned, so the row does not join.
    EXPECT_FALSE(game->IsLevelSolved());
}

// A refused hinge offset is said once, though both its hinge and the outlet below it take it,
// and the outlet then stands where its hinge does.
TEST_F(RotateGameTest, ARefusedHingeOffsetIsSaidOnceAndTheOutletFollowsItsHinge)
{
    // Both values lie outside the -16 to 16 cells a hinge may be moved, one far above and one
    // below, so each is refused and -1 taken.
    files.Add(kScene, ThreeRows(3, {Var("L0_Hinge1Pos", "2147483647"), Var("L0_Hinge2Pos", "-99")}));
    // Capturing starts before Open(), since the values are read and refused while the board is
    // built.
    testing::internal::CaptureStderr();
    Open();
    const std::string said = testing::internal::GetCapturedStderr();
    for (const char* key : {"L0_Hinge1Pos", "L0_Hinge2Pos"}) {
        // Counts how often the key appears in the text. One message names its key once, so a
        // second one from the outlet's reading of the same value would give 2.
        std::size_t count = 0;
        for (std::size_t at = said.find(key); at != std::string::npos; at = said.find(key, at + 1))
            ++count;
        EXPECT_EQ(count, 1u) << key << " in:\n" << said;
    }
    const Brio::ClipPtr out = Clip("_root.Rotate.Out");
    const Brio::ClipPtr tube = Clip("_root.Rotate.FinalTubes.Tube1");
    ASSERT_TRUE(out && tube);
    // Both stand one cell left of their places: the outlet in the scaled board's pixels.
    EXPECT_LT(out->GetPosition().x, 0.0f);
    // The -1 taken for the refused value, times the 64-pixel cell.
    EXPECT_FLOAT_EQ(tube->GetPosition().x, -64.0f);
}
