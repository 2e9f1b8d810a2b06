// Labyrinth level files: the file read through the pak file functions as the minigame reads it,
// then the route searches the minigame runs on what was read (to the goal for the hint, back to
// the start for a reset).
#include "FuzzSupport.h"
#include "framework/scene/MemoryFiles.h"
#include "game/minigames/labyrinth/LabLevel.h"
#include "game/minigames/labyrinth/LabPathSearch.h"
#include "tools/datagen/LabyrinthLevels.h"

#include <cstdlib>
#include <stdexcept>

namespace {

constexpr const char* kLevelName = "properties/MinigameInstances/Labirynth/fuzz.bin";

std::string GridLevel(const std::vector<std::string>& rows)
{
    return Brio::DataGen::LabyrinthLevelBytes({"fuzz.bin", rows});
}

} // namespace

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    std::vector<Brio::DataGen::LabyrinthLevel> levels;
    std::string error;
    if (!Brio::DataGen::ParseLabyrinthLevels(ReadSourceFile("data/LabyrinthLevels.txt"), levels, error))
        throw std::runtime_error("data/LabyrinthLevels.txt " + error);
    std::vector<Seed> seeds;
    for (std::size_t k = 0; k < levels.size(); ++k)
        seeds.push_back({"demo" + std::to_string(k + 1), Brio::DataGen::LabyrinthLevelBytes(levels[k])});
    seeds.push_back({"corridor", GridLevel({"####", "S.kG"})});
    seeds.push_back({"walled", GridLevel({"S...##", "..k#G#", "...###", "......"})});
    seeds.push_back({"turns", GridLevel({"S....#", ".###.#", "..##.#", "#..#.#", "##...G", "######"})});
    // The largest level with a key on every half-cell but the start and the goal.
    std::vector<std::string> keys(2 * Brio::cLabLevel::kMaxCells, std::string(2 * Brio::cLabLevel::kMaxCells, 'k'));
    keys.front().front() = 'S';
    keys.back().back() = 'G';
    seeds.push_back({"keys everywhere", GridLevel(keys)});
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    BrioTest::MemoryFiles files;
    files.Add(kLevelName, std::string(reinterpret_cast<const char*>(data), size));
    Brio::cLabLevel level;
    if (!level.LoadFromFile(kLevelName))
        return 0;
    // A route runs from where it was asked to start to where it was asked to end.
    const auto check = [](const std::shared_ptr<Brio::cFinalPath>& route, int fromColumn, int fromRow, int toColumn,
                          int toRow) {
        if (!route)
            return;
        const Brio::cFinalPath::Point& first = route->GetPoint(0);
        const Brio::cFinalPath::Point& last = route->GetPoint(route->GetCount() - 1);
        if (first.x / 16 != fromColumn || first.y / 16 != fromRow || last.x / 16 != toColumn || last.y / 16 != toRow)
            std::abort();
    };
    const int startColumn = level.GetStartColumn();
    const int startRow = level.GetStartRow();
    const int goalColumn = level.GetGoalColumn();
    const int goalRow = level.GetGoalRow();
    check(level.FindPath(goalColumn, goalRow), startColumn, startRow, goalColumn, goalRow);
    check(level.FindPathFrom(goalColumn, goalRow, startColumn, startRow), goalColumn, goalRow, startColumn, startRow);
    return 0;
}
