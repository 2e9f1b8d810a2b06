#pragma once
// The rules of the memory board: gems of distinct colours belong on holes of a 17-hole table,
// drawn at random for each stage; the player puts every gem back on its hole. Three stages of
// 2, 3 and 4 gems; a stage may be started again on the same holes. The board keeps its progress
// (the stage's gem count, whether the game runs or has ended, the crystal and the tutorials) in
// the player's profile.
//
// MemoBoardGame holds that state and answers the geometry: where a gem belongs, which hole a
// drop lands in, which gem a hint points at. The screen owns the bodies that fall and bounce,
// passes their places and rectangles in, and plays what the rules decide.

#include "framework/graphics/Geometry.h"

#include <array>
#include <vector>

namespace Brio {

// The board's progress as the profile keeps it.
struct MemoBoardProgress {
    bool inMinigame = false;
    int gemCount = 2;
    bool ended = false;
    bool crystalFound = false;
    bool verifyTutorialShown = false;
    bool pickupTutorialShown = false;
};

// What winning a stage leads to.
enum class MemoStageEnd {
    // No stage was being played.
    NotPlaying,
    // The board gained a gem; the next stage starts.
    NextStage,
    // The last stage: the board game is won.
    BoardWon,
};

class MemoBoardGame {
public:
    static constexpr int kMinGems = 2;
    static constexpr int kMaxGems = 4;
    static constexpr int kHoleCount = 17;
    static constexpr int kColourCount = 7;
    // Hole j relative to the board's centre.
    static constexpr std::array<Point, kHoleCount> kHoles = {{
        {-77, -104}, {72, -107}, {-55, -46},  {50, -46},  {-72, 10}, {66, 10},  {-114, 44}, {-34, 42}, {29, 43},
        {110, 47},   {-2, 79},   {-130, 136}, {-65, 130}, {-35, 135}, {29, 134}, {59, 130}, {124, 138},
    }};
    // The board's centre at rest, and the floor it falls onto: it comes to rest on the floor,
    // where the gems are put back.
    static constexpr float kBoardX = 509.0f;
    static constexpr float kBoardY = 285.0f;
    static constexpr float kFloorY = 565.0f;
    // A hint points at a gem farther than this from its hole (squared distance).
    static constexpr float kHintDistance2 = 100.0f;

    // The gems' colours (1 to kColourCount) are shuffled with the minigames' generator. The
    // tutorials count as shown for a player who has finished the board once.
    explicit MemoBoardGame(bool tutorialsShown);

    // The gem count a profile asks for, kept to kMinGems..kMaxGems.
    static int ClampGemCount(int count);
    // The cursor dragging a gem is kept over the board's well: the point it is moved to.
    static BrioVector2 KeepInWell(const BrioVector2& cursor);
    // The sideways push a gem gets when it first hits something after the drop: away from the
    // board's centre, 30 at the board's edge.
    static float ScatterPush(float gemX, float boardX, float boardHalfWidth);
    // The index into kHoles of a hole offset; -1 when none matches.
    static int FindHole(const Point& offset);

    // --- gems and holes ---
    int GetGemCount() const { return miGemCount; }
    // The colour of gem i.
    int GetGemType(int gem) const { return miGemTypes[static_cast<std::size_t>(gem)]; }
    // Gem i belongs on hole offset i.
    const std::vector<Point>& GetHoleOffsets() const { return mHoleOffsets; }
    // The board loses its gems (a new build).
    void ClearGems() { miGemCount = 0; }
    // One more gem, of the next colour; false at kMaxGems.
    bool AddGem();
    // A stage starts: the holes are drawn again unless the stage was reset. Whether the gems
    // appear with their stars (not on the first stage's first start, nor on an ended board).
    bool StartStage();

    // --- geometry; centre is the board's centre, gems the rectangles of the gems in order ---
    BrioVector2 GetTargetPoint(int gem, const BrioVector2& centre) const;
    // The index into kHoles of gem i's hole; -1 when none matches.
    int GetTargetHole(int gem) const;
    // A gem is on its hole when the hole's point lies in its rectangle (edges included).
    bool IsGemOnTarget(int gem, const BrioVector2& centre, const Rect& gemRect) const;
    // The first hole (table order) inside area that no gem but the dragged one (-1: none)
    // covers; -1 when none.
    int FindFreeHole(const Rect& area, const BrioVector2& centre, const std::vector<Rect>& gems, int dragged) const;
    bool IsHoleFree(const BrioVector2& point, const std::vector<Rect>& gems, int dragged) const;
    // The first gem a hint points at (gems holds the gems' centres); -1 when every gem sits on
    // its hole.
    int FindGemToHint(const std::vector<BrioVector2>& gems, const BrioVector2& centre) const;
    // Which of the three crack stages of the board show.
    std::array<bool, 3> GetCrackStages() const;
    // Seconds before the accept button takes clicks after a start.
    float GetAcceptDelay() const { return miGemCount > 2 ? 5.0f : 1.0f; }

    // --- the game's course ---
    bool CanLaunch() const { return !mbInMinigame && !mbMinigameEnded; }
    // The launcher was used: the crystal is in and the board game runs.
    void Launch();
    // The board landed: the gems may be moved.
    void Land() { mbPlayActive = true; }
    void StopPlay() { mbPlayActive = false; }
    // The player starts the stage again: play stops and the next start keeps the holes.
    void Reset();
    // A check that found a gem off its hole; true when it costs (the first is free).
    bool ChargeWrongCheck();
    // Every gem is on its hole.
    MemoStageEnd WinStage();
    // Won or skipped: the game is over though the board's end may still run.
    void Decide() { mbBoardDecided = true; }
    // Skipped: play stops and the game is decided.
    void Skip();
    // The running game's result was given.
    void CloseRun() { mbInMinigame = false; }
    // The board's end has run.
    void End() { mbMinigameEnded = true; }
    // True once: the tutorials shown the first time their moment comes.
    bool TakePickupTutorial();
    bool TakeVerifyTutorial();

    bool IsPlayActive() const { return mbPlayActive; }
    bool IsInMinigame() const { return mbInMinigame; }
    bool IsMinigameEnded() const { return mbMinigameEnded; }
    bool IsDecided() const { return mbBoardDecided; }
    bool IsCrystalFound() const { return mbCrystalFound; }
    bool IsLastStageWon() const { return mbLastStageWon; }
    bool IsVerifyTutorialShown() const { return mbVerifyTutorialShown; }
    bool IsPickupTutorialShown() const { return mbPickupTutorialShown; }
    int GetFreeWrongChecks() const { return miFreeWrongChecks; }

    // --- progress ---
    // What the profile keeps: a game decided is written as ended.
    MemoBoardProgress GetProgress() const;
    // Back from the profile: a game past its first stage that is neither running nor ended
    // runs.
    void Restore(const MemoBoardProgress& progress);

private:
    int miGemCount = kMaxGems;
    std::array<int, kColourCount> miGemTypes{};
    std::vector<Point> mHoleOffsets;
    bool mbShuffleOnStart = true;
    bool mbPlayActive = false;
    bool mbInMinigame = false;
    bool mbMinigameEnded = false;
    bool mbBoardDecided = false;
    bool mbCrystalFound = false;
    bool mbLastStageWon = false;
    bool mbVerifyTutorialShown = false;
    bool mbPickupTutorialShown = false;
    int miFreeWrongChecks = 1;
};

} // namespace Brio
