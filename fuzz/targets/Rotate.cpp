// Rotating pipes level sets: the scene text read as the minigame reads it, each level loaded
// (and the one after the last, which a finished set plays), its board built without clips,
// and the oil's run checked against a search over the pieces' ends.
#include "FuzzSupport.h"
#include "framework/scene/MemoryFiles.h"
#include "framework/scene/Scene.h"
#include "game/minigames/pipes/PipesTestSupport.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char* kFuzzSceneName = "properties/SceneFuzz_Rotate.xml";
// Levels tried beyond the first: enough for every demo set, bounded for a huge "Levels".
constexpr int kLevelsTried = 6;

// A loaded level is one the minigame can play: a board of 1 to 16 cells each way, the points on
// its border at two places, hints numbered 1 .. N on the board's cells.
void CheckLevel(const Brio::sPipeGrid& grid, const Brio::PipeHintMap& hints)
{
    const int width = grid.GetWidth();
    const int height = grid.GetHeight();
    if (width < 1 || height < 1 || width > Brio::sPipeGrid::kMaxSide || height > Brio::sPipeGrid::kMaxSide)
        std::abort();
    if (!grid.IsBorderPlace(grid.GetStartPlace()) || !grid.IsBorderPlace(grid.GetEndPlace()) ||
        grid.GetStartPlace() == grid.GetEndPlace())
        std::abort();
    int expected = 1;
    for (const auto& [number, cell] : hints)
        if (number != expected++ || !grid.IsInside(cell.row, cell.column))
            std::abort();
}

} // namespace

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    using BrioTest::PointStruct;
    using BrioTest::SceneText;
    using BrioTest::Struct;
    using BrioTest::Var;
    return {
        {"demoA", ReadSourceFile("data/properties/SceneA_Rotate.xml")},
        {"demoL", ReadSourceFile("data/properties/SceneL_Rotate.xml")},
        {"defaults", SceneText({Struct("Level0", "Width=\"5\" Height=\"5\"")})},
        {"row", SceneText({Var("Levels", "2"), Struct("Level0", "Width=\"3\" Height=\"1\""), Var("L0_Y1", "D D D"),
                           Var("L0_Y1_HINT", "1 2 3"), PointStruct("L0_Start", 0, 1), PointStruct("L0_End", 4, 1),
                           Var("L0_Hinge1Pos", "1"), Var("HintDelay", "0.2")})},
        {"farHinges", SceneText({Var("L0_Hinge1Pos", "2147483647"), Var("L0_Hinge2Pos", "-2147483648"),
                                 Var("L0_Hinge3Pos", "17")})},
        {"refused", SceneText({Struct("Level0", "Width=\"4\""), Var("L0_Y2_HINT", "0 3 0 1"),
                               PointStruct("L0_Start", 2, 2), PointStruct("L0_End", 5, 0)})},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    BrioTest::MemoryFiles files;
    files.Add(kFuzzSceneName, std::string(reinterpret_cast<const char*>(data), size));
    const auto scene = Brio::Scene::Create();
    scene->LoadFile(kFuzzSceneName);
    const Brio::RotateLevelReader reader(*scene, kFuzzSceneName);
    int count = 1;
    std::string error;
    if (!reader.ReadLevelCount(count, error))
        count = 1;
    reader.ReadHintDelay();
    reader.ReadHintParticle();
    for (int index = 0; index <= std::min(count, kLevelsTried); ++index) {
        Brio::sPipeGrid grid;
        Brio::PipeHintMap hints;
        reader.LoadLevel(index, grid, hints);
        CheckLevel(grid, hints);
        // A hinge's offset is multiplied by a cell's width in pixels.
        for (int hinge = 1; hinge <= 3; ++hinge)
            if (std::abs(reader.ReadHingePosition(index, hinge)) > Brio::RotateLevelReader::kMaxHingeOffset)
                std::abort();
        grid.Build();
        const BrioTest::OilReach reach = BrioTest::SearchOil(grid);
        const Brio::sPipeCell* last = grid.Flow();
        if ((last == &grid.GetEnd()) != reach.arrives || BrioTest::FlowCells(grid, last) != reach.cells)
            std::abort();
    }
    return 0;
}
