#pragma once
// The sliders screen's tuning values, read from its scene, and where the board background's
// tiles and lock go.

#include <functional>
#include <string>
#include <vector>

namespace Brio {

struct SlidersTuning {
    float boardCellSize = 64.0f;  // pixel side of one cell in the tile and block images
    float boardSize = 384.0f;     // on-screen side of the board
    float slidingSpeed = 1.0f;    // cells per second of a sliding block
    float stageCountersFadingTime = 0.0f;
    int tileCount = 1;            // background tile images

    // Screen pixels per cell, and the scale of the tile and block images, on a board of the side.
    float CellPixels(int side) const { return boardSize / static_cast<float>(side); }
    float ImageScale(int side) const { return CellPixels(side) / boardCellSize; }
};

// The ranges of the tuning: sizes in pixels, a speed that ends a slide within a few frames to
// a few minutes, and a fade of up to a minute.
constexpr float kSlidersLeastPixels = 1.0f;
constexpr float kSlidersMostPixels = 4096.0f;
constexpr float kSlidersSlowest = 0.05f;
constexpr float kSlidersFastest = 1000.0f;
constexpr float kSlidersLongestFade = 60.0f;

// Reads BoardCellSize, BoardSize, SlidingSpeed, StageCountersFadingTime (numbers) and
// NoOfDifferentTiles (a whole number) through the lookup (a scene variable's text by name,
// empty when absent). The sizes must be kSlidersLeastPixels to kSlidersMostPixels, the speed
// kSlidersSlowest to kSlidersFastest, the fading time 0 to kSlidersLongestFade and the tile
// count at least 1. False, with the tuning untouched and the first problem in error, otherwise.
bool ReadSlidersTuning(const std::function<std::string(const std::string&)>& variable, SlidersTuning& tuning,
                       std::string& error);

struct SlidersTile {
    std::string image; // "IMAGE_MINIGAME_SLIDERS_TILE_<k>"
    float x = 0.0f;    // the tile's clip is scaled by the layout's scale and moved by (x, y)
    float y = 0.0f;
};

struct SlidersBackground {
    // The container clip's position.
    float x = 0.0f;
    float y = 0.0f;
    float scale = 1.0f; // of the tiles
    // Column by column, each from top to bottom.
    std::vector<SlidersTile> tiles;
    std::string lockImage;
    float lockScale = 1.0f;
    float lockX = 0.0f;
    float lockY = 0.0f;
};

// The lock's image below a board of the side: drawn at its own size for sides 5 to 7, else the
// side-5 image scaled to the board.
std::string SlidersLockImage(int side);
bool SlidersLockScaled(int side);

// The background of a board of the side with its exit below exitColumn: each tile drawn from
// the minigames' generator, the lock's top edge on the board's bottom edge at the exit column.
// lockHeight is the lock image's own height in pixels.
SlidersBackground LayOutSlidersBackground(int side, int exitColumn, const SlidersTuning& tuning, float lockHeight);

} // namespace Brio
