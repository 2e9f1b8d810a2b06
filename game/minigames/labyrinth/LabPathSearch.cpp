#include "game/minigames/labyrinth/LabPathSearch.h"

#include "game/minigames/labyrinth/LabLevel.h"

#include <cstdlib>
#include <cstring>

namespace Brio {

namespace {

// Which search last visited each half-cell: a node-table entry counts only when its stamp is
// the current one, so neither the table nor the stamps are cleared for a search. Shared by every
// search (each takes the next stamp); the stamps are cleared when the current one wraps, so a
// stamp is never met again from an earlier search.
unsigned char gVisitStamps[cLabPathSearch::kTableSide * cLabPathSearch::kTableSide];
unsigned char gVisitStamp = 1;
constexpr unsigned char kLastVisitStamp = 255;

// Neighbours in the order they are tried, with the direction that reaches each.
struct NeighbourStep {
    int dc;
    int dr;
    unsigned char direction;
};
constexpr NeighbourStep kNeighbourSteps[4] = {{-1, 0, 6}, {0, 1, 0}, {1, 0, 2}, {0, -1, 4}};

} // namespace

cLabPathSearch::cLabPathSearch() : mOpen(new Node*[kPoolSize]), mPool(new Node[kPoolSize]) {}

cLabPathSearch::~cLabPathSearch() = default;

void cLabPathSearch::Reset()
{
    if (gVisitStamp == kLastVisitStamp) {
        std::memset(gVisitStamps, 0, sizeof gVisitStamps);
        gVisitStamp = 1;
    } else {
        ++gVisitStamp;
    }
    mNextFree = 0;
    mOpenCount = 0;
    mStartX = mStartY = mGoalX = mGoalY = 0;
    mGoalColumn = mGoalRow = 0;
    mCurrent = nullptr;
    mFinal = nullptr;
    mFound = false;
    mRouteLength = 0;
    mRouteHead = nullptr;
}

int cLabPathSearch::Estimate(int x, int y) const
{
    return 2 * (std::abs(x - mGoalX) + std::abs(y - mGoalY));
}

cLabPathSearch::Node* cLabPathSearch::TakeNode()
{
    if (mNextFree >= kPoolSize)
        return nullptr;
    Node* node = &mPool[mNextFree++];
    *node = Node();
    return node;
}

cLabPathSearch::Node* cLabPathSearch::NodeAt(int column, int row)
{
    const int index = row * kTableSide + column;
    if (gVisitStamps[index] == gVisitStamp)
        return mTable[index];
    gVisitStamps[index] = gVisitStamp;
    mTable[index] = TakeNode();
    return mTable[index];
}

bool cLabPathSearch::Search(const cLabLevel& level, int sc, int sr, int gc, int gr)
{
    mFinal = nullptr;
    mFound = false;
    mSteps = 0;
    mColumns = level.GetColumns();
    mRows = level.GetRows();
    if (sc < 0 || sr < 0 || sc >= mColumns || sr >= mRows || mColumns > kTableSide || mRows > kTableSide)
        return false;
    Reset();
    // A goal outside the grid is never reached; the search would only spend its steps.
    if (gc < 0 || gr < 0 || gc >= mColumns || gr >= mRows)
        return false;
    mWalls = level.GetWalls();
    mStartX = sc * kUnit;
    mStartY = sr * kUnit;
    mGoalX = gc * kUnit;
    mGoalY = gr * kUnit;
    mGoalColumn = gc;
    mGoalRow = gr;

    // The start takes a pool node outside the node table.
    Node* start = TakeNode();
    start->column = sc;
    start->row = sr;
    start->g = 0;
    start->direction = kStartDirection;
    start->f = Estimate(mStartX, mStartY);
    start->open = 1;
    InsertOpen(start);
    mCurrent = BestOpen();

    for (;;) {
        if (mCurrent->column == mGoalColumn && mCurrent->row == mGoalRow) {
            mFinal = mCurrent;
            mFound = true;
            return true;
        }
        --mOpenCount; // the current node is the last entry
        mCurrent->open = 0;
        mCurrent->closed = 1;
        Expand(*mCurrent);
        mCurrent = BestOpen();
        ++mSteps;
        if (!mCurrent)
            return false;
        if (mStepLimit >= 0 && mSteps >= mStepLimit)
            return false;
    }
}

void cLabPathSearch::Expand(Node& node)
{
    for (const NeighbourStep& step : kNeighbourSteps)
        TryNeighbour(node.column + step.dc, node.row + step.dr, step.direction);
}

void cLabPathSearch::TryNeighbour(int column, int row, unsigned char direction)
{
    if (column < 0 || row < 0 || column >= mColumns || row >= mRows || mWalls[row * mColumns + column] != 0)
        return;
    const Node* parent = mCurrent->parent;
    if (parent && parent->column == column && parent->row == row)
        return;
    const int g = mCurrent->g + kStepCost + (direction != mCurrent->direction ? kTurnCost : 0);
    const int f = g + Estimate(column * kUnit, row * kUnit);
    Node* node = NodeAt(column, row);
    if (!node)
        return;
    if ((node->open || node->closed) && f > node->f)
        return;
    node->parent = mCurrent;
    node->g = g;
    node->f = f;
    node->column = column;
    node->row = row;
    node->direction = direction;
    if (node->open) {
        RemoveOpen(node);
    } else {
        // A closed node is opened again and keeps its closed flag.
        node->open = 1;
    }
    InsertOpen(node);
}

void cLabPathSearch::InsertOpen(Node* node)
{
    int at = mOpenCount;
    for (; at > 0 && mOpen[at - 1]->f < node->f; --at)
        mOpen[at] = mOpen[at - 1];
    mOpen[at] = node;
    ++mOpenCount;
}

void cLabPathSearch::RemoveOpen(Node* node)
{
    int at = mOpenCount - 1;
    while (at >= 0 && mOpen[at] != node)
        --at;
    if (at < 0)
        return;
    for (--mOpenCount; at < mOpenCount; ++at)
        mOpen[at] = mOpen[at + 1];
}

void cLabPathSearch::Smooth()
{
    mRouteHead = mFinal;
    mRouteLength = 0;
    if (!mFinal)
        return;
    mRouteLength = 1;
    Node* kept = mFinal;
    for (Node* node = mFinal->parent; node; node = node->parent) {
        if (node->parent && node->direction == kept->direction)
            continue;
        kept->parent = node;
        kept = node;
        ++mRouteLength;
    }
}

std::shared_ptr<cFinalPath> cLabPathSearch::BuildPath()
{
    if (!mFinal)
        return nullptr;
    Smooth();
    std::vector<cFinalPath::Point> points(static_cast<std::size_t>(mRouteLength));
    int k = mRouteLength - 1;
    for (const Node* node = mRouteHead; node && k >= 0; node = node->parent, --k)
        points[static_cast<std::size_t>(k)] = {node->column * kUnit + kUnit / 2, node->row * kUnit + kUnit / 2};
    return std::make_shared<cFinalPath>(std::move(points));
}

} // namespace Brio
