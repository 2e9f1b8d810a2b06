/*
 * Builds a board of pipe pieces and traces the oil across it. Resize sets the shape and detaches
 * the two points, the attach calls place them, and Build makes the pieces, wires the neighbours
 * and links the points again; CheckFlow then wipes the paint and follows the oil from the start.
 * Cells hold raw pointers into the cell vector and to the two points, so after a Resize the board
 * needs a Build before a flow means anything. Ends are numbers 0 to 3 clockwise, which lets a turn
 * be an addition masked with 3.
 */
#include "game/minigames/pipes/PipeGrid.h"

#include "framework/core/Random.h"
#include "framework/scene/ImageRenderable.h"
#include "game/minigames/common/MinigameRandom.h"

#include <algorithm>

#include <boost/pointer_cast.hpp>

namespace Brio {

namespace {

// The tube image of a cell's turning clip.
void PaintTube(const sPipeCell& cell, const Color& color)
{
    // The two points have no clip, nor do cells built without a cell maker; the flow still runs
    // over them unpainted.
    if (!cell.clip)
        return;
    const ClipPtr tube = cell.clip->FindChild("tubeIm");
    if (!tube)
        return;
    if (const auto image = boost::dynamic_pointer_cast<TImageExRenderable>(tube->GetContent()))
        image->SetColor(color);
}

} // namespace

// --- sPipeCell ---------------------------------------------------------------------------------

bool sPipeCell::HasEnd(int direction) const
{
    const int d = direction & 3;
    return endA == d || endB == d;
}

void sPipeCell::Turn()
{
    endA = (endA + 1) & 3;
    endB = (endB + 1) & 3;
}

// One k moves both ends and the clip, so picture and ends keep agreeing: a corner (left 3, up 0)
// with k = 2 becomes right 1, down 2, and its clip turns by -180 degrees.
int sPipeCell::TurnRandomly()
{
    const int k = MinigameRand() % 4;
    endA = (endA + k) & 3;
    endB = (endB + k) & 3;
    if (clip)
        clip->RotateDegrees(-90.0f * static_cast<float>(k));
    return k;
}

sPipeCell* sPipeCell::NextCell()
{
    if (turning)
        return nullptr;
    // A point has both ends alike, so its one neighbour is looked at twice. At the end point that
    // neighbour is where the oil came from, so the run stops there.
    for (const int d : {endA, endB}) {
        sPipeCell* next = neighbours[d];
        if (next && next != cameFrom && next->HasEnd(Opposite(d)))
            return next;
    }
    return nullptr;
}

sPipeCell* sPipeCell::Flow()
{
    // Each cell has two ends and the oil never turns back, so the run is a path from the start:
    // it visits no cell twice.
    sPipeCell* cell = this;
    for (;;) {
        PaintTube(*cell, kPipeOilColor);
        sPipeCell* next = cell->NextCell();
        // NextCell tests only its own cell for turning, so the cell ahead is tested here and stays
        // unpainted.
        if (!next || next->turning)
            return cell;
        next->cameFrom = cell;
        cell = next;
    }
}

// --- sPipeGrid ---------------------------------------------------------------------------------

void sPipeGrid::Resize(int width, int height)
{
    mWidth = std::clamp(width, 0, kMaxSide);
    mHeight = std::clamp(height, 0, kMaxSide);
    const std::size_t count = static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight);
    mCells.assign(count, sPipeCell());
    mKinds.assign(count, kPipeRandom);
    mStart = sPipeCell();
    mEnd = sPipeCell();
    mStartPlace = mEndPlace = sPipePoint();
    mStartAttached = mEndAttached = false;
}

bool sPipeGrid::IsBorderPlace(const sPipePoint& place) const
{
    if (!IsInside(place.row, place.column))
        return false;
    // A corner cell has more than one such place: cell (0, 0) takes a point facing down or one
    // facing right.
    switch (place.direction) {
    case kPipeDown: // above the board
        return place.row == 0;
    case kPipeUp: // below it
        return place.row == mHeight - 1;
    case kPipeLeft: // right of it
        return place.column == mWidth - 1;
    case kPipeRight: // left of it
        return place.column == 0;
    default:
        return false;
    }
}

bool sPipeGrid::AttachStart(const sPipePoint& place)
{
    return Attach(mStart, mStartPlace, mStartAttached, place, mEndAttached, mEndPlace);
}

bool sPipeGrid::AttachEnd(const sPipePoint& place)
{
    return Attach(mEnd, mEndPlace, mEndAttached, place, mStartAttached, mStartPlace);
}

bool sPipeGrid::Attach(sPipeCell& point, sPipePoint& place, bool& attached, const sPipePoint& to,
                       bool otherAttached, const sPipePoint& otherPlace)
{
    if (!IsBorderPlace(to) || (otherAttached && otherPlace == to))
        return false;
    // A point that moves frees its old cell's slot first, or the old cell would still lead to it.
    if (attached) {
        sPipeCell& former = GetCell(place.row, place.column);
        if (former.neighbours[sPipeCell::Opposite(place.direction)] == &point)
            former.neighbours[sPipeCell::Opposite(place.direction)] = nullptr;
    }
    place = to;
    attached = true;
    Link(point, place);
    return true;
}

// For a point facing down (2) at row 0, the point's slot 2 holds the cell and the cell's slot 0
// holds the point.
void sPipeGrid::Link(sPipeCell& point, const sPipePoint& place)
{
    sPipeCell& cell = GetCell(place.row, place.column);
    point.clip.reset();
    point.endA = point.endB = place.direction;
    point.piece = kPipeRandom;
    point.turning = false;
    std::fill(std::begin(point.neighbours), std::end(point.neighbours), nullptr);
    point.neighbours[place.direction] = &cell;
    point.cameFrom = nullptr;
    cell.neighbours[sPipeCell::Opposite(place.direction)] = &point;
}

void sPipeGrid::Build(const CellMaker& makeClips)
{
    for (int row = 0; row < mHeight; ++row) {
        for (int column = 0; column < mWidth; ++column) {
            sPipeCell& cell = GetCell(row, column);
            // The draw stays in this local and mKinds keeps its 0, so each build draws such a cell
            // anew.
            int kind = GetKind(row, column);
            if (kind != kPipeCorner && kind != kPipeStraight)
                kind = (Rand() & 1) ? kPipeCorner : kPipeStraight;
            cell.piece = kind;
            cell.endA = kind == kPipeCorner ? kPipeLeft : kPipeDown;
            cell.endB = kPipeUp;
            cell.neighbours[kPipeUp] = row > 0 ? &GetCell(row - 1, column) : nullptr;
            cell.neighbours[kPipeRight] = column + 1 < mWidth ? &GetCell(row, column + 1) : nullptr;
            cell.neighbours[kPipeDown] = row + 1 < mHeight ? &GetCell(row + 1, column) : nullptr;
            cell.neighbours[kPipeLeft] = column > 0 ? &GetCell(row, column - 1) : nullptr;
            cell.turning = false;
            cell.cameFrom = nullptr;
            cell.clip.reset();
            if (makeClips)
                makeClips(cell, row, column);
            cell.TurnRandomly();
        }
    }
    // The loop has reset the outward slots of the border cells to null, so the points must be
    // linked after it.
    if (mStartAttached)
        Link(mStart, mStartPlace);
    if (mEndAttached)
        Link(mEnd, mEndPlace);
}

void sPipeGrid::ClearOil()
{
    for (const sPipeCell& cell : mCells)
        PaintTube(cell, kPipeEmptyColor);
}

sPipeCell* sPipeGrid::Flow()
{
    return mStart.Flow();
}

bool sPipeGrid::CheckFlow()
{
    ClearOil();
    return Flow() == &mEnd;
}

} // namespace Brio
