// The trap board screen on the demo data, in the game's application with the real widget
// manager, HUD and screen stack: the stage kept in the profile, stages played along their kept
// solutions with the on-screen arrows, the lever's restart, the skip, the close's statistics,
// the tutorial of set "H", the board's pictures, the hint script with its constraint test, the
// statues' fire, destroyed pieces, the arrows and the heroine's picture, and the won stage.
#include "game/screens/ScreensTestSupport.h"

#include "TrapTestSupport.h"
#include "support/game/AppFrames.h"

#include "framework/core/Random.h"
#include "framework/core/System.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/profiles/GameStatsCollector.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/resources/ResourceGroup.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ParticleContent.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/app/GameApp.h"
#include "game/core/HintEffects.h"
#include "game/core/ProfileOperations.h"
#include "game/minigames/trap/TrapMiniGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace BrioTest;
using Brio::TrapMiniGame;

namespace {

// A power of two, so adding up frames leaves no rounding error: half a second is exactly 32
// frames. The tests lean on this when they look one frame before and one frame after an event, as
// with 0.5f - kStep followed by 2.0f * kStep.
constexpr float kStep = 1.0f / 64.0f;

class TrapGameApp : public Brio::GameApp {
public:
    TrapGameApp()
    {
        mUseBackRenderTarget = false;
        mCmdLineParsed = true;
    }
    // The qualified call passes over GameApp's own start-up and runs the base class's alone. What
    // a test needs beyond that, such as the screens and the profile, the fixture has to add
    // itself.
    void Init() override { BrioAppBase::Init(); }
};

// The statistics events of the stages and of the set, in order.
class StatsLog : public Brio::StatsListener {
public:
    void OnStageSolved(Brio::sLevelInfo&) override { events.push_back("stage solved"); }
    void OnStageFailed(Brio::sLevelInfo&) override { events.push_back("stage failed"); }
    void OnMinigameSolved(Brio::sLevelInfo&) override { events.push_back("set solved"); }
    void OnMinigameFailed(Brio::sLevelInfo&) override { events.push_back("set failed"); }
    // One list for the four events, so that a test can compare the order of a stage's result and
    // the set's. It collects over several screens of one test until the test clears it.
    std::vector<std::string> events;
};

// Replaces the base fixture's application with a TrapGameApp and gives the tests the steps they
// share: Open puts a screen on the stack and waits for it, Play presses its arrows, Run and
// WaitUntil advance the frames. Nothing moves between these calls, so a check right after a press
// sees the state before the next frame.
class TrapScreenTest : public ScreensTest {
protected:
    TrapScreenTest()
    {
        // The base fixture's application goes before the new one is made, so the two never exist
        // together.
        app.reset();
        game = std::make_unique<TrapGameApp>();
        game->Init();
        // A plain pointer into the game's widget manager, of use only until the destructor lets
        // the game go.
        manager = game->GetWidgetManager().get();
        // Lies under the trap screen, so the stack still has a screen when the trap closes.
        game->PushScreen(below, false);
        // A fixed seed, so that whatever draws from this generator runs the same way in each test.
        Brio::SRand(74);
        MakeProfiles({L"Anna"});
        std::shared_ptr<Brio::PlayerProfile> anna;
        EXPECT_TRUE(profiles->LoadProfileByName(anna, L"Anna"));
        Brio::SetCurrentPlayerProfile(anna);
        // A failed EXPECT above does not stop the constructor, so a missing profile is caught here
        // and not dereferenced.
        if (anna && anna->GetStatsCollector())
            anna->GetStatsCollector()->AddListener(stats);
        // Messages keep their text ids only with a font.
        Brio::Hint::SetFont(resources->GetFont("FONT_DEFAULT").get());
    }
    ~TrapScreenTest() override
    {
        // Undone from the outside in. The font is a plain pointer into the resources and is taken
        // back first; the screen holds a pointer to the game, so the fixture drops it before the
        // shutdown. Clearing the current profile keeps it from reaching the next test.
        Brio::Hint::SetFont(nullptr);
        screen.reset();
        game->Shutdown();
        game.reset();
        Brio::SetCurrentPlayerProfile(nullptr);
    }

    // Comes back once the stage stands, so a data file must be replaced before this call to have
    // an effect. The returned reference follows the fixture's one screen pointer: a second Open
    // replaces that pointer, and the reference from the first must not be used after it.
    TrapMiniGame& Open(const std::string& set = "I")
    {
        screen = std::make_shared<TrapMiniGame>(game.get(), set);
        // Adds to a list of the fixture and not of the screen, so results from several visits stay
        // in order.
        screen->SetResultCallback([this](const Brio::sMinigameResult& result) { results.push_back(result.kind); });
        game->PushScreen(screen, false);
        WaitUntil([this] { return screen->IsSetUp(); });
        return *screen;
    }
    void Run(float seconds) { BrioTest::RunAppFrames(*game, seconds, kStep); }
    template <class Done>
    void WaitUntil(Done done, float seconds = 10.0f)
    {
        // The limit counts seconds of game time, made of frames of kStep.
        BrioTest::RunAppUntil(*game, done, seconds, kStep);
    }
    // Tells a screen that has left the stack from one still on it: the fixture keeps the object
    // alive, but its manager is gone.
    bool OnStack() const
    {
        return screen && screen->GetManager() != nullptr;
    }
    std::string Solution(const std::string& set, int stage) const { return BrioTest::TrapSolution(set, stage); }
    // Presses the arrows along the moves, each once the board takes moves again.
    void Play(const std::string& moves)
    {
        for (const char move : moves) {
            // A press during a move or a shake would be lost, and the rest of the solution would
            // then run from the wrong cell.
            WaitUntil([this] { return !screen->GetBoard().IsMoving() && !screen->IsShaking(); });
            screen->ButtonDepress(TrapArrowId(move), 0);
            // One frame per press. After the last move the board may still be moving, so a caller
            // that needs it at rest waits for that itself.
            Run(kStep);
        }
    }
    // Plays the current stage along its solution; true when the stage is won.
    bool PlayStage()
    {
        Play(Solution(screen->GetSetName(), screen->GetStage()));
        // Can be asked straight after the last press, because the board counts the stage as won
        // when the move begins and not when the heroine has walked out.
        return screen->GetBoard().IsStageWon();
    }
    int ProfileStage(const std::string& set) const
    {
        // The default of -1 tells a stage that was never written from a stored 1.
        return Brio::GetCurrentPlayerProfile()->GetInt(set + "TrapMiniGame", -1);
    }

    std::unique_ptr<TrapGameApp> game;
    std::shared_ptr<Brio::Widget> below = std::make_shared<Brio::Widget>();
    std::shared_ptr<TrapMiniGame> screen;
    std::shared_ptr<StatsLog> stats = std::make_shared<StatsLog>();
    // The results heard, over every screen opened.
    std::vector<Brio::sMinigameResult::eKind> results;
};

} // namespace

// --- geometry and the facing table -------------------------------------------------------------

TEST(TrapGeometry, CellsAndTileScaleFollowTheBoardSize)
{
    // Six cells on 480 pixels give 80 each, and a picture 96 wide shrinks to 80 / 96. The origin
    // is the middle of the board: the first centre lies at -240 + 40 = -200, the last at -240 + 5
    // * 80 + 40 = 200.
    const Brio::TrapGeometry six = Brio::ComputeTrapGeometry(480.0f, 6, 96.0f);
    EXPECT_FLOAT_EQ(six.cell, 80.0f);
    EXPECT_FLOAT_EQ(six.tileScale, 80.0f / 96.0f);
    EXPECT_EQ(six.CellCentre(0, 0), Brio::BrioVector2(-200.0f, -200.0f));
    EXPECT_EQ(six.CellCentre(5, 5), Brio::BrioVector2(200.0f, 200.0f));
    // A missing board size or a block without width: scale 1, nothing divided by zero.
    for (const auto& [boardSize, blockWidth] : {std::pair{0.0f, 96.0f}, {480.0f, 0.0f}, {NAN, 96.0f}}) {
        const Brio::TrapGeometry g = Brio::ComputeTrapGeometry(boardSize, 6, blockWidth);
        EXPECT_FLOAT_EQ(g.tileScale, 1.0f);
        // A board size that is not a number must not come through as the cell size, or every
        // position computed from it would be lost as well.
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
    // Positive degrees turn counterclockwise on the screen: from Up to Left is 90, from Up to
    // Right is -90. The row for a move the way she already faces is 0.
    const Case cases[] = {
        {D::Up, D::Left, 90.0f},    {D::Up, D::Right, -90.0f},  {D::Up, D::Up, 0.0f},      {D::Up, D::Down, 180.0f},
        {D::Down, D::Left, -90.0f}, {D::Down, D::Right, 90.0f}, {D::Down, D::Up, 180.0f},  {D::Down, D::Down, 0.0f},
        {D::Left, D::Left, 0.0f},   {D::Left, D::Right, 180.0f}, {D::Left, D::Up, -90.0f}, {D::Left, D::Down, 90.0f},
        {D::Right, D::Left, 180.0f}, {D::Right, D::Right, 0.0f}, {D::Right, D::Up, 90.0f}, {D::Right, D::Down, -90.0f},
    };
    for (const Case& c : cases) {
        // The last argument chooses the way round for a half turn: 180 with true, -180 with false.
        // The facing afterwards is the move's own direction, whichever way she turned.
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
    // Tiles are the clips without a name, pieces carry the name of their cell. Another nameless
    // clip on a freshly opened board would fail the picture check or the count of size * size.
    for (int i = 0; i < board->GetChildCount(); ++i) {
        const Brio::ClipPtr child = board->GetChild(i);
        if (!child->GetName().empty())
            continue;
        const auto picture = boost::dynamic_pointer_cast<Brio::TImageRenderable>(child->GetRenderable());
        ASSERT_TRUE(picture);
        const Brio::BrioVector2 at = child->GetPosition();
        const float cell = trap.GetGeometry().cell;
        // Turns a centre back into its cell. With cells of 80 pixels, x = 200 gives (200 + 240 -
        // 40) / 80 = 5. The rounding matters, because a plain cast would drop 4.9999 to 4 when the
        // side does not divide 480 evenly.
        const int column = static_cast<int>(std::lround((at.x + 240.0f - cell / 2.0f) / cell));
        const int row = static_cast<int>(std::lround((at.y + 240.0f - cell / 2.0f) / cell));
        // The top left tile is red and the colours alternate; the last column takes the END
        // pictures in the same two colours.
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
    // Covers the won stage's walk and the new board's arrival, with half a second to spare before
    // the wait for the set-up.
    Run(TrapMiniGame::kStageWonTime + TrapMiniGame::kNewBoardTime + 0.5f);
    WaitUntil([&] { return trap.IsSetUp(); });
    EXPECT_EQ(trap.GetStage(), 2);
    EXPECT_EQ(stats->events, (std::vector<std::string>{"stage solved"}));
    trap.ExitMinigame();
    WaitUntil([this] { return !OnStack(); });
    // The stage in play is what gets stored, not the last one solved: stage 1 was won, stage 2 was
    // left, and 2 is written.
    EXPECT_EQ(ProfileStage("I"), 2);
    EXPECT_EQ(results, std::vector<Brio::sMinigameResult::eKind>{Brio::sMinigameResult::LEFT});
    // More than one stage left: only the stage result.
    EXPECT_EQ(stats->events, (std::vector<std::string>{"stage solved", "stage failed"}));

    stats->events.clear();
    // The first screen's reference is out of use from here, as Open replaces the fixture's pointer
    // to it.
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
    // Longer than the usual limit, since the won stage's walk and the closing of the screen both
    // have to pass.
    WaitUntil([this] { return !OnStack(); }, 12.0f);
    EXPECT_EQ(results, (std::vector<Brio::sMinigameResult::eKind>{Brio::sMinigameResult::LEFT, Brio::sMinigameResult::FINISHED}));
    // Winning the last stage stores 1, so the set begins anew on the next visit.
    EXPECT_EQ(ProfileStage("I"), 1);
    EXPECT_EQ(stats->events, (std::vector<std::string>{"stage solved", "stage solved", "set solved"}));
}

TEST_F(TrapScreenTest, TheLeverRestartsTheStageAndItsReportIsNotSolved)
{
    TrapMiniGame& trap = Open("I");
    const std::string moves = Solution("I", 1);
    // A single move is enough to leave the starting position; the lever is pulled once that move
    // has ended.
    Play(moves.substr(0, 1));
    WaitUntil([&] { return !trap.GetBoard().IsMoving(); });
    trap.ButtonDepress(TrapMiniGame::kLeverButtonId, 0);
    EXPECT_FALSE(trap.IsNoRestartInStage());
    WaitUntil([&] { return trap.IsSetUp(); });
    EXPECT_EQ(trap.GetStage(), 1);
    ASSERT_TRUE(PlayStage());
    Run(TrapMiniGame::kStageWonTime + 0.1f);
    // The stage was won, yet its one event is "stage failed", because the lever had been used in
    // it. The event comes with the end of the won stage and not with the pull of the lever. By
    // then the next stage has begun with the flag set afresh.
    EXPECT_EQ(stats->events, (std::vector<std::string>{"stage failed"}));
    EXPECT_TRUE(trap.IsNoRestartInStage());
}

TEST_F(TrapScreenTest, TheSkipIsHeardAsSkippedClosesAndReportsBothFailed)
{
    TrapMiniGame& trap = Open("L");
    trap.SkipMinigame();
    WaitUntil([this] { return !OnStack(); });
    EXPECT_EQ(results, std::vector<Brio::sMinigameResult::eKind>{Brio::sMinigameResult::SKIPPED});
    EXPECT_FALSE(trap.AreAllStagesSolved());
    EXPECT_EQ(ProfileStage("L"), 1);
    // Unlike leaving in stage 2, which reports the stage alone, a skip reports the set as well,
    // and in this order.
    EXPECT_EQ(stats->events, (std::vector<std::string>{"stage failed", "set failed"}));
}

TEST_F(TrapScreenTest, InSetHTheArrowKeysWaitForTheTutorialWhileTheArrowsWork)
{
    TrapMiniGame& trap = Open("H");
    ASSERT_TRUE(trap.IsTutorialActive());
    const Brio::TrapCell start = trap.GetBoard().GetCharacterCell();
    // The key press is given 0.6 seconds before the cell is compared, so a move that started late
    // would show too.
    trap.KeyDown(39);
    Run(0.6f);
    EXPECT_EQ(trap.GetBoard().GetCharacterCell(), start);
    // The same tutorial is still active, but a press on a screen arrow is taken.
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
    // Stops one move short of the solution, so that the hint can be asked for just before the
    // winning move.
    Play(moves.substr(0, moves.size() - 1));
    // A hint is refused while the board moves or shakes, so both have to be over before the
    // request.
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
        // Never put on the stack: the constructor alone reads the stored number and replaces one
        // it cannot use, here 7 as well as 0 and -3.
        TrapMiniGame trap(game.get(), "L");
        EXPECT_EQ(trap.GetStage(), 1) << stored;
    }
}

TEST_F(TrapScreenTest, AShortShakeEndsWhereItBeganAndRefusesInputUntilItEnds)
{
    TrapMiniGame& trap = Open("I");
    const Brio::ClipPtr tremble = trap.GetTrapScene()->GetClip("_root.tremble");
    // Taken before the shake starts, since the clip's position changes while it trembles.
    const Brio::BrioVector2 before = tremble->GetTransformPtr()->GetPosition();
    const Brio::TrapCell start = trap.GetBoard().GetCharacterCell();
    trap.ShakeShort(tremble, 0.0f);
    EXPECT_TRUE(trap.IsShaking());
    EXPECT_FALSE(trap.RequestHint());
    // Refused, not kept for later: the cell is unchanged now, and the test sends no second press.
    trap.ButtonDepress(TrapMiniGame::kArrowButtonId + 3, 0);
    EXPECT_EQ(trap.GetBoard().GetCharacterCell(), start);
    // Brackets the end at 1.5 seconds: one frame before it the board still shakes, one frame after
    // it no longer does.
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
    // A reference into the live stage, so the hints set here are the ones the screen reads, and
    // the changes made by AdvanceHints show up in it.
    std::vector<Brio::TrapHint>& hints = trap.GetBoard().GetStage().hints;
    Brio::TrapHint hint;
    hint.sourceColumn = 2;
    hint.sourceRow = 4;
    hint.destinationColumn = 2;
    hint.destinationRow = 1;
    // Drops the hints of the stage's own file, so the trail depends on this one alone.
    hints.assign(1, hint);
    ASSERT_TRUE(trap.RequestHint());
    // Both ends belong to the trail: from row 4 up to row 1 are three steps but four cells, half a
    // second apart.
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
    // The request still counts as answered, because a message is shown even though no cells are.
    ASSERT_TRUE(trap.RequestHint());
    EXPECT_TRUE(trap.GetHintTrail().empty());
}

// --- the hint's constraint test and its advance ---------------------------------------------------

namespace {

// The figure standing in a cell before the test: its kind and constraint attributes.
using Figure = std::function<void(Brio::TrapPiece&)>;

Figure Banned(int column, int row)
{
    // The numbers are copied into the returned function, as it is called long after this one has
    // returned.
    return [=](Brio::TrapPiece& p) { p.bannedPlaces.push_back({static_cast<float>(column), static_cast<float>(row)}); };
}
Figure BlockFire(int column, int row)
{
    // Lists the cell of a statue whose fire the figure must not stand in; the fire of statues not
    // listed does not matter to it.
    return [=](Brio::TrapPiece& p) { p.blockFire.push_back({static_cast<float>(column), static_cast<float>(row)}); };
}
// Adds no constraint. Moves refused with another figure are accepted with this one, which shows
// that the attribute and not the cell was the reason.
const Figure kPlain = [](Brio::TrapPiece&) {};
const Figure kBlocksAnyFire = [](Brio::TrapPiece& p) { p.blocksAnyFire = true; };
const Figure kDestroyed = [](Brio::TrapPiece& p) { p.destroyed = true; };
const Figure kNotMovable = [](Brio::TrapPiece& p) { p.notMovable = true; };

// Takes whole cells although hints hold floats; the hint starts out not done, as a test that wants
// it done sets that itself.
Brio::TrapHint MakeHint(int sc, int sr, int dc, int dr, bool over = false, std::vector<Brio::TrapHint> alternatives = {})
{
    Brio::TrapHint hint;
    hint.sourceColumn = static_cast<float>(sc);
    hint.sourceRow = static_cast<float>(sr);
    hint.destinationColumn = static_cast<float>(dc);
    hint.destinationRow = static_cast<float>(dr);
    hint.over = over;
    hint.alternatives = std::move(alternatives);
    return hint;
}

// "2,4>2,1" per hint, "+" when done, its alternatives in brackets.
std::string HintsText(const std::vector<Brio::TrapHint>& hints)
{
    // Calls itself for the alternatives. The casts cut off fractions, which suits the whole cells
    // MakeHint gives, and the over flag is not printed, so a wrong one shows only through what
    // AdvanceHints does with it.
    std::string text;
    for (const Brio::TrapHint& hint : hints) {
        if (!text.empty())
            text += " ";
        text += TrapCellText({static_cast<int>(hint.sourceColumn), static_cast<int>(hint.sourceRow)}) + ">" +
                TrapCellText({static_cast<int>(hint.destinationColumn), static_cast<int>(hint.destinationRow)});
        if (hint.done)
            text += "+";
        if (!hint.alternatives.empty())
            text += "[" + HintsText(hint.alternatives) + "]";
    }
    return text;
}

} // namespace

TEST_F(TrapScreenTest, TheConstraintTestFollowsTheFiguresAttributes)
{
    // A statue at the left end of row 4 burns right; a crystal pair spans row 1 from column 1
    // to column 4.
    const TrapPicture board = {"......", ".H..c.", "......", "......", ">.....", "......"};
    // The same statue turned to burn off the board's left edge, so cell (2, 4) lies behind it.
    const TrapPicture awayFire = {"......", ".H..c.", "......", "......", "<.....", "......"};
    // A rock in cell (1, 4) stands between the statue and cell (2, 4).
    const TrapPicture shaded = {"......", ".H..c.", "......", "......", ">r....", "......"};
    // A statue without a direction counts as burning at the figure: the move into its row is
    // refused, just as with the one that burns right.
    const TrapPicture noDir = {"......", ".H..c.", "......", "......", "F.....", "......"};
    // The crystal pair in row 0, so that a border cell can lie between the two crystals.
    const TrapPicture topPair = {".H..c.", "......", "......", "......", ">.....", "......"};
    // The picture is a reference, so the rows share the boards declared above them.
    struct Case {
        const char* what;
        const TrapPicture& picture;
        Figure figure;
        TrapCell from, to;
        bool acceptable;
    };
    // The pairs of rows that differ in one thing carry the meaning. A destroyed figure may not go
    // to (2, 1), between the crystals of columns 1 and 4, but may go to (0, 1) or (5, 1) in the
    // same row. A figure that is not movable may not go to the border at (0, 2), yet (5, 4) is
    // accepted as the fire of row 4 reaches it, and (2, 0) as it lies inside a pair.
    const Case cases[] = {
        {"no constraint, into fire", board, kPlain, {2, 3}, {2, 4}, true},
        {"off the board", board, kPlain, {0, 3}, {-1, 3}, false},
        {"onto a banned cell", board, Banned(2, 4), {2, 3}, {2, 4}, false},
        {"beside a banned cell", board, Banned(3, 3), {2, 3}, {2, 4}, true},
        {"blocks any fire, a statue burns at it", board, kBlocksAnyFire, {2, 3}, {2, 4}, false},
        {"blocks any fire, the statue burns away", awayFire, kBlocksAnyFire, {2, 3}, {2, 4}, true},
        {"blocks any fire, a rock shades it", shaded, kBlocksAnyFire, {2, 3}, {2, 4}, true},
        {"blocks any fire, a statue without fire", noDir, kBlocksAnyFire, {2, 3}, {2, 4}, false},
        {"blocks any fire, no statue in its lines", board, kBlocksAnyFire, {2, 2}, {2, 3}, true},
        {"blocks the listed statue's fire", board, BlockFire(0, 4), {2, 3}, {2, 4}, false},
        {"blocks another statue's fire", board, BlockFire(5, 5), {2, 3}, {2, 4}, true},
        {"destroyed, pushed between the crystals", board, kDestroyed, {2, 2}, {2, 1}, false},
        {"destroyed, beside the pair", board, kDestroyed, {0, 2}, {0, 1}, true},
        {"destroyed, along the pair's row", board, kDestroyed, {5, 2}, {5, 1}, true},
        {"not destroyed, between the crystals", board, kPlain, {2, 2}, {2, 1}, true},
        {"not movable, an inner cell", board, kNotMovable, {2, 2}, {2, 3}, true},
        {"not movable, the border", board, kNotMovable, {1, 2}, {0, 2}, false},
        {"not movable, the border in fire", board, kNotMovable, {5, 3}, {5, 4}, true},
        {"not movable, the border inside a pair", topPair, kNotMovable, {2, 1}, {2, 0}, true},
        {"not movable, the corner", board, kNotMovable, {5, 1}, {5, 0}, false},
    };
    // Built but not opened: the test is answered from the board's pieces, which LoadTrapPicture
    // fills directly.
    TrapMiniGame trap(game.get(), "I");
    for (const Case& c : cases) {
        // Loaded again for each row, so the figure and attributes of the row before are gone.
        LoadTrapPicture(trap.GetBoard(), c.picture);
        if (trap.GetBoard().IsOnBoard(c.from)) {
            Brio::TrapPiece& piece = trap.GetBoard().GetStage().Cell(c.from.column, c.from.row);
            // The pictures leave this cell empty; the figure is placed here and then given its
            // attributes, so one board serves several rows.
            piece.kind = Brio::TrapPieceKind::FigureSmall;
            c.figure(piece);
        }
        EXPECT_EQ(trap.IsMoveAcceptable(c.from, c.to), c.acceptable) << c.what;
    }
}

TEST_F(TrapScreenTest, HintsAdvanceByAlternativesAndAreRepairedAlongTheirLines)
{
    using Hints = std::vector<Brio::TrapHint>;
    struct Case {
        const char* what;
        Hints hints;
        TrapCell from, to;
        const char* after;
    };
    // The first hint that plans the moved figure decides, and the walk ends there: in the first
    // row the second hint also starts at (2, 4) and stays as it was. An alternative marks itself
    // and its hint done. If it is over, the next hint is settled too: marked done, or, when it has
    // alternatives, given the first one's cells, so 3,4>3,1 becomes 5,5>5,2. A move that fits no
    // plan shifts the source when it stays on the hint's line, and otherwise puts a move back in
    // front.
    const Case cases[] = {
        {"the planned move: done, the walk ends", {MakeHint(2, 4, 2, 1), MakeHint(2, 4, 2, 0)}, {2, 4}, {2, 1},
         "2,4>2,1+ 2,4>2,0"},
        {"an alternative: both done", {MakeHint(2, 4, 2, 1, false, {MakeHint(2, 4, 3, 4)}), MakeHint(3, 4, 3, 1)}, {2, 4}, {3, 4},
         "2,4>2,1+[2,4>3,4+] 3,4>3,1"},
        {"an alternative that is over: the next hint done",
         {MakeHint(2, 4, 2, 1, false, {MakeHint(2, 4, 3, 4, true)}), MakeHint(3, 4, 3, 1)}, {2, 4}, {3, 4},
         "2,4>2,1+[2,4>3,4+] 3,4>3,1+"},
        {"an alternative that is over: the next hint takes its own first alternative",
         {MakeHint(2, 4, 2, 1, false, {MakeHint(2, 4, 3, 4, true)}), MakeHint(3, 4, 3, 1, false, {MakeHint(5, 5, 5, 2)})}, {2, 4},
         {3, 4}, "2,4>2,1+[2,4>3,4+] 5,5>5,2[5,5>5,2]"},
        {"the last hint's alternative that is over", {MakeHint(2, 4, 2, 1, false, {MakeHint(2, 4, 3, 4, true)})}, {2, 4},
         {3, 4}, "2,4>2,1+[2,4>3,4+]"},
        {"along its column: the source follows, its alternatives too",
         {MakeHint(2, 4, 2, 1, false, {MakeHint(2, 4, 3, 4)})}, {2, 4}, {2, 3}, "2,3>2,1[2,3>3,4]"},
        {"off its column: a move back first", {MakeHint(2, 4, 2, 1)}, {2, 4}, {3, 4}, "3,4>2,4 2,4>2,1"},
        {"along its row: the source follows", {MakeHint(1, 2, 4, 2)}, {1, 2}, {2, 2}, "2,2>4,2"},
        {"off its row: a move back first", {MakeHint(1, 2, 4, 2)}, {1, 2}, {1, 3}, "1,3>1,2 1,2>4,2"},
        {"a figure no hint plans", {MakeHint(1, 2, 4, 2)}, {3, 3}, {3, 4}, "1,2>4,2"},
        {"a done hint is passed over", {[] { auto h = MakeHint(1, 2, 4, 2); h.done = true; return h; }()}, {1, 2},
         {1, 3}, "1,2>4,2+"},
    };
    TrapMiniGame trap(game.get(), "I");
    for (const Case& c : cases) {
        // The row's hints are copied into the stage, and AdvanceHints is told of a move that no
        // piece makes. The board itself plays no part in the result.
        trap.GetBoard().GetStage().hints = c.hints;
        trap.AdvanceHints(c.from, c.to);
        EXPECT_EQ(HintsText(trap.GetBoard().GetStage().hints), c.after) << c.what;
    }
}

TEST_F(TrapScreenTest, ASpoilingMoveShowsRestartWithABlinkingHandUntilTheStageRestarts)
{
    Brio::AddCompletedGame("TrapMiniGame");
    // The heroine pushes the figure right, onto a cell its file bans.
    ReplaceDataFile("properties/MinigameInstances/Trap/TrapMinigameLevel_L_Stage_1.xml",
                    TrapPictureXml({"......", "......", ".@s...", "......", "......", "......"}, 1,
                                   "  <Hint number=\"1\" sx=\"3\" sy=\"3\" dx=\"3\" dy=\"5\"/>\n"));
    TrapMiniGame& trap = Open("L");
    // Set on the live stage after opening, in cells counted from 0. The file does not have the
    // ban, so a restart that reads the file again also removes it.
    trap.GetBoard().GetStage().Cell(2, 2).bannedPlaces.push_back({3.0f, 2.0f});
    trap.ButtonDepress(TrapArrowId('R'), 0);
    Run(kStep);
    // The script is judged when the push begins: one frame later it is already invalid and the
    // message is up.
    EXPECT_FALSE(trap.GetBoard().IsHintScriptValid());
    EXPECT_EQ(trap.GetMessageHint().GetTextId(), "TRAP_RESTART");
    // Refused while she moves.
    EXPECT_FALSE(trap.RequestHint());

    const Brio::ClipPtr hand = trap.GetSpoiledHand();
    ASSERT_TRUE(hand);
    // The hand marks where the figure was pushed to, (3, 2), and not the cell it came from.
    EXPECT_EQ(hand->GetPosition(), trap.GetGeometry().CellCentre(3, 2));
    EXPECT_FLOAT_EQ(hand->GetScale().x, trap.GetGeometry().tileScale);
    const auto blinking = boost::dynamic_pointer_cast<Brio::TFaderInf>(hand->GetContent());
    ASSERT_TRUE(blinking);
    // Transparent first, full after a second, transparent after two, and again.
    for (const float expected : {0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.5f}) {
        // A full blink takes two seconds, sampled here every half second. The first look comes a
        // frame after the push, which shifts the alpha by 1/64, well within the tolerance of 0.03.
        EXPECT_NEAR(blinking->GetAlpha(), expected, 0.03f);
        Run(0.5f);
    }

    // The first message is closed, so the text checked next comes from the new request. With the
    // script spoiled a request is still answered, but with the restart text and no trail.
    trap.CloseMessage();
    ASSERT_TRUE(trap.RequestHint());
    EXPECT_EQ(trap.GetMessageHint().GetTextId(), "TRAP_RESTART");
    EXPECT_TRUE(trap.GetHintTrail().empty());

    trap.ButtonDepress(TrapMiniGame::kLeverButtonId, 0);
    WaitUntil([&] { return trap.IsSetUp(); });
    EXPECT_TRUE(trap.GetBoard().IsHintScriptValid());
    EXPECT_FALSE(trap.GetSpoiledHand());
    ASSERT_TRUE(trap.RequestHint());
    // The file's hint leads from (2, 2) to (2, 4), which is three cells with both ends.
    EXPECT_EQ(trap.GetHintTrail().size(), 3u);
}

TEST_F(TrapScreenTest, AStageWithoutHintsShowsTheLastMoveText)
{
    Brio::AddCompletedGame("TrapMiniGame");
    ReplaceDataFile("properties/MinigameInstances/Trap/TrapMinigameLevel_L_Stage_1.xml",
                    TrapPictureXml({"....", ".@..", "....", "...."}, 1));
    TrapMiniGame& trap = Open("L");
    // Answered with a message even though the stage file has no hint at all.
    ASSERT_TRUE(trap.RequestHint());
    EXPECT_EQ(trap.GetMessageHint().GetTextId(), "TRAP_LAST_MOVE_HINT");
    EXPECT_TRUE(trap.GetHintTrail().empty());
}

// --- fire, destruction and the stage won ----------------------------------------------------------

TEST_F(TrapScreenTest, ARockPushedIntoAStatuesLineStopsTheFlameAndAFireballFliesToIt)
{
    Brio::AddCompletedGame("TrapMiniGame");
    // On a 6 x 6 board the statue in the corner burns right along row 0; the rock goes up into
    // that line, 3 cells from the statue.
    ReplaceDataFile("properties/MinigameInstances/Trap/TrapMinigameLevel_L_Stage_1.xml",
                    TrapPictureXml({">.....", "...r..", "...@..", "......", "......", "......"}, 1));
    TrapMiniGame& trap = Open("L");
    ASSERT_EQ(trap.GetBoard().GetSize(), 6);
    const Brio::ClipPtr board = trap.GetTrapScene()->GetClip("_root.tremble.BoardBlocks");
    // Clips are named column first, then row, so this is the statue in the top left corner.
    const Brio::ClipPtr statue = board->FindChild("0/0");
    ASSERT_TRUE(statue);
    EXPECT_FLOAT_EQ(statue->GetRotationDegrees(), 180.0f) << "a statue burning right is turned";
    ASSERT_EQ(trap.GetFlames().size(), 1u);
    const std::shared_ptr<Brio::noxParticleSystem> flame = trap.GetFlames()[0];
    ASSERT_TRUE(flame);
    EXPECT_FALSE(flame->IsPaused());
    // Emptied so that the counts below start with the push.
    sound->log.clear();

    trap.ButtonDepress(TrapArrowId('U'), 0);
    EXPECT_TRUE(flame->IsPaused()) << "the flame stops at once";
    // Counted from the statue to the rock: the rock goes from (3, 1) to (3, 0), three columns from
    // the statue in column 0. The board knows this at the press, before the pictures move.
    EXPECT_EQ(trap.GetBoard().GetStage().emitters[0].reach, 3);
    // The checks sit a frame on either side of two moments counted from the push: the fireball
    // leaves at 0.5 seconds and hits at 1. After this run 31 frames have passed, after the next
    // 33, then 63 and 65.
    Run(0.5f - kStep);
    EXPECT_EQ(Plays("SOUND_MINIGAME_TRAP_FIRE_BLOW"), 0);
    EXPECT_EQ(trap.GetFireballsFlown(), 0);
    Run(2.0f * kStep);
    EXPECT_EQ(Plays("SOUND_MINIGAME_TRAP_FIRE_BLOW"), 1);
    EXPECT_EQ(trap.GetFireballsFlown(), 1);
    // The fireball: a nameless particle clip leaving the statue's cell.
    Brio::ClipPtr ball;
    // Recognised by its content, since tiles are nameless too.
    for (int i = 0; i < board->GetChildCount(); ++i)
        if (boost::dynamic_pointer_cast<Brio::TParticleControler>(board->GetChild(i)->GetContent()))
            ball = board->GetChild(i);
    ASSERT_TRUE(ball);
    Run(0.5f - 2.0f * kStep);
    EXPECT_EQ(Plays("SOUND_MINIGAME_TRAP_FIREBALL_HIT_STATUE"), 0);
    Run(2.0f * kStep);
    EXPECT_EQ(Plays("SOUND_MINIGAME_TRAP_FIREBALL_HIT_STATUE"), 1) << "the hit a second after the push";
    // Three cells in half a second.
    EXPECT_NEAR(ball->GetPosition().x, trap.GetGeometry().CellCentre(3, 0).x, 0.5f);
    EXPECT_NEAR(ball->GetPosition().y, trap.GetGeometry().CellCentre(3, 0).y, 0.5f);
    EXPECT_TRUE(flame->IsPaused());
    // A second after it flew the flame burns again; the ball's clip goes a second later.
    Run(0.5f);
    EXPECT_FALSE(flame->IsPaused());
    Run(1.0f);
    // The test's pointer keeps the clip alive, so being off the board shows as a missing parent.
    EXPECT_EQ(ball->GetParent(), nullptr);
    EXPECT_EQ(trap.GetFireballsFlown(), 1) << "nothing changed since: no second fireball";

    // A restart takes the flame away with its statue; the new board lights its own.
    const Brio::noxParticleManager& particles = *trap.GetParticleManager();
    // Looks the system up by its address. The test still holds the old flame, so its memory cannot
    // be reused by the new one and the comparison stays sound.
    const auto held = [&](const std::shared_ptr<Brio::noxParticleSystem>& system) {
        for (int i = 0; i < particles.GetCount(); ++i)
            if (particles.GetSystem(i) == system)
                return true;
        return false;
    };
    EXPECT_TRUE(held(flame));
    trap.ButtonDepress(TrapMiniGame::kLeverButtonId, 0);
    WaitUntil([&] { return trap.IsSetUp(); });
    EXPECT_FALSE(held(flame));
    ASSERT_EQ(trap.GetFlames().size(), 1u);
    EXPECT_TRUE(held(trap.GetFlames()[0]));
}

TEST_F(TrapScreenTest, ADestroyedPieceFadesOutAfterHalfASecond)
{
    Brio::AddCompletedGame("TrapMiniGame");
    // The small figure pushed up between the crystals of row 1.
    ReplaceDataFile("properties/MinigameInstances/Trap/TrapMinigameLevel_L_Stage_1.xml",
                    TrapPictureXml({"......", ".H..c.", "..s...", "..@...", "......", "......"}, 1));
    TrapMiniGame& trap = Open("L");
    const Brio::ClipPtr board = trap.GetTrapScene()->GetClip("_root.tremble.BoardBlocks");
    trap.ButtonDepress(TrapArrowId('U'), 0);
    // Found under the name of its new cell straight after the press: the clip is renamed when the
    // push starts, not when it arrives.
    const Brio::ClipPtr figure = board->FindChild("2/1");
    ASSERT_TRUE(figure);
    Run(Brio::TrapBoard::kDestroyDelay + kStep);
    EXPECT_EQ(trap.GetBoard().GetKind(2, 1), Brio::TrapPieceKind::Empty);
    // Losing its name frees the cell's name for another piece while the old picture is still
    // fading.
    EXPECT_EQ(figure->GetName(), "");
    const auto fading = boost::dynamic_pointer_cast<Brio::TFader>(figure->GetContent());
    ASSERT_TRUE(fading);
    EXPECT_EQ(fading->GetImage(),
              Brio::System::GetResourceManager()->GetImage("IMAGE_MINIGAME_TRAP_STATUE_1"));
    EXPECT_FLOAT_EQ(fading->GetAlpha(), 1.0f);
    // Counted from the destruction, the picture stays full for half a second and then fades for
    // one. The looks fall about a frame before 0.5 seconds, near 1 second at half alpha, and just
    // after 1.5 seconds, when the clip is off the board.
    Run(0.5f - 2.0f * kStep);
    EXPECT_FLOAT_EQ(fading->GetAlpha(), 1.0f);
    Run(0.5f);
    EXPECT_NEAR(fading->GetAlpha(), 0.5f, 0.05f);
    Run(0.5f + 2.0f * kStep);
    EXPECT_EQ(figure->GetParent(), nullptr);
}

TEST_F(TrapScreenTest, TheStageWonChoreographyEndsAtFiveAndAHalfSeconds)
{
    Brio::AddCompletedGame("TrapMiniGame");
    // Two stages left: the heroine walks out through gate 2.
    ReplaceDataFile("properties/MinigameInstances/Trap/TrapMinigameLevel_L_Stage_1.xml",
                    TrapPictureXml({"......", "......", "....@.", "......", "......", "......"}, 2));
    TrapMiniGame& trap = Open("L");
    const Brio::ClipPtr board = trap.GetTrapScene()->GetClip("_root.tremble.BoardBlocks");
    const float cell = trap.GetGeometry().cell;
    trap.ButtonDepress(TrapArrowId('R'), 0);
    ASSERT_TRUE(trap.GetBoard().IsStageWon());
    // The arrows go, pictures and buttons, before she walks out.
    EXPECT_TRUE(trap.GetArrows().empty());
    for (int i = 1; i <= 4; ++i)
        EXPECT_FALSE(trap.GetTrapScene()->GetClip("_root.Arrows." + std::to_string(i))->IsVisible()) << i;
    // The walk out leads over cell (5, 2), and the heroine's clip bears that name from the press
    // on.
    const Brio::ClipPtr heroine = board->FindChild("5/2");
    ASSERT_TRUE(heroine);
    const Brio::BrioVector2 start = trap.GetGeometry().CellCentre(4, 2);

    Run(1.8f - kStep);
    EXPECT_TRUE(trap.IsGateFlickering(1));
    Run(2.0f * kStep);
    EXPECT_FALSE(trap.IsGateFlickering(1)) << "the lightning stops at 1.8 s";
    Run(2.5f - 1.8f);
    // One cell on, less 15 pixels, to the gate's height, then 60 pixels through it.
    const Brio::Scene& scene = *trap.GetTrapScene();
    // The gate is drawn in two halves; the heroine passes midway between them.
    const float gateY = (scene.GetClip("_root.tremble.stage_2a")->GetAbsolutePosition().y +
                         scene.GetClip("_root.tremble.stage_2b")->GetAbsolutePosition().y) /
                        2.0f;
    // With cells of 80 pixels she starts at x = 120 and ends at 120 + 80 + 80 - 15 + 60 = 325,
    // beyond the board's right edge at 240.
    EXPECT_NEAR(heroine->GetPosition().x, start.x + cell + cell - 15.0f + 60.0f, 0.5f);
    EXPECT_NEAR(heroine->GetAbsolutePosition().y, gateY, 0.5f);

    // Ends about a frame before 5.5 seconds. Until then nothing is reported and the stage number
    // is still the old one; both change together in the next two frames.
    Run(5.5f - 2.5f - 2.0f * kStep);
    EXPECT_TRUE(stats->events.empty());
    EXPECT_EQ(trap.GetStage(), 1);
    Run(2.0f * kStep);
    EXPECT_EQ(stats->events, (std::vector<std::string>{"stage solved"}));
    EXPECT_EQ(trap.GetStage(), 2);
}

TEST_F(TrapScreenTest, AMissingBoardSizeIsReportedAndTheTilesKeepScaleOne)
{
    std::string scene = ReadDataFile("properties/SceneTrap.xml");
    const std::size_t line = scene.find("<var name=\"BoardSize\"");
    ASSERT_NE(line, std::string::npos);
    // Erases up to the line break and leaves the break itself. The check above matters, because
    // erasing from a position that was not found would throw.
    scene.erase(line, scene.find('\n', line) - line);
    ReplaceDataFile("properties/SceneTrap.xml", scene);
    TrapMiniGame& trap = Open("I");
    EXPECT_FLOAT_EQ(trap.GetGeometry().tileScale, 1.0f);
    // With cells of no size the pictures fall together in one place, but moves are counted in
    // cells and not in pixels, so the rest of the test can still play.
    EXPECT_FLOAT_EQ(trap.GetGeometry().cell, 0.0f);
    EXPECT_EQ(trap.GetArrows().size(), 4u);
    // The board still plays.
    const Brio::TrapCell start = trap.GetBoard().GetCharacterCell();
    Play(Solution("I", 1).substr(0, 1));
    Run(0.6f);
    EXPECT_NE(trap.GetBoard().GetCharacterCell(), start);
}

namespace {

// The arrows' places around the heroine's centre as the trap's scene file gives them, arrows 1
// to 4, read apart from the screen that builds the board.
std::vector<Brio::BrioVector2> ArrowClipOffsets()
{
    std::vector<Brio::BrioVector2> offsets;
    // A scene of its own, so the places are those of the file and not ones the open screen may
    // have changed.
    const boost::shared_ptr<Brio::Scene> scene = Brio::Scene::Create();
    EXPECT_TRUE(scene->LoadFile(TrapMiniGame::kSceneFile)) << scene->GetLoadMessage();
    for (int i = 1; i <= 4; ++i) {
        const Brio::ClipPtr arrow = scene->GetClip("_root.Arrows." + std::to_string(i));
        EXPECT_TRUE(arrow) << i;
        // A missing clip still adds an entry, so the list keeps its four places and the later
        // arrows are compared with their own offsets.
        offsets.push_back(arrow ? arrow->GetPosition() : Brio::BrioVector2());
    }
    return offsets;
}

// Each arrow's button and clip stand at the heroine's centre moved by the arrow clip's place in
// the scene file, turned its way, and inside the cell its step leads to (up, down, left, right).
void ExpectArrowsAround(TrapMiniGame& trap, Brio::TrapCell cell)
{
    // Must be called while the arrows' node is near scale 1 and the heroine stands in the given
    // cell. The steps, the turns and the buttons share one order: up, down, left, right.
    const std::vector<Brio::BrioVector2> offsets = ArrowClipOffsets();
    const Brio::BrioVector2 at = trap.GetCellScenePosition(cell);
    const float half = trap.GetGeometry().cell / 2.0f;
    const Brio::TrapCell steps[] = {{cell.column, cell.row - 1},
                                    {cell.column, cell.row + 1},
                                    {cell.column - 1, cell.row},
                                    {cell.column + 1, cell.row}};
    // Counterclockwise is positive, as in the facing table: these are the turns from Up to each
    // direction.
    const float turns[] = {0.0f, 180.0f, 90.0f, -90.0f};
    // The loop indexes these lists, so a wrong count ends the helper here. It ends the helper
    // alone; the calling test goes on.
    ASSERT_EQ(trap.GetArrows().size(), 4u);
    ASSERT_EQ(offsets.size(), 4u);
    ASSERT_EQ(trap.GetArrowNode()->GetChildCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const Brio::ButtonWidget& button = *trap.GetArrows()[k];
        // A button is placed by its corner, so half its size leads to the centre that is compared
        // with the clip's place.
        const Brio::BrioVector2 centre(button.mX + button.mWidth / 2.0f, button.mY + button.mHeight / 2.0f);
        EXPECT_NEAR(centre.x, at.x + offsets[k].x, 0.5f) << i;
        EXPECT_NEAR(centre.y, at.y + offsets[k].y, 0.5f) << i;
        const Brio::ClipPtr arrow = trap.GetTrapScene()->GetClip("_root.Arrows." + std::to_string(i + 1));
        ASSERT_TRUE(arrow) << i;
        const Brio::BrioVector2 clip = arrow->GetPosition();
        EXPECT_NEAR(clip.x, offsets[k].x, 0.01f) << i;
        EXPECT_NEAR(clip.y, offsets[k].y, 0.01f) << i;
        EXPECT_FLOAT_EQ(trap.GetArrowNode()->GetChild(i)->GetRotationDegrees(), turns[i]) << i;
        const Brio::BrioVector2 target = trap.GetCellScenePosition(steps[i]);
        // Less than half a cell away on both axes means inside the target cell.
        EXPECT_LT(std::fabs(centre.x - target.x), half) << i;
        EXPECT_LT(std::fabs(centre.y - target.y), half) << i;
    }
}

// The parameter is the number of cells on a side of the board.
class TrapArrowPlaces : public TrapScreenTest, public ::testing::WithParamInterface<int> {};

} // namespace

// The demo stages' boards have 5, 6 and 7 cells a side on the same 480 px.
TEST_P(TrapArrowPlaces, EachArrowStandsAtItsClipInsideTheCellItsStepLeadsTo)
{
    const int size = GetParam();
    TrapPicture picture(static_cast<std::size_t>(size), std::string(static_cast<std::size_t>(size), '.'));
    // Cell (2, 2) is off the border on the smallest board too, so the four steps lead to cells of
    // the board at each size. Seven cells a side are the tightest case: 480 / 7 is about 68.6
    // pixels, so an arrow may lie at most about 34 from its cell's centre.
    picture[2][2] = '@';
    Brio::AddCompletedGame("TrapMiniGame");
    ReplaceDataFile("properties/MinigameInstances/Trap/TrapMinigameLevel_L_Stage_1.xml", TrapPictureXml(picture, 1));
    TrapMiniGame& trap = Open("L");
    ASSERT_EQ(trap.GetBoard().GetSize(), size);
    ASSERT_TRUE(trap.GetArrowNode());
    // Between pulses the node stands at scale 1.
    Run(1.0f - 2.0f * kStep);
    WaitUntil([&] { return std::fabs(trap.GetArrowNode()->GetScale().x - 1.0f) < 0.002f; });
    ExpectArrowsAround(trap, {2, 2});
}

// Runs the test once for each side length, each time with a fresh fixture.
INSTANTIATE_TEST_SUITE_P(BoardSizes, TrapArrowPlaces, ::testing::Values(5, 6, 7));

TEST_F(TrapScreenTest, TheArrowsFollowTheirNodeAndTheHeroinesPictureWalksOnlyWhileSheMoves)
{
    Brio::AddCompletedGame("TrapMiniGame");
    ReplaceDataFile("properties/MinigameInstances/Trap/TrapMinigameLevel_L_Stage_1.xml",
                    TrapPictureXml({"......", "......", "......", ".@s...", "......", "......"}, 1));
    TrapMiniGame& trap = Open("L");
    const Brio::Scene& scene = *trap.GetTrapScene();
    ASSERT_TRUE(trap.GetArrowNode());
    // Between pulses the node stands at scale 1.
    Run(1.0f - 2.0f * kStep);
    WaitUntil([&] { return std::fabs(trap.GetArrowNode()->GetScale().x - 1.0f) < 0.002f; });
    ExpectArrowsAround(trap, {1, 3});

    const Brio::ClipPtr board = scene.GetClip("_root.tremble.BoardBlocks");
    // Looks the clip up anew at each call, because its name changes with the heroine's cell. The
    // result is empty when no clip has that name or its content is no picture of this type.
    const auto picture = [&](Brio::TrapCell cell) {
        const Brio::ClipPtr clip = board->FindChild(TrapMiniGame::PieceName(cell));
        return clip ? boost::dynamic_pointer_cast<Brio::TImageExRenderable>(clip->GetContent())
                    : boost::shared_ptr<Brio::TImageExRenderable>();
    };
    Brio::ResourceManager& res = *Brio::System::GetResourceManager();
    ASSERT_TRUE(picture({1, 3}));
    EXPECT_EQ(picture({1, 3})->GetImage(), res.GetImage("IMAGE_MINIGAME_TRAP_STEP_ANIM"));
    EXPECT_TRUE(picture({1, 3})->IsPaused()) << "standing still";

    // A push: the push picture plays, then the walk picture stands again.
    trap.ButtonDepress(TrapArrowId('R'), 0);
    // Kept over the push: the same picture object changes from the push image to the walk image,
    // so a new lookup is not needed to see the change.
    const auto pushing = picture({2, 3});
    ASSERT_TRUE(pushing);
    EXPECT_EQ(pushing->GetImage(), res.GetImage("IMAGE_MINIGAME_TRAP_PUSH_ANIM"));
    EXPECT_TRUE(pushing->IsPlaying());
    EXPECT_FALSE(pushing->IsPaused());
    Run(0.5f);
    EXPECT_EQ(pushing->GetImage(), res.GetImage("IMAGE_MINIGAME_TRAP_STEP_ANIM"));
    EXPECT_TRUE(pushing->IsPaused());
    WaitUntil([&] { return !trap.GetBoard().IsMoving(); });
    // The arrows have to come along and reach the rest point of their pulse again before their
    // places can be compared.
    Run(1.0f);
    WaitUntil([&] { return std::fabs(trap.GetArrowNode()->GetScale().x - 1.0f) < 0.002f; });
    ExpectArrowsAround(trap, {2, 3});

    // The won stage drops the arrows and the node's children.
    Play("URRR");
    EXPECT_TRUE(trap.GetBoard().IsStageWon());
    EXPECT_TRUE(trap.GetArrows().empty());
    // The node itself stays; only its children are gone.
    EXPECT_EQ(trap.GetArrowNode()->GetChildCount(), 0);
}

TEST_F(TrapScreenTest, InACornerEveryArrowShowsAndTakesClicks)
{
    Brio::AddCompletedGame("TrapMiniGame");
    ReplaceDataFile("properties/MinigameInstances/Trap/TrapMinigameLevel_L_Stage_1.xml",
                    TrapPictureXml({"@.....", "......", "......", "......", "......", "......"}, 1));
    TrapMiniGame& trap = Open("L");
    const Brio::Scene& scene = *trap.GetTrapScene();
    // Up and left lead off the board; all four arrows show all the same, before and after a step.
    const auto expectAllShown = [&](const char* when) {
        // Leaves the lambda and not the test when it fails, and keeps the loop from indexing a
        // shorter list.
        ASSERT_EQ(trap.GetArrows().size(), 4u) << when;
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(scene.GetClip("_root.Arrows." + std::to_string(i + 1))->IsVisible()) << when << ", " << i;
            const Brio::ButtonWidget& button = *trap.GetArrows()[static_cast<std::size_t>(i)];
            EXPECT_TRUE(button.IsVisible()) << when << ", " << i;
            EXPECT_FALSE(button.IsDisabled()) << when << ", " << i;
        }
    };
    expectAllShown("at the start");
    // Leads from (0, 0) to (0, 1), where left still points off the board.
    trap.ButtonDepress(TrapArrowId('D'), 0);
    WaitUntil([&] { return !trap.GetBoard().IsMoving(); });
    Run(0.5f);
    expectAllShown("after a step");
    // A step off the board moves nothing.
    trap.ButtonDepress(TrapArrowId('L'), 0);
    Run(0.5f);
    EXPECT_EQ(trap.GetBoard().GetCharacterCell(), (Brio::TrapCell{0, 1}));
}

TEST_F(TrapScreenTest, TheBoardsEffectsHoldTheCrystalBoltsAlone)
{
    Brio::AddCompletedGame("TrapMiniGame");
    ReplaceDataFile("properties/MinigameInstances/Trap/TrapMinigameLevel_L_Stage_1.xml",
                    TrapPictureXml({"@.....", ">.....", "......", "H..c..", "......", "......"}, 1));
    TrapMiniGame& trap = Open("L");
    const Brio::ClipPtr effects = trap.GetTrapScene()->GetClip("_root.tremble.BoardEffects");
    ASSERT_TRUE(effects);
    // The statue's fire shows as its flame; the cells it burns are drawn as any other cell.
    EXPECT_EQ(effects->GetChildCount(), 1) << "the pair's bolt";
    trap.ButtonDepress(TrapArrowId('R'), 0);
    WaitUntil([&] { return !trap.GetBoard().IsMoving(); });
    // Still one, so refreshing the board after a move does not pile a second bolt on the first.
    EXPECT_EQ(effects->GetChildCount(), 1) << "after a move";
}
