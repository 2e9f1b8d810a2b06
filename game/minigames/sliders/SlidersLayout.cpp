/*
 * Reads the screen's tuning from scene variables and turns it into positions and scales for the
 * board's tiles and lock. The layout works from the cell size on screen, which is the board size
 * divided by the side, so the same images fit a board of another side.
 */
#include "game/minigames/sliders/SlidersLayout.h"

#include "game/minigames/common/MinigameRandom.h"
#include "game/minigames/common/MinigameTuning.h"

#include <cmath>

namespace Brio {

bool ReadSlidersTuning(const std::function<std::string(const std::string&)>& variable, SlidersTuning& tuning,
                       std::string& error)
{
    // Values go into a local copy, and the chain stops at its first failure, so the caller's
    // tuning is replaced whole or not at all.
    SlidersTuning read;
    const bool ok =
        ReadTuningValue(variable, "BoardCellSize", read.boardCellSize, error) &&
        CheckTuningRange(read.boardCellSize, kSlidersLeastPixels, kSlidersMostPixels, "BoardCellSize", "pixels",
                         error) &&
        ReadTuningValue(variable, "BoardSize", read.boardSize, error) &&
        CheckTuningRange(read.boardSize, kSlidersLeastPixels, kSlidersMostPixels, "BoardSize", "pixels", error) &&
        ReadTuningValue(variable, "SlidingSpeed", read.slidingSpeed, error) &&
        CheckTuningRange(read.slidingSpeed, kSlidersSlowest, kSlidersFastest, "SlidingSpeed", "cells per second",
                         error) &&
        ReadTuningValue(variable, "StageCountersFadingTime", read.stageCountersFadingTime, error) &&
        CheckTuningRange(read.stageCountersFadingTime, 0.0f, kSlidersLongestFade, "StageCountersFadingTime",
                         "seconds", error) &&
        ReadTuningValue(variable, "NoOfDifferentTiles", read.tileCount, error) &&
        CheckTuning(read.tileCount >= 1, "NoOfDifferentTiles", "at least 1", error);
    if (ok)
        tuning = read;
    return ok;
}

std::string SlidersLockImage(int side)
{
    return "IMAGE_MINIGAME_SLIDERS_KEY_LOCK_" + std::to_string(SlidersLockScaled(side) ? 5 : side);
}

bool SlidersLockScaled(int side)
{
    return side < 5 || side > 7;
}

SlidersBackground LayOutSlidersBackground(int side, int exitColumn, const SlidersTuning& tuning, float lockHeight)
{
    SlidersBackground layout;
    const float s = tuning.ImageScale(side);
    // Equals boardSize / side: a 384-pixel board of side 4 has scale 1.5 for 64-pixel images and a
    // step of 96.
    const float step = tuning.boardCellSize * s;
    // Half a cell back, because tile positions count from 1: with a step of 96 the first tile sits
    // at 96 - 48 = 48, the middle of its cell.
    layout.x = layout.y = -tuning.boardSize / (2.0f * static_cast<float>(side));
    layout.scale = s;
    // Keeps the remainder below from dividing by zero. With 4 tile images a draw of 10 picks 10 %
    // 4 + 1 = 3.
    const int tiles = tuning.tileCount > 0 ? tuning.tileCount : 1;
    for (int x = 1; x <= side; ++x)
        for (int y = 1; y <= side; ++y)
            layout.tiles.push_back(SlidersTile{"IMAGE_MINIGAME_SLIDERS_TILE_" + std::to_string(MinigameRand() % tiles + 1),
                                               static_cast<float>(x) * step, static_cast<float>(y) * step});
    layout.lockImage = SlidersLockImage(side);
    layout.lockScale = SlidersLockScaled(side) ? s : 1.0f;
    const float h = lockHeight * layout.lockScale;
    layout.lockX = static_cast<float>(exitColumn) * step;
    // The half step cancels the container's offset, leaving the lock's centre half its height
    // below the board.
    layout.lockY = tuning.boardSize + step / 2.0f + h / 2.0f;
    return layout;
}

} // namespace Brio
