// The labyrinth in the real game on the demo data: a launcher opens it as a location would,
// with the first demo level and a test location as the screen that follows. The scripted player
// solves it with the labyrinth's own route search, fails it with a wrong arrow and tries again,
// skips it, meets a level that does not read, and plays the tutorial.
#include "support/game/Gallery.h"
#include "support/game/MinigameLauncher.h"
#include "support/game/PlayDriver.h"
#include "support/game/TestLocation.h"
#include "support/TempFolder.h"

#include "framework/core/System.h"
#include "framework/graphics/Graphics.h"
#include "framework/input/ZoomManager.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Scene.h"
#include "framework/scene/WidgetFader.h"
#include "framework/widgets/ButtonEx.h"
#include "game/app/GameApp.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"
#include "game/minigames/labyrinth/LabPathSearch.h"
#include "game/minigames/labyrinth/Labirynth.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using BrioTest::MinigameLauncher;
using BrioTest::PlayDriver;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

BrioTest::PlayOptions LabyrinthWithPlayer(std::vector<std::string> completed = {"TLabirynth"})
{
    BrioTest::PlayOptions options;
    Brio::ProfileSeed player;
    player.location = "TLocationA";
    player.completedGames = std::move(completed);
    options.profile = player;
    return options;
}

struct Opened {
    std::shared_ptr<MinigameLauncher> launcher;
    Brio::TLabirynth* labyrinth = nullptr;
};

// The launcher above the main menu opens the labyrinth on the level, a test location after it.
Opened OpenLabyrinth(PlayDriver& game, const std::string& level = Brio::TLabirynth::kDefaultLevel)
{
    game.Start();
    game.FastForwardToScreen("TMenuScreen");
    game.FastForwardUntil([] { return Brio::GetCurrentPlayerProfile() != nullptr; }, "the menu's player");
    Opened opened;
    opened.launcher = std::make_shared<MinigameLauncher>([level](MinigameLauncher&) {
        auto labyrinth = std::make_shared<Brio::TLabirynth>(Brio::GetGameApp());
        labyrinth->SetLevelPath(level);
        labyrinth->SetNextScreen(std::make_shared<BrioTest::TestLocation>());
        return labyrinth;
    });
    game.PushScreen(opened.launcher);
    game.WaitForScreen("TLabirynth");
    opened.labyrinth = static_cast<Brio::TLabirynth*>(opened.launcher->GetMinigame().get());
    const Brio::TLabirynth& labyrinth = *opened.labyrinth;
    game.WaitUntil([&] { return labyrinth.IsSceneReady() && labyrinth.GetLevel(); }, "the labyrinth's build", 10.0f);
    return opened;
}

// Clicks the moves as the scripted player does.
void Play(PlayDriver& game, const std::vector<Brio::sMinigameMove>& moves)
{
    for (const Brio::sMinigameMove& move : moves) {
        if (move.at.name.empty())
            game.Click(BrioTest::Aim::At(move.at.x, move.at.y));
        else
            game.Click(move.at.name);
    }
}

Brio::TMenuWidget& LabyrinthHud(const Brio::TLabirynth& labyrinth)
{
    return static_cast<Brio::TMenuWidget&>(*labyrinth.GetHud());
}

TEST(Labyrinth, TheDemoMazeIsSolvedAndTheNextLocationComesOnTop)
{
    PlayDriver game(LabyrinthWithPlayer());
    const Opened opened = OpenLabyrinth(game);
    const Brio::TLabirynth& labyrinth = *opened.labyrinth;
    const Brio::cLabLevel& level = *labyrinth.GetLevel();
    EXPECT_EQ(level.GetWidth(), 10);
    EXPECT_EQ(level.GetKeysRemaining(), 2);
    EXPECT_FALSE(LabyrinthHud(labyrinth).GetExitMinigameButton()->GetHitWhenHidden()) << "no exit from the maze";
    EXPECT_TRUE(labyrinth.GetStartButton()->GetHitWhenHidden());

    BrioTest::AddToGallery(game, "Labyrinth");
    game.SolveMinigame(60.0f);
    game.WaitForScreen("TestLocation", 10.0f);
    EXPECT_THAT(game.ScreenNames(), ElementsAre("TMenuScreen", "MinigameLauncher", "TestLocation"));
    EXPECT_TRUE(labyrinth.IsSolvedRun());
    EXPECT_FALSE(labyrinth.IsSkipped());
    EXPECT_THAT(opened.launcher->Heard(),
                ElementsAre("OnGameStarted TLabirynth", "OnStageStarted TLabirynth", "OnStageSolved TLabirynth", "OnMinigameSolved TLabirynth",
                            "closed"));
}

// Writes down where it is drawn.
class DrawnAt : public Brio::TClipContent {
public:
    TClipContent* Clone() const override { return nullptr; }
    void Draw(Brio::Graphics&, const Brio::BrioTransform2D& matrix) override
    {
        points.emplace_back(matrix.Row(2).x, matrix.Row(2).y);
    }
    std::vector<std::pair<float, float>> points;
};

// Of the scene's pictures, the maze draws a copy at every key and every arrow and nowhere
// else: the goal is the tile of its cell. Every picture of the scene's root but the maze's own
// clip and the HUD's is swapped for one that writes down where it is drawn.
TEST(Labyrinth, TheMazeDrawsTheScenesPicturesOnlyAtItsKeysAndArrows)
{
    PlayDriver game(LabyrinthWithPlayer());
    const Opened opened = OpenLabyrinth(game);
    Brio::TLabirynth& labyrinth = *opened.labyrinth;
    Brio::cLabLevel& level = *labyrinth.GetLevel();
    game.WaitUntil([&] { return labyrinth.IsReadyForMove(); }, "the labyrinth ready", 10.0f);
    const std::vector<Brio::sMinigameMove> moves = labyrinth.GetSolution();
    ASSERT_FALSE(moves.empty());
    game.WaitUntil([&] { return LabyrinthHud(labyrinth).IsCountdownRunning(); }, "the countdown", 10.0f);
    Play(game, {moves.front()});
    ASSERT_EQ(level.GetArrowCount(), 1) << "the solution's first arrow";

    ASSERT_TRUE(labyrinth.GetCurrentSubGame());
    const boost::shared_ptr<Brio::Scene>& scene = labyrinth.GetCurrentSubGame()->scene;
    const Brio::ClipPtr root = scene->GetClip("_root");
    const Brio::ClipPtr maze = scene->GetClip("_root.Lab");
    ASSERT_TRUE(root && maze);
    const auto drawn = boost::make_shared<DrawnAt>();
    std::vector<std::pair<Brio::ClipPtr, boost::shared_ptr<Brio::TClipContent>>> swapped;
    for (int i = 0; i < root->GetChildCount(); ++i) {
        const Brio::ClipPtr clip = root->GetChild(i);
        if (!clip || clip == maze || clip->GetName() == "Menu" || !clip->GetContent())
            continue;
        swapped.emplace_back(clip, clip->GetContent());
        clip->SetContent(drawn);
    }
    Brio::Graphics g;
    const Brio::BrioVector2 at = maze->GetAbsolutePosition();
    level.Draw(g, Brio::MakeTranslationTransform<Brio::BrioTransform2D>(at.x, at.y));
    for (const auto& [clip, content] : swapped)
        clip->SetContent(content);

    std::vector<std::pair<float, float>> expected;
    for (int row = 0; row < level.GetRows(); ++row)
        for (int column = 0; column < level.GetColumns(); ++column)
            if ((level.ItemAt(column, row) & Brio::cLabLevel::kKeyHere) != 0 || level.ArrowAt(column, row)) {
                float x = 0.0f;
                float y = 0.0f;
                level.HalfCellCentre(column, row, x, y);
                // An arrow's picture stands 2 pixels left of its half-cell's centre.
                if (level.ArrowAt(column, row))
                    x -= 2.0f;
                expected.emplace_back(x, y);
            }
    ASSERT_EQ(expected.size(), 3u) << "two keys and the arrow";
    std::vector<std::string> strays;
    for (const auto& [x, y] : drawn->points) {
        const auto near = [&, x = x, y = y](const std::pair<float, float>& e) {
            return std::abs(e.first - x) <= 1.0f && std::abs(e.second - y) <= 1.0f;
        };
        const auto match = std::find_if(expected.begin(), expected.end(), near);
        if (match == expected.end())
            strays.push_back(std::to_string(int(x)) + "," + std::to_string(int(y)));
        else
            expected.erase(match);
    }
    EXPECT_THAT(strays, testing::IsEmpty()) << "pictures drawn where no key or arrow lies";
    EXPECT_TRUE(expected.empty()) << expected.size() << " keys or arrows not drawn";
}

// Sparks of the screen's drawn effects placed within a margin of the screen's top-left corner.
int SparksInTheCorner(Brio::TLabirynth& labyrinth)
{
    int sparks = 0;
    const auto* particles = labyrinth.GetParticleManager();
    for (int i = 0; particles != nullptr && i < particles->GetCount(); ++i) {
        const std::shared_ptr<Brio::noxParticleSystem>& system = particles->GetSystem(i);
        if (!system || !particles->IsSystemDrawn(i))
            continue;
        const auto& at = system->GetTransform();
        if (at.m20 < 60.0f && at.m21 < 60.0f)
            sparks += system->GetParticleCount();
    }
    return sparks;
}

TEST(Labyrinth, NoSparksGlowInTheCornerBeforeOrDuringAHint)
{
    PlayDriver game(LabyrinthWithPlayer());
    const Opened opened = OpenLabyrinth(game);
    Brio::TLabirynth& labyrinth = *opened.labyrinth;
    for (int step = 0; step < 8; ++step) {
        game.FastForward(0.5f);
        EXPECT_EQ(SparksInTheCorner(labyrinth), 0) << (step + 1) * 0.5f << " s after the build";
    }
    ASSERT_TRUE(labyrinth.RequestHint());
    game.FastForward(1.0f);
    EXPECT_EQ(SparksInTheCorner(labyrinth), 0) << "during the hint";
}

namespace {

// Pixels of the last frame within the square of the given half side around (x, y) that differ
// from the same pixels of an earlier frame.
int ChangedAround(const PlayDriver& game, const std::vector<std::uint32_t>& before, float x, float y, int half)
{
    const std::vector<std::uint32_t>& now = game.GetLastFramePixels();
    const int width = game.GetLastFrameWidth();
    if (width <= 0 || now.size() != before.size())
        return -1;
    const int height = static_cast<int>(now.size()) / width;
    int changed = 0;
    for (int row = static_cast<int>(y) - half; row <= static_cast<int>(y) + half; ++row)
        for (int column = static_cast<int>(x) - half; column <= static_cast<int>(x) + half; ++column)
            if (row >= 0 && row < height && column >= 0 && column < width) {
                const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                                       static_cast<std::size_t>(column);
                changed += now[at] != before[at] ? 1 : 0;
            }
    return changed;
}

} // namespace

TEST(Labyrinth, TheHintsSparksAreDrawnByTheMazeNotOverTheScreen)
{
    PlayDriver game(LabyrinthWithPlayer());
    const Opened opened = OpenLabyrinth(game);
    Brio::TLabirynth& labyrinth = *opened.labyrinth;
    game.FastForward(1.0f);
    game.Step();
    const std::vector<std::uint32_t> before = game.GetLastFramePixels();
    ASSERT_TRUE(labyrinth.RequestHint());
    const Brio::cLabLevel& level = *labyrinth.GetLevel();
    ASSERT_TRUE(level.GetHint());
    const std::shared_ptr<Brio::noxParticleSystem> sparks = level.GetHint()->effect;
    ASSERT_TRUE(sparks);
    // The screen steps them without drawing them after its scene, over the HUD.
    const auto* particles = labyrinth.GetParticleManager();
    ASSERT_NE(particles, nullptr);
    bool held = false;
    for (int i = 0; i < particles->GetCount(); ++i) {
        if (particles->GetSystem(i) != sparks)
            continue;
        held = true;
        EXPECT_FALSE(particles->IsSystemDrawn(i)) << "the screen draws the hint's sparks over everything";
    }
    EXPECT_TRUE(held) << "the screen steps the hint's sparks";
    // The maze draws them where the runner is.
    game.FastForward(0.3f);
    game.Step();
    const auto& at = sparks->GetTransform();
    EXPECT_GT(ChangedAround(game, before, at.m20, at.m21, 16), 0) << "no sparks drawn at the runner";
}

TEST(Labyrinth, TheHintsSparksRunTheWholeRouteToTheGoal)
{
    for (const char* levelPath : {Brio::TLabirynth::kDefaultLevel, "properties\\MinigameInstances\\Labirynth\\2.bin"}) {
        SCOPED_TRACE(levelPath);
        PlayDriver game(LabyrinthWithPlayer());
        const Opened opened = OpenLabyrinth(game, levelPath);
        Brio::TLabirynth& labyrinth = *opened.labyrinth;
        game.FastForward(1.0f);
        ASSERT_TRUE(labyrinth.RequestHint());
        const Brio::cLabLevel& level = *labyrinth.GetLevel();
        ASSERT_TRUE(level.GetHint()) << "a route to the goal";
        const std::shared_ptr<Brio::noxParticleSystem> sparks = level.GetHint()->effect;
        ASSERT_TRUE(sparks);
        // Every moment of the run leaves sparks on the way, up to the goal's half-cell.
        float seconds = 0.0f;
        while (level.GetHint() && !level.GetHint()->done && seconds < 60.0f) {
            EXPECT_TRUE(sparks->CanEmit()) << "the sparks stop " << seconds << " s into the run";
            if (!sparks->CanEmit())
                break;
            game.FastForward(0.25f);
            seconds += 0.25f;
        }
        EXPECT_GT(seconds, 1.0f) << "a run one can follow";
        ASSERT_TRUE(level.GetHint());
        EXPECT_TRUE(level.GetHint()->done);
    }
}

// A window of another shape than the game's: the game is scaled and letterboxed in it, and a
// click still lays its arrow on the half-cell under the pointer.
TEST(Labyrinth, AClickInAScaledWindowLaysTheArrowUnderThePointer)
{
    PlayDriver game(LabyrinthWithPlayer());
    const Opened opened = OpenLabyrinth(game);
    Brio::TLabirynth& labyrinth = *opened.labyrinth;
    const Brio::cLabLevel& level = *labyrinth.GetLevel();
    game.WaitUntil([&] { return labyrinth.IsReadyForMove(); }, "the labyrinth ready", 10.0f);
    // The screen's overlay takes clicks while it fades out.
    game.WaitUntil([&] { return !labyrinth.GetOverlay() || !labyrinth.GetOverlay()->IsVisible(); }, "the fade-in", 5.0f);
    const auto zoom = Brio::System::GetZoomManager();
    ASSERT_TRUE(zoom);
    zoom->SetWindowSize(800, 640, false);
    zoom->Update();
    ASSERT_NE(zoom->GameToWindow(512.0f, 384.0f).y, 384.0f) << "the window is letterboxed";

    const std::vector<Brio::sMinigameMove> moves = labyrinth.GetSolution();
    ASSERT_FALSE(moves.empty());
    const Brio::sMinigameMove& first = moves.front();
    ASSERT_TRUE(first.at.name.empty());
    const int column = static_cast<int>(first.at.x - level.GetOriginX()) / Brio::cLabLevel::kHalfCell;
    const int row = static_cast<int>(first.at.y - level.GetOriginY()) / Brio::cLabLevel::kHalfCell;
    game.Click(BrioTest::Aim::At(first.at.x, first.at.y));
    game.Run(0.2f);
    EXPECT_EQ(level.GetArrowCount(), 1);
    EXPECT_TRUE(level.ArrowAt(column, row)) << "half-cell " << column << ", " << row;
}

TEST(Labyrinth, AWrongArrowIsABadMoveAndTheKeysComeBackForANewTry)
{
    PlayDriver game(LabyrinthWithPlayer());
    const Opened opened = OpenLabyrinth(game);
    Brio::TLabirynth& labyrinth = *opened.labyrinth;
    const Brio::cLabLevel& level = *labyrinth.GetLevel();
    game.WaitUntil([&] { return labyrinth.IsReadyForMove(); }, "the labyrinth ready", 10.0f);

    // The solution with the first corner's arrow turned once too far.
    std::vector<Brio::sMinigameMove> moves = labyrinth.GetSolution();
    ASSERT_GE(moves.size(), 2u);
    moves.insert(moves.begin(), moves.front());
    Play(game, moves);
    EXPECT_FALSE(level.IsAcceptingClicks()) << "started";
    EXPECT_FALSE(labyrinth.GetStartButton()->GetHitWhenHidden());
    game.FastForwardUntil([&] { return level.GetResetTimer() >= 0.0f || level.GetCharacter().followingRoute; },
                          "a failed run", 60.0f);
    game.FastForwardUntil([&] { return labyrinth.IsReadyForMove(); }, "the walk back", 60.0f);
    EXPECT_EQ(level.GetCharacterColumn(), level.GetStartColumn());
    EXPECT_EQ(level.GetCharacterRow(), level.GetStartRow());
    EXPECT_EQ(level.GetKeysRemaining(), 2) << "every key is needed again";
    EXPECT_EQ(level.GetArrowCount(), 0);
    EXPECT_EQ(game.ScreenNames().back(), "TLabirynth");

    // The new try, the solver's way.
    Play(game, labyrinth.GetSolution());
    game.FastForwardUntil([&] { return game.ScreenNames().back() == "TestLocation"; }, "the next location", 90.0f);
    EXPECT_TRUE(labyrinth.IsSolvedRun());
}

TEST(Labyrinth, SkippingPushesTheNextLocationAndReportsNotSolved)
{
    PlayDriver game(LabyrinthWithPlayer());
    const Opened opened = OpenLabyrinth(game);
    const Brio::TLabirynth& labyrinth = *opened.labyrinth;
    // The countdown runs out and brings the finish/skip button.
    game.FastForwardUntil([&] { return LabyrinthHud(labyrinth).IsEndButtonShown(); }, "the finish/skip button", 90.0f);
    game.SkipMinigame();
    game.WaitForScreen("TestLocation", 10.0f);
    EXPECT_THAT(game.ScreenNames(), ElementsAre("TMenuScreen", "MinigameLauncher", "TestLocation"));
    EXPECT_TRUE(labyrinth.IsSkipped());
    EXPECT_FALSE(labyrinth.IsSolvedRun());
    EXPECT_THAT(opened.launcher->Heard(),
                ElementsAre("OnGameStarted TLabirynth", "OnStageStarted TLabirynth", "OnStageFailed TLabirynth", "OnMinigameFailed TLabirynth",
                            "closed"));
}

TEST(Labyrinth, ALevelThatDoesNotReadIsToldAndCanOnlyBeSkipped)
{
    PlayDriver game(LabyrinthWithPlayer());
    const Opened opened = OpenLabyrinth(game, "properties\\MinigameInstances\\Labirynth\\9.bin");
    const Brio::TLabirynth& labyrinth = *opened.labyrinth;
    ASSERT_FALSE(game.GetMessages().empty());
    EXPECT_THAT(game.GetMessages().back(), HasSubstr("9.bin does not read"));
    EXPECT_FALSE(labyrinth.GetStartButton()->GetHitWhenHidden());
    EXPECT_EQ(labyrinth.GetLevel()->GetGoalRow(), 31) << "the default level";
    game.SkipMinigame(5.0f);
    game.WaitForScreen("TestLocation", 10.0f);
    EXPECT_TRUE(labyrinth.IsSkipped());
}

namespace {

// Each panel and message of the tutorial goes with a click, until it reaches the step.
void ClickThroughTutorialTo(PlayDriver& game, const Brio::TLabirynth& labyrinth, int step, const char* what)
{
    game.WaitUntil(
        [&] {
            if (labyrinth.GetTutorialStep() == step)
                return true;
            game.Click(BrioTest::Aim::AtGui(512.0f, 600.0f));
            return false;
        },
        what, 20.0f);
}

} // namespace

TEST(Labyrinth, TheTutorialLaysAnArrowWhereItPointsAndEndsWithTheCountdown)
{
    PlayDriver game(LabyrinthWithPlayer({}));
    const Opened opened = OpenLabyrinth(game);
    const Brio::TLabirynth& labyrinth = *opened.labyrinth;
    const Brio::cLabLevel& level = *labyrinth.GetLevel();
    Brio::TMenuWidget& hud = LabyrinthHud(labyrinth);
    game.WaitUntil([&] { return labyrinth.GetTutorialStep() == 1; }, "the first tutorial step", 5.0f);
    EXPECT_TRUE(labyrinth.IsInputBlocked());
    // Each panel and message goes with a click; the third step waits for the pointer's.
    ClickThroughTutorialTo(game, labyrinth, 3, "the third tutorial step");
    game.Run(1.0f);
    EXPECT_EQ(level.GetArrowCount(), 0);
    game.Click("ArrowTutorialPoint");
    game.WaitUntil([&] { return labyrinth.GetTutorialStep() == 4; }, "the fourth tutorial step", 5.0f);
    EXPECT_EQ(level.GetArrowCount(), 1) << "laid where the pointer shows";
    EXPECT_TRUE(level.ArrowAt(7, 5)) << "the first corner of the demo level";
    EXPECT_TRUE(labyrinth.IsInputBlocked());
    ClickThroughTutorialTo(game, labyrinth, 0, "the tutorial's end");
    EXPECT_FALSE(labyrinth.IsInputBlocked());
    EXPECT_TRUE(Brio::IsGameCompleted("TLabirynth"));
    game.WaitUntil([&] { return hud.IsCountdownRunning(); }, "the countdown", 10.0f);
    EXPECT_TRUE(labyrinth.IsReadyForMove());
}

// Both demo levels share the scene: each is drawn at its own size above the HUD, none of whose
// buttons lies on the maze, and the tutorial's pointer, shown only while it is pointed at, frames
// a free half-cell of each, where its arrow goes.
TEST(Labyrinth, OnEachDemoLevelTheMazeClearsTheHudAndTheTutorialsArrowLies)
{
    const struct {
        const char* level;
        int column;
        int row;
    } cases[] = {{Brio::TLabirynth::kDefaultLevel, 7, 5}, {"properties\\MinigameInstances\\Labirynth\\2.bin", 9, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        PlayDriver game(LabyrinthWithPlayer({}));
        const Opened opened = OpenLabyrinth(game, c.level);
        const Brio::TLabirynth& labyrinth = *opened.labyrinth;
        const Brio::cLabLevel& level = *labyrinth.GetLevel();
        game.WaitUntil([&] { return labyrinth.GetTutorialStep() == 1; }, "the first tutorial step", 5.0f);
        const float top = level.GetOriginY();
        const float bottom = top + level.GetPixelHeight();
        EXPECT_GE(top, 0.0f);
        for (const BrioTest::Aim& button : game.ClickableButtons()) {
            if (button.GetY() > 640.0f) {
                EXPECT_GT(button.GetY(), bottom) << button.Describe() << " lies on the maze";
            }
        }
        EXPECT_FALSE(labyrinth.IsPointerShown()) << "the pointer before its step";

        ClickThroughTutorialTo(game, labyrinth, 3, "the third tutorial step");
        game.Run(1.0f);
        EXPECT_TRUE(game.Sees("_root.ArrowTutorialPoint")) << "the pointer in its step";
        game.Click("ArrowTutorialPoint");
        game.WaitUntil([&] { return labyrinth.GetTutorialStep() == 4; }, "the fourth tutorial step", 5.0f);
        EXPECT_EQ(level.GetArrowCount(), 1);
        ASSERT_TRUE(level.ArrowAt(c.column, c.row)) << "the arrow on the framed half-cell";
        EXPECT_FALSE(labyrinth.IsPointerShown()) << "the pointer after its step";
        // It lies where the way out of the start first turns: straight on from the start, a
        // wall beyond it, and the way going on where it points.
        const int startColumn = level.GetStartColumn();
        const int startRow = level.GetStartRow();
        ASSERT_TRUE(startColumn == c.column || startRow == c.row) << "the arrow off the start's line";
        const int dc = (c.column > startColumn) - (c.column < startColumn);
        const int dr = (c.row > startRow) - (c.row < startRow);
        for (int column = startColumn + dc, row = startRow + dr; column != c.column || row != c.row;
             column += dc, row += dr)
            EXPECT_TRUE(level.IsFree(column, row)) << "a wall before the arrow at " << column << ", " << row;
        EXPECT_FALSE(level.IsFree(c.column + dc, c.row + dr)) << "the way goes on straight past the arrow";
        const int steps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        const int direction = level.ArrowAt(c.column, c.row)->direction;
        ASSERT_GE(direction, 0);
        ASSERT_LT(direction, 4);
        EXPECT_TRUE(level.IsFree(c.column + steps[direction][0], c.row + steps[direction][1]))
            << "the arrow points at a wall";
    }
}

// The key step of the tutorial points at the first key and speaks of it in a message at the
// place every message takes; on the demo levels that message leaves the key in sight.
TEST(Labyrinth, TheKeyStepsMessageStandsInItsPlaceClearOfTheKey)
{
    for (const char* path : {Brio::TLabirynth::kDefaultLevel, "properties\\MinigameInstances\\Labirynth\\2.bin"}) {
        SCOPED_TRACE(path);
        PlayDriver game(LabyrinthWithPlayer({}));
        const Opened opened = OpenLabyrinth(game, path);
        const Brio::TLabirynth& labyrinth = *opened.labyrinth;
        game.WaitUntil([&] { return labyrinth.GetTutorialStep() == 1; }, "the first tutorial step", 5.0f);
        ClickThroughTutorialTo(game, labyrinth, 2, "the key step");
        game.WaitUntil([&] { return labyrinth.IsMessageVisible(); }, "the key step's message", 5.0f);
        float textX = 0.0f;
        float messageY = 0.0f;
        Brio::GamesBase::GetMessagePosition(textX, messageY);
        const float* rect = labyrinth.GetMessageRect();
        EXPECT_FLOAT_EQ(rect[1], std::abs(messageY)) << "the message in its place";
        float keyX = 0.0f;
        float keyY = 0.0f;
        labyrinth.GetLevel()->FirstKeyPosition(keyX, keyY);
        const float reach = 20.0f;
        const bool covered = keyX + reach > rect[0] && keyX - reach < rect[0] + rect[2] && keyY + reach > rect[1] &&
                             keyY - reach < rect[1] + rect[3];
        EXPECT_FALSE(covered) << "the key at " << keyX << ", " << keyY << " under the message from y " << rect[1]
                              << " to " << rect[1] + rect[3];
    }
}

// A level file of W x W free cells, a key on every half-cell or on none; the start in the top
// left corner, the goal in the bottom right one.
std::string FreeLevel(int cells, bool keys)
{
    std::string bytes;
    const auto put = [&](std::int32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF));
    };
    for (const int value : {cells, cells, 0, 0, 2 * cells - 1, 2 * cells - 1})
        put(value);
    const std::size_t halfCells = static_cast<std::size_t>(4 * cells * cells);
    return bytes + std::string(halfCells, '\0') + std::string(halfCells, keys ? '\1' : '\0');
}

// The first frame of the level ready for play with its start button in sight, read back.
std::vector<std::uint32_t> ReadyFrame(PlayDriver& game, const Brio::TLabirynth& labyrinth)
{
    game.WaitUntil([&] { return labyrinth.IsReadyForMove() && game.Sees("_root.StartButton"); },
                   "the labyrinth ready", 10.0f);
    game.Step();
    return game.GetLastFramePixels();
}

// A level larger than the screen is drawn at its own size, 40 pixels a half-cell, centred on
// the maze's clip: nothing shrinks it to fit. Every key whose half-cell lies on the screen is
// drawn at its half-cell's centre, at the size of the scene's key picture.
TEST(Labyrinth, ALevelLargerThanTheScreenIsDrawnAtItsOwnSizeCentredOnItsClip)
{
    BrioTest::TempFolder folder;
    PlayDriver game(LabyrinthWithPlayer());
    const Opened opened = OpenLabyrinth(game, folder.Write("large.bin", FreeLevel(16, true)));
    const Brio::TLabirynth& labyrinth = *opened.labyrinth;
    Brio::cLabLevel& level = *labyrinth.GetLevel();
    ASSERT_EQ(level.GetWidth(), 16);
    const boost::shared_ptr<Brio::Scene>& scene = labyrinth.GetCurrentSubGame()->scene;
    const Brio::ClipPtr maze = scene->GetClip("_root.Lab");
    const Brio::ClipPtr key = scene->GetClip("_root.FancyKey");
    ASSERT_TRUE(maze && key);
    const Brio::BrioVector2 at = maze->GetAbsolutePosition();
    EXPECT_FLOAT_EQ(level.GetOriginX(), at.x - 640.0f);
    EXPECT_FLOAT_EQ(level.GetOriginY(), at.y - 640.0f);

    const auto drawn = boost::make_shared<DrawnAt>();
    const boost::shared_ptr<Brio::TClipContent> picture = key->GetContent();
    key->SetContent(drawn);
    Brio::Graphics g;
    level.Draw(g, Brio::MakeTranslationTransform<Brio::BrioTransform2D>(at.x, at.y));
    key->SetContent(picture);
    std::vector<std::pair<float, float>> onScreen;
    for (const auto& point : drawn->points)
        if (point.first >= 0.0f && point.first < 1024.0f && point.second >= 0.0f && point.second < 768.0f)
            onScreen.push_back(point);
    std::vector<std::pair<float, float>> expected;
    for (int row = 0; row < level.GetRows(); ++row)
        for (int column = 0; column < level.GetColumns(); ++column) {
            const float x = std::trunc(at.x - 640.0f) + static_cast<float>(40 * column + 20);
            const float y = std::trunc(at.y - 640.0f) + static_cast<float>(40 * row + 20);
            if (x >= 0.0f && x < 1024.0f && y >= 0.0f && y < 768.0f)
                expected.emplace_back(x, y);
        }
    EXPECT_EQ(expected.size(), 26u * 20u) << "the half-cells on the screen";
    std::sort(onScreen.begin(), onScreen.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(onScreen, expected);
}

// The largest board, a key on each of its 16,384 half-cells, most of them off the screen: every
// key on the screen above the HUD's panel is drawn (its half-cell's pixels differ from those of
// the same board without keys), and 20 game seconds of play go by, the character taking keys.
TEST(Labyrinth, ABoardWithAKeyOnEveryHalfCellDrawsThemAllAndPlays)
{
    constexpr int kCells = Brio::cLabLevel::kMaxCells;
    BrioTest::TempFolder folder;
    std::vector<std::uint32_t> bare;
    {
        PlayDriver game(LabyrinthWithPlayer());
        const Opened opened = OpenLabyrinth(game, folder.Write("bare.bin", FreeLevel(kCells, false)));
        ASSERT_EQ(opened.labyrinth->GetLevel()->GetWidth(), kCells);
        bare = ReadyFrame(game, *opened.labyrinth);
    }
    PlayDriver game(LabyrinthWithPlayer());
    const Opened opened = OpenLabyrinth(game, folder.Write("keys.bin", FreeLevel(kCells, true)));
    Brio::TLabirynth& labyrinth = *opened.labyrinth;
    const Brio::cLabLevel& level = *labyrinth.GetLevel();
    ASSERT_EQ(level.GetKeyCount(), 4 * kCells * kCells);
    const std::vector<std::uint32_t> keys = ReadyFrame(game, labyrinth);
    const int width = game.GetLastFrameWidth();
    ASSERT_EQ(width, 1024);
    ASSERT_EQ(keys.size(), bare.size());

    // A key shows within its half-cell, drawn a little smaller than it; the HUD's panel covers
    // the bottom of the screen, the start button a corner of the board.
    constexpr float kPanelTop = 640.0f;
    const float half = 20.0f;
    const Brio::ButtonEx& start = *labyrinth.GetStartButton();
    const auto underStart = [&](float x, float y) {
        return x + half >= start.mX && x - half < start.mX + static_cast<float>(start.mWidth) && y + half >= start.mY &&
               y - half < start.mY + static_cast<float>(start.mHeight);
    };
    int shown = 0;
    int inSight = 0;
    for (int row = 0; row < level.GetRows(); ++row)
        for (int column = 0; column < level.GetColumns(); ++column) {
            float x = 0.0f;
            float y = 0.0f;
            level.HalfCellCentre(column, row, x, y);
            if (x - half < 0.0f || y - half < 0.0f || x + half > 1024.0f || y + half >= kPanelTop ||
                underStart(x, y))
                continue;
            ++inSight;
            bool differs = false;
            for (int py = static_cast<int>(y - half / 2.0f); py <= static_cast<int>(y + half / 2.0f) && !differs; ++py)
                for (int px = static_cast<int>(x - half / 2.0f); px <= static_cast<int>(x + half / 2.0f); ++px) {
                    const std::size_t at = static_cast<std::size_t>(py * width + px);
                    if (px >= 0 && py >= 0 && px < width && at < keys.size() && keys[at] != bare[at]) {
                        differs = true;
                        break;
                    }
                }
            shown += differs ? 1 : 0;
        }
    EXPECT_GT(inSight, 300);
    EXPECT_EQ(shown, inSight) << "half-cells whose key shows";

    labyrinth.Start();
    EXPECT_FALSE(level.IsAcceptingClicks()) << "started";
    game.FastForwardUntil([&] { return level.GetKeysRemaining() < level.GetKeyCount(); }, "a key taken", 5.0f);
    game.FastForward(20.0f);
    EXPECT_EQ(game.ScreenNames().back(), "TLabirynth");
}

} // namespace
