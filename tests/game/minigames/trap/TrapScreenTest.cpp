// The trap board screen on the demo data, in the game's application with the real widget
// manager, HUD and screen stack: the stage kept in the profile, stages played along their kept
// solutions with the on-screen arrows, the lever's restart, the skip, the close's statistics,
// the tutorial of set "H", the board's pictures and the hint script.
#include "game/screens/ScreensTestSupport.h"

#include "TrapTestSupport.h"

#include "framework/core/Random.h"
#include "framework/core/System.h"
#include "framework/profiles/GameStatsCollector.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/resources/PakInterface.h"
#include "framework/resources/ReadStream.h"
#include "framework/resources/ResourceGroup.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Clip.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/app/GameApp.h"
#include "game/core/ProfileOperations.h"
#include "game/minigames/trap/TrapMiniGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace BrioTest;
using Brio::TrapMiniGame;

namespace {

constexpr float kStep = 1.0f / 64.0f;

class TrapGameApp : public Brio::GameApp {
public:
    TrapGameApp()
    {
        mUseBackRenderTarget = false;
        mCmdLineParsed = true;
    }
    void Init() override { BrioAppBase::Init(); }
};

// The statistics events of the stages and of the set, in order.
class StatsLog : public Brio::StatsListener {
public:
    void OnStageSolved(Brio::sLevelInfo&) override { events.push_back("stage solved"); }
    void OnStageFailed(Brio::sLevelInfo&) override { events.push_back("stage failed"); }
    void OnMinigameSolved(Brio::sLevelInfo&) override { events.push_back("set solved"); }
    void OnMinigameFailed(Brio::sLevelInfo&) override { events.push_back("set failed"); }
    std::vector<std::string> events;
};

std::string ReadDataFile(const std::string& name)
{
    const std::unique_ptr<Brio::ReadStream> stream = Brio::OpenDataStream(name);
    if (!stream)
        return std::string();
    std::string bytes(static_cast<std::size_t>(stream->Size()), '\0');
    bytes.resize(stream->Read(bytes.data(), bytes.size()));
    return bytes;
}

int ArrowId(char letter)
{
    switch (letter) {
    case 'U': return TrapMiniGame::kArrowButtonId;
    case 'D': return TrapMiniGame::kArrowButtonId + 1;
    case 'L': return TrapMiniGame::kArrowButtonId + 2;
    default: return TrapMiniGame::kArrowButtonId + 3;
    }
}

class TrapScreenTest : public ScreensTest {
protected:
    TrapScreenTest()
    {
        app.reset();
        game = std::make_unique<TrapGameApp>();
        game->Init();
        manager = game->GetWidgetManager().get();
        game->PushScreen(below, false);
        Brio::SRand(74);
        MakeProfiles({L"Anna"});
        std::shared_ptr<Brio::PlayerProfile> anna;
        EXPECT_TRUE(profiles->LoadProfileByName(anna, L"Anna"));
        Brio::SetCurrentPlayerProfile(anna);
        if (anna && anna->GetStatsCollector())
            anna->GetStatsCollector()->AddListener(stats);
    }
    ~TrapScreenTest() override
    {
        screen.reset();
        game->Shutdown();
        game.reset();
        Brio::SetCurrentPlayerProfile(nullptr);
    }

    TrapMiniGame& Open(const std::string& set = "I")
    {
        screen = std::make_shared<TrapMiniGame>(game.get(), set);
        screen->SetFinishedCallback([this] { ++finished; });
        screen->SetClosedCallback([this] { ++closed; });
        game->PushScreen(screen, false);
        WaitUntil([this] { return screen->IsSetUp(); });
        return *screen;
    }
    void Run(float seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) {
            Brio::WaitForLoaderIdle();
            game->Update(kStep);
        }
    }
    template <class Done>
    void WaitUntil(Done done, float seconds = 10.0f)
    {
        for (int i = 0; i < static_cast<int>(seconds / kStep) && !done(); ++i)
            Run(kStep);
        EXPECT_TRUE(done());
    }
    bool OnStack() const
    {
        return screen && screen->GetManager() != nullptr;
    }
    std::string Solution(const std::string& set, int stage) const
    {
        return TrapSolutionOf(ReadDataFile(Brio::TrapLevelPath(set, stage)));
    }
    // Presses the arrows along the moves, each once the board takes moves again.
    void Play(const std::string& moves)
    {
        for (const char move : moves) {
            WaitUntil([this] { return !screen->GetBoard().IsMoving() && !screen->IsShaking(); });
            screen->ButtonDepress(ArrowId(move), 0);
            Run(kStep);
        }
    }
    // Plays the current stage along its solution; true when the stage is won.
    bool PlayStage()
    {
        Play(Solution(screen->GetSetName(), screen->GetStage()));
        return screen->GetBoard().IsStageWon();
    }
    int ProfileStage(const std::string& set) const
    {
        return Brio::GetCurrentPlayerProfile()->GetInt(set + "TrapMiniGame", -1);
    }

    std::unique_ptr<TrapGameApp> game;
    std::shared_ptr<Brio::Widget> below = std::make_shared<Brio::Widget>();
    std::shared_ptr<TrapMiniGame> screen;
    std::shared_ptr<StatsLog> stats = std::make_shared<StatsLog>();
    int finished = 0;
    int closed = 0;
};

} // namespace

// --- geometry and the facing table -------------------------------------------------------------

TEST(TrapGeometry, CellsAndTileScaleFollowTheBoardSize)
{
    const Brio::TrapGeometry six = Brio::ComputeTrapGeometry(480.0f, 6, 96.0f);
    EXPECT_FLOAT_EQ(six.cell, 80.0f);
    EXPECT_FLOAT_EQ(six.tileScale, 80.0f / 96.0f);
    EXPECT_EQ(six.CellCentre(0, 0), Brio::BrioVector2(-200.0f, -200.0f));
    EXPECT_EQ(six.CellCentre(5, 5), Brio::BrioVector2(200.0f, 200.0f));
    // A missing board size or a block without width: scale 1, nothing divided by zero.
    for (const auto& [boardSize, blockWidth] : {std::pair{0.0f, 96.0f}, {480.0f, 0.0f}, {NAN, 96.0f}}) {
        const Brio::TrapGeometry g = Brio::ComputeTrapGeometry(boardSize, 6, blockWidth);
        EXPECT_FLOAT_EQ(g.tileScale, 1.0f);
        EXPECT_TRUE(std::isfinite(g.cell));
    }
}

TEST(TrapGeometry, TheCharacterTurnsAfterTheFacingTable)
{
    using D = Brio::TrapDirection;
    struct Case {
        D facing, move;
        float degrees;
    };
    const Case cases[] = {
        {D::Up, D::Left, 90.0f},    {D::Up, D::Right, -90.0f},  {D::Up, D::Up, 0.0f},      {D::Up, D::Down, 180.0f},
        {D::Down, D::Left, -90.0f}, {D::Down, D::Right, 90.0f}, {D::Down, D::Up, 180.0f},  {D::Down, D::Down, 0.0f},
        {D::Left, D::Left, 0.0f},   {D::Left, D::Right, 180.0f}, {D::Left, D::Up, -90.0f}, {D::Left, D::Down, 90.0f},
        {D::Right, D::Left, 180.0f}, {D::Right, D::Right, 0.0f}, {D::Right, D::Up, 90.0f}, {D::Right, D::Down, -90.0f},
    };
    for (const Case& c : cases) {
        const Brio::TrapTurn turn = Brio::TrapCharacterTurn(c.facing, c.move, true);
        EXPECT_FLOAT_EQ(turn.degrees, c.degrees) << static_cast<int>(c.facing) << " " << static_cast<int>(c.move);
        EXPECT_EQ(turn.facing, c.move);
        if (c.degrees == 180.0f) {
            EXPECT_FLOAT_EQ(Brio::TrapCharacterTurn(c.facing, c.move, false).degrees, -180.0f);
        }
    }
}

// --- the screen's timelines --------------------------------------------------------------------

TEST_F(TrapScreenTest, TheBoardIsDrawnWithCheckeredTilesEndTilesAndItsPieces)
{
    TrapMiniGame& trap = Open("I");
    const Brio::ClipPtr board = trap.GetTrapScene()->GetClip("_root.tremble.BoardBlocks");
    ASSERT_TRUE(board);
    const int size = trap.GetBoard().GetSize();
    ASSERT_GT(size, 0);
    EXPECT_FLOAT_EQ(trap.GetGeometry().cell, 480.0f / static_cast<float>(size));
    Brio::ResourceManager& res = *Brio::System::GetResourceManager();
    int tiles = 0;
    for (int i = 0; i < board->GetChildCount(); ++i) {
        const Brio::ClipPtr child = board->GetChild(i);
        if (!child->GetName().empty())
            continue;
        const auto picture = boost::dynamic_pointer_cast<Brio::TImageRenderable>(child->GetRenderable());
        ASSERT_TRUE(picture);
        const Brio::BrioVector2 at = child->GetPosition();
        const float cell = trap.GetGeometry().cell;
        const int column = static_cast<int>(std::lround((at.x + 240.0f - cell / 2.0f) / cell));
        const int row = static_cast<int>(std::lround((at.y + 240.0f - cell / 2.0f) / cell));
        const bool red = (column + row) % 2 == 0;
        const std::string kind = column == size - 1 ? "END" : "BLOCK";
        const std::string id = "IMAGE_MINIGAME_TRAP_" + kind + (red ? "_RED" : "_WHITE");
        EXPECT_EQ(picture->GetImage(), res.GetImage(id)) << column << "," << row;
        ++tiles;
    }
    EXPECT_EQ(tiles, size * size);
    // Every piece is a clip named after its cell.
    const Brio::TrapCell hero = trap.GetBoard().GetCharacterCell();
    EXPECT_TRUE(board->FindChild(TrapMiniGame::PieceName(hero)));
    EXPECT_EQ(trap.GetArrows().size(), 4u);
    EXPECT_TRUE(trap.GetLever());
    // Three stages left: every gate flickers.
    EXPECT_EQ(trap.GetStagesLeft(), 3);
    for (int gate = 0; gate < 3; ++gate)
        EXPECT_TRUE(trap.IsGateFlickering(gate)) << gate;
}

TEST_F(TrapScreenTest, LeavingDuringStageTwoReopensThereAndTheLastStageWritesOne)
{
    TrapMiniGame& trap = Open("I");
    ASSERT_TRUE(PlayStage());
    Run(TrapMiniGame::kStageWonTime + TrapMiniGame::kNewBoardTime + 0.5f);
    WaitUntil([&] { return trap.IsSetUp(); });
    EXPECT_EQ(trap.GetStage(), 2);
    EXPECT_EQ(stats->events, (std::vector<std::string>{"stage solved"}));
    trap.ExitMinigame();
    WaitUntil([this] { return !OnStack(); });
    EXPECT_EQ(ProfileStage("I"), 2);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(finished, 0);
    // More than one stage left: only the stage result.
    EXPECT_EQ(stats->events, (std::vector<std::string>{"stage solved", "stage failed"}));

    stats->events.clear();
    TrapMiniGame& again = Open("I");
    EXPECT_EQ(again.GetStage(), 2);
    ASSERT_TRUE(PlayStage());
    Run(TrapMiniGame::kStageWonTime + TrapMiniGame::kNewBoardTime + 0.5f);
    WaitUntil([&] { return again.IsSetUp(); });
    EXPECT_EQ(again.GetStage(), 3);
    // One stage left: only the last gate flickers.
    EXPECT_EQ(again.GetStagesLeft(), 1);
    EXPECT_FALSE(again.IsGateFlickering(0));
    EXPECT_FALSE(again.IsGateFlickering(1));
    EXPECT_TRUE(again.IsGateFlickering(2));
    ASSERT_TRUE(PlayStage());
    WaitUntil([this] { return !OnStack(); }, 12.0f);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(ProfileStage("I"), 1);
    EXPECT_EQ(stats->events, (std::vector<std::string>{"stage solved", "stage solved", "set solved"}));
}

TEST_F(TrapScreenTest, TheLeverRestartsTheStageAndItsReportIsNotSolved)
{
    TrapMiniGame& trap = Open("I");
    const std::string moves = Solution("I", 1);
    Play(moves.substr(0, 1));
    WaitUntil([&] { return !trap.GetBoard().IsMoving(); });
    trap.ButtonDepress(TrapMiniGame::kLeverButtonId, 0);
    EXPECT_FALSE(trap.IsNoRestartInStage());
    WaitUntil([&] { return trap.IsSetUp(); });
    EXPECT_EQ(trap.GetStage(), 1);
    ASSERT_TRUE(PlayStage());
    Run(TrapMiniGame::kStageWonTime + 0.1f);
    EXPECT_EQ(stats->events, (std::vector<std::string>{"stage failed"}));
    EXPECT_TRUE(trap.IsNoRestartInStage());
}

TEST_F(TrapScreenTest, TheSkipRunsTheFinishedCallbackClosesAndReportsBothFailed)
{
    TrapMiniGame& trap = Open("L");
    trap.SkipMinigame();
    WaitUntil([this] { return !OnStack(); });
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(trap.AreAllStagesSolved());
    EXPECT_EQ(ProfileStage("L"), 1);
    EXPECT_EQ(stats->events, (std::vector<std::string>{"stage failed", "set failed"}));
}

TEST_F(TrapScreenTest, InSetHTheArrowKeysWaitForTheTutorialWhileTheArrowsWork)
{
    TrapMiniGame& trap = Open("H");
    ASSERT_TRUE(trap.IsTutorialActive());
    const Brio::TrapCell start = trap.GetBoard().GetCharacterCell();
    trap.KeyDown(39);
    Run(0.6f);
    EXPECT_EQ(trap.GetBoard().GetCharacterCell(), start);
    Play("R");
    Run(0.6f);
    EXPECT_NE(trap.GetBoard().GetCharacterCell(), start);

    // Seen once per profile: the keys move on the next visit.
    Brio::AddCompletedGame("TrapMiniGame");
    EXPECT_FALSE(trap.IsTutorialActive());
    const Brio::TrapCell now = trap.GetBoard().GetCharacterCell();
    trap.KeyDown(37);
    Run(0.6f);
    EXPECT_NE(trap.GetBoard().GetCharacterCell(), now);
}

TEST_F(TrapScreenTest, AStageWonWhileAHintTrailPlaysGoesOnToTheNextStage)
{
    Brio::AddCompletedGame("TrapMiniGame");
    TrapMiniGame& trap = Open("H");
    const std::string moves = Solution("H", 1);
    Play(moves.substr(0, moves.size() - 1));
    WaitUntil([&] { return !trap.GetBoard().IsMoving() && !trap.IsShaking(); });
    EXPECT_TRUE(trap.RequestHint());
    Play(moves.substr(moves.size() - 1));
    EXPECT_TRUE(trap.GetBoard().IsStageWon());
    Run(TrapMiniGame::kStageWonTime + TrapMiniGame::kNewBoardTime + 0.5f);
    WaitUntil([&] { return trap.IsSetUp(); });
    EXPECT_EQ(trap.GetStage(), 2);
}

TEST_F(TrapScreenTest, AStageBeyondTheFilesOrBelowOneIsPlayedAsStageOne)
{
    for (const int stored : {7, 0, -3}) {
        Brio::GetCurrentPlayerProfile()->SetInt("LTrapMiniGame", stored);
        TrapMiniGame trap(game.get(), "L");
        EXPECT_EQ(trap.GetStage(), 1) << stored;
    }
}

TEST_F(TrapScreenTest, AShortShakeEndsWhereItBeganAndRefusesInputUntilItEnds)
{
    TrapMiniGame& trap = Open("I");
    const Brio::ClipPtr tremble = trap.GetTrapScene()->GetClip("_root.tremble");
    const Brio::BrioVector2 before = tremble->GetTransformPtr()->GetPosition();
    const Brio::TrapCell start = trap.GetBoard().GetCharacterCell();
    trap.ShakeShort(tremble, 0.0f);
    EXPECT_TRUE(trap.IsShaking());
    EXPECT_FALSE(trap.RequestHint());
    trap.ButtonDepress(TrapMiniGame::kArrowButtonId + 3, 0);
    EXPECT_EQ(trap.GetBoard().GetCharacterCell(), start);
    Run(1.5f - kStep);
    EXPECT_TRUE(trap.IsShaking());
    Run(2.0f * kStep);
    EXPECT_FALSE(trap.IsShaking());
    Run(0.1f);
    const Brio::BrioVector2 after = tremble->GetTransformPtr()->GetPosition();
    EXPECT_NEAR(after.x, before.x, 0.01f);
    EXPECT_NEAR(after.y, before.y, 0.01f);
}

// --- the hint script -----------------------------------------------------------------------------

TEST_F(TrapScreenTest, TheHintTrailCoversSourceAndDestinationEveryHalfSecond)
{
    Brio::AddCompletedGame("TrapMiniGame");
    TrapMiniGame& trap = Open("I");
    std::vector<Brio::TrapHint>& hints = trap.GetBoard().GetStage().hints;
    Brio::TrapHint hint;
    hint.sourceColumn = 2;
    hint.sourceRow = 4;
    hint.destinationColumn = 2;
    hint.destinationRow = 1;
    hints.assign(1, hint);
    ASSERT_TRUE(trap.RequestHint());
    const std::vector<std::pair<Brio::TrapCell, float>> expected = {
        {{2, 4}, 0.0f}, {{2, 3}, 0.5f}, {{2, 2}, 1.0f}, {{2, 1}, 1.5f}};
    EXPECT_EQ(trap.GetHintTrail(), expected);

    // Pushed one cell along its line: the trail starts there.
    trap.AdvanceHints({2, 4}, {2, 3});
    ASSERT_TRUE(trap.RequestHint());
    EXPECT_EQ(trap.GetHintTrail().front().first, (Brio::TrapCell{2, 3}));
    // Pushed sideways out of its column: a move back comes first.
    trap.AdvanceHints({2, 3}, {3, 3});
    ASSERT_EQ(hints.size(), 2u);
    ASSERT_TRUE(trap.RequestHint());
    EXPECT_EQ(trap.GetHintTrail().front().first, (Brio::TrapCell{3, 3}));
    EXPECT_EQ(trap.GetHintTrail().back().first, (Brio::TrapCell{2, 3}));
    // The planned move done: the last-move text, and no trail.
    for (Brio::TrapHint& h : hints)
        h.done = true;
    ASSERT_TRUE(trap.RequestHint());
    EXPECT_TRUE(trap.GetHintTrail().empty());
}
