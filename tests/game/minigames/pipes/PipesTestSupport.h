#pragma once

// Scene texts holding a rotating pipes level set, scenes read from them through the pak file
// functions, and an oil search of the tests' own: it looks only at where the pieces lie and
// where their ends point, not at the board's links.

#include "framework/scene/MemoryFiles.h"
#include "framework/scene/Scene.h"
#include "game/minigames/pipes/PipeGrid.h"
#include "game/minigames/pipes/RotateLevel.h"

#include <deque>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace BrioTest {

using Place = std::pair<int, int>; // row, column

constexpr const char* kSceneName = "properties/SceneTest_Rotate.xml";

// A "var" and a "struct" of the variables section.
inline std::string Var(const std::string& name, const std::string& value)
{
    return "<var name=\"" + name + "\" value=\"" + value + "\"/>";
}

inline std::string Struct(const std::string& name, const std::string& attributes = std::string())
{
    return "<struct name=\"" + name + "\" " + attributes + "/>";
}

inline std::string PointStruct(const std::string& name, int x, int y)
{
    return Struct(name, "x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"");
}

inline std::string SceneText(const std::vector<std::string>& variables)
{
    std::string text = "<scene><root/><variables>";
    for (const std::string& variable : variables)
        text += variable;
    return text + "</variables></scene>";
}

// The scene read from the text served as kSceneName.
inline boost::shared_ptr<Brio::Scene> LoadScene(const std::string& text)
{
    MemoryFiles files;
    files.Add(kSceneName, text);
    const auto scene = Brio::Scene::Create();
    scene->LoadFile(kSceneName);
    return scene;
}

constexpr Place kSteps[4] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}}; // up, right, down, left

inline Place Step(Place at, int direction)
{
    return {at.first + kSteps[direction].first, at.second + kSteps[direction].second};
}

// What the oil reaches from the start: the cells, and whether it arrives at the end point. A
// piece passes the oil to the piece beside one of its ends when that piece has an end facing
// back and is not turning; the start feeds the cell it faces, the end takes the oil from the
// cell it faces. Breadth-first over the board's places.
struct OilReach {
    std::set<Place> cells;
    bool arrives = false;
};

inline OilReach SearchOil(const Brio::sPipeGrid& grid)
{
    using Brio::sPipeCell;
    OilReach reach;
    const Brio::sPipePoint start = grid.GetStartPlace();
    const Brio::sPipePoint end = grid.GetEndPlace();
    const auto takes = [&](Place at, int from) {
        const sPipeCell& cell = grid.GetCell(at.first, at.second);
        return !cell.turning && cell.HasEnd(from);
    };
    const Place first{start.row, start.column};
    if (!takes(first, sPipeCell::Opposite(start.direction)))
        return reach;
    std::deque<Place> queue{first};
    reach.cells.insert(first);
    while (!queue.empty()) {
        const Place at = queue.front();
        queue.pop_front();
        const sPipeCell& cell = grid.GetCell(at.first, at.second);
        for (int d = 0; d < 4; ++d) {
            if (!cell.HasEnd(d))
                continue;
            if (at == Place{end.row, end.column} && d == sPipeCell::Opposite(end.direction))
                reach.arrives = true;
            const Place next = Step(at, d);
            if (!grid.IsInside(next.first, next.second) || reach.cells.count(next) ||
                !takes(next, sPipeCell::Opposite(d)))
                continue;
            reach.cells.insert(next);
            queue.push_back(next);
        }
    }
    return reach;
}

// The places the oil ran through in the board's last flow, from the cell where it stopped back
// along where it came from.
inline std::set<Place> FlowCells(Brio::sPipeGrid& grid, const Brio::sPipeCell* last)
{
    std::set<Place> cells;
    for (const Brio::sPipeCell* cell = last; cell && cell != &grid.GetStart(); cell = cell->cameFrom) {
        if (cell == &grid.GetEnd())
            continue;
        for (int row = 0; row < grid.GetHeight(); ++row)
            for (int column = 0; column < grid.GetWidth(); ++column)
                if (&grid.GetCell(row, column) == cell)
                    cells.insert({row, column});
    }
    return cells;
}

// Clicks (quarter turns clockwise) that give the piece ends in both directions; none when no
// number of turns does.
inline std::optional<int> TurnsToJoin(const Brio::sPipeCell& cell, int a, int b)
{
    Brio::sPipeCell turned = cell;
    for (int k = 0; k < 4; ++k) {
        if (turned.HasEnd(a) && turned.HasEnd(b))
            return k;
        turned.Turn();
    }
    return std::nullopt;
}

// A cell of the hint's path with the directions the oil comes in from and goes out to.
struct Joint {
    Place at;
    int in;
    int out;
};

inline int DirectionTo(Place from, Place to)
{
    for (int d = 0; d < 4; ++d)
        if (Step(from, d) == to)
            return d;
    return -1;
}

// The hint cells in number order joined into a path from the start point to the end point;
// empty, with the fault, when they do not form one.
inline std::vector<Joint> HintPath(const Brio::sPipeGrid& grid, const Brio::PipeHintMap& hints, std::string& fault)
{
    std::vector<Place> cells;
    for (const auto& [number, cell] : hints)
        cells.emplace_back(cell.row, cell.column);
    const Brio::sPipePoint start = grid.GetStartPlace();
    const Brio::sPipePoint end = grid.GetEndPlace();
    if (cells.empty() || cells.front() != Place{start.row, start.column}) {
        fault = "hint 1 is not the cell the start faces";
        return {};
    }
    if (cells.back() != Place{end.row, end.column}) {
        fault = "the last hint is not the cell the end faces";
        return {};
    }
    std::vector<Joint> path;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int in = i == 0 ? Brio::sPipeCell::Opposite(start.direction) : DirectionTo(cells[i], cells[i - 1]);
        const int out = i + 1 == cells.size() ? Brio::sPipeCell::Opposite(end.direction) : DirectionTo(cells[i], cells[i + 1]);
        if (in < 0 || out < 0 || in == out) {
            fault = "hint " + std::to_string(i + 1) + " is not beside the cells before and after it";
            return {};
        }
        path.push_back({cells[i], in, out});
    }
    return path;
}

} // namespace BrioTest
