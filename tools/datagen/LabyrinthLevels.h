#pragma once

// The labyrinth levels of the demo data, drawn as text in data/LabyrinthLevels.txt and written
// by the demo-data builder as the binary level files the game reads. Each level is a line
//
//   level <path of the level file>
//
// followed by its grid: 2H rows of 2W characters, one per half-cell ('#' a wall, '.' free, 'k' a
// key on a free half-cell, 'S' the start and 'G' the goal, each once). Blank lines and lines
// beginning with ';' are skipped. The text is a build input: it is not packed itself.
// Header-only: the tests and the fuzz seeds read the same levels.

#include "tools/datagen/DrawList.h"
#include "tools/pakwriter/PakWriter.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Brio::DataGen {

constexpr const char* kLabyrinthLevelsName = "LabyrinthLevels.txt";

struct LabyrinthLevel {
    std::string path;
    std::vector<std::string> rows; // half-cells
};

namespace detail {

constexpr int kLabyrinthMaxCells = 64;

inline void PutLittleEndian32(std::string& out, int value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

// Empty when the grid is a level, else why not.
inline std::string CheckLabyrinthGrid(const std::vector<std::string>& rows)
{
    if (rows.empty())
        return "the level has no grid";
    const std::size_t columns = rows[0].size();
    for (const std::string& row : rows)
        if (row.size() != columns)
            return "the grid's rows differ in length";
    if (columns % 2 != 0 || rows.size() % 2 != 0)
        return "a grid has an even number of half-cells each way";
    if (columns > 2 * kLabyrinthMaxCells || rows.size() > 2 * kLabyrinthMaxCells)
        return "a grid has at most " + std::to_string(kLabyrinthMaxCells) + " cells each way";
    int starts = 0;
    int goals = 0;
    for (const std::string& row : rows) {
        starts += static_cast<int>(std::count(row.begin(), row.end(), 'S'));
        goals += static_cast<int>(std::count(row.begin(), row.end(), 'G'));
    }
    if (starts != 1 || goals != 1)
        return "a grid has one start 'S' and one goal 'G'";
    return std::string();
}

} // namespace detail

// Reads the levels; false with "line N: reason" in error for the first fault.
inline bool ParseLabyrinthLevels(const std::string& text, std::vector<LabyrinthLevel>& out, std::string& error)
{
    out.clear();
    std::set<std::string> paths;
    int levelLine = 0;
    const auto endLevel = [&]() {
        if (out.empty())
            return true;
        if (const std::string why = detail::CheckLabyrinthGrid(out.back().rows); !why.empty()) {
            error = "line " + std::to_string(levelLine) + ": " + why;
            return false;
        }
        return true;
    };
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto fail = [&](const std::string& reason) {
            error = "line " + std::to_string(number) + ": " + reason;
            return false;
        };
        if (line.empty() || line[0] == ';')
            continue;
        if (line.compare(0, 6, "level ") == 0) {
            if (!endLevel())
                return false;
            const std::string path = line.substr(6);
            if (!detail::IsPlainPath(path) || !EndsWith(path, ".bin"))
                return fail("level <path of a .bin file>");
            if (!paths.insert(path).second)
                return fail("level written twice: " + path);
            out.push_back({path, {}});
            levelLine = number;
            continue;
        }
        if (out.empty())
            return fail("a grid row before the first 'level' line");
        if (line.find_first_not_of("#.kSG") != std::string::npos)
            return fail("a grid row holds only '#', '.', 'k', 'S' and 'G'");
        out.back().rows.push_back(line);
    }
    return endLevel();
}

// The level file: W, H, start column and row, goal column and row (half-cells), each a
// little-endian 32-bit value, then the wall bytes (1 a wall) and the item bytes (1 a key), row
// after row.
inline std::string LabyrinthLevelBytes(const LabyrinthLevel& level)
{
    const int columns = static_cast<int>(level.rows[0].size());
    const int rows = static_cast<int>(level.rows.size());
    const auto find = [&](char mark, int& column, int& row) {
        for (row = 0; row < rows; ++row) {
            const std::size_t at = level.rows[static_cast<std::size_t>(row)].find(mark);
            if (at != std::string::npos) {
                column = static_cast<int>(at);
                return;
            }
        }
    };
    int startColumn = 0, startRow = 0, goalColumn = 0, goalRow = 0;
    find('S', startColumn, startRow);
    find('G', goalColumn, goalRow);
    std::string bytes;
    for (const int value : {columns / 2, rows / 2, startColumn, startRow, goalColumn, goalRow})
        detail::PutLittleEndian32(bytes, value);
    for (const std::string& row : level.rows)
        for (const char c : row)
            bytes.push_back(c == '#' ? 1 : 0);
    for (const std::string& row : level.rows)
        for (const char c : row)
            bytes.push_back(c == 'k' ? 1 : 0);
    return bytes;
}

// Takes the level text out of the data folder's files and adds the level files it describes;
// nothing when the folder has no level text.
inline bool AddLabyrinthLevels(std::vector<PakWriterEntry>& dataFiles, std::vector<PakWriterEntry>& built,
                               std::string& error)
{
    const auto source = std::find_if(dataFiles.begin(), dataFiles.end(),
                                     [](const PakWriterEntry& e) { return e.name == kLabyrinthLevelsName; });
    if (source == dataFiles.end())
        return true;
    std::vector<LabyrinthLevel> levels;
    if (!ParseLabyrinthLevels(source->data, levels, error)) {
        error = std::string(kLabyrinthLevelsName) + " " + error;
        return false;
    }
    dataFiles.erase(source);
    for (const LabyrinthLevel& level : levels) {
        std::string name = level.path;
        std::replace(name.begin(), name.end(), '/', '\\');
        built.push_back({name, LabyrinthLevelBytes(level), 0});
    }
    return true;
}

} // namespace Brio::DataGen
