#pragma once
// A plain breadth-first search over the wheels hint's boards and forward turns, the oracle the
// hint is held to (the benchmarks use it too), and the replay of a solution's turns.

#include "game/minigames/wheels/WheelsSolver.h"

#include <cstddef>
#include <vector>

namespace BrioTest {

struct WheelsBreadthFirstResult {
    int turns = -1;     // the fewest forward turns to the target; -1 when none
    int expansions = 0; // boards whose turns were tried
    int seen = 0;       // boards reached
};

// The positions as one number, two bits per wheel from the low end.
inline int WheelsBoardIndex(const std::vector<int>& positions)
{
    int index = 0;
    for (std::size_t k = positions.size(); k-- > 0;)
        index = index * 4 + positions[k];
    return index;
}

// Breadth-first over every board of the first wheelCount wheels, with a table of the boards seen.
inline WheelsBreadthFirstResult SolveWheelsBreadthFirst(const Brio::WheelsSearchParameters& parameters,
                                                        const std::vector<int>& positions)
{
    WheelsBreadthFirstResult result;
    const int count = parameters.wheelCount;
    const std::vector<int> start(positions.begin(), positions.begin() + count);
    const int goal = WheelsBoardIndex(std::vector<int>(static_cast<std::size_t>(count), parameters.target));
    const int first = WheelsBoardIndex(start);
    if (first == goal) {
        result.turns = 0;
        return result;
    }
    // A turn adds 1 to the wheel's two bits and its linked wheel's, each within its bits.
    const auto turn = [](int board, int wheel) {
        const int shift = 2 * wheel;
        return (board & ~(3 << shift)) | ((((board >> shift) & 3) + 1) & 3) << shift;
    };
    std::vector<bool> seen(std::size_t{1} << (2 * count));
    seen[static_cast<std::size_t>(first)] = true;
    result.seen = 1;
    std::vector<int> frontier{first};
    std::vector<int> next;
    for (int depth = 1; !frontier.empty(); ++depth) {
        for (const int board : frontier) {
            ++result.expansions;
            for (int m = 0; m < count; ++m) {
                const int successor = turn(turn(board, m), parameters.links[m]);
                if (seen[static_cast<std::size_t>(successor)])
                    continue;
                if (successor == goal) {
                    result.turns = depth;
                    return result;
                }
                seen[static_cast<std::size_t>(successor)] = true;
                ++result.seen;
                next.push_back(successor);
            }
        }
        frontier.swap(next);
        next.clear();
    }
    return result;
}

// The positions after the forward turns.
inline std::vector<int> ReplayWheelTurns(const Brio::WheelsSearchParameters& parameters, std::vector<int> positions,
                                         const std::vector<int>& turns)
{
    for (const int m : turns) {
        positions[static_cast<std::size_t>(m)] = (positions[static_cast<std::size_t>(m)] + 1) % 4;
        const std::size_t linked = parameters.links[m];
        positions[linked] = (positions[linked] + 1) % 4;
    }
    return positions;
}

} // namespace BrioTest
