#include "game/minigames/wheels/WheelsSolver.h"

#include "game/minigames/wheels/WheelsGame.h"

#include <algorithm>

namespace Brio {

namespace {

// One search at a time per thread: the hint runs to its end inside the click.
thread_local WheelsSearchParameters tParameters;

constexpr unsigned char kPositionMask = WheelsGame::kPositions - 1;

} // namespace

void WheelsSearchState::UseParameters(const WheelsSearchParameters& parameters)
{
    tParameters = parameters;
}

const WheelsSearchParameters& WheelsSearchState::Parameters()
{
    return tParameters;
}

void WheelsSearchState::Turn(int wheel)
{
    positions[wheel] = static_cast<unsigned char>((positions[wheel] + 1) & kPositionMask);
    const int linked = tParameters.links[wheel];
    positions[linked] = static_cast<unsigned char>((positions[linked] + 1) & kPositionMask);
}

float WheelsSearchState::GoalDistanceEstimate(const WheelsSearchState& goal) const
{
    int sum = 0;
    for (int k = 0; k < tParameters.wheelCount; ++k)
        sum += (goal.positions[k] - positions[k]) & kPositionMask;
    return static_cast<float>(sum);
}

bool WheelsSearchState::IsGoal(WheelsSearchState& goal) const
{
    if (!IsSameState(goal))
        return false;
    goal.move = move;
    return true;
}

bool WheelsSearchState::GetSuccessors(AStarSearch<WheelsSearchState>& search, const WheelsSearchState*) const
{
    for (int m = 0; m < tParameters.wheelCount; ++m) {
        WheelsSearchState next = *this;
        next.move = static_cast<unsigned char>(m);
        next.Turn(m);
        search.AddSuccessor(next);
    }
    return true;
}

bool WheelsSearchState::IsSameState(const WheelsSearchState& other) const
{
    return std::equal(positions, positions + tParameters.wheelCount, other.positions);
}

std::uint16_t WheelsSearchState::SearchKey() const
{
    unsigned key = 0;
    for (int k = 0; k < tParameters.wheelCount; ++k)
        key |= static_cast<unsigned>(positions[k]) << (2 * k);
    return static_cast<std::uint16_t>(key);
}

int WheelsSearchPoolSize(int wheelCount)
{
    return (1 << (2 * std::clamp(wheelCount, 0, WheelsSearchParameters::kMostWheels))) + 2;
}

WheelsSolution SolveWheels(const WheelsSearchParameters& parameters, const std::vector<int>& positions)
{
    WheelsSolution solution;
    const int count = parameters.wheelCount;
    if (count > WheelsSearchParameters::kMostWheels || static_cast<int>(positions.size()) < count ||
        parameters.target >= WheelsGame::kPositions)
        return solution;
    WheelsSearchState start{};
    WheelsSearchState goal{};
    for (int k = 0; k < count; ++k) {
        const int position = positions[static_cast<std::size_t>(k)];
        if (position < 0 || position >= WheelsGame::kPositions || parameters.links[k] >= count)
            return solution;
        start.positions[k] = static_cast<unsigned char>(position);
        goal.positions[k] = parameters.target;
    }
    WheelsSearchState::UseParameters(parameters);
    const AStarOutcome<WheelsSearchState> outcome = RunAStarSearch(start, goal, WheelsSearchPoolSize(count));
    solution.code = outcome.code;
    solution.steps = outcome.steps;
    solution.peakNodes = outcome.peakNodes;
    for (const WheelsSearchState& state : outcome.solution)
        solution.turns.push_back(state.move);
    return solution;
}

int WheelsHintArrowCount(int turns)
{
    if (turns <= 0)
        return 0;
    if (turns <= 2)
        return 1;
    if (turns == 3)
        return 2;
    if (turns <= 5)
        return 3;
    return 4;
}

WheelsHint WheelsHintOf(const WheelsSolution& solution)
{
    WheelsHint hint;
    hint.code = solution.code;
    hint.steps = solution.steps;
    hint.turns = solution.turns;
    const int shown = WheelsHintArrowCount(static_cast<int>(solution.turns.size()));
    for (int i = 0; i < shown; ++i) {
        WheelsHintArrow arrow;
        arrow.wheel = solution.turns[static_cast<std::size_t>(i)] + 1;
        arrow.order = i + 1;
        arrow.radius = 13.0f * static_cast<float>(arrow.order) + 13.0f;
        arrow.delay = static_cast<float>(i);
        hint.arrows.push_back(arrow);
    }
    hint.shown = shown > 0;
    return hint;
}

WheelsHint WheelsGame::SearchHint() const
{
    // A won game has more wheels in play than it has scrambled.
    if (IsWon() || mWheelCount > kMostWheels || static_cast<int>(mPositions.size()) < mWheelCount ||
        static_cast<int>(mLinks.size()) < mWheelCount)
        return WheelsHint{};
    WheelsSearchParameters parameters;
    parameters.wheelCount = static_cast<unsigned char>(mWheelCount);
    parameters.target = static_cast<unsigned char>(mTarget);
    for (int k = 0; k < mWheelCount; ++k)
        parameters.links[k] = static_cast<unsigned char>(mLinks[static_cast<std::size_t>(k)]);
    return WheelsHintOf(SolveWheels(parameters, mPositions));
}

} // namespace Brio
