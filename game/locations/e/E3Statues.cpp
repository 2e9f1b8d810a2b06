// Location E's sub-scene E3: the two statues that free the figure, the cabinet and the pedestal.

#include "game/locations/e/TLocationE.h"
#include "game/locations/e/LocationEShared.h"

#include "framework/scene/Scene.h"
#include "game/core/SceneControlHelper.h"
#include "game/hints/HintRules.h"
#include "game/items/Item.h"

#include <boost/bind/bind.hpp>

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;

// --- E3 -------------------------------------------------------------------------------------

void TLocationE::BuildE3()
{
    SwitchSubGame(mSubGameE3);
    // The figure is made under the centre table's clip and follows it, so it travels with the
    // table when CompleteStatuePair moves that clip. It cannot be picked up until mE3EnableFigure,
    // which reaches it through mpFigure.
    if (const boost::shared_ptr<Item> figure = CreateItem(kFigure.name, kFigure.type, kFigure.element, "_root.TableCenter")) {
        figure->SetFollowClip(true);
        figure->SetPosition(0.0f, -25.0f);
        figure->SetPickable(false);
        mpFigure = figure;
        AddObjectAt(figure, 0.0f, 0.0f, true);
    }
    const auto statue1 = MakeObject("E3Statute1", {}, boost::bind(&TLocationE::mE3Statute1Use, this, _1, _2), "_root.S1");
    const auto statue2 = MakeObject("E3Statute2", {}, boost::bind(&TLocationE::mE3Statute2Use, this, _1, _2), "_root.S2");
    MakeObject("E3Cabinet", boost::bind(&TLocationE::mE3CabinetClick, this, _1),
               boost::bind(&TLocationE::mE3CabinetUse, this, _1, _2));
    mpE3Pedestal = MakeObject("E3Pedestal", {}, boost::bind(&TLocationE::mE3PedestalUse, this, _1, _2));
    const auto back = MakeObject("E3GotoE1", boost::bind(&TLocationE::mGotoE1, this, _1));
    // CompleteStatuePair moves the clips S1 and S2. The objects follow them, so the places that
    // accept items stay on the statues.
    for (const auto& statue : {statue1, statue2})
        if (statue)
            statue->SetFollowClip(true);
    mpE3ArrowE1 = AddChangeLocationPtr("ArrowE1", "Arrow", "", back, true);
    for (const sItemEntry& entry : kE3Items)
        AddItem(entry);
}

// Takes two gifts in either order. The statute pairs with the hat on the second statue, and the
// bowl of water with the fruits there. Each gift tests just its own pair, so a pair is completed
// by whichever half comes last: statute then hat completes it in mE3Statute2Use, hat then statute
// completes it here.
eUseResult TLocationE::mE3Statute1Use(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    // Steps shared by both gifts: use up the item, play the sound, show the gift's clip with its
    // particles and set the flag passed by reference. The particle name is read from a variable of
    // E3's scene and is empty when there is no scene.
    const auto offer = [&](const char* clip, const char* particle, bool& flag) {
        item.reset();
        PlayOnce("SND_E_ITEM_USED");
        SpawnParticlesAtObject(mSubGameE3.scene ? mSubGameE3.scene->GetVarString(particle, std::string()) : "", clip, false);
        mStartFaderA(clip, 0.0f, false);
        flag = true;
    };
    if (Named(item, "Statute")) {
        offer("_root.S1.StatueHand", "StatuteParticleEffect", mbStatue1HasStatute);
        // The hint moves on to the second text while the water is still owed, and is cleared once
        // both gifts are in place.
        object.SetHintText(mbStatue1HasWater ? std::string() : SceneText("StatuteHint2"));
        if (mbStatue1HasStatute && mbStatue2HasHat)
            CompleteStatuePair();
        return USE_CORRECT;
    }
    if (Named(item, "BowlWater")) {
        offer("_root.S1.StatueBowl", "BowlParticleEffect", mbStatue1HasWater);
        if (mbStatue1HasStatute)
            object.SetHintText(std::string());
        if (mbStatue1HasWater && mbStatue2HasFruits)
            CompleteStatuePair();
        return USE_CORRECT;
    }
    // The empty bowl is an item with its own name, separate from BowlWater, so it gets a warning
    // here and is not used up.
    if (CheckItemWarning(item, "Bowl", "EmptyBowlWarning") || CheckItemWarning(item, "Hat", "WrongMatchWarning") ||
        CheckItemWarning(item, "Hammer", "HammerStatuteWarning") ||
        CheckItemWarning(item, "Machete", "MacheteStatuteWarning") ||
        CheckItemWarning(item, "Fruits", "FruitsStatuteWarning"))
        return USE_WRONG;
    return USE_NOT_HANDLED;
}

// The mirror of mE3Statute1Use for the hat and the fruits, testing the same two pairs from the
// other side. The sound is a parameter here because the fruits have their own.
eUseResult TLocationE::mE3Statute2Use(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    const auto offer = [&](const char* sound, const char* clip, const char* particle, bool& flag) {
        item.reset();
        PlayOnce(sound);
        SpawnParticlesAtObject(mSubGameE3.scene ? mSubGameE3.scene->GetVarString(particle, std::string()) : "", clip, false);
        mStartFaderA(clip, 0.0f, false);
        flag = true;
    };
    if (Named(item, "Hat")) {
        offer("SND_E_ITEM_USED", "_root.S2.StatueHat", "HatParticleEffect", mbStatue2HasHat);
        object.SetHintText(mbStatue2HasFruits ? std::string() : SceneText("StatuteHint2"));
        ShowSceneText("HatOkHint1");
        if (mbStatue1HasStatute && mbStatue2HasHat)
            CompleteStatuePair();
        return USE_CORRECT;
    }
    if (Named(item, "Fruits")) {
        offer("SND_COMMON_FRUIT_PICKUP", "_root.S2.StatueFruits", "FruitsParticleEffect", mbStatue2HasFruits);
        // With the fruits given first, the hint is left as it was, since the hat is still owed;
        // the hat's branch clears it later.
        if (mbStatue2HasHat)
            object.SetHintText(std::string());
        if (mbStatue1HasWater && mbStatue2HasFruits)
            CompleteStatuePair();
        return USE_CORRECT;
    }
    if (CheckItemWarning(item, "Statute", "WrongMatchWarning") ||
        CheckItemWarning(item, "BowlWater", "WaterStatuteBWarning") ||
        CheckItemWarning(item, "Bowl", "WaterStatuteBWarning") ||
        CheckItemWarning(item, "Machete", "MacheteStatuteWarning"))
        return USE_WRONG;
    return USE_NOT_HANDLED;
}

// Runs once for each completed pair, so twice in all. The gifts may arrive in any order, and the
// count in miStatuesDone, not which pair it was, decides what happens next.
void TLocationE::CompleteStatuePair()
{
    MoveClip("_root.TableLeft", -2.5f, 0.0f, 4.0f);
    MoveClip("_root.TableRight", 2.5f, 0.0f, 4.0f);
    MoveClip("_root.S1", 0.0f, 4.0f, 4.0f);
    MoveClip("_root.S2", 0.0f, 4.0f, 4.0f);
    PlayTracked("SOUND_GATE_MOVE", 4.0f);
    for (const char* smoke : {"_root.Stat1Smoke", "_root.Stat2Smoke", "_root.Stat1SmokeB", "_root.Stat2SmokeB"})
        mFireParticle(smoke);
    ++miStatuesDone;
    // The hint number is one ahead of the count: the first pair gives PedestalHint2 and the second
    // PedestalHint3.
    if (mpE3Pedestal)
        mpE3Pedestal->SetHintText(SceneText("PedestalHint" + std::to_string(miStatuesDone + 1)));
    // The second pair also moves the centre table with the figure on it. The figure is released
    // after 4 seconds, the same time as the table's move is given.
    if (miStatuesDone == 2) {
        MoveClip("_root.TableCenter", 0.0f, -13.0f, 4.0f);
        AddCommand(boost::bind(&TLocationE::mE3EnableFigure, this), 0.0f, 4.0f);
    }
}

// Lets the player take the figure. It stops following the table's clip, and mpFigure is released,
// so a repeated call returns at the check above the work.
void TLocationE::mE3EnableFigure()
{
    if (!mpFigure)
        return;
    mpFigure->SetPickable(true);
    mpFigure->SetFollowClip(false);
    mpFigure.reset();
}

void TLocationE::mE3CabinetClick(ActiveObject& object)
{
    // As with the rim in E2, dropping the handler first makes the observation a one-time reveal.
    object.SetClickHandler(ActiveObject::ClickHandler());
    const BrioVector2 at = GetWorldPosition(object);
    RevealObservable(at.x, at.y, "E3", "E3_CabinetObservation", "E3_S_NOTE_OBS_1", SceneText("CabinetObservation"),
                     kMessageFade);
}

eUseResult TLocationE::mE3CabinetUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    // Tools are refused with their own texts and stay in the player's hand, since nothing here
    // resets item.
    if (CheckItemWarning(item, "Hammer", "HammerCabinetWarning") ||
        CheckItemWarning(item, "Machete", "MacheteCabinetWarning") ||
        CheckItemWarning(item, "Axe", "AxeCabinetWarning"))
        return USE_WRONG;
    return USE_NOT_HANDLED;
}

eUseResult TLocationE::mE3PedestalUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    if (CheckItemWarning(item, "Machete", "MachetePedestalWarning") ||
        CheckItemWarning(item, "Statute", "StatutePedestalWarning"))
        return USE_WRONG;
    return USE_NOT_HANDLED;
}

} // namespace Brio
