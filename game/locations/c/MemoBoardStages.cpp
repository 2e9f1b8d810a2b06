// The memory board's checks and stages: the gems checked on their holes, a stage won, the
// board finished or skipped.

#include "game/locations/c/TMemoBoard.h"
#include "game/locations/c/MemoBoardShared.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/Random.h"
#include "framework/scene/BouncingBody.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Path.h"
#include "framework/scene/Scene.h"
#include "game/core/MinigamePointer.h"
#include "game/core/ProfileOperations.h"

#include <cmath>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

namespace Brio {

// --- checks and stages ----------------------------------------------------------------------

bool TMemoBoard::IsGemOnTarget(int gem) const
{
    // An index outside the gems, such as the -1 of GemIndexOf, is simply not on target. The test
    // uses the board's present position, so it holds for a board that has moved.
    if (gem < 0 || gem >= mGame.GetGemCount())
        return false;
    return mGame.IsGemOnTarget(gem, GetBoardCentre(), GemRect(gem));
}

// Goes through all gems even after a miss, because each has to show its own good or bad particles.
// With no gems the result is true.
bool TMemoBoard::CheckAllGems(bool withParticles)
{
    bool all = true;
    for (int i = 0; i < mGame.GetGemCount(); ++i) {
        const bool on = IsGemOnTarget(i);
        all = all && on;
        if (withParticles) {
            const BrioVector2 at = GemCentre(i);
            SpawnParticles(on ? "PARTICLE_JEWEL_GOOD" : "PARTICLE_JEWEL_BAD", at.x, at.y, true);
        }
    }
    return all;
}

// The check and its particles come first, while the gem count is still that of the stage being
// judged; AdvanceStage may then add a gem.
void TMemoBoard::Verify()
{
    PlaySoundNamed("SOUND_MEMO_VERIFY", 0, 1.0, false, 0.0f, false);
    if (CheckAllGems(true)) {
        AdvanceStage();
        mStartFaderA("_root.AcceptButton.good", 0.0f, false);
        return;
    }
    // ChargeWrongCheck decides whether this miss is reported as a move; the bad sign is shown
    // either way.
    if (mGame.ChargeWrongCheck())
        ReportMove(false);
    mStartFaderA("_root.AcceptButton.bad", 0.0f, false);
}

void TMemoBoard::AdvanceStage()
{
    // Taken before WinStage, which adds the next stage's gem. Two gems mean stage 1, so the crack
    // pictures stage1a and stage1b fade in.
    const int stage = mGame.GetGemCount() - 1;
    const MemoStageEnd end = mGame.WinStage();
    // Nothing has been shown or switched yet, so a win outside play leaves the board as it was.
    if (end == MemoStageEnd::NotPlaying)
        return;
    for (const char* half : {"a", "b"}) {
        const std::string path = "_root.shake3.stage" + std::to_string(stage) + half;
        mEnableImageA(path, true);
        if (const boost::shared_ptr<TImageExRenderable> image = mBoardScene->GetContentAs<TImageExRenderable>(path))
            StartFadeInOut(image->GetFader(), GetCommandManager(), true, 1.0f, 0.0f);
    }
    SetObjectActive(mAcceptButton, false);
    if (end == MemoStageEnd::NextStage) {
        // WinStage has already counted the new gem, so its node and body must exist before
        // anything below loops over the gems.
        MakeGem(mGame.GetGemCount() - 1);
        VanishAndRestart();
    } else {
        FinishBoard();
    }
    // Each gem node once: the tree keeps what it holds and gains the new gem.
    mGemsTree->ResetLocalMatrix();
    // After a won first stage the tree holds two nodes and the count is three, so just the third
    // is added.
    for (int i = 0; i < mGame.GetGemCount(); ++i) {
        const boost::shared_ptr<TTransformTree>& node = mGemNodes[static_cast<std::size_t>(i)];
        bool held = false;
        for (int c = 0; c < mGemsTree->GetChildCount(); ++c)
            held = held || mGemsTree->GetChild(c) == node;
        if (!held)
            mGemsTree->AddChild(node);
    }
    SetObjectActive(mResetButton, false);
}

void TMemoBoard::VanishAndRestart()
{
    // The sequence is particles and sound at 2.0, the gems out of sight at 2.5 and the next stage
    // at 5.0. One gem less than the count is passed, as the last was just made for the next stage
    // and is not yet on the board.
    AddCommand([this] { SpawnOnGems("PARTICLE_CRYSTALS_DISAPPEAR", mGame.GetGemCount() - 1); }, 0.0f, 2.0f);
    PlaySoundNamedLater(2.0f, "SOUND_MEMO_JEWEL_DISAPPEAR", 0, 1.0, false, 0.0f, false);
    AddCommand(boost::bind(&TMemoBoard::ParkGems, this), 0.0f, 2.5f);
    // Kept so that SkipMinigame can bring the restart forward.
    mPendingRestart = AddCommand(boost::bind(&TMemoBoard::StartScreen, this), 0.0f, 5.0f);
    ReportMove(true);
    ReportMinigameSolved(true);
    ReportMinigameLeft();
}

void TMemoBoard::ParkGems()
{
    // Hides the gems by moving them far outside the screen. Bodies and indices stay valid, and
    // StartScreen puts the gems back on the board.
    for (int i = 0; i < mGame.GetGemCount(); ++i)
        mGemBodies[static_cast<std::size_t>(i)]->SetPosition(-100000.0f, -100000.0f);
}

void TMemoBoard::StopBodies()
{
    // Every gem below the count must have its body here; just the board's is checked.
    if (mBoardBody)
        mBoardBody->SetVelocity(0.0f, 0.0f);
    for (int i = 0; i < mGame.GetGemCount(); ++i)
        mGemBodies[static_cast<std::size_t>(i)]->SetVelocity(0.0f, 0.0f);
}

void TMemoBoard::FinishBoard()
{
    // Marks the game as decided before the closing motion starts. If the player leaves during it,
    // OnRemovedFromManager sees a decided game that has not ended and reports the result itself.
    mGame.Decide();
    SetObjectActive(mResetButton, false);
    mEnableImageA("_root.ResetButton.ResetButtonGlowImage", false);
    SetObjectActive(mAcceptButton, false);
    if (TMenuWidget* hud = GameHud(GetHud()))
        hud->HideMinigameEndButton();
    // The board starts to move at 1, the finishing sound comes at 2, and at 3 the bodies stop and
    // EndMinigame opens the way on.
    AddCommand(boost::bind(&TMemoBoard::SetBoardInMotion, this, -6.0f), 0.0f, 1.0f);
    AddCommand(boost::bind(&TMemoBoard::StopBodies, this), 0.0f, 3.0f);
    AddCommand(boost::bind(&TMemoBoard::EndMinigame, this), 0.0f, 3.0f);
    PlaySoundNamedLater(2.0f, "SND_COMMON_MG_FINISH", 0, 1.0, false, 0.0f, false);
}

// The result of a board game still running, once.
void TMemoBoard::ReportBoardResult()
{
    if (!mGame.IsInMinigame())
        return;
    // Read before CloseRun, since all three reports describe the run that is being closed.
    const bool won = mGame.IsLastStageWon();
    ReportMove(won);
    ReportMinigameSolved(won);
    ReportMinigameFinished(won);
    mGame.CloseRun();
}

void TMemoBoard::EndMinigame()
{
    // Ends the game before the report, so that OnRemovedFromManager no longer takes it for one
    // still waiting for its end.
    mGame.End();
    if (mExitPointer)
        mExitPointer->SetEnabled(true);
    SetObjectActive(mExitObject, true);
    ReportBoardResult();
    // The HUD slides from the board game's panel to the inventory, which the board game left
    // inactive.
    if (GetHud())
        GetHud()->SetPanelMode(kMinigamePanel);
    SwitchHudToInventory();
}

void TMemoBoard::SkipMinigame()
{
    if (!mGame.IsInMinigame())
        return;
    // A stage may have just been won with its restart still queued. It is finished now, so that
    // StartScreen does not come in after the board has been closed.
    if (mPendingRestart) {
        mPendingRestart->FinishNow();
        mPendingRestart.reset();
    }
    float delay = 0.0f;
    // With play active the gems travel to their holes and FinishBoard waits for them. Otherwise
    // they are moved out of sight and the delay is 0.
    if (mGame.IsPlayActive()) {
        delay = ReturnGemsToTargets();
    } else {
        ClearGlows();
        ParkGems();
    }
    mGame.Skip();
    ReportMinigameSolved(false);
    ReportMinigameFinished(false);
    AddCommand(boost::bind(&TMemoBoard::FinishBoard, this), 0.0f, delay);
}

float TMemoBoard::ReturnGemsToTargets()
{
    const float duration = 0.5f;
    for (int i = 0; i < mGame.GetGemCount(); ++i) {
        if (IsGemOnTarget(i))
            continue;
        const boost::shared_ptr<BouncingBody> body = mGemBodies[static_cast<std::size_t>(i)];
        body->Stop();
        // A gem in the player's hand is let go first, and the system cursor comes back with it.
        if (body == mDraggedGem) {
            mDraggedGem.reset();
            if (gApp != nullptr)
                gApp->SetSystemCursorEnabled(true);
        }
        const BrioVector2 target = GetTargetPoint(i);
        const BrioVector2 from = mGemNodes[static_cast<std::size_t>(i)]->GetAbsolutePosition();
        const float dx = target.x - from.x;
        const float dy = target.y - from.y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        // From (100, 100) to (130, 140) the steps are 30 and 40, the distance 50 and the value
        // given to the path 33. A gem within 0.001 of its target has no way to go and is placed
        // directly.
        if (distance > 0.001f) {
            const auto walker = boost::make_shared<PathWalker>(boost::weak_ptr<TTransform>(body->GetTransform()));
            walker->AddCirclePath(CirclePath::FromDuration(duration, dx, dy, 0.66f * distance, Rand(2.0f) > 1.0f, true));
            const boost::shared_ptr<TCommand> walk = PathWalker::Start(walker, GetCommandManager(), 0.0f);
            const boost::weak_ptr<BouncingBody> weak = body;
            // The arc may end slightly off, so the gem is set exactly on the target and stopped.
            // The weak pointer covers a body replaced in the meantime.
            walk->AddFinishCallback([weak, target] {
                if (const boost::shared_ptr<BouncingBody> b = weak.lock()) {
                    b->SetPositionVec(target);
                    b->Stop();
                }
            });
        } else {
            body->SetPositionVec(target);
            body->Stop();
        }
    }
    return duration;
}

} // namespace Brio
