/*
 * Puts an arrow clip in place of a named spot in the owner's scene and switches it on and off
 * together with the scene object it stands for. A set-up fills the clip, position and object
 * fields first and ends in the enable call, which does the visible work: hover, cursor, sound and
 * slide. The slide runs in the owner's command manager and calls mStartBounce when it finishes, so
 * it can outlast a Clear. Cursor ids and the tooltip id are file-wide values read at switch-on.
 * The owner is held weakly, and once it is gone the switches do nothing.
 */
#include "game/core/MinigamePointer.h"

#include "framework/core/LookupObserver.h"
#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Command.h"
#include "framework/scene/Controllers.h"
#include "framework/scene/Scene.h"
#include "framework/scene/TransModifier.h"
#include "framework/widgets/ButtonEx.h"
#include "game/core/TakeUseHost.h"

#include <algorithm>
#include <cstdio>

#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/weak_ptr.hpp>

// Goes with the BOOST_CLASS_EXPORT_KEY2 in the header; it stands in a source file that includes
// the archive header, because Boost instantiates the export code for the archives known there.
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::MinigamePointer)

namespace Brio {

namespace {

// The slide's finish callback binds mStartBounce, so the member has to stay listed here for a save
// taken in mid-slide.
const nsFunctionInfo::FunctionInfoTable gMinigamePointerFunctions("MinigamePointer", {
    {"mMinigamePointerEnable", &MinigamePointer::mMinigamePointerEnable},
    {"mStartBounce", &MinigamePointer::mStartBounce},
});

const nsFunctionInfo::FunctionInfoTable gChangeLocationPtrFunctions("ChangeLocationPtr", {
    {"mStartBounce", &ChangeLocationPtr::mStartBounce},
});

// Shared by the pointers of each class and read when one is switched on, so a new value reaches a
// pointer that is already on only at its next switch-on.
int gMinigameCursor = -1;
int gLocationCursor = -1;
std::string gMinigameTooltip;

// Folds negative ids into one value: -5 and -1 both read back as -1, while 0 and above pass
// unchanged.
int CursorId(int cursor)
{
    return cursor < 0 ? -1 : cursor;
}

// The set-up step both pointers share: the spot clip at clipPath replaced by a copy of the
// template, placed where the spot was. Empty when the template is missing.
boost::shared_ptr<ClipBase> PlaceArrow(Scene& scene, const ClipBase& spot, const std::string& clipPath,
                                       const std::string& name, const std::string& templatePath)
{
    const ClipPtr arrowTemplate = scene.GetClip(templatePath);
    if (!arrowTemplate)
        return boost::shared_ptr<ClipBase>();
    // Read before the replacement, while the spot still has its place in the scene; the copy's
    // parent matrix is then multiplied by it.
    const BrioTransform2D spotWorld = spot.GetWorldMatrix();
    const ClipPtr arrow = scene.ReplaceClip(clipPath, arrowTemplate, name, false);
    if (arrow)
        arrow->SetParentMatrix(arrow->GetParentMatrix().Multiply(spotWorld));
    return arrow;
}

// "_library.Minigame<d>", d the spot's "Dir" value clamped to 0..3 (0 without one).
int ArrowDirection(Scene& scene, const std::string& clipPath)
{
    // A named local lives until the function returns, so it spans the lookup below; a spot without
    // "Dir" is a normal case.
    const OptionalLookup optional;
    const boost::shared_ptr<TClipVar> var = scene.GetContentAs<TClipVar>(clipPath + ".Dir");
    // The clamp keeps the template name within the four directions: a "Dir" of 7 gives 3, and -2
    // gives 0.
    return var ? std::clamp(var->GetInt(), 0, 3) : 0;
}

// A running slide is stopped; one the screen does not keep is stopped in place.
void CancelSlide(TakeUseHost& owner, boost::shared_ptr<TCommand>& slide)
{
    if (!slide)
        return;
    if (!owner.CancelCommand(slide))
        slide->SetAlive(false);
    // The handle is the caller's own member, passed by reference, so the caller holds no slide
    // afterwards.
    slide.reset();
}

// The arrow moves down by 100 and slides back up in a quarter of a second, driven by a move
// controller, so that a save taken during the slide resumes it.
boost::shared_ptr<TCommand> SlideIn(TakeUseHost& owner, const boost::shared_ptr<ClipBase>& arrow)
{
    if (!arrow)
        return boost::shared_ptr<TCommand>();
    const boost::shared_ptr<TTransform> transform = arrow->GetTransformPtr();
    if (!transform)
        return boost::shared_ptr<TCommand>();
    transform->Translate(0.0f, 100.0f);
    // The speed and the run time have to match the offset above: -400 per second for 0.25 seconds
    // is -100, which cancels the 100 moved down. Change one of the three and the arrow stops off
    // its place. The bound shared pointer keeps the controller alive as long as the command holds
    // the function.
    const auto controller = boost::make_shared<cMoveControler>(BrioVector2(0.0f, -400.0f), transform);
    boost::shared_ptr<TCommand> slide = owner.GetCommandManager().AddUpdateCommand(
        boost::bind(&cMoveControler::mUpdate, controller, boost::placeholders::_1), 0.25f, 0.0f);
    if (slide)
        slide->SetPersistent(true);
    return slide;
}

// The bounce of 40 pixels that dies away, on the arrow.
void StartBounce(const boost::shared_ptr<ClipBase>& arrow)
{
    // Clear drops the arrow without stopping the slide, so the finish callback can arrive when
    // there is no arrow left.
    if (!arrow)
        return;
    // A new modifier for each bounce, so two arrows never share wave state.
    auto waver = boost::make_shared<TWaver>();
    waver->fWaveScaleY = -40.0f;
    waver->fWaveSpeedY = 10.0f;
    waver->SetYDampingScaleFact(0.01f);
    waver->Reset();
    arrow->SetTransModifier(waver);
}

} // namespace

// --- MinigamePointer -----------------------------------------------------------------------

void MinigamePointer::SetOverCursor(int cursor)
{
    gMinigameCursor = CursorId(cursor);
}

int MinigamePointer::GetOverCursor()
{
    return gMinigameCursor;
}

void MinigamePointer::SetTooltipId(const std::string& id)
{
    gMinigameTooltip = id;
}

MinigamePointer::MinigamePointer()
{
    // There is no owner yet, so the switch-off inside returns at once and only empty fields are
    // reset.
    Clear();
}

MinigamePointer::MinigamePointer(const boost::shared_ptr<TakeUseHost>& owner, std::string name)
    : mOwner(owner), mName(std::move(name))
{
    // The clip path and the objects are still empty here, so the switch-off inside finds nothing
    // to hide or give back.
    Clear();
}

MinigamePointer::~MinigamePointer()
{
    // The slide's bounce calls this pointer: a slide still running stops with it and keeps no
    // callback bound to it, and the arrow it was moving stands at its place, not below it.
    if (mSlideCommand) {
        // Must be read before the next line, which ends the command; afterwards a slide cut short
        // could not be told from one that had finished.
        const bool sliding = mSlideCommand->IsAlive() && !mSlideCommand->IsFinished();
        mSlideCommand->SetAlive(false);
        mSlideCommand->ClearFinishCallbacks();
        if (sliding && mArrowClip)
            mArrowClip->SetPosition(mPosition);
    }
}

// Swaps the spot for the arrow, makes a clickable area of its own under the same name, remembers
// the scene object's cursor and tooltip, then switches to the wanted state. An existing own object
// marks the pointer as set up, and a further call is refused.
bool MinigamePointer::Setup(const boost::shared_ptr<ActiveObject>& sceneObject, bool enable)
{
    const boost::shared_ptr<TakeUseHost> owner = mOwner.lock();
    if (!owner || !owner->GetScene() || mOwnObject)
        return false;
    mClipPath = "_root." + mName;
    Scene& scene = *owner->GetScene();
    const ClipPtr spot = scene.GetClip(mClipPath);
    if (!spot)
        return false;
    const int direction = ArrowDirection(scene, mClipPath);
    char templatePath[32];
    // The direction is one digit from 0 to 3, so the text takes 18 characters and the terminator,
    // well within the buffer.
    std::snprintf(templatePath, sizeof templatePath, "_library.Minigame%d", direction);
    mArrowClip = PlaceArrow(scene, *spot, mClipPath, mName, templatePath);
    if (!mArrowClip)
        return false;

    // Directions 1 and 3 get a click area lying on its side, 104 by 64; 0 and 2 get 64 by 104.
    const bool across = direction == 1 || direction == 3;
    const int width = across ? 104 : 64;
    const int height = across ? 64 : 104;
    mOwnObject = owner->MakeActiveObject("_root", mName, 0.0f, 0.0f, width, height, "", {});
    if (mOwnObject) {
        mOwnObject->SetSize(width, height, false);
        if (mOwnObject->GetButton())
            mOwnObject->GetButton()->SetHandCursor(true);
        mOwnObject->SetFollowClip(true);
        mOwnObject->SetGlimmering(false);
    }
    mSceneObject = sceneObject;
    // Hovering the arrow's own area highlights it too; the switch-on links the scene object in the
    // same way.
    owner->SetArrowHover(mOwnObject, mClipPath, owner->GetScene());
    mPosition = mArrowClip->GetPosition();
    mArrowClip->SetPosition(mPosition);
    // Without a current sub-game mScene stays empty, and mEnableImageB is later called with an
    // empty scene.
    if (const TakeUseHost::sSubGame* current = owner->GetCurrentSubGame())
        mScene = current->scene;
    // Taken here as well as at switch-on: if the call below finds the pointer counted as on,
    // switching off writes these saved values back, so they must already be the object's own.
    if (mSceneObject && mSceneObject->GetButton())
        mSavedCursor = mSceneObject->GetButton()->GetOverCursor();
    if (mSceneObject)
        mSavedTooltip = mSceneObject->GetTooltipText();
    // Comes last because the switch uses the objects, arrow, scene and saved values filled in
    // above.
    mMinigamePointerEnable(enable);
    return true;
}

bool MinigamePointer::SetupWithCallback(boost::function<void()> callback, bool enable)
{
    // Stored before Setup, whose switch-on reads mCallback to install the click handler. The empty
    // scene object passed on is what makes that branch apply.
    mCallback = std::move(callback);
    return Setup(boost::shared_ptr<ActiveObject>(), enable);
}

void MinigamePointer::mMinigamePointerEnable(bool enable)
{
    const boost::shared_ptr<TakeUseHost> owner = mOwner.lock();
    if (!owner)
        return;
    // The scene object's own cursor and tooltip are taken only when the pointer comes on and
    // given back only when it goes off: a second switch either way keeps them. Without an own
    // object the state is unknown, and each switch takes or gives back.
    const bool wasOn = mOwnObject ? mOwnObject->IsActive() : !enable;
    if (enable) {
        owner->SetArrowHover(mSceneObject, mClipPath, owner->GetScene());
        if (mOwnObject) {
            // An empty tooltip id means that the objects keep the text they have.
            if (!gMinigameTooltip.empty())
                mOwnObject->SetTooltipText(gMinigameTooltip);
            if (mOwnObject->GetButton())
                mOwnObject->GetButton()->SetOverCursor(gMinigameCursor);
            // The scene object's handler goes first, then the callback, and with neither the arrow
            // takes an empty handler. The choice is made afresh at each switch-on.
            if (mSceneObject) {
                mOwnObject->SetClickHandler(mSceneObject->GetClickHandler());
            } else if (mCallback) {
                // The lambda captures a copy instead of this, so the handler does not depend on
                // the pointer's lifetime.
                const boost::function<void()> callback = mCallback;
                mOwnObject->SetClickHandler([callback](ActiveObject&) { callback(); });
            } else {
                mOwnObject->SetClickHandler(ActiveObject::ClickHandler());
            }
        }
        // Has to run before the cursor and tooltip are replaced below. Say the object's own cursor
        // is 3 and the pointer's is 7: saving again while already on would store 7, and switching
        // off would then leave 7 instead of 3.
        if (mSceneObject && !wasOn) {
            if (mSceneObject->GetButton())
                mSavedCursor = mSceneObject->GetButton()->GetOverCursor();
            mSavedTooltip = mSceneObject->GetTooltipText();
        }
        if (mSceneObject && mSceneObject->GetButton())
            mSceneObject->GetButton()->SetOverCursor(gMinigameCursor);
        if (mSceneObject && !gMinigameTooltip.empty())
            mSceneObject->SetTooltipText(gMinigameTooltip);
        owner->PlaySoundNamed("SND_COMMON_MINIGAME_PTR", 0, 1.0, false, 0.0f, false);
        // An earlier slide is ended first; otherwise two commands would move the same transform at
        // once.
        CancelSlide(*owner, mSlideCommand);
        mSlideCommand = SlideIn(*owner, mArrowClip);
        // Binds the raw this, so the callback must be removed before the pointer dies, as the
        // destructor does.
        if (mSlideCommand)
            mSlideCommand->AddFinishCallback(boost::bind(&MinigamePointer::mStartBounce, this));
    } else if (mSceneObject) {
        // Given back only if the pointer was on, so that a second switch-off does not overwrite a
        // tooltip set in the meantime.
        if (wasOn)
            mSceneObject->SetTooltipText(mSavedTooltip);
        mSceneObject->SetEnterHandler(ActiveObject::HoverHandler());
        mSceneObject->SetLeaveHandler(ActiveObject::HoverHandler());
        if (wasOn && mSceneObject->GetButton())
            mSceneObject->GetButton()->SetOverCursor(mSavedCursor);
    }
    // Follows the work above because the own object's active state is what the next call reads as
    // wasOn.
    if (mOwnObject)
        mOwnObject->mSetActive(enable);
    // The path is empty until a set-up has run, which keeps the constructors' Clear away from the
    // owner's images.
    if (!mClipPath.empty())
        owner->mEnableImageB(mClipPath, mScene, enable);
}

void MinigamePointer::mStartBounce()
{
    StartBounce(mArrowClip);
}

bool MinigamePointer::IsEnabled() const
{
    // False without an own object, whatever the arrow clip shows.
    return mOwnObject && mOwnObject->IsActive();
}

void MinigamePointer::Clear()
{
    // Switching off needs the scene object to give its cursor and tooltip back, so it precedes the
    // resets. The slide handle is kept for the destructor.
    mMinigamePointerEnable(false);
    mSceneObject.reset();
    mArrowClip.reset();
    mOwnObject.reset();
}

boost::shared_ptr<TTransform> MinigamePointer::GetArrowTransform() const
{
    // Empty before a set-up and after Clear.
    return mArrowClip ? mArrowClip->GetTransformPtr() : boost::shared_ptr<TTransform>();
}

template <class Archive>
void MinigamePointer::serialize(Archive& ar, const unsigned int version)
{
    boost::serialization::split_member(ar, *this, version);
}

void MinigamePointer::save(boost::archive::binary_oarchive& ar, const unsigned int /*version*/) const
{
    // Stored with a fixed width, so the record does not depend on the size of int.
    const std::int32_t cursor = mSavedCursor;
    ar << mOwner << mName << mClipPath << mSavedTooltip << cursor << mOwnObject << mSceneObject << mArrowClip
       << mPosition << mSlideCommand << mScene;
}

void MinigamePointer::load(BoundedIArchive& ar, const unsigned int /*version*/)
{
    LoadStoredWPtr<TakeUseHost>(ar, mOwner);
    std::int32_t cursor = 0;
    // Reads the fields in exactly the order save writes them; a field added to one has to go to
    // the same place in the other.
    ar >> mName >> mClipPath >> mSavedTooltip >> cursor >> mOwnObject >> mSceneObject >> mArrowClip >> mPosition >>
        mSlideCommand >> mScene;
    mSavedCursor = cursor;
}

// The template body is visible only in this source file, so these two instantiations are what
// other files link against; a further archive type needs its own line.
template void MinigamePointer::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void MinigamePointer::serialize(BoundedIArchive&, const unsigned int);

// --- ChangeLocationPtr ---------------------------------------------------------------------

void ChangeLocationPtr::SetOverCursor(int cursor)
{
    gLocationCursor = CursorId(cursor);
}

int ChangeLocationPtr::GetOverCursor()
{
    return gLocationCursor;
}

ChangeLocationPtr::ChangeLocationPtr()
{
    Clear();
}

ChangeLocationPtr::ChangeLocationPtr(const boost::shared_ptr<TakeUseHost>& owner, std::string name,
                                     std::string templateName, std::string sound)
    : mOwner(owner), mName(std::move(name)), mTemplateName(std::move(templateName)), mSound(std::move(sound))
{
    Clear();
}

ChangeLocationPtr::~ChangeLocationPtr()
{
    // The slide's bounce calls this pointer: a slide still running stops with it and keeps no
    // callback bound to it, and the arrow it was moving stands at its place, not below it.
    if (mSlideCommand) {
        // As in MinigamePointer, the state is read before the command is ended, and only a slide
        // cut short puts the arrow back.
        const bool sliding = mSlideCommand->IsAlive() && !mSlideCommand->IsFinished();
        mSlideCommand->SetAlive(false);
        mSlideCommand->ClearFinishCallbacks();
        if (sliding && mArrowClip)
            mArrowClip->SetPosition(mPosition);
    }
}

// Makes no click area of its own: the scene object stays the click target and the arrow is only
// drawn. The template name comes from the constructor instead of a "Dir" value.
bool ChangeLocationPtr::Setup(const boost::shared_ptr<ActiveObject>& sceneObject, bool enable)
{
    const boost::shared_ptr<TakeUseHost> owner = mOwner.lock();
    if (!owner || !owner->GetScene())
        return false;
    mClipPath = "_root." + mName;
    Scene& scene = *owner->GetScene();
    const ClipPtr spot = scene.GetClip(mClipPath);
    if (!spot)
        return false;
    mArrowClip = PlaceArrow(scene, *spot, mClipPath, mName, "_library." + mTemplateName);
    if (!mArrowClip)
        return false;
    mSceneObject = sceneObject;
    if (mSceneObject && mSceneObject->GetButton())
        mSceneObject->GetButton()->SetHandCursor(true);
    mPosition = mArrowClip->GetPosition();
    mArrowClip->SetPosition(mPosition);
    // Last, since it uses the scene object, path and arrow set above.
    SetEnabled(enable);
    return true;
}

void ChangeLocationPtr::SetEnabled(bool enable)
{
    const boost::shared_ptr<TakeUseHost> owner = mOwner.lock();
    if (!owner)
        return;
    if (enable) {
        owner->SetArrowHover(mSceneObject, mClipPath, owner->GetScene());
        // An empty sound name makes the switch-on silent.
        if (!mSound.empty())
            owner->PlaySoundNamed(mSound, 0, 1.0, false, 0.0f, false);
        CancelSlide(*owner, mSlideCommand);
        if (mSceneObject && mSceneObject->GetButton())
            mSceneObject->GetButton()->SetOverCursor(gLocationCursor);
        mSlideCommand = SlideIn(*owner, mArrowClip);
        // Also a raw this, removed by the destructor.
        if (mSlideCommand)
            mSlideCommand->AddFinishCallback(boost::bind(&ChangeLocationPtr::mStartBounce, this));
    } else if (mSceneObject) {
        mSceneObject->SetEnterHandler(ActiveObject::HoverHandler());
        mSceneObject->SetLeaveHandler(ActiveObject::HoverHandler());
    }
    if (!mClipPath.empty())
        owner->mEnableImageA(mClipPath, enable);
}

void ChangeLocationPtr::mStartBounce()
{
    StartBounce(mArrowClip);
}

void ChangeLocationPtr::Clear()
{
    // Runs while the scene object is still held, so that its hover handlers can be emptied.
    SetEnabled(false);
    mSceneObject.reset();
    mArrowClip.reset();
}

boost::shared_ptr<TTransform> ChangeLocationPtr::GetArrowTransform() const
{
    return mArrowClip ? mArrowClip->GetTransformPtr() : boost::shared_ptr<TTransform>();
}

template <class Archive>
void ChangeLocationPtr::serialize(Archive& ar, const unsigned int version)
{
    boost::serialization::split_member(ar, *this, version);
}

void ChangeLocationPtr::save(boost::archive::binary_oarchive& ar, const unsigned int /*version*/) const
{
    ar << mOwner << mName << mClipPath << mTemplateName << mSound << mSceneObject << mArrowClip << mPosition;
}

void ChangeLocationPtr::load(BoundedIArchive& ar, const unsigned int /*version*/)
{
    LoadStoredWPtr<TakeUseHost>(ar, mOwner);
    // The same field order as in save; the two change together.
    ar >> mName >> mClipPath >> mTemplateName >> mSound >> mSceneObject >> mArrowClip >> mPosition;
}

template void ChangeLocationPtr::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void ChangeLocationPtr::serialize(BoundedIArchive&, const unsigned int);

} // namespace Brio
