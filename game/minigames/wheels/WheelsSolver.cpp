#include "game/minigames/wheels/WheelsSolver.h"

#include "game/minigames/wheels/WheelsGame.h"

#include <algorithm>
#include <cstring>

namespace Brio {

namespace {

// One search at a time per thread: the hint runs to its end inside the click.
thread_local WheelsSearchParameters tParameters;
// What each wheel's forward turn adds to the positions word: 1 to its byte and to its linked
// wheel's (2 to a wheel linked to itself).
thread_local std::uint64_t tTurnAdds[WheelsSearchParameters::kMostWheels];
// The bytes of the wheels in play, all ones.
thread_local std::uint64_t tInPlay;

constexpr unsigned char kPositionMask = WheelsGame::kPositions - 1;

// The operations below read the positions eight at a time: byte k + 1 of the state's word is
// wheel k's position.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the state's bytes are read as one word");
constexpr std::uint64_t kEachByte = 0x0101010101010101ull;

constexpr std::uint64_t kLowBits = 3 * kEachByte;

// The positions, byte k holding wheel k's.
std::uint64_t PositionsWord(const WheelsSearchState& state)
{
    std::uint64_t word = 0;
    std::memcpy(&word, &state, sizeof state);
    return word >> 8;
}

// The bytes of the wheels in play.
std::uint64_t InPlay()
{
    return tInPlay;
}

} // namespace

void WheelsSearchState::UseParameters(const WheelsSearchParameters& parameters)
{
    tParameters = parameters;
    tInPlay = (std::uint64_t{1} << (8 * std::min<int>(parameters.wheelCount, WheelsSearchParameters::kMostWheels))) - 1;
    for (int m = 0; m < WheelsSearchParameters::kMostWheels; ++m)
        tTurnAdds[m] = (std::uint64_t{1} << (8 * m)) + (std::uint64_t{1} << (8 * (parameters.links[m] % WheelsSearchParameters::kMostWheels)));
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
    // Byte by byte, the goal's two low bits plus 4 less the position's stays within its byte,
    // and its two low bits are the quarter turns. The bytes' sum (at most 21) gathers in the
    // top byte.
    const std::uint64_t own = PositionsWord(*this) & kLowBits;
    const std::uint64_t target = PositionsWord(goal) & kLowBits;
    const std::uint64_t turns = ((target | 4 * kEachByte) - own) & kLowBits & InPlay();
    return static_cast<float>((turns * kEachByte) >> 56);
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
    // Turn(m) on the whole word: the positions in play are below 4, so adding to a byte never
    // carries into the next, and clearing all but the two low bits of each byte in play wraps
    // them as Turn does. Positions out of play are left as they are.
    const std::uint64_t positions = PositionsWord(*this);
    const std::uint64_t keep = ~(0xFC * kEachByte & InPlay());
    const int count = tParameters.wheelCount;
    for (int m = 0; m < count; ++m) {
        const std::uint64_t word = ((positions + tTurnAdds[m]) & keep) << 8 | static_cast<std::uint64_t>(m);
        WheelsSearchState next;
        std::memcpy(&next, &word, sizeof next);
        search.AddSuccessor(next);
    }
    return true;
}

bool WheelsSearchState::IsSameState(const WheelsSearchState& other) const
{
    return ((PositionsWord(*this) ^ PositionsWord(other)) & InPlay()) == 0;
}

std::uint16_t WheelsSearchState::SearchKey() const
{
    // The two low bits of each byte in play, gathered: pairs of bytes, then of pairs, then the
    // two halves.
    std::uint64_t key = PositionsWord(*this) & kLowBits & InPlay();
    key = (key | key >> 6) & 0x000F000F000F000Full;
    key = (key | key >> 12) & 0x000000FF000000FFull;
    key = (key | key >> 24) & 0xFFFFull;
    return static_cast<std::uint16_t>(key);
}

std::size_t WheelsSearchState::SearchKeyCount()
{
    return std::size_t{1} << (2 * std::min<int>(tParameters.wheelCount, WheelsSearchParameters::kMostWheels));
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
    solution.turns.reserve(outcome.solution.size());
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
