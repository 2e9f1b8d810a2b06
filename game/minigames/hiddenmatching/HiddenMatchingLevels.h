#pragma once
// The two stages of the hidden matching symbols, as the levels file
// "properties\MinigameInstances\HiddenMatchingElements\LevelsDefinition.xml" gives them:
//
//   <HiddenMatchingElements>
//     <Level nr="1" row="3" col="3"/>
//     <Level nr="2" row="4" col="5"/>
//   </HiddenMatchingElements>
//
// "nr" 1 fills the first stage, 2 the second; a "Level" with any other nr is passed over before
// its other attributes are read, and a later "Level" of the same nr replaces the earlier one.

#include <array>
#include <string>

namespace Brio {

class XMLParser;

// A stage's diamond: rows R (the board has 2R - 1 lines) and columns C (positions of a long
// line). 0 x 0 for a stage the file did not give.
struct sHiddenMatchingLevel {
    int columns = 0;
    int rows = 0;

    bool operator==(const sHiddenMatchingLevel& other) const
    {
        return columns == other.columns && rows == other.rows;
    }
};

struct HiddenMatchingLevelTable {
    static constexpr int kStages = 2;
    // The side a file may give for rows and columns: a larger board would not fit the screen's
    // buttons and pictures in any useful size.
    static constexpr int kMaxSide = 12;

    std::array<sHiddenMatchingLevel, kStages> levels{};
    // The whole file was read.
    bool loaded = false;
};

// What one read of the file came to. A failed read leaves in the table the entries read before
// the fault, and the table not loaded.
struct HiddenMatchingLevelResult {
    bool loaded = false;
    std::string error; // why it failed, in the system's own (Polish) words
};

extern const char* const kHiddenMatchingLevelsFile;

// Reads the document opened in the parser into the table.
HiddenMatchingLevelResult ReadHiddenMatchingLevels(XMLParser& parser, HiddenMatchingLevelTable& table);
// The same on a data file opened through the pak layer.
HiddenMatchingLevelResult ReadHiddenMatchingLevelFile(const std::string& path, HiddenMatchingLevelTable& table);

} // namespace Brio
