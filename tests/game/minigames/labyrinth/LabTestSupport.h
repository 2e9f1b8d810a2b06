#pragma once

// Labyrinth level files written in the tests, levels read from them through the pak file
// functions, and what makes a route valid.

#include "framework/scene/MemoryFiles.h"
#include "game/minigames/labyrinth/LabLevel.h"
#include "game/minigames/labyrinth/LabPathSearch.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace BrioTest {

using Cell = std::pair<int, int>; // column, row of a half-cell

constexpr const char* kLevelName = "labtest/level.bin";

inline void PutInt32(std::string& out, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

// A level file: the six header values little-endian, then the two layers as given.
inline std::string LevelFile(int width, int height, Cell start, Cell goal, const std::string& walls,
                             const std::string& items)
{
    std::string bytes;
    for (const int value : {width, height, start.first, start.second, goal.first, goal.second})
        PutInt32(bytes, value);
    return bytes + walls + items;
}

// A level file from rows of half-cells: '#' a wall, 'k' a key, 'S' the start, 'G' the goal,
// anything else free. The rows are padded with walls to an even size; without 'G' the goal is
// the start.
inline std::string GridFile(std::vector<std::string> rows)
{
    std::size_t columns = 0;
    for (const std::string& row : rows)
        columns = std::max(columns, row.size());
    columns += columns % 2;
    if (rows.size() % 2)
        rows.emplace_back();
    Cell start{0, 0};
    Cell goal{-1, -1};
    std::string walls;
    std::string items;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        rows[r].resize(columns, '#');
        for (std::size_t c = 0; c < columns; ++c) {
            const char mark = rows[r][c];
            if (mark == 'S')
                start = {static_cast<int>(c), static_cast<int>(r)};
            if (mark == 'G')
                goal = {static_cast<int>(c), static_cast<int>(r)};
            walls.push_back(mark == '#' ? 1 : 0);
            items.push_back(mark == 'k' ? 1 : 0);
        }
    }
    if (goal.first < 0)
        goal = start;
    return LevelFile(static_cast<int>(columns / 2), static_cast<int>(rows.size() / 2), start, goal, walls, items);
}

// Serves the bytes as kLevelName while the level reads them.
inline bool LoadInto(Brio::cLabLevel& level, const std::string& bytes)
{
    MemoryFiles files;
    files.Add(kLevelName, bytes);
    return level.LoadFromFile(kLevelName);
}

inline std::unique_ptr<Brio::cLabLevel> LoadLevel(const std::string& bytes)
{
    auto level = std::make_unique<Brio::cLabLevel>();
    return LoadInto(*level, bytes) ? std::move(level) : nullptr;
}

inline std::shared_ptr<Brio::cFinalPath> Route(const Brio::cLabLevel& level, Cell from, Cell to)
{
    return level.FindPathFrom(from.first, from.second, to.first, to.second);
}

// A route's points as half-cells.
inline std::vector<Cell> Corners(const Brio::cFinalPath& path)
{
    std::vector<Cell> cells;
    for (const Brio::cFinalPath::Point& p : path.GetPoints())
        cells.emplace_back(p.x / 16, p.y / 16);
    return cells;
}

// Empty when the route runs from the start to the goal as a chain of axis-aligned segments
// through free half-cells, each point the centre of its half-cell and each inner point a turn;
// else what is wrong.
inline std::string RouteFault(const Brio::cLabLevel& level, const Brio::cFinalPath& path, Cell start, Cell goal)
{
    const std::vector<Brio::cFinalPath::Point>& points = path.GetPoints();
    if (points.empty())
        return "the route has no point";
    for (const Brio::cFinalPath::Point& p : points)
        if (p.x % 16 != 8 || p.y % 16 != 8)
            return "a point is not a half-cell's centre";
    const std::vector<Cell> cells = Corners(path);
    if (cells.front() != start)
        return "the route does not begin at the start";
    if (cells.back() != goal)
        return "the route does not end at the goal";
    for (std::size_t k = 1; k < cells.size(); ++k) {
        const Cell from = cells[k - 1];
        const Cell to = cells[k];
        if ((from.first != to.first) == (from.second != to.second))
            return "segment " + std::to_string(k) + " is not along one axis";
        const int dc = (to.first > from.first) - (to.first < from.first);
        const int dr = (to.second > from.second) - (to.second < from.second);
        for (Cell c = from; c != to;) {
            c = {c.first + dc, c.second + dr};
            if (!level.IsFree(c.first, c.second))
                return "segment " + std::to_string(k) + " crosses a wall";
        }
        if (k >= 2) {
            const Cell before = cells[k - 2];
            const bool sameAxis = (before.first == from.first) == (from.first == to.first);
            if (sameAxis)
                return "point " + std::to_string(k - 1) + " is not a turn";
        }
    }
    return std::string();
}

// Whether a breadth-first search over free half-cells reaches the goal.
inline bool Reachable(const Brio::cLabLevel& level, Cell start, Cell goal)
{
    if (!level.IsInside(start.first, start.second) || !level.IsInside(goal.first, goal.second))
        return false;
    std::vector<char> seen(static_cast<std::size_t>(level.GetColumns() * level.GetRows()), 0);
    std::deque<Cell> queue{start};
    seen[static_cast<std::size_t>(start.second * level.GetColumns() + start.first)] = 1;
    while (!queue.empty()) {
        const Cell c = queue.front();
        queue.pop_front();
        if (c == goal)
            return true;
        for (const Cell& step : {Cell{-1, 0}, Cell{0, 1}, Cell{1, 0}, Cell{0, -1}}) {
            const Cell n{c.first + step.first, c.second + step.second};
            if (!level.IsFree(n.first, n.second))
                continue;
            char& mark = seen[static_cast<std::size_t>(n.second * level.GetColumns() + n.first)];
            if (!mark) {
                mark = 1;
                queue.push_back(n);
            }
        }
    }
    return false;
}

// --- runs of a level played with arrows, as the minigame walks them ---
// (In a namespace of their own: other suites' helpers of the same names and pair types link into
// the same test programs.)
namespace LabRuns {

// Directions of the character and the arrows: up, right, down, left.
constexpr Cell kDirections[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

inline Cell Next(Cell c, int direction)
{
    return {c.first + kDirections[direction].first, c.second + kDirections[direction].second};
}

inline int DirectionTo(Cell from, Cell to)
{
    if (to.first != from.first)
        return to.first > from.first ? 1 : 3;
    return to.second > from.second ? 2 : 0;
}

// Arrows may lie on free half-cells away from the border.
inline bool ArrowMayLie(const Brio::cLabLevel& level, Cell c)
{
    return c.first >= 4 && c.first < level.GetColumns() - 2 && c.second >= 2 && c.second < level.GetRows() - 2 &&
           level.IsFree(c.first, c.second);
}

// The start's first free direction (up, right, down, left), the one a run leaves it in.
inline std::optional<int> FirstFreeDirection(const Brio::cLabLevel& level, Cell start)
{
    for (int direction = 0; direction < 4; ++direction)
        if (const Cell n = Next(start, direction); level.IsFree(n.first, n.second))
            return direction;
    return std::nullopt;
}

// One run as the minigame plays it: the character leaves the start in its first free direction
// and walks on half-cell by half-cell; the run ends when it enters the goal. On each half-cell it
// takes a key lying there, then turns where an arrow points to a free half-cell (using the arrow
// up), else walks straight on, else the run has failed. True when it reaches the goal holding
// every key.
inline bool RunSolves(const Brio::cLabLevel& level, std::map<Cell, int> arrows)
{
    const Cell start{level.GetStartColumn(), level.GetStartRow()};
    const Cell goal{level.GetGoalColumn(), level.GetGoalRow()};
    std::optional<int> direction = FirstFreeDirection(level, start);
    if (!direction)
        return false;
    std::map<Cell, bool> taken;
    Cell at = start;
    for (int step = 0; step < 100000; ++step) {
        at = Next(at, *direction);
        if (at == goal)
            return static_cast<int>(taken.size()) == level.GetKeysRemaining();
        if (level.ItemAt(at.first, at.second) & Brio::cLabLevel::kKeyHere)
            taken[at] = true;
        const auto arrow = arrows.find(at);
        if (arrow != arrows.end()) {
            const Cell turn = Next(at, arrow->second);
            if (level.IsFree(turn.first, turn.second)) {
                direction = arrow->second;
                arrows.erase(arrow);
                continue;
            }
        }
        if (const Cell ahead = Next(at, *direction); !level.IsFree(ahead.first, ahead.second))
            return false;
    }
    return false;
}

// Arrows on every turn of the walk along the level's routes (each found once, then kept) from the
// start through the half-cells in order to the goal; none when a turn falls where no arrow may
// lie or on a half-cell that already has one.
using Routes = std::map<std::pair<Cell, Cell>, std::shared_ptr<Brio::cFinalPath>>;

inline std::optional<std::map<Cell, int>> ArrowsAlong(const Brio::cLabLevel& level, const std::vector<Cell>& through, Routes& routes)
{
    std::vector<Cell> walk{{level.GetStartColumn(), level.GetStartRow()}};
    std::vector<Cell> targets = through;
    targets.emplace_back(level.GetGoalColumn(), level.GetGoalRow());
    for (const Cell& target : targets) {
        const auto [known, added] = routes.try_emplace({walk.back(), target});
        if (added)
            known->second = Route(level, walk.back(), target);
        const std::shared_ptr<Brio::cFinalPath>& path = known->second;
        if (!path)
            return std::nullopt;
        const std::vector<Cell> corners = Corners(*path);
        for (std::size_t k = 1; k < corners.size(); ++k)
            for (Cell c = corners[k - 1]; c != corners[k];)
                walk.push_back(c = Next(c, DirectionTo(c, corners[k])));
    }
    std::map<Cell, int> arrows;
    for (std::size_t k = 1; k + 1 < walk.size(); ++k) {
        const int in = DirectionTo(walk[k - 1], walk[k]);
        const int out = DirectionTo(walk[k], walk[k + 1]);
        if (in == out)
            continue;
        if (!ArrowMayLie(level, walk[k]) || !arrows.emplace(walk[k], out).second)
            return std::nullopt;
    }
    return arrows;
}

inline std::vector<Cell> Keys(const Brio::cLabLevel& level)
{
    std::vector<Cell> keys;
    for (int r = 0; r < level.GetRows(); ++r)
        for (int c = 0; c < level.GetColumns(); ++c)
            if (level.ItemAt(c, r) & Brio::cLabLevel::kKeyHere)
                keys.emplace_back(c, r);
    return keys;
}

// Arrows that make a run take every key on its way to the goal: along the routes through the
// keys in some order (the first order that solves); none when no order does.
inline std::optional<std::map<Cell, int>> ArrowsThroughEveryKey(const Brio::cLabLevel& level)
{
    std::vector<Cell> keys = Keys(level);
    std::sort(keys.begin(), keys.end());
    Routes routes;
    do {
        std::optional<std::map<Cell, int>> arrows = ArrowsAlong(level, keys, routes);
        if (arrows && RunSolves(level, *arrows))
            return arrows;
    } while (std::next_permutation(keys.begin(), keys.end()));
    return std::nullopt;
}

} // namespace LabRuns

} // namespace BrioTest
