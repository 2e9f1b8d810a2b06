#pragma once
// The rules of the trap board: the heroine walks from her start cell to the last column, one
// cell at a time, while fire statues burn lines across the board and crystal pairs hold
// lightning between them. She pushes small figures and figures holding a rock, never walks
// into fire, and a figure pushed between two crystals is destroyed.
//
// TrapBoard holds the stage (board, emitters, hint list), the character's cell, the safe-cell
// map and the moving flag; the screen that shows the board owns one and implements
// TrapBoardHost, through which the rules ask for what they do not decide themselves: the
// animation of every move, timed commands, texts, sounds and flares, the hint script's
// constraint test and bookkeeping, and the end of the stage.

#include "game/minigames/trap/TrapLevel.h"

#include <optional>
#include <string>
#include <vector>

namespace Brio {

struct TrapCell {
    int column = -1;
    int row = -1;

    bool operator==(const TrapCell& other) const { return column == other.column && row == other.row; }
    bool operator!=(const TrapCell& other) const { return !(*this == other); }
};

// The cell next to cell in the direction (the cell itself for None).
TrapCell StepInDirection(TrapCell cell, TrapDirection direction);

// A piece the rules removed: its cell and kind, and for a crystal the partner removed with it.
struct TrapDestroyedPiece {
    TrapCell cell;
    int kind = TrapPieceKind::Empty;
    bool hasPartner = false;
    TrapCell partner;
};

class TrapBoardHost {
public:
    virtual ~TrapBoardHost() = default;

    // Asked for every figure move before the board changes: whether it keeps the hint script
    // (the constraint attributes the figure carries). On false the board marks the script
    // spoiled and calls PointAtSpoiledPiece with the figure's new cell.
    virtual bool IsMoveAcceptable(TrapCell from, TrapCell to) = 0;
    virtual void PointAtSpoiledPiece(TrapCell to) = 0;
    // The board moved a piece; it is drawn moving there after delay seconds (push: the
    // character's push animation).
    virtual void OnPieceMoved(TrapCell from, TrapCell to, bool character, float delay, bool push) = 0;
    // After every figure move (not the character's): the fire lines of the emitters in to's
    // column or row are traced again, then the hint script advances.
    virtual void OnFigureMoved(TrapCell from, TrapCell to) = 0;
    // A timed command that calls TrapBoard::SetMoving(moving) after delay seconds. Commands
    // due at the same time must run in the order they were asked for.
    virtual void ScheduleMovingFlag(float delay, bool moving) = 0;
    // A timed command that calls TrapBoard::DestroyPiece(cell) after delay seconds.
    virtual void ScheduleDestroy(float delay, TrapCell cell) = 0;
    // The board removed a piece (DestroyPiece); the screen shows it go.
    virtual void OnPieceDestroyed(const TrapDestroyedPiece& piece) = 0;
    // The character stepped into a fire line or lightning: the text of the scene variable
    // "BadMove" and the sound "SOUND_MINIGAME_TRAP_FIRE_LINE".
    virtual void ShowBadMove() = 0;
    // A fire statue whose line she stepped into flares at its mouth.
    virtual void FlareStatue(TrapCell statue) = 0;
    // The character reached the last column: the moving flag is set at once and the board
    // takes no more moves.
    virtual void OnStageWon() = 0;
};

class TrapBoard {
public:
    // A step back after a move into fire, and the destruction of a figure pushed between two
    // crystals, come this long after the move.
    static constexpr float kStepBackDelay = 0.5f;
    static constexpr float kDestroyDelay = 0.5f;
    // How long the moving flag stays set after a move starts.
    static constexpr float kMoveTime = 0.5f;

    explicit TrapBoard(TrapBoardHost& host);
    TrapBoard(const TrapBoard&) = delete;
    TrapBoard& operator=(const TrapBoard&) = delete;

    // The stage start's read of the stage file of (set, stage): the hint and emitter lists
    // are emptied first; a failure is written to standard error and what was read stays in
    // effect (a failure in the root's attributes keeps the previous board).
    bool LoadStage(const std::string& setName, int stage);
    // The rules part of building the board, after every load: each crystal with a positive
    // distance makes its partner cell (when on the board) a crystal with the negative
    // distance; the character's cell is the last Character cell in column order; the moving
    // flag is cleared, the hint script is valid and the stage not won.
    void BuildBoard();

    // Rebuilds the safe-cell map from the board and the character's cell.
    void ComputeSafeCells();
    // One move of the player. Refused while the moving flag is set, once the stage is won and
    // without a character on the board.
    void RequestMove(TrapDirection direction);
    // From (column, row) itself in the direction: the first cell whose kind has a bit of
    // findMask; a cell with a bit of stopMask, or the board's edge, ends the search first.
    std::optional<TrapCell> FindAlongLine(TrapDirection direction, int column, int row, int findMask,
                                          int stopMask) const;
    // The rules part of moving what stands in the from cell to the to cell. Nothing without a
    // character, once the stage is won, or when a cell lies off the board.
    void MovePiece(int fromColumn, int fromRow, int toColumn, int toRow, bool character, float delay,
                   bool push);
    // Empties the cell; a crystal takes its partner and their lightning with it.
    void DestroyPiece(int column, int row);
    // The first emitter at the cell, or null.
    TrapFireEmitter* FindEmitter(int column, int row);
    const TrapFireEmitter* FindEmitter(int column, int row) const;
    // The hint script's constraint test for the figure in the from cell moved to the to cell,
    // before the board changes: false when the move breaks one of the figure's constraint
    // attributes (banned places, fire it must not stand in, a crystal pair that would destroy
    // it, the border for a figure that must not get stuck there), or a cell lies off the board.
    bool KeepsConstraints(TrapCell from, TrapCell to) const;

    TrapStage& GetStage() { return mStage; }
    const TrapStage& GetStage() const { return mStage; }
    int GetSize() const { return mStage.size; }
    bool IsOnBoard(int column, int row) const { return mStage.IsOnBoard(column, row); }
    bool IsOnBoard(TrapCell cell) const { return mStage.IsOnBoard(cell.column, cell.row); }
    // The kind of the cell; 0 off the board.
    int GetKind(int column, int row) const;
    // In the map last computed; false off the board.
    bool IsSafe(int column, int row) const;
    // (-1, -1) when the board has no character.
    TrapCell GetCharacterCell() const { return mCharacter; }

    bool IsMoving() const { return mMoving; }
    void SetMoving(bool moving) { mMoving = moving; }
    bool IsHintScriptValid() const { return mHintScriptValid; }
    bool IsStageWon() const { return mStageWon; }

private:
    TrapPiece& CellAt(TrapCell cell) { return mStage.Cell(cell.column, cell.row); }
    bool IsSafe(TrapCell cell) const { return IsSafe(cell.column, cell.row); }
    void MarkUnsafe(TrapCell cell);
    void MarkFireLine(TrapCell statue, TrapDirection direction);
    void MarkPushableFigure(TrapCell figure);
    void MovePiece(TrapCell from, TrapCell to, bool character, float delay, bool push);
    void Push(TrapCell character, TrapCell figure, TrapCell beyond);
    void StepIntoFire(TrapDirection direction, TrapCell from, TrapCell target);
    void TestCrystalSpan(TrapDirection direction, TrapCell figure);
    // The cell lies between the two crystals of one pair, searched across the move.
    bool InsideCrystalPair(TrapCell target, bool horizontalMove) const;

    TrapBoardHost& mHost;
    TrapStage mStage;
    std::vector<bool> mSafe; // column by column, as the cells
    TrapCell mCharacter;
    bool mMoving = false;
    bool mHintScriptValid = true;
    bool mStageWon = false;
};

} // namespace Brio
