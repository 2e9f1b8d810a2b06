// The wheels board on the demo data, in the game's application with the real widget manager and
// screen stack: the turn of a stone and its neighbour, the steps of a stone's position and
// picture, busy stones, the scramble from the solved board, the three stages and the hand-over
// to location E through the location factory.
#include "game/screens/ScreensTestSupport.h"
#include "support/game/AppFrames.h"

#include "framework/core/Random.h"
#include "framework/resources/ResourceGroup.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Transform.h"
#include "framework/widgets/ButtonEx.h"
#include "game/app/GameApp.h"
#include "game/minigames/wheelsboard/WheelsBoard.h"

#include <memory>
#include <string>
#include <vector>

using namespace BrioTest;
using Brio::TWheelsBoard;

namespace {

constexpr float kStep = 1.0f / 60.0f;

class BoardGameApp : public Brio::GameApp {
public:
    BoardGameApp()
    {
        mUseBackRenderTarget = false;
        mCmdLineParsed = true;
    }
    void Init() override { BrioAppBase::Init(); }
};

// The board with its turns written down; while holding, a turn changes nothing.
class RecordingBoard : public TWheelsBoard {
public:
    using TWheelsBoard::TWheelsBoard;

    struct Turn {
        int stone;
        float turn;
        bool instant;
    };

    void TurnStones(int stone, float turn, bool instant) override
    {
        turns.push_back({stone, turn, instant});
        if (!holding)
            TWheelsBoard::TurnStones(stone, turn, instant);
    }
    std::vector<sStone>& Stones() { return mStones; }

    std::vector<Turn> turns;
    bool holding = false;
};

// A location the factory makes in a test: a screen that only has its class name.
class StubLocation : public Brio::Widget {};

class BoardTest : public ScreensTest {
protected:
    BoardTest()
    {
        app.reset();
        game = std::make_unique<BoardGameApp>();
        game->Init();
        manager = game->GetWidgetManager().get();
        game->PushScreen(below, false);
        Brio::SRand(2024);
    }
    ~BoardTest() override
    {
        game->Shutdown();
        game.reset();
    }

    // The board pushed and run until its first stage is played.
    RecordingBoard& Open(bool holding = false)
    {
        board = std::make_shared<RecordingBoard>(game.get());
        board->holding = holding;
        game->PushScreen(board, false);
        WaitUntil([this] { return board->IsPlaying() || !board->turns.empty(); });
        return *board;
    }
    void Run(float seconds) { BrioTest::RunAppFrames(*game, seconds, kStep); }
    template <class Done>
    void WaitUntil(Done done, float seconds = 10.0f)
    {
        BrioTest::RunAppUntil(*game, done, seconds, kStep);
    }
    std::vector<int> Positions() const
    {
        std::vector<int> positions;
        for (const TWheelsBoard::sStone& stone : board->GetStones())
            positions.push_back(stone.position);
        return positions;
    }
    // Plays the stage to its end: each stone but the last is brought to the symbol by clicks on
    // it, each moving one step of it on to its neighbour; the last follows, as a turn keeps the
    // sum of the positions.
    int SolveStage()
    {
        int clicks = 0;
        const int count = board->GetStoneCount();
        for (int i = 0; i + 1 < count; ++i) {
            while ((board->GetStones()[i].position - board->GetTarget() + 4) % 4 != 0) {
                board->ButtonDepress(TWheelsBoard::StoneButtonId(i), 0);
                ++clicks;
                Run(TWheelsBoard::kStepSeconds + kStep);
            }
        }
        EXPECT_TRUE(board->IsSolved());
        return clicks;
    }
    std::vector<std::string>& Messages() { return static_cast<FakeServices&>(*system->mServices).messages; }

    std::unique_ptr<BoardGameApp> game;
    std::shared_ptr<Brio::Widget> below = std::make_shared<Brio::Widget>();
    std::shared_ptr<RecordingBoard> board;
};

TEST(WheelsBoardLayout, TheStonesOfEachStageStandAtTheirPlaces)
{
    EXPECT_EQ(TWheelsBoard::StonePlace(4, 0), Brio::BrioVector2(-115.0f, -180.0f));
    EXPECT_EQ(TWheelsBoard::StonePlace(4, 3), Brio::BrioVector2(165.0f, 0.0f));
    EXPECT_EQ(TWheelsBoard::StonePlace(5, 0), Brio::BrioVector2(0.0f, -205.0f));
    EXPECT_EQ(TWheelsBoard::StonePlace(5, 4), Brio::BrioVector2(125.0f, 14.0f));
    EXPECT_EQ(TWheelsBoard::StonePlace(6, 2), Brio::BrioVector2(-185.0f, -115.0f));
    EXPECT_EQ(TWheelsBoard::StonePlace(6, 5), Brio::BrioVector2(120.0f, 20.0f));
    EXPECT_EQ(TWheelsBoard::StonePlace(7, 0), Brio::BrioVector2());
    EXPECT_EQ(TWheelsBoard::StonePlace(4, 4), Brio::BrioVector2());
}

TEST_F(BoardTest, AStageStartsWithEveryStoneOnTheSymbolAndIsScrambledByTheGamesOwnTurns)
{
    Open(true);
    // The symbol was drawn before the stones took it: the built board was solved.
    ASSERT_EQ(board->GetStoneCount(), 4);
    EXPECT_EQ(Positions(), std::vector<int>(4, board->GetTarget()));
    EXPECT_FALSE(board->IsPlaying());

    // 4 pictures x 4 stones x 2 instant turns, never the same stone twice running.
    ASSERT_EQ(board->turns.size(), 32u);
    for (std::size_t i = 0; i < board->turns.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(board->turns[i].instant);
        EXPECT_EQ(board->turns[i].turn, -1.0f);
        EXPECT_GE(board->turns[i].stone, 0);
        EXPECT_LT(board->turns[i].stone, 4);
        if (i > 0) {
            EXPECT_NE(board->turns[i].stone, board->turns[i - 1].stone);
        }
    }
    // Still solved: it scrambles again, and plays once a scramble leaves it unsolved.
    Run(kStep);
    EXPECT_EQ(board->turns.size(), 64u);
    board->holding = false;
    WaitUntil([this] { return board->IsPlaying(); }, 1.0f);
    EXPECT_FALSE(board->IsSolved());
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(board->GetStoneButton(i));
        EXPECT_FALSE(board->GetStoneButton(i)->IsDisabled()) << i;
    }
}

TEST_F(BoardTest, AClickTurnsTheStoneAndItsNeighbourInTheRingOppositeWays)
{
    Open();
    const struct {
        int stone;
        int button;  // 0: the flag clear
        int linked;
        int stoneStep;
        int linkedStep;
    } cases[] = {
        {0, 0, 1, -1, +1}, {1, 1, 2, +1, -1}, {2, 0, 3, -1, +1}, {3, 0, 0, -1, +1}, {3, 1, 0, +1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stone) + " button " + std::to_string(c.button));
        const std::vector<int> before = Positions();
        board->turns.clear();
        board->ButtonDepress(TWheelsBoard::StoneButtonId(c.stone), c.button);
        ASSERT_EQ(board->turns.size(), 1u);
        EXPECT_EQ(board->turns[0].turn, c.button == 0 ? 360.0f : -360.0f);
        EXPECT_FALSE(board->turns[0].instant);
        std::vector<int> expected = before;
        expected[c.stone] = (before[c.stone] + c.stoneStep + 4) % 4;
        expected[c.linked] = (before[c.linked] + c.linkedStep + 4) % 4;
        EXPECT_EQ(Positions(), expected);
        Run(TWheelsBoard::kStepSeconds + kStep);
    }
}

TEST_F(BoardTest, ClicksOnAStoneThatIsStillTurningOrWhoseNeighbourIsAreIgnored)
{
    Open();
    const std::vector<int> before = Positions();
    board->ButtonDepress(0, 0);
    EXPECT_EQ(Positions(), before) << "the id the HUD's buttons and blockers send turns no stone";
    board->ButtonDepress(TWheelsBoard::StoneButtonId(0), 0);
    const std::vector<int> turned = Positions();
    EXPECT_NE(turned, before);
    EXPECT_EQ(board->GetStones()[0].busy, 1);
    EXPECT_EQ(board->GetStones()[1].busy, 1);
    board->ButtonDepress(TWheelsBoard::StoneButtonId(0), 0);
    board->ButtonDepress(TWheelsBoard::StoneButtonId(1), 1);
    board->ButtonDepress(TWheelsBoard::StoneButtonId(3), 0);  // its neighbour is stone 0
    EXPECT_EQ(Positions(), turned);
    board->ButtonDepress(TWheelsBoard::StoneButtonId(2), 0);
    EXPECT_NE(Positions(), turned) << "stones 2 and 3 were idle";

    Run(TWheelsBoard::kStepSeconds + kStep);
    for (const TWheelsBoard::sStone& stone : board->GetStones())
        EXPECT_EQ(stone.busy, 0);
    const std::vector<int> idle = Positions();
    board->ButtonDepress(TWheelsBoard::StoneButtonId(3), 0);
    EXPECT_NE(Positions(), idle);
}

TEST_F(BoardTest, TheFirstStepAfterAChangeOfDirectionMovesThePositionAndNotThePicture)
{
    Open();
    std::vector<TWheelsBoard::sStone>& stones = board->Stones();
    stones[2].position = 1;
    stones[2].frame = 1;
    stones[2].direction = true;
    const struct {
        bool backward;
        int position;
        int frame;
        bool direction;
        int row;  // of the picture shown after the step
    } steps[] = {
        {true, 0, 2, true, 0},   {true, 3, 3, true, 0},  {false, 0, 3, false, 1}, {false, 1, 2, false, 1},
        {false, 2, 1, false, 1}, {true, 1, 1, true, 0},  {true, 0, 2, true, 0},   {false, 1, 2, false, 1},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        board->StepStone(2, steps[i].backward, false);
        EXPECT_EQ(stones[2].position, steps[i].position);
        EXPECT_EQ(stones[2].frame, steps[i].frame);
        EXPECT_EQ(stones[2].direction, steps[i].direction);
        const auto picture =
            boost::dynamic_pointer_cast<Brio::TImageCellRenderable>(board->GetStoneTree(2)->GetRenderable());
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->GetImage(), board->GetStonePicture(2, steps[i].frame));
        EXPECT_FALSE(picture->IsHorizontal());
        EXPECT_EQ(picture->IsBottomUp(), steps[i].row == 1);
    }
    // An instant step changes the numbers only.
    const auto shown = board->GetStoneTree(2)->GetRenderable();
    board->StepStone(2, true, true);
    EXPECT_EQ(board->GetStoneTree(2)->GetRenderable(), shown);
}

TEST_F(BoardTest, ThreeStagesOfFourFiveAndSixStonesThenLocationEFromTheFactory)
{
    std::vector<std::string> asked;
    auto stub = std::make_shared<StubLocation>();
    game->GetLocationFactory().SetMaker("TLocationE", [&](Brio::IGameApp*) {
        asked.push_back("TLocationE");
        return stub;
    });
    Open();
    for (const int stones : {4, 5, 6}) {
        SCOPED_TRACE(stones);
        WaitUntil([this] { return board->IsPlaying(); });
        ASSERT_EQ(board->GetStoneCount(), stones);
        for (int i = 0; i < stones; ++i) {
            EXPECT_NE(board->GetStonePicture(i, 0), nullptr) << "stone " << i;
            EXPECT_NE(board->GetStonePicture(i, 3), nullptr) << "stone " << i;
            ASSERT_TRUE(board->GetStoneButton(i));
            EXPECT_NE(board->GetStoneButton(i)->mOverImage, nullptr) << "stone " << i;
        }
        EXPECT_LE(SolveStage(), 3 * (stones - 1));
        Run(kStep);
        EXPECT_FALSE(board->IsPlaying());
        EXPECT_TRUE(board->GetStoneButton(0)->IsDisabled());
    }
    EXPECT_TRUE(asked.empty());
    Run(TWheelsBoard::kNextStageDelay + 0.1f);
    EXPECT_EQ(asked, std::vector<std::string>{"TLocationE"});
    EXPECT_EQ(game->GetTopScreen(), stub.get());
    EXPECT_EQ(game->GetScreens().size(), 2u) << "the board left the stack";
    EXPECT_TRUE(Messages().empty());
}

TEST_F(BoardTest, WithoutLocationEInTheBuildTheEndIsReportedAndTheBoardStays)
{
    // A build whose factory row for E has no maker.
    game->GetLocationFactory().SetMaker("TLocationE", Brio::LocationMaker());
    Open();
    for (int stage = 0; stage < 3; ++stage) {
        WaitUntil([this] { return board->IsPlaying(); });
        SolveStage();
        Run(kStep);
    }
    Run(TWheelsBoard::kNextStageDelay + 0.1f);
    EXPECT_EQ(Messages(), std::vector<std::string>{"TLocationE is not part of this build yet"});
    EXPECT_EQ(game->GetTopScreen(), board.get());
}

} // namespace
