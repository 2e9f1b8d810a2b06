/*
 * Holds the state of a gem puzzle and decides its rules, without touching the screen, sounds or
 * bodies. Gem i belongs on entry i of the shuffled hole offsets, and the geometry calls take the
 * board's centre and the gems' rectangles from the caller, who must pass them in gem order. A
 * stage runs from StartStage, which may redraw the holes, through Land, which turns play on, to
 * WinStage or Reset, which turn it off. GetProgress and Restore carry the lasting part of the
 * state to and from a saved record.
 */
#include "game/locations/c/MemoBoardGame.h"

#include "game/minigames/common/MinigameRandom.h"

#include <algorithm>
#include <utility>

namespace Brio {

namespace {

// The C library's shuffle: for k = 1 to n - 1, entry k swaps with entry draw mod (k + 1).
template <class Container>
void ShuffleLikeCLibrary(Container& items)
{
    // Entry k can also draw itself and stay put. A list of n entries takes n - 1 draws from the
    // minigames' generator, so seven colours use six, and an empty or single list uses none.
    for (std::size_t k = 1; k < items.size(); ++k) {
        const std::size_t r = static_cast<std::size_t>(MinigameRand()) % (k + 1);
        std::swap(items[k], items[r]);
    }
}

// Whole pixels, edges included.
bool PointInRect(const BrioVector2& point, const Rect& r)
{
    // The fraction is cut off before the test: with a left edge of 100 and a width of 50, x 150.9
    // counts as 150 and is inside, while 151 is outside.
    const int px = static_cast<int>(point.x);
    const int py = static_cast<int>(point.y);
    return r.mX <= px && px <= r.mX + r.mWidth && r.mY <= py && py <= r.mY + r.mHeight;
}

} // namespace

// The offsets start in table order and are shuffled only by StartStage. The colours are shuffled
// here, once, so a gem keeps its colour through all stages of this object.
MemoBoardGame::MemoBoardGame(bool tutorialsShown)
    : mbVerifyTutorialShown(tutorialsShown), mbPickupTutorialShown(tutorialsShown)
{
    mHoleOffsets.assign(kHoles.begin(), kHoles.end());
    for (int i = 0; i < kColourCount; ++i)
        miGemTypes[static_cast<std::size_t>(i)] = i + 1;
    ShuffleLikeCLibrary(miGemTypes);
}

int MemoBoardGame::ClampGemCount(int count)
{
    return std::min(std::max(count, kMinGems), kMaxGems);
}

// A point outside is moved one pixel inside the limit it crossed, so the corrected point passes
// the next call unchanged: x 700 becomes 667, and y 50 becomes 95. A point exactly on a limit,
// such as x 356, is left alone.
BrioVector2 MemoBoardGame::KeepInWell(const BrioVector2& cursor)
{
    BrioVector2 kept = cursor;
    if (cursor.x < 356.0f)
        kept.x = 357.0f;
    else if (cursor.x > 668.0f)
        kept.x = 667.0f;
    if (cursor.y > 566.0f)
        kept.y = 565.0f;
    else if (cursor.y < 94.0f)
        kept.y = 95.0f;
    return kept;
}

float MemoBoardGame::ScatterPush(float gemX, float boardX, float boardHalfWidth)
{
    // The lower bound of 1 avoids a division by zero for a board without width. A gem at 554 over
    // a board at 509 with half width 90 gets 45 / 90 * 30 = 15, and one to the left gets a
    // negative push.
    const float half = std::max(boardHalfWidth, 1.0f);
    return (gemX - boardX) / half * 30.0f;
}

bool MemoBoardGame::AddGem()
{
    if (miGemCount >= kMaxGems)
        return false;
    ++miGemCount;
    return true;
}

bool MemoBoardGame::StartStage()
{
    if (mbShuffleOnStart)
        ShuffleLikeCLibrary(mHoleOffsets);
    // Read before the flag is set again below, since it tells a reset from a first start: two gems
    // with the flag set give false, and the same two gems after a Reset give true.
    const bool appear = !((miGemCount == kMinGems && mbShuffleOnStart) || mbMinigameEnded);
    // A Reset spares the holes for one start only; the start after that shuffles again.
    mbShuffleOnStart = true;
    return appear;
}

// The index is not checked here, so callers keep it within the offsets, as IsGemOnTarget does
// before it calls.
BrioVector2 MemoBoardGame::GetTargetPoint(int gem, const BrioVector2& centre) const
{
    const Point& hole = mHoleOffsets[static_cast<std::size_t>(gem)];
    return BrioVector2(centre.x + static_cast<float>(hole.mX), centre.y + static_cast<float>(hole.mY));
}

int MemoBoardGame::FindHole(const Point& offset)
{
    for (int j = 0; j < kHoleCount; ++j)
        if (kHoles[static_cast<std::size_t>(j)].mX == offset.mX && kHoles[static_cast<std::size_t>(j)].mY == offset.mY)
            return j;
    return -1;
}

int MemoBoardGame::GetTargetHole(int gem) const
{
    return FindHole(mHoleOffsets[static_cast<std::size_t>(gem)]);
}

bool MemoBoardGame::IsGemOnTarget(int gem, const BrioVector2& centre, const Rect& gemRect) const
{
    if (gem < 0 || gem >= miGemCount)
        return false;
    return PointInRect(GetTargetPoint(gem, centre), gemRect);
}

// Table order decides, not distance: if the area covers both hole 2 and hole 4 and both are free,
// 2 is returned even when 4 is nearer.
int MemoBoardGame::FindFreeHole(const Rect& area, const BrioVector2& centre, const std::vector<Rect>& gems,
                                int dragged) const
{
    for (int j = 0; j < kHoleCount; ++j) {
        const BrioVector2 p(centre.x + static_cast<float>(kHoles[static_cast<std::size_t>(j)].mX),
                            centre.y + static_cast<float>(kHoles[static_cast<std::size_t>(j)].mY));
        if (PointInRect(p, area) && IsHoleFree(p, gems, dragged))
            return j;
    }
    return -1;
}

bool MemoBoardGame::IsHoleFree(const BrioVector2& point, const std::vector<Rect>& gems, int dragged) const
{
    // Taking the smaller count keeps the loop inside the list when the caller passes fewer
    // rectangles than there are gems.
    const int count = std::min(miGemCount, static_cast<int>(gems.size()));
    for (int i = 0; i < count; ++i)
        if (i != dragged && PointInRect(point, gems[static_cast<std::size_t>(i)]))
            return false;
    return true;
}

int MemoBoardGame::FindGemToHint(const std::vector<BrioVector2>& gems, const BrioVector2& centre) const
{
    const int count = std::min(miGemCount, static_cast<int>(gems.size()));
    for (int i = 0; i < count; ++i) {
        const BrioVector2& at = gems[static_cast<std::size_t>(i)];
        const BrioVector2 target = GetTargetPoint(i, centre);
        const float dx = target.x - at.x;
        const float dy = target.y - at.y;
        // The limit itself gives no hint: an offset of 6 and 8 makes exactly 100 and is passed
        // over, while 6 and 9 makes 117 and is returned.
        if (dx * dx + dy * dy > kHintDistance2)
            return i;
    }
    return -1;
}

std::array<bool, 3> MemoBoardGame::GetCrackStages() const
{
    // Three gems show the first crack and four gems the first two. The third waits for the ended
    // flag, which shows all of them at any gem count.
    return {mbMinigameEnded || miGemCount >= 3, mbMinigameEnded || miGemCount >= 4, mbMinigameEnded};
}

void MemoBoardGame::Launch()
{
    mbCrystalFound = true;
    mbInMinigame = true;
}

void MemoBoardGame::Reset()
{
    mbShuffleOnStart = false;
    mbPlayActive = false;
}

bool MemoBoardGame::ChargeWrongCheck()
{
    // The test comes before the decrement. The counter starts at 1, so the first call returns
    // false and leaves 0, and later calls return true.
    const bool costs = miFreeWrongChecks <= 0;
    --miFreeWrongChecks;
    return costs;
}

// A second call for the same stage finds play off and returns NotPlaying, so a win cannot add two
// gems. Winning with three gems adds the fourth and gives NextStage; with four AddGem refuses and
// the result is BoardWon. mbLastStageWon is set on every won stage, not just the final one.
MemoStageEnd MemoBoardGame::WinStage()
{
    if (!mbPlayActive)
        return MemoStageEnd::NotPlaying;
    mbPlayActive = false;
    mbLastStageWon = true;
    return AddGem() ? MemoStageEnd::NextStage : MemoStageEnd::BoardWon;
}

// Leaves mbMinigameEnded alone: the skip counts as decided, and GetProgress already reports that
// as ended.
void MemoBoardGame::Skip()
{
    mbPlayActive = false;
    mbInMinigame = false;
    mbBoardDecided = true;
}

bool MemoBoardGame::TakePickupTutorial()
{
    if (mbPickupTutorialShown)
        return false;
    mbPickupTutorialShown = true;
    return true;
}

bool MemoBoardGame::TakeVerifyTutorial()
{
    if (mbVerifyTutorialShown)
        return false;
    mbVerifyTutorialShown = true;
    return true;
}

MemoBoardProgress MemoBoardGame::GetProgress() const
{
    MemoBoardProgress progress;
    const bool ended = mbMinigameEnded || mbBoardDecided;
    // A decided game is never written as running, even if CloseRun has not been called yet, so a
    // restored record does not resume it.
    progress.inMinigame = mbInMinigame && !ended;
    progress.gemCount = miGemCount;
    progress.ended = ended;
    progress.crystalFound = mbCrystalFound;
    progress.verifyTutorialShown = mbVerifyTutorialShown;
    progress.pickupTutorialShown = mbPickupTutorialShown;
    return progress;
}

// A saved end comes back as mbMinigameEnded, whether it was ended or only decided when written.
// The gem count is clamped, so a record asking for 9 gems gives 4.
void MemoBoardGame::Restore(const MemoBoardProgress& progress)
{
    mbInMinigame = progress.inMinigame;
    miGemCount = ClampGemCount(progress.gemCount);
    mbMinigameEnded = progress.ended;
    mbCrystalFound = progress.crystalFound;
    mbVerifyTutorialShown = progress.verifyTutorialShown;
    mbPickupTutorialShown = progress.pickupTutorialShown;
    // More than two gems means a stage was already won, so a record with three gems and neither
    // flag set resumes as a running game. With two gems it stays idle and CanLaunch is true.
    if (!mbMinigameEnded && !mbInMinigame && miGemCount > kMinGems)
        mbInMinigame = true;
}

} // namespace Brio
