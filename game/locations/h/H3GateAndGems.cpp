// Location H's gate hall H3: the observation and the trace, the gate with its gems and keys,
// the gem search.

#include "game/locations/h/TLocationH.h"
#include "game/locations/h/LocationHShared.h"

#include "framework/graphics/Color.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/ButtonEx.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/MinigamePointer.h"
#include "game/items/Item.h"
#include "game/locations/common/ScopedSubGame.h"

#include <boost/bind/bind.hpp>

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;

// --- H3 -------------------------------------------------------------------------------------

void TLocationH::BuildH3()
{
    SwitchToSubScene(mSubGameH3);
    // The gate and its three key holes share one click handler, so a click on a hole that covers
    // the gate acts as a click on the gate itself.
    const ActiveObject::ClickHandler gateClick = boost::bind(&TLocationH::mGateClick, this, _1);
    mGate = MakeObjectFrom("GateAct", "GateDef", gateClick, boost::bind(&TLocationH::mGateTest, this, _1, _2));
    mGateKeys[0] = MakeObjectFrom("GateKeyAct1", "GateKeyDef", gateClick,
                                  boost::bind(&TLocationH::mGateKeyTest1, this, _1, _2));
    mGateKeys[1] = MakeObjectFrom("GateKeyAct2", "GateKeyDef", gateClick,
                                  boost::bind(&TLocationH::mGateKeyTest2, this, _1, _2));
    mGateKeys[2] = MakeObjectFrom("GateKeyAct3", "GateKeyDef", gateClick,
                                  boost::bind(&TLocationH::mGateKeyTest3, this, _1, _2));
    const auto entrance = MakeObjectFrom("Entrance", "EntranceDef", boost::bind(&TLocationH::mGoToH1, this, _1), {});
    MakeObjectFrom("Painting1", "Painting1Def", boost::bind(&TLocationH::mH3Observation2, this, _1), {});
    MakeObjectFrom("Painting2", "Painting2Def", boost::bind(&TLocationH::mH3Observation2, this, _1), {});
    mTrace = MakeObjectFrom("H3Trace", "H3TraceDef", boost::bind(&TLocationH::mH3Trace, this, _1), {});
    AddChangeLocationPtr("ArrowH1", "Arrow", "", entrance, true);
    mArrowI = AddChangeLocationPtr("ArrowI", "ArrowL", "SND_COMMON_MACRO_PTR", mGate, false);
    if (mGate && mGate->GetButton())
        mGate->GetButton()->SetOverCursor(kGateCursor);
    // The holes stay off until PlaceGemsOnGate turns them on; before that, items can only be used
    // on the gate.
    for (const auto& hole : mGateKeys)
        if (hole)
            hole->mSetActive(false);

    // The gems lie in the hall from the start but are half transparent (alpha 128) and cannot be
    // picked. The first click on the gate makes them solid and pickable. A gem that could not be
    // made leaves an empty slot, which the later loops skip.
    for (int i = 0; i < kGems; ++i) {
        const sItemEntry& entry = kGemItemTable[i];
        mGems[i] = MakeItem(entry);
        if (!mGems[i])
            continue;
        mGems[i]->SetPickable(false);
        mGems[i]->SetHintText("H3_GEM_HINT");
        mGems[i]->SetTint(Color(255, 255, 255, 128));
        AddObjectAt(mGems[i], 0.0f, 0.0f, true);
    }
    mSmallKey = MakeItem(kSmallKey);
    if (mSmallKey)
        AddObjectAt(mSmallKey, 0.0f, 0.0f, true);
}

// --- H3: the observation and the trace ------------------------------------------------------

void TLocationH::mH3Observation2(ActiveObject& object)
{
    // Removed before the flag is tested: both paintings lead here but share one observation, so
    // the second one clicked loses its click too and reveals nothing.
    object.SetClickHandler(ActiveObject::ClickHandler());
    if (mbH3ObservationSeen)
        return;
    const BrioVector2 at = GetWorldPosition(object);
    RevealObservable(at.x, at.y, "H3", "H_Observation2", "H_NOTE_OBS_2", SceneText("Observation2"), kMessageFade);
    mbH3ObservationSeen = true;
}

void TLocationH::mH3Trace(ActiveObject& object)
{
    RevealH3Trace(object, false);
}

// Shows the trace once, whether the player clicked it or the gate is making up for it on the way
// out. The final flag is true only in the second case and is handed on to RevealTrace.
void TLocationH::RevealH3Trace(ActiveObject& trace, bool final)
{
    if (mbH3TraceRevealed)
        return;
    trace.SetClickHandler(ActiveObject::ClickHandler());
    mbH3TraceRevealed = true;
    const BrioVector2 at = GetWorldPosition(trace);
    RevealTrace(at.x, at.y, "H3", "H_SignHint0", "H_NOTE_TRACE_1", SceneText("Trace1Hint"), kMessageFade, final);
}

// --- H3: the gate, the gems and the keys ----------------------------------------------------

eUseResult TLocationH::mGateTest(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    // miGateState drives the answers: 0 waits for the gems, 1 has the gems and waits for keys, 2
    // is unlocked. Resetting item, a reference to the caller's pointer, is what uses the item up.
    if (Named(item, "Gems") && miGateState == 0) {
        item.reset();
        if (mGate)
            mGate->SetHintText(SceneText("NeedKeys", &mSubGameH3));
        PlaceGemsOnGate();
        PlayOnce("SND_MH_JEWEL_INSERT");
        return USE_CORRECT;
    }
    // The small key has a type of its own, and OfType compares the whole string, so it does not
    // reach the "Key" branch below.
    if (OfType(item, "SmallKey")) {
        ShowSceneText("H3DefaultWarning", &mSubGameH3);
        return USE_WRONG;
    }
    if (OfType(item, "Key")) {
        if (miGateState == 0) {
            ShowSceneText("UselessKey", &mSubGameH3);
            return USE_WRONG;
        }
        // A key used on the gate itself goes to the first empty hole: with hole 0 filled and hole
        // 1 empty it lands in hole 1.
        if (miGateState == 1) {
            for (int hole = 0; hole < 3; ++hole)
                if (!mbKeyPlaced[hole])
                    return PlaceKeyInHole(item, hole);
        }
        return USE_WRONG;
    }
    if (OfType(item, "Machete") && miGateState != 2) {
        ShowSceneText("GateWarning1", &mSubGameH3);
        return USE_WRONG;
    }
    return USE_NOT_HANDLED;
}

// Takes the gate from state 0 to state 1. In any other state it does nothing, so the key count
// cannot be set back to 3 halfway.
void TLocationH::PlaceGemsOnGate()
{
    if (miGateState != 0)
        return;
    mEnableImageA("_root.Gate", false);
    AddCommand(boost::bind(&GamesBase::RunStartFader, static_cast<GamesBase*>(this), std::string("_root.Masks"), 0.0f,
                           false),
               0.0f, 0.5f);
    miGateState = 1;
    miKeysLeft = 3;
    ShowSceneText("KeysGate", &mSubGameH3);
    float x = 0.0f;
    float y = 0.0f;
    // Three particle effects form a triangle around the clip's position, two side by side and one
    // 75 lower between them. Without the clip there is no position, and they are left out.
    if (GetClipPosition("_root.MasksParticles", x, y)) {
        const std::string particle = SceneText("MaskParticle", &mSubGameH3);
        SpawnParticles(particle, x + 15.0f, y + 30.0f, true);
        SpawnParticles(particle, x + 60.0f, y + 30.0f, true);
        SpawnParticles(particle, x + 38.0f, y + 105.0f, true);
    }
    // From here on a key can be used either on a hole or on the gate; both ways end in
    // PlaceKeyInHole.
    for (const auto& hole : mGateKeys)
        if (hole)
            hole->mSetActive(true);
}

eUseResult TLocationH::mGateKeyTest1(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return PlaceKeyInHole(item, 0);
}

eUseResult TLocationH::mGateKeyTest2(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return PlaceKeyInHole(item, 1);
}

eUseResult TLocationH::mGateKeyTest3(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return PlaceKeyInHole(item, 2);
}

// Common end of the gate test and the three hole tests. The hole must be 0 to 2 and still empty:
// the gate's loop picks an empty one, and a filled hole is switched off below so that it takes no
// second key.
eUseResult TLocationH::PlaceKeyInHole(boost::shared_ptr<Item>& item, int hole)
{
    if (!OfType(item, "Key"))
        return USE_NOT_HANDLED;
    PlayOnce("SND_MH_KEY_ON_PLACE");
    item.reset();
    // Runs 3, 2, 1, 0; the third key brings it to 0 and unlocks the gate. mGateClick reads the
    // same count to decide whether the player may leave.
    --miKeysLeft;
    if (miKeysLeft < 1) {
        if (mGate)
            mGate->SetHintText(std::string());
        ShowSceneText("GateUnlocked", &mSubGameH3);
        miGateState = 2;
        const sSubGame* current = GetCurrentSubGame();
        // The gate slides up only if the current scene has its clip; the unlocking itself does not
        // depend on the animation.
        if (current && current->scene && current->scene->GetTransform("_root.GateGems")) {
            MoveClip("_root.GateGems", 0.0f, -35.0f, 5.0f);
            PlaySoundNamed(kGateSound, 0, 1.0, true, 5.0f, false);
        }
        if (mArrowI)
            mArrowI->SetEnabled(true);
    }
    ShowImage(mSubGameH3, Numbered("_root.GateGems.Hole%d", hole + 1), true);
    // This flag is saved, and OnStateLoaded uses it to show the filled hole again and switch its
    // object off.
    mbKeyPlaced[hole] = true;
    if (mGateKeys[hole])
        mGateKeys[hole]->mSetActive(false);
    return USE_CORRECT;
}

// Serves two stages. The first click starts the gem search; once no keys are left to place, a
// click leaves the location. With keys still missing, later clicks do nothing.
void TLocationH::mGateClick(ActiveObject& /*object*/)
{
    if (mbLeaving)
        return;
    if (!mbGemSearchStarted) {
        // The loop takes the pointers by reference, so reset empties mGems itself; the location
        // holds these gems only until the search begins.
        for (auto& gem : mGems) {
            if (gem) {
                gem->SetPickable(true);
                gem->SetHintText(std::string());
                gem->SetTint(Color(255, 255, 255, 255));
            }
            gem.reset();
        }
        ReturnHeldItem();
        mbGemSearchStarted = true;
        // A small key still lying in the hall must not be picked during the search;
        // mOnHiddenCompleted makes it pickable again.
        if (mSmallKey && mSmallKey->GetState() == Item::kInScene)
            mSmallKey->SetPickable(false);
        if (mGate && mGate->GetButton())
            mGate->GetButton()->SetOverCursor(0);
        if (mGemList)
            mGemList->Activate();
        SetInventoryActive(false);
        SwitchHudToList();
    }
    if (miKeysLeft > 0)
        return;
    // An unseen trace is revealed first, and the departure then waits until its message is closed.
    // If it was seen already, or there is no trace object, the departure starts at once.
    if (mbH3TraceRevealed) {
        mFinalAction();
    } else if (mTrace) {
        RevealH3Trace(*mTrace, true);
        mOnMessageClosed = boost::bind(&TLocationH::mFinalAction, this);
    } else {
        mFinalAction();
    }
}

void TLocationH::mOnHiddenCompleted()
{
    // Set before the HUD changes, so that OnItemTaken and SwitchToSubScene no longer treat H3 as
    // being searched.
    mbGemSearchDone = true;
    ShowSceneText("AllGems", &mSubGameH3);
    // The collected gems are made when the panel change calls back; without a HUD there is nothing
    // to wait for and they are made directly.
    if (GetHud())
        GetHud()->ChangePanelMode(kInventoryPanel, boost::bind(&TLocationH::mSpawnItemsAfterHO, this));
    else
        mSpawnItemsAfterHO();
    if (mSmallKey)
        mSmallKey->SetPickable(true);
}

void TLocationH::mSpawnItemsAfterHO()
{
    // Undoes the switch-off made when the search began. The item made below has the name "Gems",
    // which mGateTest accepts in state 0.
    SetInventoryActive(true);
    // H3 made current for the creation only.
    const ScopedSubGame inH3(*this, mSubGameH3);
    CreateItemAt(kAllGems.name, kAllGems.type, kAllGems.element, 512.0f, 384.0f);
}

} // namespace Brio
