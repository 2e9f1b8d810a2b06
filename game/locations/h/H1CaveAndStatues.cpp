// Location H's cave H1: the stalactites, the chest and the relief, the statues and the doors.

#include "game/locations/h/TLocationH.h"
#include "game/locations/h/LocationHShared.h"

#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Scene.h"
#include "framework/scene/TransModifier.h"
#include "framework/scene/Transform.h"
#include "game/core/MinigamePointer.h"
#include "game/hints/HintRules.h"
#include "game/items/Item.h"

#include <cmath>
#include <cstdlib>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;

// --- H1 -------------------------------------------------------------------------------------

void TLocationH::BuildH1()
{

    // The object is kept in a member because FinishStalactites changes its hint text later. Its
    // use handler accepts a single cut and then removes itself, while the click handler stays
    // bound for reopening the melody.
    mThinStal = MakeObjectFrom("ThinStal", "ThinStalDef", Click(&TLocationH::mStalactitesClick),
                     Use(&TLocationH::mStalactitesTest));
    // The thick stalactites carry the way to H2, and the arrow made from them below is created
    // with false. FinishStalactites enables that arrow once the last counter stalactite is down.
    mThickStal = MakeObjectFrom("ThickStal", "ThickStalDef", Click(&TLocationH::mGoToH2),
                                Use(&TLocationH::mThickStalactitesTest));
    MakeObjectFrom("Chest", "ChestDef", Click(&TLocationH::mH1ChestClick), Use(&TLocationH::mChestH1Test));
    MakeObjectFrom("Relief", "ReliefDef", Click(&TLocationH::mH1Observation1), Use(&TLocationH::mRelicsTestFunc));
    mCorridor = MakeObjectFrom("Corridor", "CorridorDef", Click(&TLocationH::mCheesTrigger), {});
    MakeObjectFrom("Pedestal1", "PedestalDef1", {}, Use(&TLocationH::mPedestalTst1));
    MakeObjectFrom("Pedestal2", "PedestalDef2", {}, Use(&TLocationH::mPedestalTst2));
    // Pedestal 3 gets neither handler, and its image is shown from the start a few lines below, so
    // it takes no item from the player.
    MakeObjectFrom("Pedestal3", "PedestalDef3", {}, {});
    MakeObjectFrom("Pedestal4", "PedestalDef4", {}, Use(&TLocationH::mPedestalTst4));
    // Index 3 must match the one OpenDoors uses: it enables this corridor pointer when the doors
    // open.
    mPointers[3] = AddMinigamePointer("M1", mCorridor, false);
    mArrowH2 = AddChangeLocationPtr("ArrowH2", "Arrow", "SND_COMMON_LOCATION_PTR", mThickStal, false);
    ShowImage(mSubGameH1, "_root.Pedestal3Img", true);

    MakeMachete();
    if (const boost::shared_ptr<Item> key = MakeItem(kKeyH1)) {
        AddObjectAt(key, 0.0f, 0.0f, true);
        key->SetUseHitMask(false);
    }
    for (const sItemEntry& entry : kItemsTableH1Stones)
        AddItem(entry);
}

// --- H1: the stalactites --------------------------------------------------------------------

eUseResult TLocationH::mStalactitesTest(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    // The value 4 means the thin stalactites are still uncut, and 3, 2 and 1 are the steps of the
    // melody. The count drops to 3 before anything else starts, so a second blow is turned away
    // here.
    if (!Named(item, "Machete") || miStalactitesLeft != 4)
        return USE_NOT_HANDLED;
    miStalactitesLeft = 3;
    PlayOnce("SND_MH_MACHETTE_STALS");
    ShowSceneText("StalHit");
    object.SetHintText(std::string());
    object.SetUseHandler(ActiveObject::UseHandler());
    object.mSetActive(false);

    const boost::shared_ptr<Scene>& scene = mSubGameH1.scene;
    const auto waver = boost::make_shared<TWaver>();
    // The wave settings come from scene variables, limited to -1000 to 1000. Without a scene, or a
    // variable, 1.0 stands in.
    waver->fWaveSpeedX = scene ? scene->GetVarFloatIn("StalWaveXSpeed", 1.0f, -1000.0f, 1000.0f) : 1.0f;
    waver->fWaveScaleX = scene ? scene->GetVarFloatIn("StalWaveXScale", 1.0f, -1000.0f, 1000.0f) : 1.0f;
    // One waver is shared by all the clips, so they shake together. The queued call passes an
    // empty pointer to the same method, which takes the shake off again.
    mSetStalWaver(waver);
    AddCommand(boost::bind(&TLocationH::mSetStalWaver, this, boost::shared_ptr<TWaver>()), 0.0f, 1.0f);

    // The water level is the y at which falling fragments splash; 400 is used when the scene does
    // not give one.
    const float water = scene ? scene->GetVarFloatIn("WaterLevel", 400.0f, -4096.0f, 4096.0f) : 400.0f;
    for (int n = 1; n <= 4 && scene; ++n) {
        const std::string path = Numbered("_root.Fragment%d", n);
        const ClipPtr fragment = scene->GetClip(path);
        if (!fragment)
            continue;
        // Each fragment draws its own start of 0.2, 0.35 or 0.5 and a speed of 200, 210, 220 or
        // 230, so the four do not fall in step.
        const float start = 0.2f + 0.15f * static_cast<float>(std::rand() % 3);
        const float speed = 200.0f + 10.0f * static_cast<float>(std::rand() % 4);
        const float y = fragment->GetAbsolutePosition().y;
        // Splash time is the distance to the water divided by the speed, plus the start delay. A
        // fragment at y 100 with water at 400, speed 200 and start 0.2 splashes at 300 / 200 + 0.2
        // = 1.7. The absolute value keeps the time positive for a fragment lying below the level.
        const float splash = std::fabs(y - water) / speed + start;
        // The splash and the fragment's stop are not kept by a save: a loaded H shows the
        // fragments where they lay.
        AddDelayedCall([this, path] { SpawnParticlesAtObject("PARTICLE_MARCO_H_WATER_SPARKLE", path, true); }, splash)
            ->SetPersistent(false);
        // The sound uses the same delay as the particles above; change both together or they drift
        // apart.
        PlaySoundNamedLater(splash, "SND_ORDER_COUNTER", 0, 1.0, false, 0.0f, false);
        if (const boost::shared_ptr<TTransform> transform = scene->GetTransform(path))
            MoveTo(transform, 0.0f, speed, 0.6f, start, true);
        // The fragment drops its waver at the moment its own fall starts, without waiting for the
        // shared shake to end.
        AddDelayedCall([fragment] { fragment->SetTransModifier(boost::shared_ptr<TTransModifer>()); }, start)
            ->SetPersistent(false);
    }

    float x = 0.0f;
    float y = 0.0f;
    if (GetClipPosition("_root.HighlightPos", x, y))
        HighlightPoint(x, y, 2.0f, 160, 192, 0.5f);
    // The melody is queued rather than opened at once, which leaves room for the shake and the
    // fall to be seen. If it is left unfinished, mStalactitesClick can open it again.
    AddCommand(boost::bind(&TLocationH::mLaunchOrderMinigame, this), 0.0f, 3.0f);
    return USE_CORRECT;
}

// Puts the given waver on the back image, the three counter stalactites and the four fragments; an
// empty pointer removes it from all of them. Clips the scene does not have are skipped.
void TLocationH::mSetStalWaver(boost::shared_ptr<TWaver> waver)
{
    const boost::shared_ptr<Scene>& scene = mSubGameH1.scene;
    if (!scene)
        return;
    std::vector<std::string> paths = {"_root.Stalback"};
    for (int n = 1; n <= 3; ++n)
        paths.push_back(Numbered("_root.Stal%d", n));
    for (int n = 1; n <= 4; ++n)
        paths.push_back(Numbered("_root.Fragment%d", n));
    for (const std::string& path : paths)
        if (const ClipPtr clip = scene->GetClip(path))
            clip->SetTransModifier(waver);
}

void TLocationH::mStalactitesClick(ActiveObject& /*object*/)
{
    // At 4 nothing has been cut yet and at 0 the melody is finished, so a click reopens it only in
    // between.
    if (miStalactitesLeft >= 1 && miStalactitesLeft <= 3)
        mLaunchOrderMinigame();
}

void TLocationH::mStalProgressFun(int stalactite)
{
    // Each counter stalactite counts once: the melody reports 3, 2, 1; a report of one already
    // down, or of none, changes nothing.
    if (stalactite < 1 || stalactite > 3 || stalactite > miStalactitesLeft)
        return;
    ShowImage(mSubGameH1, Numbered("_root.Stal%d", stalactite), false);
    // The count is set from the reported number, not decremented, so reports have to come in
    // falling order. With 3 left, a report of 3 leaves 2, and a repeated 3 is then refused because
    // 3 > 2. A report of 1 goes straight to 0 and finishes, whatever was still hanging.
    miStalactitesLeft = stalactite - 1;
    if (miStalactitesLeft < 1)
        FinishStalactites();
}

void TLocationH::FinishStalactites()
{
    if (mThickStal) {
        mThickStal->SetHintText(std::string());
        mThickStal->SetTooltipText("H1_GO_TO_H2");
    }
    // Zero is written here as well, so the finished state does not depend on which path led to
    // this method.
    miStalactitesLeft = 0;
    mbStalactitesDone = true;
    if (mHints[0])
        mHints[0]->SetCount(0);
    ShowImage(mSubGameH1, "_root.StarsOnStalactites", false);
    if (mArrowH2)
        mArrowH2->SetEnabled(true);
    if (mThinStal)
        mThinStal->SetHintText(SceneText("PlayStalsHint2", &mSubGameH1));
}

// Both known tools only bring up a warning and stay with the player, since the item pointer is not
// reset. Anything else is left to the caller.
eUseResult TLocationH::mThickStalactitesTest(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    if (Named(item, "Machete")) {
        ShowSceneText("ThickStalWarning1");
        return USE_WRONG;
    }
    if (OfType(item, "Stone")) {
        ShowSceneText("ThickStalWarning2");
        return USE_WRONG;
    }
    return USE_NOT_HANDLED;
}

// --- H1: the chest, the relief --------------------------------------------------------------

void TLocationH::mH1ChestClick(ActiveObject& /*object*/)
{
    if (!mbH1ChestOpened)
        PlayOnce("SND_COMMON_CHEST_TRY");
}

eUseResult TLocationH::mChestH1Test(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    if (Named(item, "Machete")) {
        ShowSceneText(mbH1ChestOpened ? "ChestOpeWarning" : "ChestCloWarning", &mSubGameH1);
        return USE_WRONG;
    }
    if (Named(item, "SmallKey")) {
        object.SetHintText(SceneText("EmptyChest", &mSubGameH2));
        mbH1ChestOpened = true;
        ShowImage(mSubGameH1, "_root.ChestOpened", true);
        // The item is a reference to the caller's pointer, so resetting it uses up the small key.
        // The location's own pointer is dropped too, so that it does not keep the key alive.
        item.reset();
        mSmallKey.reset();
        // The position is read now and captured by value, because the call below runs after this
        // handler has returned, when the object reference should not be relied on.
        const BrioVector2 at = GetWorldPosition(object);
        PlayOnce("SND_COMMON_CHEST_OPEN_01");
        // Taken at once: the hand that held the small key takes the key out.
        AddDelayedCall(
            [this, at] {
                // Coordinates are cut toward zero to whole numbers, so 412.7 becomes 412.
                CreateItemAt(kKeyH1.name, kKeyH1.type, kKeyH1.element, std::trunc(at.x), std::trunc(at.y));
            },
            0.0f)
            ->SetPersistent(false);
        return USE_CORRECT;
    }
    if (Named(item, "Key")) {
        PlayOnce("SND_COMMON_WRONG_KEY");
        ShowSceneText(mbH1ChestOpened ? "WrongKey2" : "WrongKey", &mSubGameH1);
        return USE_WRONG;
    }
    return USE_NOT_HANDLED;
}

void TLocationH::mH1Observation1(ActiveObject& object)
{
    // Removing the click handler first makes the observation a one-time event.
    object.SetClickHandler(ActiveObject::ClickHandler());
    const BrioVector2 at = GetWorldPosition(object);
    RevealObservable(at.x, at.y, "H1", "H_Observation1", "H_NOTE_OBS_1", SceneText("Observation1"), kMessageFade);
}

eUseResult TLocationH::mRelicsTestFunc(ActiveObject& /*object*/, boost::shared_ptr<Item>& /*item*/)
{
    return USE_NOT_HANDLED;
}

eUseResult TLocationH::mReliefTest(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    if (Named(item, "Machete") || OfType(item, "Stone")) {
        ShowSceneText("ReliefWarning1", &mSubGameH1);
        return USE_WRONG;
    }
    return USE_NOT_HANDLED;
}

// --- H1: the statues and the doors ----------------------------------------------------------

eUseResult TLocationH::mPedestalTst1(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    return PlaceStatue(object, item, 1);
}

eUseResult TLocationH::mPedestalTst2(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    return PlaceStatue(object, item, 2);
}

eUseResult TLocationH::mPedestalTst3(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    return PlaceStatue(object, item, 3);
}

eUseResult TLocationH::mPedestalTst4(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    return PlaceStatue(object, item, 4);
}

// Shared by the pedestal handlers. Only the item's type is tested, so any statue fits any pedestal
// that calls this; the number merely picks the image, 2 giving "_root.Pedestal2Img". Stones and
// machetes get a warning and are not used up.
eUseResult TLocationH::PlaceStatue(ActiveObject& pedestal, boost::shared_ptr<Item>& item, int pedestalNumber)
{
    if (!OfType(item, "Statute")) {
        if (OfType(item, "Stone")) {
            ShowSceneText("PedestalWarning1", &mSubGameH1);
            return USE_WRONG;
        }
        if (OfType(item, "Machete")) {
            ShowSceneText("PedestalWarning2", &mSubGameH1);
            return USE_WRONG;
        }
        return USE_NOT_HANDLED;
    }
    // With its use handler gone, a pedestal cannot take a second statue, so it adds to the count
    // just once.
    pedestal.SetUseHandler(ActiveObject::UseHandler());
    ShowImage(mSubGameH1, Numbered("_root.Pedestal%dImg", pedestalNumber), true);
    ++miStatuesPlaced;
    // The doors open when the count reaches 4.
    if (miStatuesPlaced > 3)
        OpenDoors();
    item.reset();
    PlayOnce("SND_MH_FIGURE_INSERT");
    pedestal.SetHintText(SceneText("PedestalOk", &mSubGameH1));
    return USE_CORRECT;
}

void TLocationH::OpenDoors()
{
    // The opening runs once; later calls must not move the doors up a second time, as the move is
    // by an offset of -65.
    if (mbDoorsOpen)
        return;
    ShowMajorHint(mCryticMoments);
    // Only the movement and its sound depend on the doors' transform. The pointer and the flag
    // below are set even without it, so progress does not hang on the picture.
    if (mSubGameH1.scene && mSubGameH1.scene->GetTransform("_root.Doors")) {
        MoveClip("_root.Doors", 0.0f, -65.0f, 3.0f, 0.0f, &mSubGameH1);
        PlaySoundNamed(kGateSound, 0, 1.0, true, 3.0f, false);
    }
    if (mPointers[3])
        mPointers[3]->mMinigamePointerEnable(true);
    mbDoorsOpen = true;
}

} // namespace Brio
