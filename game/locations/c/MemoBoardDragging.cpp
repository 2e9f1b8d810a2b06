// The memory board's dragging: a gem picked up with the mouse and dropped on a hole.

#include "game/locations/c/TMemoBoard.h"
#include "game/locations/c/MemoBoardShared.h"

#include "framework/app/BrioAppBase.h"
#include "framework/scene/BouncingBody.h"
#include "game/core/ProfileOperations.h"

#include <boost/bind/bind.hpp>

namespace Brio {

// --- dragging -------------------------------------------------------------------------------

void TMemoBoard::DraggingStep()
{
    // The cursor is kept over the board's well while it drags a gem.
    const BrioVector2 p = GetCursorPosition();
    const BrioVector2 kept = MemoBoardGame::KeepInWell(p);
    // A cursor already inside the well is left alone: SetCursorPosition is called just when
    // KeepInWell changed a coordinate, as when x 700 comes back as 667.
    if (kept.x != p.x || kept.y != p.y)
        SetCursorPosition(kept.x, kept.y, false);
    mDraggedGem->SetPositionVec(p);
    mDraggedGem->Stop();
}

// Only button 0 reaches the board's own handling. Other buttons go straight to LocationFrame, so
// they neither pick up nor drop a gem.
void TMemoBoard::ButtonDepress(int id, int button)
{
    if (button != 0) {
        LocationFrame::ButtonDepress(id, button);
        return;
    }
    OnButtonDepress(id);
}

void TMemoBoard::OnButtonDepress(int id)
{
    // Gems come first: a press while a gem is held puts it down before the id is looked at, so
    // when play is still active a press on the accept button makes Verify see the gem where it was
    // dropped.
    PickGem(id);
    if (id == kStartButton) {
        if (mGame.IsPlayActive())
            StartScreen();
        return;
    }
    // The accept button has two jobs, told apart by IsPlayActive: before the board has landed it
    // drops the board, afterwards it checks the gems.
    if (id == kAcceptButtonId) {
        if (mGame.IsPlayActive())
            Verify();
        else
            DropBoard();
    } else if (id == kResetButtonId) {
        SetObjectActive(mResetButton, false);
        SetObjectActive(mAcceptButton, false);
        // Reset stops play at once, so PickGem refuses gems until the board has landed again. The
        // StartScreen queued below then meets the cleared shuffle flag and leaves the holes as
        // they are.
        mGame.Reset();
        CheckAllGems(true);
        mPendingRestart = AddCommand(boost::bind(&TMemoBoard::StartScreen, this), 0.0f, 1.0f);
        ReportMinigameSolved(false);
        ReportMinigameLeft();
    }
    LocationFrame::ButtonDepress(id, 0);
}

// One press picks up and the next one puts down, whatever button that next press hits. Gem ids run
// on from kFirstGemButton: with three gems the offsets 0, 1 and 2 are taken and 3 is refused,
// which keeps the index into mGemBodies within the gems in play.
void TMemoBoard::PickGem(int id)
{
    if (!mGame.IsPlayActive())
        return;
    if (mDraggedGem) {
        DropGem();
        return;
    }
    if (id < kFirstGemButton || id >= kFirstGemButton + mGame.GetGemCount())
        return;
    const std::size_t gem = static_cast<std::size_t>(id - kFirstGemButton);
    mDraggedGem = mGemBodies[gem];
    // The gem taken is drawn on top as its button lies on top: where gems overlap, a click takes
    // the one a player sees.
    if (Widget* button = mGemButtons[gem])
        if (button->GetParent() != nullptr)
            button->GetParent()->BringToFront(button);
    if (const boost::shared_ptr<TTransformTree>& node = mGemNodes[gem]) {
        // Taking the node out and adding it again changes its place among its siblings. The entry
        // in mGemNodes still owns the node in between, so it survives the removal.
        mGemsTree->RemoveChild(node);
        mGemsTree->AddChild(node);
    }
    mDraggedGem->SetVelocity(0.0f, 0.0f);
    mDraggedGem->Stop();
    PlaySoundNamed("SOUND_JEWEL_PICK_UP", 0, 1.0, false, 0.0f, false);
    if (gApp != nullptr)
        gApp->SetSystemCursorEnabled(false);
}

void TMemoBoard::DropGem()
{
    // The system cursor comes back before the test for a held gem, so a call with nothing held
    // still restores it.
    if (gApp != nullptr)
        gApp->SetSystemCursorEnabled(true);
    if (!mDraggedGem)
        return;
    const boost::shared_ptr<BouncingBody> dragged = mDraggedGem;
    dragged->SetPositionVec(GetCursorPosition());
    // mDraggedGem must still be set here, since FindFreeHole uses it to leave the held gem out.
    // Its own rectangle contains each hole point being tried, so without that exception no hole
    // would count as free.
    const int hole = FindFreeHole(dragged->GetRect());
    if (hole < 0) {
        // With no free hole under the gem the body is woken where the cursor left it, and the drop
        // ends without the insert sound or a target check.
        dragged->Wake();
        const boost::shared_ptr<TTransformTree> node =
            boost::dynamic_pointer_cast<TTransformTree>(dragged->GetTransform());
        if (node) {
            mGemsTree->RemoveChild(node);
            mGemsTree->AddChild(node);
        }
        mDraggedGem.reset();
        return;
    }
    const BrioVector2 centre = GetBoardCentre();
    dragged->SetPosition(centre.x + static_cast<float>(kHoles[static_cast<std::size_t>(hole)].mX),
                         centre.y + static_cast<float>(kHoles[static_cast<std::size_t>(hole)].mY));
    dragged->Stop();
    const int t = GemIndexOf(dragged.get());
    const bool onTarget = t >= 0 && IsGemOnTarget(t);
    // The stage is tested with false first and the answer kept, because the tutorial choice below
    // depends on it. Only after that does the winning branch call CheckAllGems(true) and advance.
    const bool winsStage = onTarget && CheckAllGems(false);
    // The check tutorial ends on the accept button: not on a drop that wins the stage, which
    // switches that button off; a later drop shows it.
    if (!winsStage && mGame.TakeVerifyTutorial()) {
        mbTutorialShowing = true;
        ShowTutorialMessage("MEMO_TUT_VERIFY", boost::function<void()>(), false);
        ZoomOnAccept(boost::bind(&TMemoBoard::OnVerifyTutorialDone, this), true);
    }
    if (onTarget) {
        const BrioVector2 at = GemCentre(t);
        SpawnParticles("PARTICLE_JEWEL_GOOD", at.x, at.y, true);
        if (const boost::shared_ptr<ActiveObject> target = HoleOf(mGame.GetHoleOffsets()[static_cast<std::size_t>(t)]))
            target->SetGlimmering(false);
        if (winsStage) {
            CheckAllGems(true);
            AdvanceStage();
        }
    }
    mDraggedGem.reset();
    PlaySoundNamed("SOUND_JEWEL_INSERT", 0, 1.0, false, 0.0f, false);
}

int TMemoBoard::FindFreeHole(const Rect& area) const
{
    return mGame.FindFreeHole(area, GetBoardCentre(), GemRects(), mDraggedGem ? GemIndexOf(mDraggedGem.get()) : -1);
}

bool TMemoBoard::IsHoleFree(const BrioVector2& point) const
{
    return mGame.IsHoleFree(point, GemRects(), mDraggedGem ? GemIndexOf(mDraggedGem.get()) : -1);
}

} // namespace Brio
