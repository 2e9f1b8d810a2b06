// The wheels board in the real game on the demo data, pushed over the main menu (nothing in the
// game opens it): its three stages played by clicking stones, left to turn a stone back and its
// neighbour on, right for the other way, each move planned from where the stones stand; at the
// end the board asks for location E, which is not in this build.
#include "support/game/Gallery.h"
#include "support/game/PlayDriver.h"

#include "framework/scene/Clip.h"
#include "framework/scene/Scene.h"
#include "game/app/GameApp.h"
#include "game/minigames/common/SceneryEffects.h"
#include "game/minigames/wheelsboard/WheelsBoard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using BrioTest::Aim;
using BrioTest::PlayDriver;
using Brio::TWheelsBoard;

namespace {

// Where a stone of the stage stands on the screen.
Aim StoneAt(const TWheelsBoard& board, int stone)
{
    const Brio::BrioVector2 place = TWheelsBoard::StonePlace(board.GetStoneCount(), stone);
    return Aim::At(TWheelsBoard::kBoardX + place.x, TWheelsBoard::kBoardY + place.y);
}

bool Idle(const TWheelsBoard& board)
{
    const std::vector<TWheelsBoard::sStone>& stones = board.GetStones();
    return std::all_of(stones.begin(), stones.end(), [](const TWheelsBoard::sStone& s) { return s.busy == 0; });
}

// The stage played to its end: each stone but the last is brought onto the symbol, a left click
// taking it one step back and its neighbour one on, a right click the other way; the last one
// follows, as every turn keeps the sum of the positions. The clicks made.
int BoardPlayStage(PlayDriver& game, const TWheelsBoard& board)
{
    int clicks = 0;
    const int count = board.GetStoneCount();
    for (int stone = 0; stone + 1 < count; ++stone) {
        for (int tries = 0;; ++tries) {
            const int off = (board.GetStones()[stone].position - board.GetTarget() + 4) % 4;
            if (off == 0)
                break;
            if (tries == 8)
                throw BrioTest::PlayFailure("stone " + std::to_string(stone) + " does not come onto the symbol");
            if (off == 3)
                game.RightClick(StoneAt(board, stone));
            else
                game.Click(StoneAt(board, stone));
            ++clicks;
            game.WaitUntil([&] { return Idle(board); }, "the stones at rest", 2.0f);
        }
    }
    return clicks;
}

TEST(WheelsBoard, ThreeStagesPlayedByClickingStonesThenLocationEIsNotBuiltYet)
{
    PlayDriver game;
    game.Start();
    game.WaitForScreen("TMenuScreen");
    // The board's way on while location E is not in the build.
    game.App().GetLocationFactory().SetMaker("TLocationE", Brio::LocationMaker());
    auto board = std::make_shared<TWheelsBoard>(&game.App());
    game.PushScreen(board);
    game.WaitForScreen("TWheelsBoard");

    bool batFlew = false;
    const auto watchBat = [&] {
        Brio::Scene* scene = board->GetBoardScene().get();
        const Brio::ClipPtr path = scene ? scene->GetClip("_root.FlyingBat") : Brio::ClipPtr();
        batFlew = batFlew || (path && path->FindChild(Brio::kBatTreeName));
    };
    for (const int stones : {4, 5, 6}) {
        SCOPED_TRACE(stones);
        game.WaitUntil([&] {
            watchBat();
            return board->IsPlaying();
        }, "the stage ready", 8.0f);
        ASSERT_EQ(board->GetStoneCount(), stones);
        EXPECT_FALSE(board->IsSolved()) << "scrambled";
        // The HUD swallows clicks until the screen's fade has passed.
        game.Run(0.5f);
        if (stones == 4)
            BrioTest::AddToGallery(game, "WheelsBoard");
        const int clicks = BoardPlayStage(game, *board);
        EXPECT_GT(clicks, 0);
        EXPECT_LE(clicks, 2 * (stones - 1));
        game.Step();
        EXPECT_TRUE(board->IsSolved());
        EXPECT_FALSE(board->IsPlaying());
    }
    const std::string notBuilt = "TLocationE is not part of this build yet";
    game.WaitUntil([&] {
        watchBat();
        const std::vector<std::string>& messages = game.GetMessages();
        return std::find(messages.begin(), messages.end(), notBuilt) != messages.end();
    }, "location E asked for", 6.0f);
    EXPECT_EQ(game.TopScreen(), board.get());
    EXPECT_TRUE(batFlew) << "the bat crosses the monument now and then";

    const std::vector<std::string>& messages = game.GetMessages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), "message D_WHEELS_BOARD_START") << "the first stage shows the start hint";
    EXPECT_EQ(std::count(messages.begin(), messages.end(), notBuilt), 1);
}

TEST(WheelsBoard, TheDemoSceneHoldsTheBoardsClipsAndEveryStagesPictures)
{
    PlayDriver game;
    game.Start();
    game.WaitForLoading();
    auto board = std::make_shared<TWheelsBoard>(&game.App());
    game.PushScreen(board);
    game.WaitUntil([&] { return board->IsPlaying(); }, "the first stage ready", 8.0f);
    Brio::Scene& scene = *board->GetBoardScene();
    for (const char* clip : {"_root.Menu", "_root.Wheels", "_root.FlysParticle", "_root.FlyingBat"})
        EXPECT_TRUE(scene.GetClip(clip)) << clip;
    EXPECT_EQ(scene.GetVarString("LocationStartHint", ""), "D_WHEELS_BOARD_START");
    std::wstring hint;
    EXPECT_TRUE(game.App().LookupString("D_WHEELS_BOARD_START", hint));
    for (int stone = 0; stone < board->GetStoneCount(); ++stone)
        for (int k = 0; k < TWheelsBoard::kPictures; ++k)
            EXPECT_NE(board->GetStonePicture(stone, k), nullptr) << stone << " " << k;
    EXPECT_EQ(game.GetMessages(), std::vector<std::string>{"message D_WHEELS_BOARD_START"});
}

} // namespace
