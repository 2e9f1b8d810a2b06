// Location D's hall D2: the masks and their rubies, the skeleton and the reliefs, the door and
// the two cubbies with their minigames, the spider.

#include "game/locations/d/TLocationD.h"
#include "game/locations/d/LocationDShared.h"

#include "framework/particles/RandomFloat.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "game/core/MinigamePointer.h"
#include "game/core/ProfileOperations.h"
#include "game/items/Item.h"
#include "game/minigames/pairs/TwoMatchingMinigame.h"
#include "game/minigames/riddle/RiddleGame.h"

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;

namespace {

// The name under which the observation tutorial is recorded among the completed games, which is
// how it is known to have been shown.
const char* const kDObservationTutorial = "ObservationTutorial";

} // namespace

// --- D2 -------------------------------------------------------------------------------------

void TLocationD::BuildD2()
{
    // Kept as a member because a rejected ruby closes this way out until it has been returned.
    mpD2GotoD1 = MakeObject("D2GotoD1", boost::bind(&TLocationD::mGotoD1, this, _1));
    mpArrows[2] = AddChangeLocationPtr("ArrowD1", "Arrow", "", mpD2GotoD1, true);
    mpSkeleton = MakeObject("Skeleton", boost::bind(&TLocationD::mD2SkeletonClick, this, _1),
                            boost::bind(&TLocationD::mD2SkeletonUse, this, _1, _2));
    MakeObject("Reliefs", boost::bind(&TLocationD::mD2ReliefsClick, this, _1),
               boost::bind(&TLocationD::mD2ReliefsUse, this, _1, _2));
    // Both plates answer a click as the reliefs do but have their own use handler. They are kept
    // so that mD2OpenDoors can switch them off.
    const auto makePlate = [this](const std::string& name) {
        const boost::shared_ptr<ActiveObject> plate = CreateActiveObject("_root", name, "StonyPlateDef");
        if (plate) {
            plate->SetClickHandler(boost::bind(&TLocationD::mD2ReliefsClick, this, _1));
            plate->SetUseHandler(boost::bind(&TLocationD::mD2StonyPlateUse, this, _1, _2));
        }
        return plate;
    };
    mpStonyPlate1 = makePlate("StonyPlate1");
    mpStonyPlate2 = makePlate("StonyPlate2");
    CreateActiveObject("_root", "Face1", "FaceNormalDef");
    // This mask takes two rubies, while Face4 takes one. Faces 1, 3 and 5 get no handlers.
    if (const boost::shared_ptr<ActiveObject> face = CreateActiveObject("_root", "Face2", "Face2Def")) {
        face->SetClickHandler(boost::bind(&TLocationD::mD2Face2Click, this, _1));
        face->SetUseHandler(boost::bind(&TLocationD::mD2Face2Use, this, _1, _2));
    }
    CreateActiveObject("_root", "Face3", "FaceNormalDef");
    // The numbers in the handler names do not match this mask: mD1Face2Use works on the images
    // under "_root.Face4".
    if (const boost::shared_ptr<ActiveObject> face = CreateActiveObject("_root", "Face4", "Face1Def")) {
        face->SetClickHandler(boost::bind(&TLocationD::mD2Face1Click, this, _1));
        face->SetUseHandler(boost::bind(&TLocationD::mD1Face2Use, this, _1, _2));
    }
    CreateActiveObject("_root", "Face5", "FaceNormalDef");
    mpCuby1 = CreateActiveObject("_root", "Cuby1", "CubyDef");
    if (mpCuby1)
        mpCuby1->SetClickHandler(boost::bind(&TLocationD::mD2Cubby1Click, this, _1));
    mpCuby2 = CreateActiveObject("_root", "Cuby2", "CubyDef");
    if (mpCuby2)
        mpCuby2->SetClickHandler(boost::bind(&TLocationD::mD2Cubby2Click, this, _1));
    // The cubbies and their pointers stay off until the doors have gone down and mD2EnableCubbys
    // runs.
    DDeactivate(mpCuby1);
    DDeactivate(mpCuby2);
    mpGame1Pointer = AddMinigamePointer("M1", mpCuby1, false);
    mpGame2Pointer = AddMinigamePointer("M2", mpCuby2, false);
}

// Plays out the rejection of red rubies: the glow starts at once, the message follows at 2 s, and
// at 3 s the rubies return and the mask is active again. Each entry pairs the image to hide with
// the place where its ruby reappears. At least one entry is needed, since only mD2ReturnRuby
// reopens the way to D1.
void TLocationD::WrongRubySequence(ActiveObject& mask, const std::string& glow,
                                   const std::vector<std::pair<std::string, BrioVector2>>& returns)
{
    StartFader(mSubGameD2, glow);
    TCommandManager& commands = GetCommandManager();
    // A message only: it stays out of the save.
    commands.AddCommand(boost::bind(&GamesBase::ShowMessageAutoTime, this, std::string("D2_BAD_RUBY"), 0.5f), 0.0f, 2.0f)
        ->SetPersistent(false);
    for (const auto& [path, at] : returns) {
        int x = 0;
        int y = 0;
        WholePixels(at, x, y);
        commands.AddCommand(boost::bind(&TLocationD::mD2ReturnRuby, this, x, y), 0.0f, 3.0f);
        if (const boost::shared_ptr<TImageExRenderable> red = ImageIn(mSubGameD2, path))
            commands.AddCommand(boost::bind(&TImageExRenderable::mSetVisible, red, false), 0.0f, 3.0f);
    }
    // Inactive until the rubies are back, so nothing more can be put in while the red images still
    // show.
    mask.mSetActive(false);
    // Bound as the class that registers the member, so that a save keeps it.
    commands.AddCommand(
        boost::bind(&BaseObject::mSetActive, boost::static_pointer_cast<BaseObject>(mask.SharedFromThis()), true),
        0.0f, 3.0f);
    mD1ChangeFireHint(2);
    // Closed while the rubies are on their way back; mD2ReturnRuby opens it again.
    DDeactivate(mpD2GotoD1);
}

// The ruby put into the mask was destroyed, so a new one is made and sent to the inventory.
// mD2Face2Use also calls this directly when a black ruby pushes out a red one.
void TLocationD::mD2ReturnRuby(int x, int y)
{
    CollectNewItem(mSubGameD2, "Ruby", "Ruby", "RubyDef", x, y);
    if (mpD2GotoD1)
        mpD2GotoD1->mSetActive(true);
}

// Handles Face4, which needs one black ruby. What the mask holds is read from its images. The
// sound comes before the check, so it plays for a refused ruby as well.
eUseResult TLocationD::mD1Face2Use(ActiveObject& mask, boost::shared_ptr<Item>& item)
{
    if (!item)
        return USE_NOT_HANDLED;
    const std::string redPath = "_root.Face4.red1";
    const std::string blackPath = "_root.Face4.black1";
    if (item->GetType() == "Ruby") {
        PlayOnce("SOUND_D_RUBY_INTO_MASK");
        if (IsImageVisible(mSubGameD2, redPath) || IsImageVisible(mSubGameD2, blackPath))
            return USE_NOT_HANDLED;
        if (const boost::shared_ptr<TImageExRenderable> red = ImageIn(mSubGameD2, redPath))
            red->SetVisible(true);
        // The ruby is taken although the result is USE_WRONG; the sequence below gives a new one
        // back after 3 s, at the mask's position.
        item.reset();
        mask.SetHintText("D2_FACE1_HINT2");
        WrongRubySequence(mask, "_root.GlowEyes4a", {{redPath, ObjectPosition(mask)}});
        return USE_WRONG;
    }
    if (item->GetType() == "BlackRuby") {
        PlayOnce("SOUND_D_RUBY_INTO_MASK");
        // Only black is checked: a red ruby shows just for the 3 s in which WrongRubySequence
        // keeps the mask inactive.
        if (IsImageVisible(mSubGameD2, blackPath))
            return USE_NOT_HANDLED;
        if (const boost::shared_ptr<TImageExRenderable> black = ImageIn(mSubGameD2, blackPath))
            black->SetVisible(true);
        item.reset();
        StartFader(mSubGameD2, "_root.GlowEyes4");
        mask.SetHintText("D2_FACE_WORK");
        ShowMessageAutoTime("D2_GOOD_RUBY", kMessageFade);
        // Must come after the black image is made visible, because that is what the check reads.
        mD2CheckRubys();
        return USE_CORRECT;
    }
    return USE_NOT_HANDLED;
}

// Handles Face2, which needs two black rubies. One red ruby may sit in it without complaint, and a
// second one sets off the rejection of both. With a red and then a black, black1 replaces red1 and
// the red goes back at once; the next black fills black2 and completes the mask.
eUseResult TLocationD::mD2Face2Use(ActiveObject& mask, boost::shared_ptr<Item>& item)
{
    if (!item)
        return USE_NOT_HANDLED;
    const std::string red1 = "_root.Face2.red1";
    const std::string red2 = "_root.Face2.red2";
    const std::string black1 = "_root.Face2.black1";
    const std::string black2 = "_root.Face2.black2";
    const auto show = [this](const std::string& path, bool visible) {
        if (const boost::shared_ptr<TImageExRenderable> image = ImageIn(mSubGameD2, path))
            image->SetVisible(visible);
    };
    if (item->GetType() == "Ruby") {
        PlayOnce("SOUND_D_RUBY_INTO_MASK");
        // Once a black ruby is in, red ones are refused and stay with the player.
        if (IsImageVisible(mSubGameD2, black1) || IsImageVisible(mSubGameD2, black2)) {
            ShowMessageAutoTime("D2_FACE2_HINT2", kMessageFade);
            return USE_WRONG;
        }
        // The first red ruby is taken and shown without a message; the mask stays active and waits
        // for another.
        if (!IsImageVisible(mSubGameD2, red1)) {
            show(red1, true);
            item.reset();
            return USE_WRONG;
        }
        if (!IsImageVisible(mSubGameD2, red2)) {
            show(red2, true);
            item.reset();
            mask.SetHintText("D2_FACE2_HINT2");
            // The two rubies come back 8 units to either side of the mask's position: with the
            // mask at x = 300, at 292 and 308.
            const BrioVector2 at = ObjectPosition(mask);
            WrongRubySequence(mask, "_root.GlowEyes2a",
                              {{red1, BrioVector2(at.x - 8.0f, at.y)}, {red2, BrioVector2(at.x + 8.0f, at.y)}});
        }
        return USE_WRONG;
    }
    if (item->GetType() == "BlackRuby") {
        PlayOnce("SOUND_D_RUBY_INTO_MASK");
        if (!IsImageVisible(mSubGameD2, black1)) {
            show(black1, true);
            item.reset();
            // A lone red ruby gives up its place. It returns right away, without the 3 s of the
            // rejection sequence.
            if (IsImageVisible(mSubGameD2, red1)) {
                show(red1, false);
                int x = 0;
                int y = 0;
                WholePixels(ObjectPosition(mask), x, y);
                mD2ReturnRuby(x, y);
            }
            mask.SetHintText("D2_FACE2_HINT2");
            ShowMessageAutoTime("D2_GOOD_RUBY", kMessageFade);
            return USE_CORRECT;
        }
        // No red ruby can be showing here: the first black one removed red1, and red ones have
        // been refused since.
        if (!IsImageVisible(mSubGameD2, black2)) {
            show(black2, true);
            item.reset();
            StartFader(mSubGameD2, "_root.GlowEyes2");
            mask.SetHintText("D2_FACE_WORK");
            ShowMessageAutoTime("D2_GOOD_RUBY", kMessageFade);
            mD2CheckRubys();
            return USE_CORRECT;
        }
        return USE_NOT_HANDLED;
    }
    return USE_NOT_HANDLED;
}

void TLocationD::mD2Face2Click(ActiveObject& /*mask*/) {}

void TLocationD::mD2Face1Click(ActiveObject& /*mask*/) {}

// Called when either mask is complete, so the order of the masks does not matter. The doors open
// when all three black images show. After that neither mask accepts another black ruby, so this
// does not run a second time.
void TLocationD::mD2CheckRubys()
{
    if (!IsImageVisible(mSubGameD2, "_root.Face2.black1") || !IsImageVisible(mSubGameD2, "_root.Face2.black2") ||
        !IsImageVisible(mSubGameD2, "_root.Face4.black1"))
        return;
    // The small glows are told to stop before the big ones start on all five masks; a mask without
    // such a fader is passed over.
    if (mSubGameD2.scene)
        for (int n = 1; n <= 5; ++n)
            if (const auto glow = mSubGameD2.scene->GetContentAs<TFaderInf>(DNumbered("_root.GlowEyes", n)))
                glow->StopAfterFade(false);
    for (int n = 1; n <= 5; ++n)
        StartFader(mSubGameD2, DNumbered("_root.GlowEyesBig", n));
    mD2OpenDoors();
}

// The top fades from 0.5 s to 1.5 s, then the door moves and fades from 1.5 s to 4.5 s. The two
// sounds start at the same moments, 0.5 s and 1.5 s.
void TLocationD::mD2OpenDoors()
{
    if (const boost::shared_ptr<TImageExRenderable> top = ImageIn(mSubGameD2, "_root.Doors.Top")) {
        const boost::shared_ptr<TFader> fader = top->GetFader();
        fader->SetAlpha(1.0f);
        StartFadeInOut(fader, GetCommandManager(), false, 1.0f, 0.5f);
    }
    if (mSubGameD2.scene)
        if (const ClipPtr doors = mSubGameD2.scene->GetClip("_root.Doors"))
            MoveTo(doors->GetTransformPtr(), 0.0f, 110.0f, 3.0f, 1.5f, true);
    // The door sinks into the floor: it fades while it goes down, so it never lies across the
    // floor in front of the masks.
    if (const boost::shared_ptr<TImageExRenderable> door = ImageIn(mSubGameD2, "_root.Doors")) {
        const boost::shared_ptr<TFader> fader = door->GetFader();
        fader->SetAlpha(1.0f);
        StartFadeInOut(fader, GetCommandManager(), false, 3.0f, 1.5f);
    }
    // 4.5 s is the door's start at 1.5 s plus its 3 s of movement, so the cubbies cannot be
    // clicked before it is down. A change to either number must be made here too.
    GetCommandManager().AddCommand(boost::bind(&TLocationD::mD2EnableCubbys, this), 0.0f, 4.5f);
    DDeactivate(mpStonyPlate1);
    DDeactivate(mpStonyPlate2);
    PlaySoundNamedLater(0.5f, kDGateSound, 0, 1.0, true, 0.9f, false);
    PlaySoundNamedLater(1.5f, kDGateSound, 0, 1.0, true, 3.0f, false);
}

void TLocationD::mD2EnableCubbys()
{
    for (const auto& cubby : {mpCuby1, mpCuby2})
        if (cubby)
            cubby->mSetActive(true);
    for (const auto& pointer : {mpGame1Pointer, mpGame2Pointer})
        if (pointer)
            pointer->mMinigamePointerEnable(true);
}

// The game object is kept in a member and comes with a function that makes it. The win handler is
// bound with true, so its test for a loss does not apply on this path.
void TLocationD::mD2Cubby1Click(ActiveObject& /*cubby*/)
{
    LaunchMinigame(
        mpRiddleGame,
        [this] { return std::make_shared<TRiddleGame>("D", "Riddle_D", GetGameApp(), false); },
        WhenWon(boost::bind(&TLocationD::mD2Game1Win, this, true)), boost::bind(&TLocationD::ReturnFromMinigame, this));
}

void TLocationD::mD2Cubby2Click(ActiveObject& /*cubby*/)
{
    LaunchMinigame(
        mpMatchingGame,
        [this] { return std::make_shared<TwoMatchingMinigame>(GetGameApp(), "First"); },
        WhenWon(boost::bind(&TLocationD::mD2Game2Win, this, true)), boost::bind(&TLocationD::ReturnFromMinigame, this));
}

// Turns off the pointer and the cubby so that a solved game cannot be started again from here and
// give a second wheel.
void TLocationD::mD2Game1Win(bool won)
{
    if (!won)
        return;
    if (mpGame1Pointer)
        mpGame1Pointer->mMinigamePointerEnable(false);
    DDeactivate(mpCuby1);
    // The opening is queued for a moment later instead of running inside the minigame's own result
    // callback.
    AddCommand(boost::bind(&TLocationD::mD2CubbyOpen, this, 1), 0.0f, 0.01f);
}

// Does for the second cubby what mD2Game1Win does for the first; the number passed on picks the
// teeth, the wheel and the hint.
void TLocationD::mD2Game2Win(bool won)
{
    if (!won)
        return;
    if (mpGame2Pointer)
        mpGame2Pointer->mMinigamePointerEnable(false);
    DDeactivate(mpCuby2);
    AddCommand(boost::bind(&TLocationD::mD2CubbyOpen, this, 2), 0.0f, 0.01f);
}

// Takes 1 or 2. Fades the teeth within 0.1 s and sends a wheel to the inventory, to be used on the
// axes in D1.
void TLocationD::mD2CubbyOpen(int cubby)
{
    if (const boost::shared_ptr<TImageExRenderable> teeth = ImageIn(mSubGameD2, DNumbered("_root.teeth", cubby))) {
        // The renderable can exist without an image, and then there is nothing to fade.
        if (teeth->GetImage() != nullptr) {
            const boost::shared_ptr<TFader> fader = teeth->GetFader();
            fader->SetAlpha(1.0f);
            StartFadeInOut(fader, GetCommandManager(), false, 0.1f, 0.0f);
        }
    }
    // Stays the starting point if the scene or the wheel's clip is missing, so the player still
    // gets the wheel.
    BrioVector2 at(0.0f, 0.0f);
    if (mSubGameD2.scene)
        if (const ClipPtr place = mSubGameD2.scene->GetClip(DNumbered("_root.Wheel", cubby)))
            at = place->GetAbsolutePosition();
    int x = 0;
    int y = 0;
    WholePixels(at, x, y);
    CollectNewItem(mSubGameD2, "Wheel", "Wheel", "WheelDef", x, y);
    // Any number other than 1 takes the second cubby's hint; an empty pointer is skipped.
    if (const HintPtr& hint = cubby == 1 ? mpCuby1Hint : mpCuby2Hint)
        hint->SetCount(0);
}

// The observation is revealed on the first click only. Its hint depends on whether the tutorial
// has been recorded as completed by then.
void TLocationD::mD2SkeletonClick(ActiveObject& skeleton)
{
    if (!mbSkeletonExamined) {
        const BrioVector2 at = ObjectPosition(skeleton);
        RevealObservable(at.x, at.y, "D2", "D2_OBSERVATION1", "D2_OBSERVATION1",
                         IsGameCompleted(kDObservationTutorial) ? "D2_SKELETON_HINT" : "A_TUTORIAL_HINT_9", kMessageFade);
    }
    mbSkeletonExamined = true;
}

// Serves the reliefs and both stony plates. They share one flag, so whichever is clicked first
// reveals the observation, at its own position, and the others then add nothing.
void TLocationD::mD2ReliefsClick(ActiveObject& object)
{
    if (!mbReliefsExamined) {
        const BrioVector2 at = ObjectPosition(object);
        RevealObservable(at.x, at.y, "D2", "D2_OBSERVATION2", "D2_OBSERVATION2", "D2_RELIEFS_HINT", kMessageFade);
    }
    mbReliefsExamined = true;
}

// Mode 0 zooms on the skeleton and shows the panel, and the zoom's callback comes back with mode
// 1, which closes the overlays and records the tutorial. Mode 2 only records it. Once it is
// recorded, or without a skeleton, every mode returns at once.
void TLocationD::mShowObservableTutorial(int mode)
{
    if (!mpSkeleton || IsGameCompleted(kDObservationTutorial))
        return;
    switch (mode) {
    case 0:
        ZoomOnWidgetWithCallback(mpSkeleton.get(), boost::bind(&TLocationD::mShowObservableTutorial, this, 1), 0,
                                 0.0f);
        ShowTutorialPanel("A_TUTORIAL_HINT_8", boost::function<void()>(), false, true);
        break;
    case 1:
        CloseOverlays();
        AddCompletedGame(kDObservationTutorial);
        break;
    case 2:
        AddCompletedGame(kDObservationTutorial);
        break;
    default:
        break;
    }
}

eUseResult TLocationD::mD2SkeletonUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "UseMacheteSkeleton");
}

eUseResult TLocationD::mD2ReliefsUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "UseMacheteReliefs");
}

eUseResult TLocationD::mD2StonyPlateUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "UseMacheteStonyPlate");
}

eUseResult TLocationD::mD2CubbyUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "UseMacheteCubby");
}

// Shows the spider once and then schedules itself again, so a single call keeps it coming. A
// second call from elsewhere would start another chain beside the first.
void TLocationD::mD2PlaySpider()
{
    const ClipPtr clip = mSubGameD2.scene ? mSubGameD2.scene->GetClip("_root.Spider") : ClipPtr();
    if (clip) {
        const auto spider = boost::make_shared<TImageExRenderable>(std::string("IMAGE_SPIDER"));
        // The animation time is scaled by 0.01: a total of 250 gives 2.5 s. Without an image or
        // animation data the length stays 0 and the spider is removed almost at once.
        float length = 0.0f;
        if (Image* image = spider->GetImage())
            if (const AnimInfo* anim = image->GetAnimInfo())
                length = static_cast<float>(anim->mTotalAnimTime) * 0.01f;
        spider->Play(0);
        clip->SetContent(spider);
        // The removal holds the clip weakly, so it neither keeps the clip alive nor touches one
        // that is gone.
        const boost::weak_ptr<ClipBase> weak = clip;
        // The spider's own removal is not kept by a save: a loaded spider stays until the next.
        GetCommandManager()
            .AddCommand(
                [weak] {
                    if (const ClipPtr live = weak.lock())
                        live->SetContent(boost::shared_ptr<TClipContent>());
                },
                0.0f, length)
            ->SetPersistent(false);
    }
    // Outside the test for the clip, so the chain goes on even when there was nothing to show. The
    // 10 to 15 s run from the start of this appearance, not from its end.
    AddCommand(boost::bind(&TLocationD::mD2PlaySpider, this), 0.0f, RandomFloat(10.0f, 15.0f));
}

} // namespace Brio
