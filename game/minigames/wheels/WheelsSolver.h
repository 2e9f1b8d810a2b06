#pragma once
// The wheels hint: an A* search over 8-byte states for forward turns that bring every wheel in
// play to the target, of which the screen shows the first one to four as arrows circling the
// wheels to turn, one a second.

#include "game/minigames/common/AStarSearch.h"

#include <cstdint>
#include <vector>

namespace Brio {

class WheelsGame;

// What every state of a search shares, set for the thread's search while it runs.
struct WheelsSearchParameters {
    static constexpr int kMostWheels = 7;
    unsigned char wheelCount = 0; // wheels in play, at most kMostWheels
    unsigned char target = 0;     // 0 to 3
    // Entry k: the wheel (from 0) that turns with wheel k.
    unsigned char links[kMostWheels] = {};
};

// One board of the search: the wheel whose forward turn made it from its parent's board (0 in
// the start and the goal), then the positions of wheels 1 to 7. Only the first wheelCount
// positions are read.
struct WheelsSearchState {
    unsigned char move;
    unsigned char positions[WheelsSearchParameters::kMostWheels];

    // The parameters of the searches run on this thread from now on (the solver sets them).
    static void UseParameters(const WheelsSearchParameters& parameters);
    static const WheelsSearchParameters& Parameters();

    // Wheel m (from 0) and its linked wheel a quarter turn forward, one after the other.
    void Turn(int wheel);

    // The operations of AStarSearch. The estimate sums the forward quarter turns each wheel
    // still needs: as a turn moves two wheels it may overestimate, so a solution is valid but
    // not always the shortest.
    float GoalDistanceEstimate(const WheelsSearchState& goal) const;
    // The goal node then takes this board's move.
    bool IsGoal(WheelsSearchState& goal) const;
    // Each wheel turned in turn, from the first; a successor the pool cannot hold is left out.
    bool GetSuccessors(AStarSearch<WheelsSearchState>& search, const WheelsSearchState* parent) const;
    float GetCost(const WheelsSearchState&) const { return 1.0f; }
    bool IsSameState(const WheelsSearchState& other) const;
    // The positions in play, two bits each from the low end; below 4 to the power of the
    // wheels in play.
    std::uint16_t SearchKey() const;
    static std::size_t SearchKeyCount();
};

static_assert(sizeof(WheelsSearchState) == 8, "the search state is the move and seven positions");

// The nodes a search over that many wheels is given: the whole state space and the goal node
// beside the start, so a solvable board always gets its hint.
int WheelsSearchPoolSize(int wheelCount);

struct WheelsSolution {
    // The search's end code (0 when the board could not be searched: more than seven wheels,
    // a position, link or target out of range), its expansions and the most nodes it held.
    int code = 0;
    int steps = 0;
    int peakNodes = 0;
    // The wheels (from 0) to turn forward, in order; empty when the board is solved or no
    // solution was found.
    std::vector<int> turns;
};

// Searches forward turns of the first wheelCount wheels from the positions (one per wheel)
// with the parameters' links and target.
WheelsSolution SolveWheels(const WheelsSearchParameters& parameters, const std::vector<int>& positions);

// The number of turns a hint shows for a solution of that many turns.
int WheelsHintArrowCount(int turns);

// One arrow of a hint: an effect circling the wheel's clip.
struct WheelsHintArrow {
    int wheel = 0;        // from 1, the arm's number
    int order = 0;        // from 1
    float radius = 0.0f;  // 13 x order + 13 pixels
    float delay = 0.0f;   // seconds after the request: order - 1
};

// How each arrow's effect circles.
constexpr float kWheelsHintArrowSpeed = 200.0f;
constexpr float kWheelsHintArrowTurns = 3.0f;

struct WheelsHint {
    // True when arrows are shown; false for a solved board, a board without a solution, and a
    // game that is won.
    bool shown = false;
    int code = 0;
    int steps = 0;
    std::vector<int> turns;
    std::vector<WheelsHintArrow> arrows;
};

// The hint of a solution: its first one to four turns as arrows.
WheelsHint WheelsHintOf(const WheelsSolution& solution);

} // namespace Brio
