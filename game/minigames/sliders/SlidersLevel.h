#pragma once
// The level file of one sliders stage: the board's side, the exit's column and the blocks in
// file order, each with its start and goal places, length, orientation and key flag.
//
//   <SlidersLevelDefinition dimention="6" exitPosition="4">
//     <slider row="1" col="4" goalRow="5" goalCol="4" length="2" isKey="true"/>
//     <slider row="3" col="1" goalRow="3" goalCol="5" length="2" isHorizontal="true"/>
//   </SlidersLevelDefinition>
//
// The reader builds the stage while it reads: the board background and the model through the
// screen's builder, then each block it accepts.

#include <memory>
#include <string>
#include <vector>

namespace Brio {

class ReadStream;
class SlidersGame;

// "properties\MinigameInstances\SlidersMinigameLevels\SlidersMinigameLevel_<set>_<stage>.xml".
std::string SlidersLevelFileName(const std::string& levelSet, int stage);

// What the minigame screen makes of a level as it is read.
class SlidersBoardBuilder {
public:
    virtual ~SlidersBoardBuilder() = default;
    // First, once the board's side and exit column are read and accepted: the tiles under the
    // board and the lock below the exit column.
    virtual void BuildBoardBackground(int side, int exitColumn) = 0;
    // Then the model of the stage, its exit set, before any block.
    virtual void GameCreated(const std::shared_ptr<SlidersGame>& game) = 0;
    // Each block the model took, by its index.
    virtual void BlockAdded(SlidersGame& game, int index) = 0;
};

struct SlidersLevelRead {
    // The file was read to the end of its slider list.
    bool complete = false;
    // Made once the root was accepted, with the blocks read before any failure.
    std::shared_ptr<SlidersGame> game;
    // Why the reading stopped; empty when complete.
    std::string error;
    // Blocks left out because their cells were taken or off the board; the blocks after each
    // took the next free index.
    std::vector<std::string> leftOut;
};

// Reads a level file from the stream; fileName stands for it in messages. A board side outside
// 1 to 7, an exit column outside 1 to the side, more than 20 blocks or a goal place off the
// board stop the reading before any of it reaches the model.
SlidersLevelRead ReadSlidersLevel(ReadStream& stream, const std::string& fileName, SlidersBoardBuilder& builder);
// The same for the file through the pack interface; what went wrong is written to the error
// output with the file's name.
SlidersLevelRead LoadSlidersLevel(const std::string& fileName, SlidersBoardBuilder& builder);

} // namespace Brio
