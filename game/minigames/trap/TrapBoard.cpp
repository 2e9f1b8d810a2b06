/*
 * Holds the rules of the trap board: which cells are safe, what a requested step does, and whether
 * a pushed figure still fits the hint script. LoadStage fills the stage, BuildBoard then completes
 * the crystal pairs and finds the character, and after that RequestMove drives play. It works out
 * the safe cells, chooses between a step, a push and a burnt step, and passes the change to
 * MovePiece, which updates the cells and tells the host. The safe cells are a snapshot, so they
 * must be computed again after the pieces change and before a decision rests on them.
 */
#include "game/minigames/trap/TrapBoard.h"

#include <climits>
#include <cstdlib>

namespace Brio {

namespace {

// Kinds are tested as bits, so one mask can stand for several of them.
constexpr int kTrapPushable = TrapPieceKind::FigureSmall | TrapPieceKind::FigureWithRock;
// A stop mask no kind has: only the board's edge ends the search.
constexpr int kTrapEdgeOnly = 1;

bool IsVerticalMove(TrapDirection direction)
{
    return direction == TrapDirection::Up || direction == TrapDirection::Down;
}

// The cell of a crystal's partner; a coordinate beyond any board becomes -1.
TrapCell CrystalPartnerOf(TrapCell crystal, const TrapPiece& piece)
{
    // The sum is made in long long so that a large distance cannot overflow int. The -1 then fails
    // the callers' IsOnBoard test. A horizontal crystal at column 2 with distance 3 has its
    // partner at column 5, whose distance of -3 leads back to 2.
    auto offBoardAsMinusOne = [](long long value) {
        return value < 0 || value > INT_MAX ? -1 : static_cast<int>(value);
    };
    return TrapCell{offBoardAsMinusOne(crystal.column + (piece.vertical ? 0LL : piece.distance)),
                    offBoardAsMinusOne(crystal.row + (piece.vertical ? piece.distance : 0LL))};
}

// Leaves distance and vertical alone, as they belong to the cell and not to the piece;
// DestroyPiece resets distance itself. The two lists are cleared here even after MovePiece has
// moved them out, which gives them a known empty state.
void EmptyTrapCell(TrapPiece& piece)
{
    piece.kind = TrapPieceKind::Empty;
    piece.notMovable = piece.destroyed = piece.blocksAnyFire = false;
    piece.blockFire.clear();
    piece.bannedPlaces.clear();
}

} // namespace

// Rows grow downwards and columns to the right. The result may lie off the board, so callers test
// it with IsOnBoard before using it.
TrapCell StepInDirection(TrapCell cell, TrapDirection direction)
{
    switch (direction) {
    case TrapDirection::Up: --cell.row; break;
    case TrapDirection::Down: ++cell.row; break;
    case TrapDirection::Left: --cell.column; break;
    case TrapDirection::Right: ++cell.column; break;
    case TrapDirection::None: break;
    }
    return cell;
}

TrapBoard::TrapBoard(TrapBoardHost& host) : mHost(host) {}

bool TrapBoard::LoadStage(const std::string& setName, int stage)
{
    mStage.hints.clear();
    mStage.emitters.clear();
    // With the old marks gone, IsSafe answers false until ComputeSafeCells has run for the new
    // stage.
    mSafe.clear();
    return LoadTrapLevel(TrapLevelPath(setName, stage), mStage);
}

void TrapBoard::BuildBoard()
{
    mCharacter = TrapCell();
    for (int column = 0; column < mStage.size; ++column) {
        for (int row = 0; row < mStage.size; ++row) {
            const TrapPiece& piece = mStage.Cell(column, row);
            if (piece.kind == TrapPieceKind::Crystals && piece.distance > 0) {
                const TrapCell partner = CrystalPartnerOf({column, row}, piece);
                if (IsOnBoard(partner)) {
                    TrapPiece& other = CellAt(partner);
                    other.kind = TrapPieceKind::Crystals;
                    // The far end gets the negative distance, so only the near end passes the
                    // tests for a distance above 0 and each pair is handled once, while either end
                    // can still find the other.
                    other.distance = -piece.distance;
                    other.vertical = piece.vertical;
                }
            } else if (piece.kind == TrapPieceKind::Character) {
                mCharacter = TrapCell{column, row};
            }
        }
    }
    mMoving = false;
    mHintScriptValid = true;
    mStageWon = false;
    ComputeSafeCells();
}

int TrapBoard::GetKind(int column, int row) const
{
    return IsOnBoard(column, row) ? mStage.Cell(column, row).kind : 0;
}

bool TrapBoard::IsSafe(int column, int row) const
{
    if (!IsOnBoard(column, row) || mSafe.size() != mStage.cells.size())
        return false;
    // Cells are stored column after column: on a board of size 8, column 2 and row 3 give index
    // 19. MarkUnsafe and the fire table use the same order.
    return mSafe[static_cast<std::size_t>(column * mStage.size + row)];
}

void TrapBoard::MarkUnsafe(TrapCell cell)
{
    mSafe[static_cast<std::size_t>(cell.column * mStage.size + cell.row)] = false;
}

// Marks the statue's own cell and each cell its fire reaches, up to the edge or the first rock
// figure. The rock's cell is marked before the loop stops: a statue at column 0 firing right at a
// rock in column 3 marks columns 0 to 3 and leaves column 4 alone.
void TrapBoard::MarkFireLine(TrapCell statue, TrapDirection direction)
{
    if (direction == TrapDirection::None)
        return;
    for (TrapCell cell = statue; IsOnBoard(cell); cell = StepInDirection(cell, direction)) {
        MarkUnsafe(cell);
        if (CellAt(cell).kind == TrapPieceKind::FigureWithRock)
            break;
    }
}

// A figure's cell stays safe only when the character stands next to it with an empty cell
// (or the edge) beyond it. Only the first case whose row or column matches is tested.
void TrapBoard::MarkPushableFigure(TrapCell figure)
{
    TrapCell beyond = figure;
    if (mCharacter.row == figure.row - 1) {
        ++beyond.row;
    } else if (mCharacter.row == figure.row + 1) {
        --beyond.row;
    } else if (mCharacter.column == figure.column - 1) {
        ++beyond.column;
    } else if (mCharacter.column == figure.column + 1) {
        --beyond.column;
    } else {
        MarkUnsafe(figure);
        return;
    }
    // A figure at the edge keeps its cell safe here, yet it cannot be pushed off the board:
    // RequestMove also asks for an empty cell beyond it.
    if (IsOnBoard(beyond) && CellAt(beyond).kind != TrapPieceKind::Empty)
        MarkUnsafe(figure);
}

// Starts with each cell safe and only ever takes safety away, so the order in which the pieces are
// visited does not change the result.
void TrapBoard::ComputeSafeCells()
{
    if (mStage.size <= 0) {
        mSafe.clear();
        return;
    }
    mSafe.assign(mStage.cells.size(), true);
    // The direction of the first emitter of each cell, found once for all statues.
    std::vector<TrapDirection> fire(mStage.cells.size(), TrapDirection::None);
    // Walking backwards lets the first emitter listed for a cell write last and win, which agrees
    // with FindEmitter returning the first match.
    for (auto emitter = mStage.emitters.rbegin(); emitter != mStage.emitters.rend(); ++emitter)
        if (IsOnBoard(emitter->column, emitter->row))
            fire[static_cast<std::size_t>(emitter->column * mStage.size + emitter->row)] = emitter->direction;
    for (int column = 0; column < mStage.size; ++column) {
        for (int row = 0; row < mStage.size; ++row) {
            const TrapCell cell{column, row};
            const TrapPiece& piece = mStage.Cell(column, row);
            switch (piece.kind) {
            case TrapPieceKind::FigureFire:
                MarkFireLine(cell, fire[static_cast<std::size_t>(column * mStage.size + row)]);
                break;
            case TrapPieceKind::Crystals: {
                if (piece.distance <= 0)
                    break;
                const TrapDirection along = piece.vertical ? TrapDirection::Down : TrapDirection::Right;
                TrapCell lit = cell;
                // Both ends count, so a distance of 3 marks four cells. A span that would run past
                // the edge is cut there.
                for (int k = 0; k <= piece.distance && IsOnBoard(lit); ++k, lit = StepInDirection(lit, along))
                    MarkUnsafe(lit);
                break;
            }
            case TrapPieceKind::Obstacle:
                MarkUnsafe(cell);
                break;
            case TrapPieceKind::FigureSmall:
            case TrapPieceKind::FigureWithRock:
                MarkPushableFigure(cell);
                break;
            default:
                break;
            }
        }
    }
}

// The search begins with the given cell itself, not its neighbour. The find mask is tested before
// the stop mask, so a kind in both is found, and a start off the board finds nothing.
std::optional<TrapCell> TrapBoard::FindAlongLine(TrapDirection direction, int column, int row, int findMask,
                                                 int stopMask) const
{
    if (direction == TrapDirection::None)
        return std::nullopt;
    for (TrapCell cell{column, row}; IsOnBoard(cell); cell = StepInDirection(cell, direction)) {
        const int kind = mStage.Cell(cell.column, cell.row).kind;
        if (kind & findMask)
            return cell;
        if (kind & stopMask)
            return std::nullopt;
    }
    return std::nullopt;
}

TrapFireEmitter* TrapBoard::FindEmitter(int column, int row)
{
    for (TrapFireEmitter& emitter : mStage.emitters)
        if (emitter.column == column && emitter.row == row)
            return &emitter;
    return nullptr;
}

const TrapFireEmitter* TrapBoard::FindEmitter(int column, int row) const
{
    return const_cast<TrapBoard*>(this)->FindEmitter(column, row);
}

void TrapBoard::RequestMove(TrapDirection direction)
{
    if (mMoving || mStageWon || !IsOnBoard(mCharacter) || direction == TrapDirection::None)
        return;
    const TrapCell from = mCharacter;
    const TrapCell target = StepInDirection(from, direction);
    if (!IsOnBoard(target))
        return;
    // DestroyPiece changes the board without updating the safe cells, so a request begins by
    // computing them afresh.
    ComputeSafeCells();
    const TrapCell beyond = StepInDirection(target, direction);
    const int kind = CellAt(target).kind;
    const bool beyondEmpty = IsOnBoard(beyond) && CellAt(beyond).kind == TrapPieceKind::Empty;

    if (IsSafe(target)) {
        if (kind & kTrapPushable) {
            if (!beyondEmpty)
                return;
            Push(from, target, beyond);
            TestCrystalSpan(direction, beyond);
            // MovePiece judged her step by the safe cells from before the push. They are computed
            // again with the figure in its new place, and she goes back if her cell is not safe
            // now.
            ComputeSafeCells();
            if (!IsSafe(mCharacter))
                MovePiece(target, from, true, kStepBackDelay, false);
        } else if (kind == TrapPieceKind::Empty) {
            MovePiece(from, target, true, 0.0f, false);
        }
        return;
    }

    // From here on the target is unsafe. An empty cell gives the burnt step and a rock figure may
    // still be pushed; other kinds leave the board as it is.
    if (kind == TrapPieceKind::Empty) {
        StepIntoFire(direction, from, target);
    } else if (kind == TrapPieceKind::FigureWithRock && beyondEmpty) {
        // The shielded push: would the rock, once beyond, shade the cell she steps into?
        TrapPiece& targetPiece = CellAt(target);
        TrapPiece& beyondPiece = CellAt(beyond);
        // Only the kinds are swapped for the trial and put back, but the safe cells of the trial
        // are kept on purpose: MovePiece reads them to accept her new cell. With a statue at
        // column 5 firing left, a rock at column 2 and the character at column 1, the trial rock
        // at column 3 ends the fire there, column 2 becomes safe and the push goes ahead.
        targetPiece.kind = TrapPieceKind::Empty;
        beyondPiece.kind = TrapPieceKind::FigureWithRock;
        ComputeSafeCells();
        targetPiece.kind = TrapPieceKind::FigureWithRock;
        beyondPiece.kind = TrapPieceKind::Empty;
        if (IsSafe(target))
            Push(from, target, beyond);
    }
}

// The figure must go first. Moving the character first would overwrite the figure's cell, and if
// that step won the stage, MovePiece would refuse the figure's move.
void TrapBoard::Push(TrapCell character, TrapCell figure, TrapCell beyond)
{
    MovePiece(figure, beyond, false, 0.0f, false);
    MovePiece(character, figure, true, 0.0f, true);
}

// She goes onto the cell and back with a delay. As the cell is unsafe, the first MovePiece leaves
// mCharacter behind, so a burnt step into the last column does not win. Statues are then sought on
// the line across the move, to both sides.
void TrapBoard::StepIntoFire(TrapDirection direction, TrapCell from, TrapCell target)
{
    MovePiece(from, target, true, 0.0f, false);
    mHost.ShowBadMove();
    MovePiece(target, from, true, kStepBackDelay, false);
    const TrapDirection first = IsVerticalMove(direction) ? TrapDirection::Left : TrapDirection::Down;
    const TrapDirection second = IsVerticalMove(direction) ? TrapDirection::Right : TrapDirection::Up;
    for (const TrapDirection look : {first, second})
        if (const auto statue = FindAlongLine(look, target.column, target.row, TrapPieceKind::FigureFire,
                                              TrapPieceKind::Obstacle))
            mHost.FlareStatue(*statue);
}

// A figure pushed across a crystal pair's lightning is destroyed; one pushed along the pair's
// line is not tested.
void TrapBoard::TestCrystalSpan(TrapDirection direction, TrapCell figure)
{
    // A vertical push looks left for a crystal and a horizontal one looks up, since the pair must
    // lie across the move. With crystals at columns 1 and 5, distance 4, a figure pushed down into
    // column 3 is hit because 1 < 3 < 5. If the nearest crystal is a far end, its negative
    // distance makes the test fail, as the figure is then outside that pair.
    const bool vertical = IsVerticalMove(direction);
    const auto crystal = FindAlongLine(vertical ? TrapDirection::Left : TrapDirection::Up, figure.column, figure.row,
                                       TrapPieceKind::Crystals, kTrapEdgeOnly);
    if (!crystal)
        return;
    const TrapPiece& piece = CellAt(*crystal);
    const long long start = vertical ? crystal->column : crystal->row;
    const long long inside = vertical ? figure.column : figure.row;
    if (piece.vertical != vertical && start < inside && inside < start + piece.distance)
        mHost.ScheduleDestroy(kDestroyDelay, figure);
}

void TrapBoard::MovePiece(int fromColumn, int fromRow, int toColumn, int toRow, bool character, float delay,
                          bool push)
{
    MovePiece(TrapCell{fromColumn, fromRow}, TrapCell{toColumn, toRow}, character, delay, push);
}

// Moves one piece on the board and reports it to the host. For the character the safe cells must
// be up to date, because they decide whether mCharacter follows. Once the stage is won, further
// moves are ignored.
void TrapBoard::MovePiece(TrapCell from, TrapCell to, bool character, float delay, bool push)
{
    if (!IsOnBoard(mCharacter) || mStageWon || !IsOnBoard(from) || !IsOnBoard(to))
        return;
    if (character) {
        // A step into fire leaves the rules' position where it was.
        if (IsSafe(to))
            mCharacter = to;
    } else if (!mHost.IsMoveAcceptable(from, to)) {
        mHintScriptValid = false;
        mHost.PointAtSpoiledPiece(to);
    }

    // For equal cells the transfer must be skipped, or EmptyTrapCell would wipe the very piece
    // being moved.
    if (from != to) {
        TrapPiece& source = CellAt(from);
        TrapPiece& target = CellAt(to);
        // Distance and vertical stay with the cells: only crystals use them, and they never move.
        target.kind = source.kind;
        target.blocksAnyFire = source.blocksAnyFire;
        target.destroyed = source.destroyed;
        target.notMovable = source.notMovable;
        target.blockFire = std::move(source.blockFire);
        target.bannedPlaces = std::move(source.bannedPlaces);
        EmptyTrapCell(source);
    }

    mHost.OnPieceMoved(from, to, character, delay, push);
    // The flag goes up when the movement starts and down kMoveTime later, so a delayed step back
    // blocks requests during its own time too.
    mHost.ScheduleMovingFlag(delay, true);
    mHost.ScheduleMovingFlag(delay + kMoveTime, false);
    if (!character)
        mHost.OnFigureMoved(from, to);

    // Reaching the last column wins: column 7 on a board of size 8. A scheduled call may still
    // lower the moving flag, but mStageWon keeps RequestMove and MovePiece closed until BuildBoard
    // resets it.
    if (mCharacter.column == mStage.size - 1) {
        mMoving = true;
        mStageWon = true;
        mHost.OnStageWon();
    }
}

// Either end of a crystal pair takes the other with it. The partner is worked out before the
// distance is cleared, and it must still be a crystal, so a cell that has since changed is left
// alone. The host hears of it after the cells are empty, with the old kind noted beforehand.
void TrapBoard::DestroyPiece(int column, int row)
{
    if (!IsOnBoard(column, row))
        return;
    TrapPiece& piece = mStage.Cell(column, row);
    TrapDestroyedPiece destroyed;
    destroyed.cell = TrapCell{column, row};
    destroyed.kind = piece.kind;
    if (piece.kind == TrapPieceKind::Crystals && piece.distance != 0) {
        const TrapCell partner = CrystalPartnerOf(destroyed.cell, piece);
        if (IsOnBoard(partner) && partner != destroyed.cell && CellAt(partner).kind == TrapPieceKind::Crystals) {
            TrapPiece& other = CellAt(partner);
            EmptyTrapCell(other);
            other.distance = 0;
            destroyed.hasPartner = true;
            destroyed.partner = partner;
        }
        piece.distance = 0;
    }
    EmptyTrapCell(piece);
    mHost.OnPieceDestroyed(destroyed);
}

// --- the hint script's constraint test ------------------------------------------------------------

bool TrapBoard::InsideCrystalPair(TrapCell target, bool horizontalMove) const
{
    // A horizontal move is tested against crystals above and below, a vertical one against those
    // to the left and right.
    const TrapDirection across = horizontalMove ? TrapDirection::Up : TrapDirection::Left;
    const std::optional<TrapCell> first =
        FindAlongLine(across, target.column, target.row, TrapPieceKind::Crystals, kTrapEdgeOnly);
    const std::optional<TrapCell> second =
        FindAlongLine(OppositeDirection(across), target.column, target.row, TrapPieceKind::Crystals, kTrapEdgeOnly);
    if (!first || !second)
        return false;
    const TrapPiece& a = mStage.Cell(first->column, first->row);
    const TrapPiece& b = mStage.Cell(second->column, second->row);
    const int span = std::abs(first->column - second->column) + std::abs(first->row - second->row);
    // Two crystals around the cell may belong to different pairs, so their distances must match
    // the gap and each other. Rows 1 and 5 give a span of 4 and need distances 4 and -4.
    return std::abs(a.distance) == span && a.vertical == b.vertical && a.distance == -b.distance;
}

// Tells whether a figure may go to a cell without breaking the limits stored with it. The limits
// are read at the from cell and the lines on the board as it stands, so the call belongs before
// the move.
bool TrapBoard::KeepsConstraints(TrapCell from, TrapCell to) const
{
    if (!IsOnBoard(from) || !IsOnBoard(to))
        return false;
    const TrapPiece& figure = mStage.Cell(from.column, from.row);
    const auto sameCell = [](const TrapPosition& p, TrapCell c) {
        return static_cast<int>(p.column) == c.column && static_cast<int>(p.row) == c.row;
    };
    for (const TrapPosition& banned : figure.bannedPlaces) {
        if (sameCell(banned, to))
            return false;
    }
    static const TrapDirection kAll[] = {TrapDirection::Up, TrapDirection::Down, TrapDirection::Left,
                                         TrapDirection::Right};
    if (figure.blocksAnyFire || !figure.blockFire.empty()) {
        for (const TrapDirection direction : kAll) {
            const std::optional<TrapCell> statue =
                FindAlongLine(direction, to.column, to.row, TrapPieceKind::FigureFire, TrapPieceKind::FigureWithRock);
            if (!statue)
                continue;
            // With blocksAnyFire each statue in view counts; otherwise only those whose cells are
            // in blockFire do.
            bool listed = figure.blocksAnyFire;
            for (const TrapPosition& cell : figure.blockFire)
                listed = listed || sameCell(cell, *statue);
            if (!listed)
                continue;
            // A statue without fire, or one that burns at the cell, spoils the plan.
            const TrapFireEmitter* emitter = FindEmitter(statue->column, statue->row);
            if (emitter == nullptr || emitter->direction == OppositeDirection(direction))
                return false;
        }
    }
    const bool horizontal = from.column != to.column;
    // A figure carrying the destroyed mark may not end between the two crystals of a pair.
    if (figure.destroyed && InsideCrystalPair(to, horizontal))
        return false;
    if (!figure.notMovable)
        return true;
    // A figure marked notMovable is accepted wherever a statue's fire points at the cell or a
    // crystal pair encloses it.
    for (const TrapDirection direction : kAll) {
        const std::optional<TrapCell> statue =
            FindAlongLine(direction, to.column, to.row, TrapPieceKind::FigureFire, TrapPieceKind::FigureWithRock);
        if (!statue)
            continue;
        const TrapFireEmitter* emitter = FindEmitter(statue->column, statue->row);
        if (emitter != nullptr && emitter->direction == OppositeDirection(direction))
            return true;
    }
    if (InsideCrystalPair(to, horizontal))
        return true;
    // Without fire or crystals there, such a figure may stand on inner cells only. On a board of
    // size 8, row or column 0 or 7 is refused.
    const int last = GetSize() - 1;
    return !(to.column == 0 || to.row == 0 || to.column == last || to.row == last);
}

} // namespace Brio
