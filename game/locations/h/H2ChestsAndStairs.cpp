// Location H's hall H2: the three chests, the statue each gives and the stairs of stones.

#include "game/locations/h/TLocationH.h"
#include "game/locations/h/LocationHShared.h"

#include "framework/scene/ActiveObject.h"
#include "framework/scene/Scene.h"
#include "game/core/MinigamePointer.h"
#include "game/hints/HintRules.h"
#include "game/items/Item.h"
#include "game/locations/common/ScopedSubGame.h"

#include <cmath>

#include <boost/bind/bind.hpp>

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;

// --- H2 -------------------------------------------------------------------------------------

void TLocationH::BuildH2()
{
    // Makes H2 the current sub-scene, so that the calls below fill this hall. The visit flags are
    // still false while the scene is built, so this switch does not count as the player's first
    // visit.
    SwitchToSubScene(mSubGameH2);
    mChests[0] = MakeObjectFrom("Chest1", "ChestDef1", boost::bind(&TLocationH::mChest1Minigame, this, _1),
                      boost::bind(&TLocationH::mH2ChestsTest1, this, _1, _2));
    mChests[1] = MakeObjectFrom("Chest2", "ChestDef2", boost::bind(&TLocationH::mChest2Minigame, this, _1),
                      boost::bind(&TLocationH::mH2ChestsTest2, this, _1, _2));
    mChests[2] = MakeObjectFrom("Chest3", "ChestDef3", boost::bind(&TLocationH::mChest3Minigame, this, _1),
                      boost::bind(&TLocationH::mH2ChestsTest3, this, _1, _2));
    MakeObjectFrom("Stairs", "StairsDef", {}, boost::bind(&TLocationH::mStairsTest, this, _1, _2));
    const auto entrance = MakeObjectFrom("Entrance", "EntranceDef", boost::bind(&TLocationH::mGoToH1, this, _1), {});
    AddChangeLocationPtr("ArrowH1", "Arrow", "", entrance, true);
    for (int i = 0; i < 3; ++i)
        mPointers[i] = AddMinigamePointer(Numbered("M%d", i + 1), mChests[i], false);
    if (const boost::shared_ptr<Item> key = MakeItem(kKeyH2)) {
        AddObjectAt(key, 0.0f, 0.0f, true);
        key->SetUseHitMask(false);
    }
    for (const sItemEntry& entry : kItemsTableH2Stones)
        AddItem(entry);
}

// --- H2: the chests, the statues and the stairs ---------------------------------------------

eUseResult TLocationH::mH2ChestsTest1(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    return TestH2Chest(object, item, 0);
}

eUseResult TLocationH::mH2ChestsTest2(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    return TestH2Chest(object, item, 1);
}

eUseResult TLocationH::mH2ChestsTest3(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    return TestH2Chest(object, item, 2);
}

// Answers an item used on a chest and leaves the item with the player in every case, since a chest
// opens through its minigame and not by an item. An open chest handles nothing; the machete and
// the key are refused with a text or a sound.
eUseResult TLocationH::TestH2Chest(ActiveObject& chest, boost::shared_ptr<Item>& item, int index)
{
    if (mbChestOpen[index])
        return USE_NOT_HANDLED;
    if (Named(item, "Machete")) {
        ShowSceneText("ChestsWarning1", &mSubGameH2);
        return USE_WRONG;
    }
    if (Named(item, "Key")) {
        // Until the fourth stone is laid, the third chest answers a key with its own hint text.
        // mStairsTest clears that text when the stairs are complete, and from then on the key gets
        // the plain wrong-key sound, as on the other two chests.
        if (index == 2 && miStairsBuilt != 4)
            ShowMessageAutoTime(chest.GetHintText(), kMessageFade);
        else
            PlayOnce("SND_COMMON_WRONG_KEY");
        return USE_WRONG;
    }
    return USE_NOT_HANDLED;
}

// Reached from the three chest callbacks after a win. The index runs from 0 to 2, and a second
// call for the same chest returns early, so one chest cannot give two statues.
void TLocationH::OpenChest(int index, ActiveObject* chest)
{
    if (index < 0 || index > 2 || mbChestOpen[index])
        return;
    mbChestOpen[index] = true;
    // mHints[0] belongs to the thin stalactite, so chest 0 has its hint at 1. The count of 99999
    // given in AddHintRules drops to 0 here.
    if (mHints[index + 1])
        mHints[index + 1]->SetCount(0);
    if (mPointers[index])
        mPointers[index]->mMinigamePointerEnable(false);
    if (chest != nullptr) {
        // An empty handler takes the click away, so the minigame cannot be started again from this
        // chest.
        chest->SetClickHandler(ActiveObject::ClickHandler());
        chest->SetHintText(SceneText("EmptyChest", &mSubGameH2));
    }
    float x = 0.0f;
    float y = 0.0f;
    GetClipPosition(Numbered("_root.Chest%d", index + 1), x, y);
    if (mSubGameH2.scene)
        mEnableImageB(Numbered("_root.Chest%dImg", index + 1), mSubGameH2.scene, true);
    // The position is read now and bound by value, because the player may be in another hall when
    // the delayed call runs.
    AddCommand(boost::bind(&TLocationH::mH2SpawnFigure, this, x, y), 0.0f, 2.2f);
}

void TLocationH::mH2SpawnFigure(float x, float y)
{
    PlayOnce("SND_MH_CHEST_OPEN");
    ShowSceneText("GotStatute", &mSubGameH2);
    // The inventory can be off at this moment, for example during H3's gem search. It is switched
    // on for the creation and then put back as it was.
    const bool active = IsInventoryActive();
    SetInventoryActive(true);
    // The statue is H2's: H2 is current for the creation only, wherever the player went meanwhile.
    {
        const ScopedSubGame inH2(*this, mSubGameH2);
        CreateItemAt(kStatute.name, kStatute.type, kStatute.element, std::trunc(x), std::trunc(y));
    }
    SetInventoryActive(active);
}

eUseResult TLocationH::mStairsTest(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    // Four stones complete the stairs, two lying in H1 and two in H2; any item of type "Stone"
    // fits, in any order.
    if (miStairsBuilt >= 4 || !OfType(item, "Stone"))
        return USE_NOT_HANDLED;
    // Counted before the image is chosen, so the first stone shows Stairs1 and the fourth Stairs4.
    ++miStairsBuilt;
    ShowImage(mSubGameH2, Numbered("_root.Stairs%d", miStairsBuilt), true);
    item.reset();
    PlayOnce("SND_MH_ROCK_STAIRS");
    if (miStairsBuilt == 4) {
        object.SetHintText(std::string());
        ShowSceneText("StairsFinished", &mSubGameH2);
        // The third chest's pointer waits for this moment, while SwitchToSubScene turns on the
        // other two at the first visit to H2. mChest3Minigame tests the same count of 4.
        if (mPointers[2])
            mPointers[2]->mMinigamePointerEnable(true);
        if (mChests[2])
            mChests[2]->SetHintText(std::string());
    }
    return USE_CORRECT;
}

} // namespace Brio
