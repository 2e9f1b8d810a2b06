// Location K's halls K2 and K3: the altars and the essences, the flares and the explosion, the
// heads turned by the wheels minigame.

#include "game/locations/k/TLocationK.h"
#include "game/locations/k/LocationKShared.h"

#include "framework/particles/ParticleSystem.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Command.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ParticleContent.h"
#include "framework/scene/Path.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "game/core/MinigamePointer.h"
#include "game/items/Item.h"
#include "game/minigames/wheels/MinigameWheels2D.h"

#include <cstdio>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;

namespace {

// Indexed by the flare number 0 to 2 in the order water, earth, air. ElementNames runs fire,
// water, air, earth, so an index into one must not be used for the other.
const char* const kFlareSounds[] = {"SND_MK_WATER_BLOW", "SND_MK_EARTH_BLOW", "SND_MK_AIR_BLOW"};
// Both variants of the three flares: mK2LaunchParticles2 picks an Effect name once the heads are
// turned and an EffectUp name before that. The list exists so that all six can be stopped in one
// loop.
const char* const kFlareSystems[] = {"_root.Effect1",   "_root.Effect2",   "_root.Effect3",
                                     "_root.EffectUp1", "_root.EffectUp2", "_root.EffectUp3"};

} // namespace

// --- K2 and K3 ------------------------------------------------------------------------------

void TLocationK::BuildK2()
{
    // Clicking and using an item are separate handlers, but an essence ends up in mK2Altar by
    // either way.
    mpK2Altar = MakeObject("K2Altar", boost::bind(&TLocationK::mmK2AltarClick, this, _1),
                           boost::bind(&TLocationK::mK2AltarUse, this, _1, _2));
    for (const char* name : {"K2Bridge", "K2Stairs", "K2SecretDoor", "Kidnappers"})
        MakeObject(name, {});
    for (const char* name : {"K2BigHead", "K2BigHead2"})
        MakeObject(name, boost::bind(&TLocationK::mK23HeadDecoClick, this, _1),
                   boost::bind(&TLocationK::mK23BigHeadUse, this, _1, _2));
    MakeObject("K2Gate", boost::bind(&TLocationK::mK23GateClick, this, _1));
    mpK2Target = MakeObject("K2Target", boost::bind(&TLocationK::mK23TargetClick, this, _1),
                            boost::bind(&TLocationK::mK23TargetUse, this, _1, _2));
    MakeObject("K2HeadB", boost::bind(&TLocationK::mK23HeadDecoClick, this, _1));
    // Kept in a member, unlike K3's way back, because mK2Altar has to switch it off when the fire
    // is launched at the target.
    mpK2GotoK1 = MakeObject("K2GotoK1", boost::bind(&TLocationK::mGotoK1, this, _1));
    mpK2BackArrow = AddChangeLocationPtr("ArrowK1", "Arrow", "", mpK2GotoK1, true);
}

void TLocationK::BuildK3()
{
    mpK3Altar = MakeObject("K3Altar", boost::bind(&TLocationK::mK3AltarClick, this, _1),
                           boost::bind(&TLocationK::mK3AltarUse, this, _1, _2));
    for (const char* name : {"K3Bridge", "K3Stairs", "K3SecretDoor", "Kidnappers"})
        MakeObject(name, {});
    for (const char* name : {"K3BigHead", "K3BigHead2"})
        MakeObject(name, boost::bind(&TLocationK::mK23HeadDecoClick, this, _1),
                   boost::bind(&TLocationK::mK23BigHeadUse, this, _1, _2));
    MakeObject("K3Gate", boost::bind(&TLocationK::mK23GateClick, this, _1));
    mpK3Target = MakeObject("K3Target", boost::bind(&TLocationK::mK23TargetClick, this, _1),
                            boost::bind(&TLocationK::mK23TargetUse, this, _1, _2));
    MakeObject("K3HeadB", boost::bind(&TLocationK::mK23HeadDecoClick, this, _1));
    const boost::shared_ptr<ActiveObject> back = MakeObject("K3GotoK1", boost::bind(&TLocationK::mGotoK1, this, _1));
    AddChangeLocationPtr("ArrowK1", "Arrow", "", back, true);
    // SwitchToSubScene enables this pointer on a visit to K3 while the wheels are not won, and
    // mK3WheelsGameWon disables it.
    mpAltarPointer = AddMinigamePointer("M1", mpK3Altar, false);
}

eUseResult TLocationK::mK2AltarUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    // The test is on the item's type, so all four essences pass; anything else, an empty item
    // included, goes on to ItemWarning.
    if (item && item->GetType() == "Essence")
        return mK2Altar(item);
    return ItemWarning(item, kMachete.name, "MacheteAltarWarning");
}

void TLocationK::mmK2AltarClick(ActiveObject& /*object*/)
{
    // mK2Altar takes the pointer by reference and resets it, so a click empties the held item
    // itself, not a copy. With nothing held it returns USE_WRONG and changes nothing.
    mK2Altar(GetHeldItem());
}

// Consumes the essence in every recognised case, but returns USE_CORRECT for one alone: fire after
// the heads were turned. Fire before that, and the other three elements, are used up and still
// return USE_WRONG.
eUseResult TLocationK::mK2Altar(boost::shared_ptr<Item>& item)
{
    if (!item)
        return USE_WRONG;
    // Shows the essence's own particle on the altar and queues its removal two seconds later. For
    // AirEssence i is 2, so _root.AirParticle runs and mK2ClearEssence(2) is queued.
    for (int i = 0; i < 4; ++i) {
        if (item->GetName() != std::string(ElementNames[i]) + "Essence")
            continue;
        mPauseParticleA(std::string("_root.") + ElementNames[i] + "Particle", false);
        AddCommand(boost::bind(&TLocationK::mK2ClearEssence, this, i), 0.0f, 2.0f);
    }
    if (item->GetName() == "FireEssence") {
        // With the heads turned this shot leads to the hand-over, so both ways back to K1 are
        // closed before it starts. Otherwise the player stays free to go and gets a balloon and a
        // message.
        if (mbHeadsRotated) {
            if (mpK2GotoK1)
                mpK2GotoK1->mSetActive(false);
            if (mpK2BackArrow)
                mpK2BackArrow->SetEnabled(false);
        } else {
            mShowBaloonK2(1, true);
            ShowMessageLater("K2_FIRE_ON_ALTAR", 3.0f);
        }
        mK2LaunchParticles(mbHeadsRotated);
        // Reset only after the name tests and the launch, since item is the caller's own pointer
        // and is null from here on.
        item.reset();
        return mbHeadsRotated ? USE_CORRECT : USE_WRONG;
    }
    // This order has to match kFlareSounds and the numbers in the effect names: EarthEssence gives
    // e = 1, hence the second sound and Effect2 or EffectUp2.
    const char* const flares[] = {"WaterEssence", "EarthEssence", "AirEssence"};
    for (int e = 0; e < 3; ++e)
        if (item->GetName() == flares[e])
            mK2LaunchParticles2(e);
    // Puts hint 210, the click on the essence stone in K1, back to the 1 it gets in AddHintRules,
    // because the essence was spent without result. The fire branch has returned by now and leaves
    // the hint as it is.
    if (mpHint210)
        mpHint210->SetCount(1);
    item.reset();
    return USE_WRONG;
}

// Plays the harmless flare of water (0), earth (1) or air (2) for three seconds. Other numbers are
// ignored, which also protects the index into kFlareSounds.
void TLocationK::mK2LaunchParticles2(int element)
{
    if (element < 0 || element > 2)
        return;
    // Stops every flare first, so one still running from an earlier essence does not burn beside
    // the new one.
    for (const char* system : kFlareSystems)
        mPauseParticleB(system, mSubGameK2.scene, true);
    PlayOnce(kFlareSounds[element]);
    char path[48];
    // Element 1 gives _root.EffectUp2 while the heads are in their first position and
    // _root.Effect2 once they are turned. The longest such name has 15 characters, well within the
    // buffer.
    std::snprintf(path, sizeof path, "_root.Effect%s%d", mbHeadsRotated ? "" : "Up", element + 1);
    mPauseParticleB(path, mSubGameK2.scene, false);
    AddDelayedCall(boost::bind(&TLocationK::mK2StopParticles2, this, element), 3.0f);
    mShowBaloonK2(1, true);
    ShowMessageLater(SceneText("NothingHappened", &mSubGameK2), 3.0f);
}

void TLocationK::mK2StopParticles2(int element)
{
    if (element < 0 || element > 2)
        return;
    char path[48];
    // The path must be put together exactly as in mK2LaunchParticles2, or the stop would address
    // another system than the one started.
    std::snprintf(path, sizeof path, "_root.Effect%s%d", mbHeadsRotated ? "" : "Up", element + 1);
    mPauseParticleB(path, mSubGameK2.scene, true);
}

// Sends two projectiles along paths and lets the end of the second decide what follows: the
// explosion if the heads are turned, otherwise just switching the projectiles off.
void TLocationK::mK2LaunchParticles(bool headsTurned)
{
    mPauseParticleA("_root.Projectile1", false);
    mPauseParticleA("_root.Projectile2", false);
    for (const char* system : kFlareSystems)
        mPauseParticleB(system, mSubGameK2.scene, true);
    // The targets of both halls stop reacting before the shot lands, since the explosion replaces
    // their images.
    if (headsTurned) {
        if (mpK2Target)
            mpK2Target->mSetActive(false);
        if (mpK3Target)
            mpK3Target->mSetActive(false);
    }
    const ClipPtr first = mSubGameK2.scene->GetClip("_root.Projectile1");
    const ClipPtr second = mSubGameK2.scene->GetClip("_root.Projectile2");
    if (!first || !second) {
        // The essence is used up and the way back closed: without its projectiles the fire
        // still hits the target.
        if (headsTurned) {
            std::fprintf(stderr, "%s: the projectile clips of K2 are missing; the fire hits the target at once\n",
                         kClassName);
            mK2Explosion();
        }
        return;
    }
    // An earlier shot with unturned heads leaves the clips at the end of their paths, so each
    // launch puts them back at the positions BuildScene recorded.
    first->SetPosition(mProjectileStart[0].x, mProjectileStart[0].y);
    second->SetPosition(mProjectileStart[1].x, mProjectileStart[1].y);
    PlayOnce("SND_MK_FIRE_BLOW");
    const auto walker1 = boost::make_shared<PathWalker>(first);
    const auto walker2 = boost::make_shared<PathWalker>(second);
    if (headsTurned) {
        walker1->AddCirclePath(CirclePath(450.0f, -45.0f, 60.0f, -500.0f));
        walker2->AddCirclePath(CirclePath(350.0f, -135.0f, 44.0f, 300.0f));
    } else {
        if (const auto bezier = mSubGameK2.scene->GetContentAs<cBezierPath>("_root.Bezier1")) {
            // The curve is copied because its offset and time are changed here and the scene's own
            // curve must stay as loaded for the next shot. A clip standing at (120, 80) gives the
            // copy an offset of (-120, -80).
            const auto copy = boost::make_shared<cBezierPath>(*bezier);
            const BrioVector2 at = first->GetPosition();
            copy->mOffset = BrioVector2(-at.x, -at.y);
            copy->mTime = 1.0f;
            walker1->AddPath(copy);
        } else {
            // Stands in when the scene has no curve of that name, so the first projectile still
            // has a path.
            walker1->AddCirclePath(CirclePath(450.0f, -110.0f, 50.0f, -500.0f));
        }
        walker2->AddCirclePath(CirclePath(550.0f, -40.0f, 26.0f, 300.0f));
    }
    PathWalker::Start(walker1, GetCommandManager(), 0.0f);
    // The follow-up hangs on the second walker alone; attaching it to both would run the
    // explosion, and everything it queues, twice.
    const boost::shared_ptr<TCommand> last = PathWalker::Start(walker2, GetCommandManager(), 0.0f);
    if (last)
        last->AddFinishCallback(headsTurned ? boost::bind(&TLocationK::mK2Explosion, this)
                                            : boost::bind(&TLocationK::mK2PauseParticles, this));
    if (!headsTurned)
        PlaySoundNamedLater(1.0f, "SND_MK_FIRE_TO_LAVA", 0, 1.0, false, 0.0f, false);
}

void TLocationK::mK2PauseParticles()
{
    // K2's scene is named outright, so the projectiles are found even if the player has left for
    // another hall during the flight.
    mPauseParticleB("_root.Projectile1", mSubGameK2.scene, true);
    mPauseParticleB("_root.Projectile2", mSubGameK2.scene, true);
}

void TLocationK::mK2ClearEssence(int element)
{
    if (element >= 0 && element < 4)
        mPauseParticleB(std::string("_root.") + ElementNames[element] + "Particle", mSubGameK2.scene, true);
    // Cleared whatever the element, even one out of range. mK3WheelsGameWon reads this flag to
    // decide about hint 210.
    mbEssenceOut = false;
}

void TLocationK::mK2ClearEssences()
{
    for (int i = 0; i < 4; ++i)
        mK2ClearEssence(i);
    mbEssenceOut = false;
}

// Starts the closing sequence, with times counted from here: crash sound at 0.1 s, bridges at 0.8,
// fallen targets at 1.0, second balloon at 1.5, capture sound at 2.0 and the hand-over at 6.0. The
// balloon hides itself after four seconds, at 5.5, just before the hand-over.
void TLocationK::mK2Explosion()
{
    mK2PauseParticles();
    mPauseParticleB("_root.Explosion", mSubGameK2.scene, false);
    // K2 and K3 each have their own images of the target, so both scenes are changed alike. The
    // rewind makes the animation start from its beginning.
    for (const sSubGame* chamber : {&mSubGameK2, &mSubGameK3}) {
        mEnableImageB("_root.Target", chamber->scene, false);
        mEnableImageB("_root.TargetAnim", chamber->scene, true);
        if (const auto anim = chamber->scene->GetContentAs<TImageExRenderable>("_root.TargetAnim"))
            anim->Rewind();
    }
    mPauseParticleB("_root.SnakeFire", mSubGameK2.scene, false);
    if (const boost::shared_ptr<TTransform> snake = mSubGameK2.scene->GetTransform("_root.SnakeFire"))
        MoveTo(snake, -40.0f, 400.0f, 0.8f, 0.0f, true);
    AddCommand(boost::bind(&TLocationK::mK2ExplosionActions1, this), 0.0f, 0.8f);
    AddCommand(boost::bind(&TLocationK::mK2ExplosionActions2, this), 0.0f, 1.0f);
    PlaySoundNamedLater(0.1f, "SND_MK_BRIDGE_CRUSH", 0, 1.0, false, 0.0f, false);
    AddCommand(boost::bind(&TLocationK::mShowBaloonK2, this, 2, true), 0.0f, 1.5f);
    PlaySoundNamedLater(2.0f, "SND_MK_CAPTURED", 0, 1.0, false, 0.0f, false);
    AddCommand(boost::bind(&TLocationK::mK2FinishScene, this), 0.0f, 6.0f);
}

void TLocationK::mK2ExplosionActions1()
{
    mPauseParticleB("_root.SnakeFire", mSubGameK2.scene, true);
    StartFaderIn(mSubGameK2, "_root.Bridge");
    StartFaderIn(mSubGameK3, "_root.Bridge");
}

void TLocationK::mK2ExplosionActions2()
{
    for (const sSubGame* chamber : {&mSubGameK2, &mSubGameK3}) {
        mEnableImageB("_root.TargetAnim", chamber->scene, false);
        mEnableImageB("_root.TargetDown", chamber->scene, true);
        StartFaderIn(*chamber, "_root.TargetDown");
        mPauseParticleB("_root.Splash", chamber->scene, false);
    }
}

// Turns the heads in both halls and sets the flag that makes the fire essence work on the K2
// altar. Called from mK3WheelsGameWon.
void TLocationK::mKRotateHeads()
{
    float rate = 30.0f;
    // The scene may set its own angle, held between -3600 and 3600; without the variable 30 is
    // used. K2's head gets the angle as it is and K3's its negative, so the default gives 30 and
    // -30.
    if (mSubGameK2.scene && mSubGameK2.scene->FindVar("Rotation") != nullptr)
        rate = mSubGameK2.scene->GetVarFloatIn("Rotation", 30.0f, -3600.0f, 3600.0f);
    StartFaderIn(mSubGameK2, "_root.HeadR1");
    StartFaderIn(mSubGameK2, "_root.HeadR2");
    if (const boost::shared_ptr<TTransform> head = mSubGameK2.scene->GetTransform("_root.HeadL1"))
        RotateTo(head, rate, 2.0f, 0.0f, true);
    StartFaderIn(mSubGameK3, "_root.HeadL1");
    StartFaderIn(mSubGameK3, "_root.HeadL2");
    if (const boost::shared_ptr<TTransform> head = mSubGameK3.scene->GetTransform("_root.HeadR1"))
        RotateTo(head, -rate, 2.0f, 0.0f, true);
    PlayOnce("SND_MK_STATUTE_MOVE");
    mbHeadsRotated = true;
    mShowBaloonK3(true);
}

void TLocationK::mShowBaloonK2(int n, bool show)
{
    mEnableImageB(Numbered("_root.Baloon%d", n), mSubGameK2.scene, show);
    // Showing queues the same method with false four seconds later. The hiding call queues
    // nothing, so the chain ends there.
    if (show)
        AddCommand(boost::bind(&TLocationK::mShowBaloonK2, this, n, false), 0.0f, 4.0f);
}

void TLocationK::mShowBaloonK3(bool show)
{
    mEnableImageB("_root.Baloon", mSubGameK3.scene, show);
    if (show) {
        mPauseParticleB("_root.HeadParticle", mSubGameK3.scene, false);
        AddCommand(boost::bind(&TLocationK::mShowBaloonK3, this, false), 0.0f, 4.0f);
        return;
    }
    // The particles are ended through Stop on their system instead of being paused like the
    // others, and only if both the content and its system exist.
    if (const auto particles = mSubGameK3.scene->GetContentAs<TParticleControler>("_root.HeadParticle"))
        if (particles->GetParticleSystem())
            particles->GetParticleSystem()->Stop(false);
}

void TLocationK::mK3AltarClick(ActiveObject& /*object*/)
{
    // Once the heads are turned the altar no longer opens the minigame.
    if (!mbHeadsRotated)
        mK3LaunchWheelsgame();
}

// Heads and targets of both halls share one flag: whichever is clicked first reveals the notebook
// note, and later clicks just show the text. Clicking K3Target and then K2BigHead gives
// Observation2 with the note, then Observation1 as a plain message. The texts come from K2's scene
// even for objects in K3.
void TLocationK::ObserveHeads(ActiveObject& object, const char* variable)
{
    const std::string text = SceneText(variable, &mSubGameK2);
    if (mbHeadObservationSeen) {
        ShowMessageAutoTime(text, kMessageFade);
        return;
    }
    mbHeadObservationSeen = true;
    const BrioVector2 at = GetWorldPosition(object);
    RevealObservable(at.x, at.y, "K2", "K2_NOTE_OBS_1", "K2_NOTE_OBS_1", text, kMessageFade);
}

void TLocationK::mK23TargetClick(ActiveObject& object)
{
    ObserveHeads(object, "Observation2");
}

void TLocationK::mK23HeadDecoClick(ActiveObject& object)
{
    ObserveHeads(object, "Observation1");
}

void TLocationK::mK23GateClick(ActiveObject& object)
{
    // One flag serves both gates, so after the first click on either, neither reacts again.
    if (mbGateObserved)
        return;
    mbGateObserved = true;
    const BrioVector2 at = GetWorldPosition(object);
    RevealObservable(at.x, at.y, "K2", "K2_TzalmocGates", "K2_NOTE_OBS_GATE", "K2_GATE_HINT1", kMessageFade);
}

eUseResult TLocationK::mK3AltarUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "MacheteAltarWarning");
}

eUseResult TLocationK::mK23TargetUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "MacheteTargetWarning");
}

eUseResult TLocationK::mK23BigHeadUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "MacheteBigheadWarning");
}

eUseResult TLocationK::mK23HeadDecoUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "MacheteHeadsWarning");
}

// --- the wheels minigame --------------------------------------------------------------------

void TLocationK::mK3LaunchWheelsgame()
{
    IGameApp* const app = GetGameApp();
    LaunchMinigame(
        mpWheelsGame, [app] { return std::make_shared<TMinigameWheels2D>(app, "K"); },
        [this](const sMinigameResult& result) {
            // Leaving early passes the progress on to mK3WheelsGameExit; a result that is neither
            // a win nor LEFT changes nothing.
            if (result.Won())
                mK3WheelsGameWon();
            else if (result.kind == sMinigameResult::LEFT)
                mK3WheelsGameExit(result.value);
        },
        boost::bind(&TLocationK::mKReturnFromMinigame, this));
}

void TLocationK::mK3WheelsGameWon()
{
    for (const char* eyes : {"_root.CatEyes2", "_root.CatEyes3", "_root.CatEyes4"})
        mStartFaderA(eyes, 0.0f, false);
    mKRotateHeads();
    if (mpHint200)
        mpHint200->SetCount(0);
    if (mpAltarPointer)
        mpAltarPointer->mMinigamePointerEnable(false);
    // From now on SwitchToSubScene will not enable the altar pointer again when the player comes
    // back to K3.
    mbWheelsWon = true;
    // If the essence is already out, there is no point in hinting at its stone.
    if (mbEssenceOut && mpHint210)
        mpHint210->SetCount(0);
}

void TLocationK::mK3WheelsGameExit(int progress)
{
    if (progress < 1 || progress > 3)
        return;
    // Progress p lights the eyes 2 to p + 1: with 2 the loop skips 4 and fades in 3 and 2.
    // Progress 0 or above 3 has returned already.
    for (int n = 4; n >= 2; --n)
        if (n <= progress + 1)
            mStartFaderA(Numbered("_root.CatEyes%d", n), 0.0f, false);
}

} // namespace Brio
