// A sliders stage's level file as the minigame reads it: the board background laid out, the
// model built, every block slid both ways, and a hint search (with a small pool) over what was
// read.
#include "FuzzSupport.h"
#include "framework/files/ReadStream.h"
#include "game/minigames/sliders/SlidersLayout.h"
#include "game/minigames/sliders/SlidersLevel.h"
#include "game/minigames/sliders/SlidersSolver.h"

namespace {

// ReadSlidersLevel calls back into this builder while it reads the level, so the checks here run
// on the reader's own calls.
class FuzzBoardBuilder : public Brio::SlidersBoardBuilder {
public:
    void BuildBoardBackground(int side, int exitColumn) override
    {
        // The layout is thrown away; what counts is that the side and exit column read from the
        // input can be laid out.
        Brio::LayOutSlidersBackground(side, exitColumn, Brio::SlidersTuning{}, 40.0f);
    }
    void GameCreated(const std::shared_ptr<Brio::SlidersGame>&) override {}
    void BlockAdded(Brio::SlidersGame& game, int index) override
    {
        // Each cell the block covers must hold its index: a horizontal block of length 3 at row 2,
        // column 1 owns (2,1), (2,2) and (2,3), while a vertical one grows down the rows. A
        // mismatch traps, which the fuzzer records as a crash.
        const Brio::sSlider& block = game.GetBlocks()[static_cast<std::size_t>(index)];
        for (int k = 0; k < block.length; ++k)
            if (game.GetCell(block.horizontal ? block.row : block.row + k,
                             block.horizontal ? block.column + k : block.column) != index)
                __builtin_trap();
    }
};

const char* const kSets[] = {"Zero", "First", "Second", "Third", "Fourth"};

} // namespace

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    std::vector<Seed> seeds;
    for (const char* set : kSets)
        for (int stage = 1; stage <= 3; ++stage) {
            const std::string name =
                "SlidersMinigameLevel_" + std::string(set) + "_" + std::to_string(stage) + ".xml";
            seeds.push_back({name, ReadSourceFile("data/properties/MinigameInstances/SlidersMinigameLevels/" + name)});
        }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Brio::MemoryStream stream(data, size);
    FuzzBoardBuilder builder;
    const Brio::SlidersLevelRead read = Brio::ReadSlidersLevel(stream, "Level.xml", builder);
    if (!read.game)
        return 0;
    Brio::SlidersGame& game = *read.game;
    const Brio::SlidersSearchContext context(game);
    // Start and goal are built with the same context. The search comes before the slides, so it
    // starts from the board as it was read.
    Brio::SlidersSearchState goal = Brio::SlidersSearchState::FromGrid(game.GetGoalLayout(), game.GetSide(), context);
    Brio::RunAStarSearch(Brio::SlidersSearchState::FromGrid(game.GetBoard(), game.GetSide(), context), goal, 256);
    for (int i = 0; i < static_cast<int>(game.GetBlocks().size()); ++i)
        for (const int direction : {-1, 1}) {
            // The busy flag is cleared after each slide, so none leaves it set for the next.
            game.Slide(i, direction, 1.0f);
            game.SetBusy(false);
        }
    return 0;
}
