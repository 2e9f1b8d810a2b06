// Location D's hall D1: the fires and the rubies, the axes and the wheels minigame, the scratch
// and the gate out.

#include "game/locations/d/TLocationD.h"
#include "game/locations/d/LocationDShared.h"

#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Command.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "framework/widgets/ButtonEx.h"
#include "game/core/MinigamePointer.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/locations/common/ScopedSubGame.h"
#include "game/minigames/wheels/MinigameWheels2D.h"

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;

namespace {

// The red ruby fades out and the black one fades in over this same span, so the two cross over in
// place.
constexpr float kDRubyChangeSeconds = 3.0f;
// A black ruby whose alpha is at or above this counts as finished. It lies a little below 1 so
// that the machete works just before the fade ends.
constexpr float kDBlackRubyReady = 0.95f;
// Times both the gate's move and its sound, so the two end together.
constexpr float kDGateSeconds = 3.0f;

} // namespace

// --- D1 -------------------------------------------------------------------------------------

void TLocationD::BuildD1()
{
    // Built without a click handler: OpenGate gives it one, so until then a click on the exit does
    // not leave the hall.
    mpExit = MakeObject("Exit", {});
    mpArrows[4] = AddChangeLocationPtr("MacroE", "ArrowL", "SND_COMMON_MACRO_PTR", mpExit, false);
    const auto toD2 = MakeObject("D1GotoD2", boost::bind(&TLocationD::mGotoD2, this, _1));
    mpArrows[0] = AddChangeLocationPtr("ArrowD2", "Arrow", "", toD2, true);
    const auto toD3 = MakeObject("D1GotoD3", boost::bind(&TLocationD::mGotoD3, this, _1));
    mpArrows[1] = AddChangeLocationPtr("ArrowD3", "Arrow", "", toD3, true);
    mpTable = MakeObject("Table", boost::bind(&TLocationD::mD1TableClick, this, _1));

    // Emptied first so that a second build does not append another eight fires.
    mpFires.clear();
    for (int n = 1; n <= 8; ++n) {
        const boost::shared_ptr<ActiveObject> fire = CreateActiveObject("_root", DNumbered("Fire", n), "FireSlotDef");
        if (fire) {
            fire->SetClickHandler(boost::bind(&TLocationD::FireClick, this, _1));
            fire->SetUseHandler(boost::bind(&TLocationD::mD1FireUse, this, _1, _2));
        }
        // Pushed even when creation failed, so entry n - 1 stays fire n; code that walks the list
        // has to skip nulls.
        mpFires.push_back(fire);
    }

    const ActiveObject::UseHandler circleUse = boost::bind(&TLocationD::mD1CircleUse, this, _1, _2);
    const auto makeCircle = [&](const std::string& name, const std::string& element) {
        const boost::shared_ptr<ActiveObject> circle = CreateActiveObject("_root", name, element);
        if (circle)
            circle->SetUseHandler(circleUse);
        return circle;
    };
    // This first circle is not kept. Only Circle2 to Circle4 go into mpCircles, at indexes 0 to 2,
    // and mD1AxisUse relies on that offset of two.
    makeCircle("Circle", "CircleDef");
    mpCircles.clear();
    mpCircles.push_back(makeCircle("Circle2", "CircleDef"));
    mpCircles.push_back(makeCircle("Circle3", "FrontCircleDef"));
    mpCircles.push_back(makeCircle("Circle4", "FrontCircleDef"));

    mpCentralCircle = MakeObject("CentralCircle", boost::bind(&TLocationD::mD1CentralCircleClick, this, _1),
                                 boost::bind(&TLocationD::mD1CentralCircleUse, this, _1, _2));
    MakeObject("Scratch", boost::bind(&TLocationD::mD1ScratchClick, this, _1),
               boost::bind(&TLocationD::mD1ScratchUse, this, _1, _2));
    // Axis 1 has its own definition and, in mD1AxisUse, never takes a wheel. The number at the end
    // of the name is what tells the axes apart there.
    for (int n = 1; n <= kAxes; ++n) {
        const boost::shared_ptr<ActiveObject> axis =
            CreateActiveObject("_root", DNumbered("Axis", n), n == 1 ? "SmallAxisDef" : "AxisDef");
        if (axis) {
            axis->SetClickHandler(boost::bind(&TLocationD::mD1AxisClick, this, _1));
            axis->SetUseHandler(boost::bind(&TLocationD::mD1AxisUse, this, _1, _2));
        }
    }
    // Each of these circles stays inactive until a wheel is put on its axis.
    for (const boost::shared_ptr<ActiveObject>& circle : mpCircles)
        DDeactivate(circle);

    // Passed as false here; CheckWheels enables the pointer once the third wheel is in.
    mpWheelsPointer = AddMinigamePointer("M1", mpCentralCircle, false);

    // Each ruby lies at its item clip under its place "_root.Ruby<n>".
    const char* const rubies[] = {"RubyDef", "Ruby2Def", "Ruby3Def"};
    // The three rubies differ in definition and place only. They share the type "Ruby", which is
    // what the fires, axes and masks test.
    for (int n = 1; n <= 3; ++n) {
        const boost::shared_ptr<Item> ruby = CreateItem("Ruby", "Ruby", rubies[n - 1], DNumbered("_root.Ruby", n));
        if (!ruby)
            continue;
        ruby->SetUseHitMask(false);
        AddObjectAt(ruby, 0.0f, 0.0f, true);
    }
}

// The fire's state is kept in its two images: neither visible means empty, black visible means a
// ruby is changing or ready. A ruby goes into an empty fire, and the machete takes out a finished
// black one. Resetting item uses up the caller's item, since it is passed by reference.
eUseResult TLocationD::mD1FireUse(ActiveObject& fire, boost::shared_ptr<Item>& item)
{
    if (!item)
        return USE_NOT_HANDLED;
    const boost::shared_ptr<TImageExRenderable> red = ImageIn(mSubGameD1, "_root." + fire.GetName() + ".red");
    const boost::shared_ptr<TImageExRenderable> black = ImageIn(mSubGameD1, "_root." + fire.GetName() + ".black");
    if (item->GetType() == "Ruby") {
        if ((red && red->IsVisible()) || (black && black->IsVisible()))
            return USE_WRONG;
        if (red) {
            red->SetVisible(true);
            const boost::shared_ptr<TFader> fader = red->GetFader();
            fader->SetAlpha(1.0f);
            StartFadeInOut(fader, GetCommandManager(), false, kDRubyChangeSeconds, 0.0f);
        }
        if (black) {
            // Visible from the start but at alpha 0: the fire counts as taken at once, and only
            // the alpha tells whether the change is done.
            black->SetVisible(true);
            const boost::shared_ptr<TFader> fader = black->GetFader();
            fader->SetAlpha(0.0f);
            StartFadeInOut(fader, GetCommandManager(), true, kDRubyChangeSeconds, 0.0f);
        }
        item.reset();
        // A message only: it stays out of the save.
        GetCommandManager()
            .AddCommand(boost::bind(&GamesBase::ShowMessageAutoTime, this, std::string("D1_RUBY_CHANGE_COLOR"), 0.5f),
                        0.0f, 2.0f)
            ->SetPersistent(false);
        GetCommandManager().AddCommand(boost::bind(&TLocationD::mD1ChangeFireHint, this, 2), 0.0f, 2.0f);
        PlayOnce("SOUND_D_RUBY_INTO_FIRE");
        return USE_CORRECT;
    }
    if (item->GetType() == "Machete") {
        if (black && black->IsVisible()) {
            // Still changing: at alpha 0.5, for example, the machete is refused and the ruby stays
            // in the fire.
            if (black->GetFader()->GetAlpha() < kDBlackRubyReady)
                return USE_WRONG;
            // Inactive for the 0.8 s until the ruby is collected. Both images still show during
            // that time, so another use of the machete would queue a second collection of the same
            // ruby.
            fire.mSetActive(false);
            // The delayed call holds the fire by weak pointer, so waiting for it does not keep the
            // fire alive.
            const boost::shared_ptr<ActiveObject> self = fire.SharedFromThis();
            AddDelayedCall(boost::bind(&TLocationD::mD1BlackRubyFromFire, this, boost::weak_ptr<ActiveObject>(self),
                                       black, red),
                           0.8f);
            return USE_CORRECT;
        }
        ShowSceneText("UseMacheteFire");
        return USE_WRONG;
    }
    return USE_NOT_HANDLED;
}

// Ends what the machete began in mD1FireUse. Hiding both images makes the fire empty again, ready
// for another ruby. If the fire is gone by now no item is made, but the count still goes up.
void TLocationD::mD1BlackRubyFromFire(boost::weak_ptr<ActiveObject> fire, boost::shared_ptr<TImageExRenderable> black,
                                      boost::shared_ptr<TImageExRenderable> red)
{
    const boost::shared_ptr<ActiveObject> object = fire.lock();
    if (object)
        object->mSetActive(true);
    if (black)
        black->SetVisible(false);
    if (red)
        red->SetVisible(false);
    if (object) {
        int x = 0;
        int y = 0;
        WholePixels(ObjectPosition(*object), x, y);
        CollectNewItem(mSubGameD1, "BlackRuby", "BlackRuby", "BlackRubyDef", x, y);
    }
    // The old value is compared, so the third ruby matches: the count goes 0 to 1, 1 to 2, then 2
    // to 3, and only that last step clears the fire hints.
    if (miRubiesFromFire++ == 2)
        mD1ChangeFireHint(3);
    PlayOnce("SOUND_D_RUBY_FROM_FIRE");
}

// Makes an item and puts it straight into the inventory bar, leaving the player's hand as it was.
// Both halls use it for rubies, black rubies and wheels.
void TLocationD::CollectNewItem(sSubGame& hall, const std::string& name, const std::string& type,
                                const std::string& desc, int x, int y)
{
    // Creation can put the new item in the held slot, so what the player holds is set aside first
    // and would otherwise be lost.
    boost::shared_ptr<Item> held;
    held.swap(GetHeldItem());
    {
        // The description is the hall's: the hall is current for the creation only.
        const ScopedSubGame inHall(*this, hall);
        const boost::shared_ptr<Item> made =
            CreateItemAtRef(name, type, desc, static_cast<float>(x), static_cast<float>(y));
        const boost::shared_ptr<Inventory> bar = GetInventory();
        // The bar takes the item only if creation succeeded and left it in the held slot.
        if (made && bar && GetHeldItem() == made) {
            // The bar is inactive while the HUD switches back from a minigame: it takes the item
            // all the same and stays as it was.
            const bool active = bar->IsActive();
            bar->mSetActive(true);
            made->StartFloatingParticle();
            bar->PutItem(GetHeldItem());
            bar->mSetActive(active);
        }
    }
    // The former item goes back, or nothing if the hand was empty. The earlier sub-game is already
    // current again here, as the scope has ended.
    GetHeldItem().reset();
    GetHeldItem() = held;
}

// Mode 2 gives all fires the second hint; any other value clears the hint and stops the glimmer.
// D2 calls it with 2 when red rubies are rejected, so the hint returns even after mode 3 has
// cleared it.
void TLocationD::mD1ChangeFireHint(int mode)
{
    for (const boost::shared_ptr<ActiveObject>& fire : mpFires) {
        if (!fire)
            continue;
        if (mode == 2) {
            fire->SetHintText("D1_FIRE_HINT2");
        } else {
            fire->SetHintText(std::string());
            fire->SetGlimmering(false);
        }
    }
}

// Speaks up only when a finished black ruby lies in the fire; a click on an empty fire or during
// the change does nothing.
void TLocationD::FireClick(ActiveObject& fire)
{
    const boost::shared_ptr<TImageExRenderable> black = ImageIn(mSubGameD1, "_root." + fire.GetName() + ".black");
    if (black && black->IsVisible() && black->GetFader()->GetAlpha() >= kDBlackRubyReady)
        ShowMessageAutoTime("D1_FIRE_CANT_GET_RUBY", kMessageFade);
}

// Puts a wheel on axis 2 or higher, once for each axis. Other items get a warning if they have
// one, and are left unhandled if not.
eUseResult TLocationD::mD1AxisUse(ActiveObject& axis, boost::shared_ptr<Item>& item)
{
    if (!item)
        return USE_NOT_HANDLED;
    if (item->GetType() != "Wheel") {
        // The chain stops at the first warning that applies, so at most one is given.
        const bool warned = CheckItemWarning(item, "Machete", "UseMacheteAxis") ||
                            CheckItemWarning(item, "Ruby", "UseRubyAxis") ||
                            CheckItemWarning(item, "BlackRuby", "UseRubyAxis");
        return warned ? USE_WRONG : USE_NOT_HANDLED;
    }
    const std::string& name = axis.GetName();
    // Reads the last character as a number: "Axis3" gives 3. This holds for one digit only, so
    // kAxes must stay below 10.
    const int digit = name.empty() ? 0 : name.back() - '0';
    // Axis 1 is refused with the same message as an axis that already has its wheel; an empty name
    // gives 0 and is refused too.
    if (digit < 1 || digit > kAxes || digit == 1 || mbAxisHasWheel[static_cast<std::size_t>(digit - 1)]) {
        ShowMessageAutoTime("D1_WHEEL_ALREADY_INSERTED", kMessageFade);
        return USE_WRONG;
    }
    StartFader(mSubGameD1, DNumbered("_root.WheelOnBoard", digit));
    item.reset();
    // For axis 3 this is index 1, which holds Circle3, while its wheel flag is at index 2. An axis
    // without an entry in mpCircles would make at() throw.
    if (const boost::shared_ptr<ActiveObject>& circle = mpCircles.at(static_cast<std::size_t>(digit - 2)))
        circle->mSetActive(true);
    // The count and the flag must be set before CheckWheels, which reads both.
    ++miWheelsOnAxes;
    mbAxisHasWheel[static_cast<std::size_t>(digit - 1)] = true;
    CheckWheels();
    PlayOnce("SOUND_D_WHEEL_INTO_AXIS");
    return USE_CORRECT;
}

// Runs after each wheel. Below three wheels it only pulses the glow of the axes that have one; at
// exactly three it opens the wheels minigame.
void TLocationD::CheckWheels()
{
    if (miWheelsOnAxes < 3) {
        for (int digit = 1; digit <= kAxes; ++digit) {
            if (!mbAxisHasWheel[static_cast<std::size_t>(digit - 1)] || !mSubGameD1.scene)
                continue;
            const boost::shared_ptr<TFaderInf> glow =
                mSubGameD1.scene->GetContentAs<TFaderInf>(DNumbered("_root.WheelGlowIns", digit));
            if (!glow)
                continue;
            // Winds the fader back to alpha 0 and fading in, for three cycles, so a glow that has
            // already run out plays again when the next wheel arrives.
            glow->SetFinished(false);
            glow->SetCycles(3);
            glow->SetAlpha(0.0f);
            glow->SetFadingIn(true);
            glow->Restart();
        }
        return;
    }
    // Only the step to exactly three unlocks the minigame; a higher count changes nothing.
    if (miWheelsOnAxes != 3)
        return;
    if (mpTable)
        mpTable->SetHintText(std::string());
    ShowMessageAutoTime("D1_TABLE_HINT2", kMessageFade);
    // The table and the central circle both check this flag, so either starts the minigame from
    // now on.
    mbWheelsGameReady = true;
    if (mpWheelsPointer)
        mpWheelsPointer->mMinigamePointerEnable(true);
    if (mpTable && mpTable->GetButton())
        mpTable->GetButton()->SetOverCursor(kDMagnifyCursor);
    for (int digit = 1; digit <= kAxes; ++digit)
        StartFader(mSubGameD1, DNumbered("_root.WheelGlow", digit));
    StartFader(mSubGameD1, "_root.Eyes4");
}

// An axis has no text of its own and shows the table's current hint, which CheckWheels empties
// with the third wheel.
void TLocationD::mD1AxisClick(ActiveObject& /*axis*/)
{
    if (mpTable)
        ShowMessageAutoTime(mpTable->GetHintText(), kMessageFade);
}

void TLocationD::mD1TableClick(ActiveObject& table)
{
    if (mbWheelsGameReady)
        mD1LaunchWheelsClick(table);
}

void TLocationD::mD1CentralCircleClick(ActiveObject& circle)
{
    if (mbWheelsGameReady)
        mD1LaunchWheelsClick(circle);
}

// A win opens the gate. Leaving early passes on the result's value as the stage reached, and other
// results change nothing in the hall.
void TLocationD::mD1LaunchWheelsClick(ActiveObject& /*object*/)
{
    LaunchMinigame(
        mpWheelsGame,
        [this] { return std::make_shared<TMinigameWheels2D>(GetGameApp(), "D"); },
        [this](const sMinigameResult& result) {
            if (result.Won())
                mD1WheelsGameWon();
            else if (result.kind == sMinigameResult::LEFT)
                mD1WheelsGameExit(result.value);
        },
        boost::bind(&TLocationD::ReturnFromMinigame, this));
}

// Lights the eyes up to the stage reached: 3 starts Eyes3, Eyes2 and Eyes1. A stage outside 1 to 4
// lights none.
void TLocationD::mD1WheelsGameExit(int stage)
{
    if (stage < 1 || stage > 4)
        return;
    for (int eyes = stage; eyes >= 1; --eyes)
        StartFader(mSubGameD1, DNumbered("_root.Eyes", eyes));
}

void TLocationD::mD1WheelsGameWon()
{
    if (mpWheelsPointer)
        mpWheelsPointer->mMinigamePointerEnable(false);
    // With the flag down, the table and the central circle no longer start the minigame.
    mbWheelsGameReady = false;
    if (mpTable) {
        mpTable->SetHintText(std::string());
        if (mpTable->GetButton())
            mpTable->GetButton()->SetOverCursor(0);
    }
    for (int eyes = 1; eyes <= 4; ++eyes)
        StartFader(mSubGameD1, DNumbered("_root.Eyes", eyes));
    OpenGate();
}

void TLocationD::OpenGate()
{
    mbGateOpened = true;
    if (mSubGameD1.scene)
        if (const ClipPtr gate = mSubGameD1.scene->GetClip("_root.Gate"))
            MoveTo(gate->GetTransformPtr(), 0.0f, -155.0f / kDGateSeconds, kDGateSeconds, 0.0f, true);
    if (mpExit) {
        // From here on a click on the exit can lead out of the hall.
        mpExit->SetClickHandler(boost::bind(&TLocationD::mD1ExitClick, this, _1));
        mpExit->SetHintText(std::string());
        mpExit->mSetActive(false);
        if (mpArrows[4])
            mpArrows[4]->SetEnabled(true);
        mpExit->mSetActive(true);
    }
    PlaySoundNamed(kDGateSound, 0, 1.0, true, kDGateSeconds, false);
    if (mpShadowCommand) {
        // The member is emptied before FinishNow, so code run by the finish finds no shadow
        // command, while the local pointer keeps the command alive through the call.
        const boost::shared_ptr<TCommand> shadow = mpShadowCommand;
        mpShadowCommand.reset();
        shadow->FinishNow();
    }
    if (mpWheelsPointerHint)
        mpWheelsPointerHint->SetCount(0);
}

void TLocationD::mD1ScratchClick(ActiveObject& scratch)
{
    RevealScratchTrace(scratch, false);
}

// Shared by the scratch itself and the exit. The trace is revealed once, whichever is clicked
// first, and the flag then also changes the machete's text and lets mD1ExitClick leave directly.
void TLocationD::RevealScratchTrace(ActiveObject& object, bool silent)
{
    if (!mbScratchOpened)
        RevealTrace(620.0f, 60.0f, "D1", "D1_TRACE1", "D1_TRACE1", "D1_SCRATCH_HINT", kMessageFade, silent);
    mbScratchOpened = true;
    object.SetGlimmering(false);
}

eUseResult TLocationD::mD1ScratchUse(ActiveObject& /*scratch*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, mbScratchOpened ? "UseMacheteScratch2" : "UseMacheteScratch1");
}

eUseResult TLocationD::mD1CircleUse(ActiveObject& /*circle*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "UseMacheteCircle");
}

eUseResult TLocationD::mD1CentralCircleUse(ActiveObject& /*circle*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "UseMacheteCentralCircle");
}

// Leaves at once if the trace is known. Otherwise the first click reveals it and leaving waits for
// its message to go; a second click in the meantime finds mbScratchOpened set and leaves without
// waiting.
void TLocationD::mD1ExitClick(ActiveObject& exit)
{
    if (mbLeaving)
        return;
    if (mbScratchOpened) {
        LeaveD1();
        return;
    }
    RevealScratchTrace(exit, true);
    // The first check comes half a second later, because a check made before the message is up
    // would take it as already read.
    if (!mpExitPoll)
        mpExitPoll = AddCommand(boost::bind(&TLocationD::mD1CheckExitTrace, this), 1000.0f, 0.5f);
}

// Does nothing while a message shows, so it has to be called again until the screen is clear. The
// flag lets it start the departure once.
void TLocationD::mD1CheckExitTrace()
{
    // The trace's text has run out (or was closed): the player has read it.
    if (mbExitTraceNoted || IsMessageVisible())
        return;
    mbExitTraceNoted = true;
    LeaveD1();
}

void TLocationD::LeaveD1()
{
    // The exit click and the poll can both get here; only the first starts a departure.
    if (mbLeaving)
        return;
    mbLeaving = true;
    ++miDepartures;
    if (mpExitPoll) {
        // LeaveD1 may be running from inside this very command. The local pointer keeps it alive
        // while it is cancelled, and the member is already empty by then.
        const boost::shared_ptr<TCommand> poll = mpExitPoll;
        mpExitPoll.reset();
        CancelCommand(poll);
    }
    PlayOnce("SND_COMMON_NEXT_LOCATION");
    // The delayed call has no work of its own: it waits out the fade time, and its finish callback
    // brings on the cutscene.
    AddDelayedCall(boost::function<void()>(), GetFadeTime())
        ->AddFinishCallback(boost::bind(&TLocationD::mShowCutsceneOnEnd, this));
}

} // namespace Brio
