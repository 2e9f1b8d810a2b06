#pragma once
// The labyrinth's route search: a best-first search of the A* family on a level's half-cell
// grid, made for that grid only. It walks the character back to its start and shows the way to
// the goal. A step costs 32, a change of direction 64 more, so of two routes of one length the
// one with fewer turns wins; the estimate is twice the Manhattan distance. Each half-cell has one
// node per search, so under the turn penalty a route is valid but not always the shortest.
// Main thread only.

#include <memory>
#include <vector>

namespace Brio {

class cLabLevel;

// A route's corner points: point 0 is the start, the last the goal, every other one a half-cell
// where the route turns. A point is its half-cell's centre in search units: (column x 16 + 8,
// row x 16 + 8); (x / 16, y / 16) is the half-cell.
class cFinalPath {
public:
    struct Point {
        int x = 0;
        int y = 0;
    };

    explicit cFinalPath(std::vector<Point> points) : mPoints(std::move(points)) {}

    int GetCount() const { return static_cast<int>(mPoints.size()); }
    const Point& GetPoint(int k) const { return mPoints[static_cast<std::size_t>(k)]; }
    const std::vector<Point>& GetPoints() const { return mPoints; }

private:
    std::vector<Point> mPoints;
};

class cLabPathSearch {
public:
    static constexpr int kPoolSize = 16384;
    // The node table and the visit stamps cover 128 x 128 half-cells: levels of 64 x 64 cells.
    static constexpr int kTableSide = 128;
    // Positions are scaled by this for distances.
    static constexpr int kUnit = 16;
    static constexpr int kStepCost = 2 * kUnit;
    static constexpr int kTurnCost = 4 * kUnit;

    // One visited half-cell. The direction is how it was reached from its parent: 6 column - 1,
    // 0 row + 1, 2 column + 1, 4 row - 1; 8 for the start. A node is cleared when the pool hands
    // it out, so the pool is never cleared as a whole.
    struct Node {
        Node* parent;
        int column;
        int row;
        int g;
        int f;
        unsigned char direction;
        unsigned char open;
        unsigned char closed;
    };
    static constexpr unsigned char kStartDirection = 8;

    // Allocates the pool and the open list. Nothing is cleared: a node is cleared when it is
    // handed out, and a node-table entry is read only when its half-cell's visit stamp is the
    // current one, that is after this search wrote it.
    cLabPathSearch();
    ~cLabPathSearch();
    cLabPathSearch(const cLabPathSearch&) = delete;
    cLabPathSearch& operator=(const cLabPathSearch&) = delete;

    // Forgets the last search's nodes and moves on to the next visit stamp.
    void Reset();
    // The number of expansions after which a search gives up; negative for none (the default).
    void SetStepLimit(int limit) { mStepLimit = limit; }
    // Searches the level's grid from (sc, sr) to (gc, gr); false when the start lies outside the
    // grid, the goal cannot be reached, the open list runs dry or the step limit is reached.
    bool Search(const cLabLevel& level, int sc, int sr, int gc, int gr);
    // The smoothed route of the last successful search; empty without one.
    std::shared_ptr<cFinalPath> BuildPath();

    // Expansions of the last search.
    int GetSteps() const { return mSteps; }

private:
    int Estimate(int x, int y) const;
    // A cleared node from the pool; null when the pool is used up.
    Node* TakeNode();
    // The node of a half-cell in this search, taken from the pool on its first visit; null when
    // the pool is used up.
    Node* NodeAt(int column, int row);
    void Expand(Node& node);
    void TryNeighbour(int column, int row, unsigned char direction);
    // Drops the route's nodes that go on in the direction of the next one kept towards the goal,
    // leaving the start, the corners and the goal.
    void Smooth();
    // Places the node in the open list after the last node whose f is at least its own.
    void InsertOpen(Node* node);
    void RemoveOpen(Node* node);
    Node* BestOpen() const { return mOpenCount > 0 ? mOpen[mOpenCount - 1] : nullptr; }

    const unsigned char* mWalls = nullptr; // the level's wall bytes, row after row
    int mColumns = 0;                      // half-cells
    int mRows = 0;

    std::unique_ptr<Node*[]> mOpen;        // sorted by falling f: the best node is the last
    int mOpenCount = 0;
    std::unique_ptr<Node[]> mPool;
    int mNextFree = 0;
    Node* mTable[kTableSide * kTableSide]; // valid where the visit stamp is the current one

    int mStartX = 0;
    int mStartY = 0;
    int mGoalX = 0;
    int mGoalY = 0;
    int mGoalColumn = 0;
    int mGoalRow = 0;
    int mSteps = 0;
    int mStepLimit = -1;
    Node* mCurrent = nullptr;
    Node* mFinal = nullptr;
    bool mFound = false;
    int mRouteLength = 0;
    Node* mRouteHead = nullptr;
};

} // namespace Brio
