/*
 * Holds the wheel minigame's model: positions and links, indexed by wheel, change under turns,
 * scrambles and stage changes. SetUp replays the saved stages, then links and scrambles; after
 * that TurnWheel moves the board and IsSolved tests it. A solved stage needs NextStage before
 * AdvanceStage, because the scramble in AdvanceStage starts from the new target. The free
 * functions at the end compute colours, the progress key and angles from their arguments alone.
 */
#include "game/minigames/wheels/WheelsGame.h"

#include "game/minigames/common/MinigameRandom.h"
#include "game/minigames/common/MinigameTuning.h"

#include <algorithm>
#include <cmath>

namespace Brio {

namespace {

// The remainder of a negative number is negative in C++, so a backward turn from 0 gives -1, then
// -1 + 4 = 3. The second remainder brings positive input back: 5 gives 1, then 5, then 1.
int Wrap(int position)
{
    return ((position % WheelsGame::kPositions) + WheelsGame::kPositions) % WheelsGame::kPositions;
}

} // namespace

bool ReadWheelsTuning(const std::function<std::string(const std::string&)>& variable, WheelsTuning& tuning,
                      std::string& error)
{
    // Values collect in a local copy, and the && chain stops at the first failure, so no later
    // check overwrites the error.
    WheelsTuning read;
    // A time reaches a speed (degrees over it) and the steps of a whirl: from a few frames to a
    // minute.
    const auto time = [&variable, &error](const char* name, float& value) {
        return ReadTuningValue(variable, name, value, error) &&
               CheckTuningRange(value, kWheelsShortestTime, kWheelsLongestTime, name, "seconds", error);
    };
    const bool ok =
        ReadTuningValue(variable, "MaxWheels", read.maxWheels, error) &&
        CheckTuningRange(read.maxWheels, WheelsGame::kFirstWheelCount, WheelsGame::kMostWheels, "MaxWheels", "",
                         error) &&
        time("WheelsRotationTime", read.wheelsRotationTime) && time("NextStageTime", read.nextStageTime) &&
        ReadTuningValue(variable, "Complexity", read.complexity, error) &&
        CheckTuningRange(read.complexity, 1, kWheelsMaxComplexity, "Complexity", "", error) &&
        time("ResetTime", read.resetTime);
    if (ok)
        tuning = read;
    return ok;
}

WheelsGame::WheelsGame(int savedWheelCount) : mSavedWheelCount(savedWheelCount) {}

void WheelsGame::SetTuning(int maxWheels, int complexity)
{
    mMaxWheels = std::clamp(maxWheels, kFirstWheelCount, kMostWheels);
    mComplexity = std::clamp(complexity, 1, kWheelsMaxComplexity);
}

bool WheelsGame::SetUp(int maxWheels, int complexity)
{
    SetTuning(maxWheels, complexity);
    // Must precede StagesToResume, which counts from the current wheel count. A saved 6 gives two
    // replays, ending with six wheels and target 3.
    ResetStages();
    // A count saved after the last stage wins at the first replay past the maximum.
    for (int stage = StagesToResume(); stage > 0; --stage) {
        NextStage();
        if (!AdvanceStage(true))
            return false;
    }
    BuildLinks();
    Scramble(mComplexity);
    return true;
}

void WheelsGame::ResetStages()
{
    mWheelCount = kFirstWheelCount;
    mTarget = kFirstTarget;
}

void WheelsGame::BuildLinks()
{
    // Three wheels or more always have such an arrangement; the count is never below four.
    const int count = mWheelCount;
    mLinks.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        mLinks[static_cast<std::size_t>(i)] = i;
    // Rejects self-links and mutual pairs: for four wheels 1, 2, 3, 0 passes, while 1, 0, 3, 2
    // fails.
    const auto valid = [this, count] {
        for (int i = 0; i < count; ++i) {
            const int link = mLinks[static_cast<std::size_t>(i)];
            if (link == i || mLinks[static_cast<std::size_t>(link)] == i)
                return false;
        }
        return true;
    };
    do {
        // Each pass shuffles the last arrangement further. i + 1 never exceeds one draw's range.
        for (int i = 1; i < count; ++i)
            std::swap(mLinks[static_cast<std::size_t>(i)], mLinks[static_cast<std::size_t>(MinigameRand() % (i + 1))]);
    } while (!valid());
}

WheelsTurn WheelsGame::TurnWheel(bool forward, int wheel)
{
    WheelsTurn turn;
    // Positions and links can be shorter than the wheel count, as after a win, so both sizes bound
    // the index.
    const auto count = static_cast<int>(std::min(mPositions.size(), mLinks.size()));
    if (wheel < 0 || wheel >= std::min(count, mWheelCount))
        return turn;
    const int linked = mLinks[static_cast<std::size_t>(wheel)];
    if (linked < 0 || linked >= count)
        return turn;
    turn.turned = true;
    turn.wheel = wheel;
    turn.linked = linked;
    turn.step = forward ? 1 : -1;
    int& first = mPositions[static_cast<std::size_t>(wheel)];
    first = Wrap(first + turn.step);
    int& second = mPositions[static_cast<std::size_t>(linked)];
    second = Wrap(second + turn.step);
    return turn;
}

void WheelsGame::Scramble(int turns)
{
    // Without links for every wheel in play no turn would move the board off the target.
    if (static_cast<int>(mLinks.size()) < mWheelCount)
        BuildLinks();
    // Zero turns would leave the board solved and the loop below endless.
    turns = std::max(turns, 1);
    mPositions.assign(static_cast<std::size_t>(mWheelCount), mTarget);
    // A round can cancel itself, as four turns of one wheel do; the next round then starts from
    // the target again.
    do {
        for (int n = 0; n < turns; ++n)
            TurnWheel(false, MinigameRand() % mWheelCount);
    } while (IsSolved());
}

bool WheelsGame::IsSolved() const
{
    if (static_cast<int>(mPositions.size()) < mWheelCount)
        return false;
    return std::all_of(mPositions.begin(), mPositions.begin() + mWheelCount,
                       [this](int position) { return position == mTarget; });
}

int WheelsGame::NextStage()
{
    const int solved = mTarget;
    mTarget = (mTarget + 1) % kPositions;
    return solved;
}

bool WheelsGame::AdvanceStage(bool instant)
{
    ++mWheelCount;
    // Stored before the win check, so with a maximum of 7 the saved count becomes 8 and the next
    // set-up wins again.
    mSavedWheelCount = mWheelCount;
    if (IsWon())
        return false;
    // A replayed stage skips this work because SetUp links and scrambles once after its loop.
    if (!instant) {
        BuildLinks();
        Scramble(mComplexity);
    }
    return true;
}

std::uint32_t WheelsGame::GetTargetColor() const
{
    return WheelsTargetColor(mTarget);
}

std::uint32_t WheelsTargetColor(int target)
{
    static constexpr std::uint32_t kColors[WheelsGame::kPositions] = {0xFFFCD25A, 0xFFDC00EF, 0xFF21FAF2, 0xFF8AE106};
    return kColors[Wrap(target)];
}

std::string WheelsProgressKey(const std::string& locationName)
{
    return locationName + "TMinigameWheels2D" + "_LAST_WHEELS_NR";
}

float WheelAngle(int position)
{
    // The half step puts positions on the diagonals: 0 is 45 degrees, 3 is 315.
    return (static_cast<float>(position) + 0.5f) * 90.0f;
}

float WheelsArmAngle(int arm, int count)
{
    // Each arm sits in the middle of its equal sector: of four, arm 1 is at 45 and arm 4 at 315.
    return 360.0f / static_cast<float>(std::max(count, 1)) * (static_cast<float>(arm) - 0.5f);
}

float WheelsNewArmAngle(int count)
{
    // Equals the last arm's angle for the same count: 324 degrees for five.
    return 360.0f - 180.0f / static_cast<float>(std::max(count, 1));
}

float WheelsSpreadTurn(int arm, int count, float rotation)
{
    // Going from four arms to five, arm 2 moves from 135 to 108 degrees, a turn of -27.
    return -std::fabs(WheelsArmAngle(arm, count) - rotation);
}

float WheelTurnToPosition(int position, float rotation)
{
    // Position 0 from rotation 315 gives -270, corrected to 90. Differences of exactly 180, or of
    // 360 and more, stay as they are.
    float delta = WheelAngle(position) - rotation;
    if (delta > 180.0f && delta < 360.0f)
        delta -= 360.0f;
    else if (delta < -180.0f && delta > -360.0f)
        delta += 360.0f;
    return delta;
}

} // namespace Brio
