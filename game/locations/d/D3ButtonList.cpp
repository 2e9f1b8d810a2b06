// Location D's hall D3: the paintings and the cubby whose hidden buttons are searched from a list.

#include "game/locations/d/TLocationD.h"
#include "game/locations/d/LocationDShared.h"

#include "framework/graphics/Color.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "framework/widgets/ButtonEx.h"
#include "game/core/HiddenObjectsList.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"

#include <boost/bind/bind.hpp>

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;

namespace {

// The order the D3 list shows its buttons in.
const int kDButtonListOrder[TLocationD::kButtons] = {1, 8, 5, 9, 3, 7, 2, 4, 6, 10};

} // namespace

// --- D3 -------------------------------------------------------------------------------------

void TLocationD::BuildD3()
{
    // Goes through the hall's parts in turn. The cubby's buttons are not made here but in
    // mD3CubbyClick, so until that click the hall has no button objects.
    const auto toD1 = MakeObject("D3GotoD1", boost::bind(&TLocationD::mGotoD1, this, _1));
    mpArrows[3] = AddChangeLocationPtr("ArrowD1", "Arrow", "", toD1, true);
    mpPaintings.clear();
    for (int n = 1; n <= 4; ++n) {
        const boost::shared_ptr<ActiveObject> painting =
            CreateActiveObject("_root", DNumbered("Paintings", n), "PaintingsDef");
        if (painting)
            painting->SetUseHandler(boost::bind(&TLocationD::mD3PaintingsUse, this, _1, _2));
        // A painting that could not be created is stored too, as an empty pointer, so the build
        // leaves four entries. DDeactivate skips the empty ones when the search begins.
        mpPaintings.push_back(painting);
    }
    const auto cubby = MakeObject("Cubby", boost::bind(&TLocationD::mD3CubbyClick, this, _1),
                                  boost::bind(&TLocationD::mD3CubbyUse, this, _1, _2));
    if (cubby && cubby->GetButton())
        cubby->GetButton()->SetOverCursor(kDMagnifyCursor);
}

// Starts the search: the cubby goes inactive first, so the buttons and the list are not made a
// second time by another click. Then the button objects are created, the paintings are deactivated
// and the list is filled.
void TLocationD::mD3CubbyClick(ActiveObject& cubby)
{
    cubby.mSetActive(false);
    for (int n = 1; n <= kButtons; ++n) {
        const std::string name = DNumbered("Button", n);
        const boost::shared_ptr<ActiveObject> button = CreateActiveObject("_root", name, "ButtonDef");
        if (!button)
            continue;
        button->SetClickHandler(boost::bind(&TLocationD::mD3ButtonClick, this, _1));
        // The hit image comes from the button's own "off" picture, for example
        // "_root.Button3.off". A button without that picture still works, but gets no hit image
        // here.
        if (const boost::shared_ptr<TImageExRenderable> off = ImageIn(mSubGameD3, "_root." + name + ".off"))
            button->SetHitImage(off->GetImage(), false);
        // Each pass overwrites this, so it ends up holding the last button that could be created.
        mpCubbyObject = button;
    }
    OnSceneReady(true);
    for (const boost::shared_ptr<ActiveObject>& painting : mpPaintings)
        DDeactivate(painting);
    StartButtonList();
}

// Without a list this does nothing. The buttons can still be pressed and counted, because
// mD3ButtonClick tests the list separately.
void TLocationD::StartButtonList()
{
    if (!mpHoList)
        return;
    mpHoList->SetNormalColor(Color(150, 150, 200, 255));
    for (int n : kDButtonListOrder) {
        const std::string id = DNumbered("Button", n);
        const std::string text = mSubGameD3.scene ? mSubGameD3.scene->GetVarString(id, std::string()) : std::string();
        // The id is the button's object name, such as "Button8". mD3ButtonClick hands the same
        // name to CountFound, so the two must stay equal.
        mpHoList->AddElement(text, id, 1);
    }
    mpHoList->Layout();
    mpHoList->Activate();
    ShowButtonList();
    ShowMessageAutoTime("D3_HO_ACTIVATE", kMessageFade);
}

// Needs mpHoList to be set: it is used without a test here, and both callers check it first.
void TLocationD::ShowButtonList()
{
    CancelDrag();
    if (const boost::shared_ptr<Inventory> inventory = GetInventory())
        inventory->mSetActive(false);
    // The list stays inactive while the HUD changes its panel and is activated by the callback.
    // With no HUD there is nothing to wait for, so it is activated at once.
    mpHoList->mSetActive(false);
    if (GetHud())
        GetHud()->ChangePanelMode(kDListPanel, boost::bind(&HiddenObjectsList::mSetActive, mpHoList, true));
    else
        mpHoList->mSetActive(true);
}

void TLocationD::mD3ButtonClick(ActiveObject& button)
{
    button.mSetActive(false);
    ++miButtonsPressed;
    const std::string& name = button.GetName();
    if (mSubGameD3.scene) {
        if (const ClipPtr clip = mSubGameD3.scene->GetClip("_root." + name)) {
            const BrioVector2 at = clip->GetAbsolutePosition();
            // The signs push the button towards the middle, 512 by 384. One at (300, 500) gets 8
            // and -4, one at (700, 100) gets -8 and 4.
            MoveTo(clip->GetTransformPtr(), at.x < 512.0f ? 8.0f : -8.0f, at.y < 384.0f ? 4.0f : -4.0f, 0.5f, 0.0f,
                   true);
        }
    }
    StartFader(mSubGameD3, "_root." + name + ".on");
    // "Button" has six letters, so "Button10" leaves "10" and the glow is
    // "_root.ButtonGlow10.glow".
    const std::string number = name.size() > 6 ? name.substr(6) : std::string();
    StartFader(mSubGameD3, "_root.ButtonGlow" + number + ".glow");
    if (mpHoList)
        mpHoList->CountFound(name);
    PlayOnce("SOUND_D_HO_BUTTON_PRESS");
    // Tested for equality after the increment, so the doors open and the list closes on just one
    // press, the last.
    if (miButtonsPressed == kButtons) {
        OpenD3Doors();
        FinishButtonList();
    }
}

void TLocationD::OpenD3Doors()
{
    if (mSubGameD3.scene)
        if (const ClipPtr doors = mSubGameD3.scene->GetClip("_root.Doors"))
            MoveTo(doors->GetTransformPtr(), -32.5f, 0.0f, 2.0f, 0.0f, true);
    const boost::shared_ptr<Item> wheel = CreateItem("Wheel", "Wheel", "WheelDef", "_root");
    if (wheel) {
        // Out of reach until the doors are open; the wait goes on after a load.
        AddObjectAt(wheel, 0.0f, 0.0f, true);
        wheel->mSetActive(false);
        // The 2.0 equals the time given to the doors' move above. Change both together, or the
        // wheel can be reached before the doors have stopped.
        AddCommand(boost::bind(&BaseObject::mSetActive, boost::static_pointer_cast<BaseObject>(wheel), true), 0.0f,
                   2.0f);
    }
    PlayOnce("SOUND_D_CUBBY_OPEN");
}

void TLocationD::FinishButtonList()
{
    const boost::shared_ptr<Inventory> inventory = GetInventory();
    // By its registered name: a save made while the HUD switches holds it.
    if (GetHud() && inventory)
        GetHud()->ChangePanelMode(kInventoryPanel, boost::bind(&Inventory::mSetActive, inventory, true));
    else if (GetHud())
        GetHud()->ChangePanelMode(kInventoryPanel, boost::function<void()>());
    else if (inventory)
        inventory->mSetActive(true);
    if (mpHoList)
        mpHoList->Finish(true);
    // With the list dropped, SwitchSubGame leaves the HUD panel alone on later visits to this
    // hall.
    mpHoList.reset();
}

// OnItemTaken calls this after each counted wheel. The equality test gives the hint at the third
// wheel and not again if the count goes on.
void TLocationD::CheckWheelsPicked()
{
    if (miWheelsPicked == 3)
        ShowMajorHint(mCryticMoments);
}

eUseResult TLocationD::mD3CubbyUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "UseMacheteCubby");
}

eUseResult TLocationD::mD3PaintingsUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "UseMachetePaintings");
}

} // namespace Brio
