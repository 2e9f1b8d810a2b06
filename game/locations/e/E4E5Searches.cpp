// Location E's sub-scenes E4 and E5: the shelves and the search that yields the axe, and the
// search for the fruits.

#include "game/locations/e/TLocationE.h"
#include "game/locations/e/LocationEShared.h"

#include "framework/scene/Scene.h"
#include "game/core/HiddenObjectsList.h"
#include "game/hints/HintRules.h"
#include "game/items/Item.h"
#include "game/items/ItemsUseAnimations.h"
#include "game/locations/common/ScopedSubGame.h"

#include <boost/bind/bind.hpp>

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;

// --- E4 -------------------------------------------------------------------------------------

void TLocationE::BuildE4()
{
    // ResetFlags has cleared mbE4HOActive before this, so the switch does not open the search
    // panel during the build.
    SwitchSubGame(mSubGameE4);
    for (const sItemEntry& entry : kE4Items) {
        const boost::shared_ptr<Item> item = MakeItem(entry);
        if (!item)
            continue;
        // The things to find are placed but cannot be taken yet. mE4Items keeps them until
        // OpenE4Search makes them pickable.
        item->SetPickable(false);
        item->SetGlimmering(false);
        mE4Items.push_back(item);
        AddObjectAt(item, 0.0f, 0.0f, true);
    }
    mpE4Shelf1 = MakeObject("E4StoneShelf1", {}, boost::bind(&TLocationE::mE4Shelf1Use, this, _1, _2));
    mpE4Shelf2 = MakeObject("E4StoneShelf2", {}, boost::bind(&TLocationE::mE4Shelf2Use, this, _1, _2));
    const auto back = MakeObject("E4GotoE1", boost::bind(&TLocationE::mGotoE1, this, _1));
    mpE4ArrowE1 = AddChangeLocationPtr("ArrowE1", "Arrow", "", back, true);
}

// Either shelf accepts the figure, and both ways lead to OpenE4Search. The figure is used up by
// the first, so the search is opened from one of them.
eUseResult TLocationE::mE4Shelf1Use(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    if (Named(item, "Figure")) {
        item.reset();
        if (mpE4Shelf1)
            mpE4Shelf1->SetHintText(std::string());
        OpenE4Search();
        return USE_CORRECT;
    }
    return ItemWarning(item, "Machete", "MacheteShelf1Warning");
}

eUseResult TLocationE::mE4Shelf2Use(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    if (!Named(item, "Figure"))
        return USE_NOT_HANDLED;
    item.reset();
    if (mpE4Shelf1)
        mpE4Shelf1->SetHintText(std::string());
    // The figure's picture stands on shelf 1; it is shown on the shelf that took it.
    const ClipPtr figure = mSubGameE4.scene ? mSubGameE4.scene->GetClip("_root.Figure") : ClipPtr();
    // Shifts the picture by the distance between the shelves: with shelf 1 at x 100 and shelf 2 at
    // x 300 it moves by 200. This comes before OpenE4Search, which brings the picture in.
    if (figure && mpE4Shelf1 && mpE4Shelf2)
        figure->Translate(mpE4Shelf2->GetPosition() - mpE4Shelf1->GetPosition());
    OpenE4Search();
    return USE_CORRECT;
}

// Starts the search once the figure stands on a shelf. The finish callback is set before the items
// become pickable and the list is activated, so finding the last one leads to mE4OpenPostument.
void TLocationE::OpenE4Search()
{
    mStartFaderA("_root.Figure", 0.0f, false);
    MoveClip("_root.Postument1", 0.0f, -15.0f, 2.0f);
    PlayTracked("SOUND_GATE_MOVE", 2.0f);
    if (mpE4List)
        mpE4List->SetOnFinished(boost::bind(&TLocationE::mE4OpenPostument, this));
    for (const boost::shared_ptr<Item>& item : mE4Items)
        if (item)
            item->SetPickable(true);
    // The items now belong to the running search, and the held references are no longer needed.
    mE4Items.clear();
    if (mpE4List)
        mpE4List->Activate();
    CancelDrag();
    SetInventoryActive(false);
    // SwitchSubGame reads this flag to put the inventory panel back on leaving E4 and the search
    // panel back on returning.
    mbE4HOActive = true;
    if (mpE4List) {
        // The list stays inactive until the HUD has changed its panel, and the callback then turns
        // it on. With no HUD there is nothing to wait for. The bind keeps its own shared pointer
        // to the list.
        mpE4List->mSetActive(false);
        if (GetHud())
            GetHud()->ChangePanelMode(1, boost::bind(&HiddenObjectsList::mSetActive, mpE4List, true));
        else
            mpE4List->mSetActive(true);
    }
    ShowSceneText("StartHOHint");
}

// Called by the list when the last thing is found. Clearing mbE4HOActive keeps later visits to E4
// from opening the search again, and the axe follows a second later.
void TLocationE::mE4OpenPostument()
{
    for (const char* postument : {"_root.Postument1", "_root.Postument2"})
        mStartFaderB(postument, mSubGameE4.scene, 0.0f, false);
    SwitchHudToInventory();
    mbE4HOActive = false;
    AddCommand(boost::bind(&TLocationE::mE4SpawnAxe, this), 0.0f, 1.0f);
}

void TLocationE::mE4SpawnAxe()
{
    AttachParticleToObject("COMMON_SIGN_SPARKLE", "_root.AxeSign");
    PlayOnce("SND_COMMON_AXE");
    mEnableImageA("_root.AxeGlow", true);
    // E4 made current for the creation only, without the visit's effects on the player's
    // sub-scene (its message, close-up, sounds and drag stay as they are).
    {
        const ScopedSubGame inE4(*this, mSubGameE4);
        // Made under the sign's clip, which places it in the scene.
        if (const boost::shared_ptr<Item> axe = CreateItem(kAxe.name, kAxe.type, kAxe.element, "_root.AxeSign")) {
            axe->SetUseAnimation(boost::bind(&ItemsUseAnimations::mHammerAnim, _1, _2));
            AddObjectAt(axe, 0.0f, 0.0f, true);
            // Switched tells that the player was in another sub-scene when the second ran out; the
            // axe is then made hidden.
            if (inE4.Switched())
                axe->SetHidden(true);
        }
    }
    if (mpE4Shelf2)
        mpE4Shelf2->SetHintText(std::string());
    // Done after the scope has closed, with the player's own sub-scene current again.
    BuildOverlays(false);
}

// --- E5 -------------------------------------------------------------------------------------

void TLocationE::BuildE5()
{
    // mbE5Won is still false during the build, so this switch opens the search panel. The switch
    // back to E1 in BuildScene restores the inventory.
    SwitchSubGame(mSubGameE5);
    const auto back = MakeObject("E5GotoE1", boost::bind(&TLocationE::mGotoE1, this, _1));
    mpE5ArrowE1 = AddChangeLocationPtr("ArrowE1", "Arrow", "", back, true);
    for (const sItemEntry& entry : kE5Items) {
        const boost::shared_ptr<Item> item = MakeItem(entry);
        if (!item)
            continue;
        item->SetGlimmering(false);
        AddObjectAt(item, 0.0f, 0.0f, true);
    }
}

void TLocationE::mE5Win()
{
    // Set before anything else, so that SwitchSubGame treats E5 as an ordinary sub-scene from now
    // on.
    mbE5Won = true;
    SetInventoryActive(true);
    {
        const ScopedSubGame inE5(*this, mSubGameE5);
        // The fruits appear where the list stood, or at the default position if there is no list.
        const BrioVector2 at = WholePixels(mpE5List ? mpE5List->GetPosition() : BrioVector2());
        CreateItemAt(kFruits.name, kFruits.type, kFruits.element, at.x, at.y);
    }
    BuildOverlays(false);
    SwitchHudToInventory();
}

} // namespace Brio
