// The memory board's way in: the chink and its crystal, the crystal's slot and the launcher of
// the board game.

#include "game/locations/c/TMemoBoard.h"
#include "game/locations/c/MemoBoardShared.h"

#include "framework/scene/Scene.h"
#include "game/core/MinigamePointer.h"
#include "game/core/ProfileOperations.h"
#include "game/items/Item.h"

#include <boost/bind/bind.hpp>

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;

// --- the way in -----------------------------------------------------------------------------

void TMemoBoard::OnChinkClick(ActiveObject& object)
{
    // The chink works once: it is switched off, locked and loses its handler before the crystal is
    // handed out.
    object.mSetActive(false);
    object.SetInputLocked(true);
    object.SetClickHandler(ActiveObject::ClickHandler());
    mEnableImageA("_root.Chink.hiddenCrystal", false);
    CreateItemAtRef("HiddenCrystal", "HiddenCrystal", "HiddenCrystalDef", 0.0f, 0.0f);
    mFireParticle("_root.WaterParticle");
    PlaySoundNamed("SOUND_MEMO_WATER", 0, 0.1, true, kForever, false);
}

void TMemoBoard::CreateCrystalSlot()
{
    // StartScreen calls this while the crystal is not found, so a finished slot takes no further
    // items.
    mCrystalSlot = CreateActiveObject("_root", "HiddenCrystalSlot", "HiddenCrystalSlot");
    if (mCrystalSlot)
        mCrystalSlot->SetUseHandler(boost::bind(&TMemoBoard::UseOnCrystalSlot, this, _1, _2));
}

eUseResult TMemoBoard::UseOnCrystalSlot(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    // Any other item is refused before anything changes, and the caller's pointer to it is left as
    // it was.
    if (!item || item->GetName() != "HiddenCrystal")
        return USE_NOT_HANDLED;
    // The crystal stays in the slot.
    item.reset();
    object.mSetActive(false);
    object.SetInputLocked(true);
    mEnableImageA(kSlotCrystal, true);
    mEnableImageA("_root.AcceptButton.buttonImage", true);
    if (mGateAndHoles[0])
        mGateAndHoles[0]->SetHintText(std::string());
    // Until this point there is no launcher to click, so the board game waits for the crystal.
    CreateLauncher();
    PlaySoundNamed("SOUND_MEMO_BIG_JEWEL_INSERT", 0, 1.0, false, 0.0f, false);
    return USE_CORRECT;
}

void TMemoBoard::CreateLauncher()
{
    // A scene without the object gets neither a launcher nor a pointer to it.
    mLauncher = CreateActiveObject("_root", "M2", "M2Def");
    if (!mLauncher)
        return;
    mLauncher->SetClickHandler(boost::bind(&TMemoBoard::LaunchBoardGame, this, _1));
    mLauncherPointer = AddMinigamePointer("M1", mLauncher, true);
}

void TMemoBoard::LaunchBoardGame(ActiveObject& /*object*/)
{
    if (!mGame.CanLaunch())
        return;
    if (TMenuWidget* hud = GameHud(GetHud())) {
        // The help scene is loaded once, and the HUD receives it just when the file could be read.
        if (!hud->GetQuestionScene()) {
            const boost::shared_ptr<Scene> help = Scene::Create();
            if (help->LoadFile(kHelpScene))
                hud->SetQuestionScene(0, help);
        }
    }
    SetObjectActive(mLauncher, false);
    if (mLauncherPointer)
        mLauncherPointer->mMinigamePointerEnable(false);
    SetObjectActive(mAcceptButton, true);
    SetInventoryActive(false);
    // A player who has completed the game before gets the skip countdown as soon as the panel has
    // changed, or at once without a HUD. For others the tutorial runs first, and
    // OnResetTutorialDone starts the countdown.
    boost::function<void()> onSwitched;
    if (IsGameCompleted(kCompletedGame)) {
        onSwitched = boost::bind(&TMemoBoard::StartSkipCountdown, this);
    } else {
        ShowTutorialMessage("MEMO_TUT_LAUNCH", boost::function<void()>(), false);
        ZoomOnAcceptButton();
    }
    if (GetHud())
        GetHud()->ChangePanelMode(kMinigamePanel, onSwitched);
    else if (onSwitched)
        onSwitched();
    ShowGlows();
    ReportMinigameLeft();
    mGame.Launch();
    PlaySoundNamed("SND_COMMON_MG_START", 0, 1.0, false, 0.0f, false);
}

} // namespace Brio
