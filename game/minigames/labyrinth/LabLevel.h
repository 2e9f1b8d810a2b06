#pragma once
// A labyrinth level: a grid of W x H cells of 80 x 80 pixels, each split into 2 x 2 half-cells
// of 40 x 40 on which the walls, the keys, the character and the route search work. The level
// file is little-endian: six 32-bit values (W, H, then the start's and the goal's column and
// row in half-cells), the wall layer (2H rows of 2W bytes, 0 free, anything else a wall), then
// the item layer in the same shape (bit 0 or bit 1 set: a key). A cell is drawn with the
// tileset frame of its 2 x 2 wall pattern.
//
// In play the level is the content of a scene clip, centred on it. Before the start the player
// lays arrows on free half-cells (clicks, after SetHover); Start sends the character off; it
// walks on, turns where an arrow sends it (using the arrow up), picks up keys and must enter
// the goal holding every key. A wall ahead (a bad move) or the goal with keys missing walks it
// back to its start along a searched route, and the keys come back for the next try.
// UpdateLevel runs the play: the screen calls it once per frame with the frame's time.

#include "framework/scene/ClipContent.h"
#include "game/minigames/labyrinth/LabMovers.h"

#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace Brio {

class cFinalPath;
class ClipBase;
class Graphics;
class Image;

class cLabLevel : public TClipContent {
public:
    // Levels have 1 to 64 cells each way, so every grid fits the route search's tables.
    static constexpr int kMaxCells = 64;
    static constexpr int kHeaderSize = 24;
    // Item bits: a key lies here now; a key belongs here (kept when the key is taken).
    static constexpr unsigned char kKeyHere = 1;
    static constexpr unsigned char kKeyHome = 2;
    // Expansions a route search may take before it gives up.
    static constexpr int kSearchStepLimit = 2000;

    // The default level: 12 x 9 free cells without keys, start (2, 1), goal (1, 31) outside
    // the grid, so the maze can only be skipped.
    cLabLevel();
    ~cLabLevel() override;

    // A level is made for its scene and not copied.
    TClipContent* Clone() const override { return nullptr; }

    // --- play ---
    static constexpr int kHalfCell = 40;
    static constexpr float kBadMoveResetDelay = 1.0f;

    // The screen's sounds and effects; either may be null.
    void SetOwner(ILabLevelOwner* owner, ParticlesSpawner* spawner)
    {
        mOwner = owner;
        mSpawner = spawner;
    }
    void SetCallbacks(boost::function<void()> notEnoughKeys, boost::function<void()> success,
                      boost::function<void()> resetDone);
    void SetNotEnoughKeysCallback(boost::function<void()> callback) { mOnNotEnoughKeys = std::move(callback); }
    // The pictures of a key and of an arrow: each clip's content is drawn at every key and arrow.
    void SetPictures(boost::shared_ptr<ClipBase> key, boost::shared_ptr<ClipBase> arrow);
    void SetCharacterOffset(float x, float y);
    void SetCharacterPicture(std::shared_ptr<TImageExRenderable> picture);
    // The tileset renderable is made from the image; cells are 80 x 80.
    void SetTileset(Image* image);
    // The effect kept from the build while the level lives.
    void HoldEffect(std::shared_ptr<noxParticleSystem> effect) { mHeldEffect = std::move(effect); }
    // Centres the level, at 80 pixels a cell, on a screen point: the level origin follows. Draw
    // does it with its clip.
    void CentreOn(float x, float y);

    // The hovered half-cell from a screen point.
    void SetHover(float x, float y);
    // Lays or turns an arrow on the hovered half-cell.
    void OnClick();
    void Start();
    // One frame of play (the character, the goal, the hint runner, dead arrows, the reset
    // timer). Named apart from TClipContent::Update, which the scene's clips run.
    void UpdateLevel(float dt);
    void OnBadMove();
    // The character walks back to its start along a route; the arrows go.
    void Reset();
    void OnResetDone();
    // Every key comes back and counts again; with effects, each shows where it lies.
    void SpreadKeys(bool withEffects);
    // The hint runner walks the route from the character to the goal with the effect.
    void ShowHint(std::shared_ptr<noxParticleSystem> effect);
    // The screen point of the first key still lying (rows from the top, columns from the left),
    // else the screen's centre.
    void FirstKeyPosition(float& x, float& y) const;
    void Draw(Graphics& g, const BrioTransform2D& matrix) override;

    // The screen point of a half-cell's centre.
    void HalfCellCentre(int column, int row, float& x, float& y) const;
    bool IsAcceptingClicks() const { return mAcceptingClicks; }
    int GetHoverColumn() const { return mHoverColumn; }
    int GetHoverRow() const { return mHoverRow; }
    bool HasReachedGoal() const { return mReachedGoal; }
    float GetResetTimer() const { return mResetTimer; }
    int GetKeyCount() const { return mKeyCount; }
    const cLabCharacter& GetCharacter() const { return *mCharacter; }
    cLabCharacter& GetCharacter() { return *mCharacter; }
    const std::shared_ptr<cLabArrow>& ArrowAt(int column, int row) const { return mArrows[Index(column, row)]; }
    int GetArrowCount() const;
    const std::shared_ptr<cLabHint>& GetHint() const { return mHint; }
    float GetOriginX() const { return mOriginX; }
    float GetOriginY() const { return mOriginY; }
    float GetPixelWidth() const { return static_cast<float>(mWidth * mCellWidth); }
    float GetPixelHeight() const { return static_cast<float>(mHeight * mCellHeight); }

    // For the pieces.
    void Play(const std::string& sound) const;
    void StartLoop(const std::string& sound) const;
    void StopLoop(const std::string& sound) const;
    std::shared_ptr<noxParticleSystem> Spawn(const std::string& effect, float x, float y) const;
    void TakeKey(int column, int row);
    void RemoveArrow(int column, int row);

    // Reads a level file through the pak file functions. A file that cannot be opened or is
    // refused (size, bounds, start or goal outside the grid or on a wall, item bytes above 3,
    // a key on a wall)
    // leaves the level as it was and writes the file's name and the reason to standard error.
    bool LoadFromFile(const std::string& path);
    // Free grids without keys or arrows for W x H cells (each clamped to 0 .. 64); a new
    // character stands on the start.
    void Resize(int width, int height);
    // The tileset frame of a cell, from its four wall bytes; 0 outside the grid or for a pattern
    // of other wall values.
    int TileIndexAt(int column, int row) const;

    // A route from the character's half-cell to the given one; empty when there is none within
    // the search's step limit.
    std::shared_ptr<cFinalPath> FindPath(int goalColumn, int goalRow) const;
    // The same from another half-cell.
    std::shared_ptr<cFinalPath> FindPathFrom(int startColumn, int startRow, int goalColumn, int goalRow) const;

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    // The half-cell grid.
    int GetColumns() const { return 2 * mWidth; }
    int GetRows() const { return 2 * mHeight; }
    int GetStartColumn() const { return mStartColumn; }
    int GetStartRow() const { return mStartRow; }
    int GetGoalColumn() const { return mGoalColumn; }
    int GetGoalRow() const { return mGoalRow; }
    int GetCharacterColumn() const { return mCharacter->column; }
    int GetCharacterRow() const { return mCharacter->row; }

    bool IsInside(int column, int row) const
    {
        return column >= 0 && row >= 0 && column < GetColumns() && row < GetRows();
    }
    // The wall byte of a half-cell inside the grid.
    unsigned char WallAt(int column, int row) const { return mWalls[Index(column, row)]; }
    bool IsFree(int column, int row) const { return IsInside(column, row) && WallAt(column, row) == 0; }
    // The item byte of a half-cell inside the grid.
    unsigned char ItemAt(int column, int row) const { return mItems[Index(column, row)]; }
    // The wall bytes, 2H rows of 2W.
    const unsigned char* GetWalls() const { return mWalls.data(); }
    // The tileset frame of a cell, as computed at load.
    int GetTileIndex(int column, int row) const { return mTiles[static_cast<std::size_t>(row * mWidth + column)]; }
    int GetKeysRemaining() const { return mKeysRemaining; }

private:
    std::size_t Index(int column, int row) const { return static_cast<std::size_t>(row * GetColumns() + column); }
    // Every key gets both bits again, without effects.
    void SpreadKeysSilently();
    // The tileset frame of every cell from the wall layer.
    void UpdateTiles();
    // Where a picture is drawn: its centre on the screen and its turn.
    struct Placed {
        float x;
        float y;
        float degrees;
    };
    // The picture's content at each place in order; an image's in one batch.
    void DrawPictures(Graphics& g, const boost::shared_ptr<ClipBase>& picture, const std::vector<Placed>& placed) const;

    int mWidth = 0;
    int mHeight = 0;
    int mStartColumn = 2;
    int mStartRow = 1;
    int mGoalColumn = 1;
    int mGoalRow = 31;
    std::vector<unsigned char> mWalls; // 2H rows of 2W bytes
    std::vector<unsigned char> mItems; // the same shape
    std::vector<unsigned char> mTiles; // H rows of W tileset frames
    int mKeysRemaining = 0;
    // The keys the level file holds: every run needs them all.
    int mKeyCount = 0;

    std::vector<std::shared_ptr<cLabArrow>> mArrows; // one slot per half-cell
    boost::function<void()> mOnNotEnoughKeys;
    boost::function<void()> mOnSuccess;
    boost::function<void()> mOnResetDone;
    boost::shared_ptr<ClipBase> mKeyPicture;
    boost::shared_ptr<ClipBase> mArrowPicture;
    ILabLevelOwner* mOwner = nullptr;
    bool mAcceptingClicks = true;
    float mCharacterOffsetX = 0.0f;
    float mCharacterOffsetY = 0.0f;
    std::unique_ptr<cLabCharacter> mCharacter;
    int mCellWidth = 80;
    int mCellHeight = 80;
    int mHoverColumn = -1;
    int mHoverRow = -1;
    bool mReachedGoal = false;
    float mResetTimer = -1.0f;
    std::shared_ptr<noxParticleSystem> mHeldEffect;
    std::shared_ptr<cLabHint> mHint;
    std::shared_ptr<TImageExRenderable> mTileset;
    ParticlesSpawner* mSpawner = nullptr;
    float mOriginX = 0.0f;
    float mOriginY = 0.0f;
    float mMouseX = 0.0f;
    float mMouseY = 0.0f;
};

} // namespace Brio
