/*
 * Turns the mouse events that BaseObject receives from its hit widget into hint messages, sounds,
 * tooltips and calls to replaceable handlers. A left press goes through OnMouseDown to Click,
 * while Use passes a carried item to the use handler. Handlers run from a local copy, so one that
 * replaces itself does not destroy the function being executed. Saving and loading wrap the base
 * class's record and then store the handlers by name, in the same order on both sides.
 */
#include "framework/scene/ActiveObject.h"

#include "framework/functioninfo/FunctionByName.h"
#include "framework/resources/ResourceImage.h"
#include "framework/scene/ObjectOwner.h"
#include "framework/widgets/ButtonEx.h"

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>

BOOST_CLASS_EXPORT_IMPLEMENT(Brio::ActiveObject)

namespace Brio {

namespace {

constexpr float kHintFadeSeconds = 0.2f;

bool gActiveObjectFlag = true;

} // namespace

bool GetActiveObjectFlag()
{
    return gActiveObjectFlag;
}

void SetActiveObjectFlag(bool flag)
{
    gActiveObjectFlag = flag;
}

// The named constructor leaves the flag alone. During a load, the value read from the record
// overwrites what is set here.
ActiveObject::ActiveObject()
{
    gActiveObjectFlag = false;
}

ActiveObject::ActiveObject(const char* name, const char* parentPath, const boost::weak_ptr<Scene>& scene)
    : BaseObject(name, parentPath, scene)
{
}

boost::shared_ptr<ActiveObject> ActiveObject::Create(const char* name, const char* parentPath,
                                                     const boost::weak_ptr<Scene>& scene)
{
    const boost::shared_ptr<ActiveObject> object = boost::make_shared<ActiveObject>(name, parentPath, scene);
    // SharedFromThis locks mSelf, so without this step it would return an empty pointer for a
    // living object.
    object->SetSelf(object);
    return object;
}

boost::shared_ptr<ActiveObject> ActiveObject::SharedFromThis() const
{
    return boost::dynamic_pointer_cast<ActiveObject>(mSelf.lock());
}

bool ActiveObject::SetHitImage(Image* image, bool recreate)
{
    // The base call comes back to CreateHitWidget below, so the widget is 16 x 16 until the
    // image's size replaces that. A null image keeps the 16 x 16.
    if (!BaseObject::SetHitImage(image, recreate))
        return false;
    // Through the object's flag, which a load gives back to the widget.
    SetUseHitMask(true);
    return true;
}

bool ActiveObject::CreateHitWidget(bool recreate)
{
    return BaseObject::SetSize(16, 16, recreate);
}

void ActiveObject::Render(Graphics& g)
{
    if (mDrawable && mActive)
        BaseObject::Render(g);
}

void ActiveObject::OnMouseDown()
{
    Click();
    // The state is tested after Click, so a click handler that hides or deactivates the object
    // also silences its sound.
    if (!mClickSound.empty() && mVisible && mActive && mOwner)
        mOwner->PlaySoundNamed(mClickSound, 0, 1.0, false, 0.0f, false);
    BaseObject::OnMouseDown();
}

void ActiveObject::OnRightMouseDown()
{
    RightClick();
}

void ActiveObject::OnMouseEnter()
{
    if (!mTooltipText.empty() && mOwner) {
        if (const std::shared_ptr<IHint> tooltip = mOwner->GetTooltipHint()) {
            tooltip->SetText(mTooltipText);
            tooltip->Show(mTooltipTime);
            // Remembered so that the leave hides this very hint, even when the tooltip text is
            // changed in between.
            mShownTooltip = tooltip;
        }
    }
    BaseObject::OnMouseEnter();
    // A copy: the handler may replace itself.
    if (const HoverHandler handler = mEnterHandler)
        handler();
}

void ActiveObject::OnMouseLeave()
{
    if (const std::shared_ptr<IHint> shown = mShownTooltip.lock()) {
        // When the owner has since moved to another hint, the one shown here is neither hidden nor
        // forgotten.
        if (mOwner && mOwner->GetTooltipHint() == shown) {
            shown->Hide(false);
            mShownTooltip.reset();
        }
    }
    BaseObject::OnMouseLeave();
    if (const HoverHandler handler = mLeaveHandler)
        handler();
}

void ActiveObject::SetImage(const std::string& imageId, bool recreate)
{
    SetHitImage(FindResourceImage(imageId), recreate);
}

eUseResult ActiveObject::Use(boost::shared_ptr<Item>& item)
{
    if (!mActive || mUseHandler.empty())
        return USE_NOT_HANDLED;
    const UseHandler handler = mUseHandler;
    return handler(*this, item);
}

bool ActiveObject::Click()
{
    if (!mActive)
        return false;
    if (mHintOnClick && !mHintText.empty() && mOwner) {
        // A time of -1 selects the automatic duration; other values are passed on as they stand.
        if (mHintTime == -1)
            mOwner->ShowMessageAutoTime(mHintText, kHintFadeSeconds);
        else
            mOwner->ShowMessage(mHintText, mHintTime, kHintFadeSeconds);
    }
    // The owner is told of a click on an active object even when no handler is set and the result
    // is false.
    if (mOwner)
        mOwner->OnObjectClicked(this);
    if (mClickHandler.empty())
        return false;
    const ClickHandler handler = mClickHandler;
    handler(*this);
    return true;
}

bool ActiveObject::RightClick()
{
    if (!mActive || mRightClickHandler.empty())
        return false;
    const ClickHandler handler = mRightClickHandler;
    handler(*this);
    return true;
}

// --- Archive form --------------------------------------------------------------------------

template <class Archive>
void ActiveObject::serialize(Archive& ar, const unsigned int version)
{
    boost::serialization::split_member(ar, *this, version);
}

template void ActiveObject::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void ActiveObject::serialize(BoundedIArchive&, const unsigned int);

void ActiveObject::save(boost::archive::binary_oarchive& ar, const unsigned int /*version*/) const
{
    WriteArchiveSentinel(ar);
    ar << boost::serialization::base_object<BaseObject>(*this);
    WriteArchiveSentinel(ar);
    ar << mSpareFlag2 << mHintOnClick << mClickSound;
    const bool flag = gActiveObjectFlag;
    ar << flag;
    // No tag tells the five handlers apart by role, so load must read them in exactly this order.
    SaveFunctionByName(ar, mUseHandler);
    SaveFunctionByName(ar, mClickHandler);
    SaveFunctionByName(ar, mRightClickHandler);
    SaveFunctionByName(ar, mEnterHandler);
    SaveFunctionByName(ar, mLeaveHandler);
    WriteArchiveSentinel(ar);
}

void ActiveObject::load(BoundedIArchive& ar, const unsigned int /*version*/)
{
    // The checks before and after the base record stop a misaligned read before the fields that
    // follow are filled from the wrong bytes.
    CheckArchiveSentinel(ar);
    ar >> boost::serialization::base_object<BaseObject>(*this);
    CheckArchiveSentinel(ar);
    ar >> mSpareFlag2 >> mHintOnClick >> mClickSound;
    bool flag = false;
    ar >> flag;
    gActiveObjectFlag = flag;
    // A callback that cannot be rebuilt stays empty; a record the registry stopped inside
    // makes the next read fail.
    LoadFunctionByName(ar, mUseHandler);
    LoadFunctionByName(ar, mClickHandler);
    LoadFunctionByName(ar, mRightClickHandler);
    LoadFunctionByName(ar, mEnterHandler);
    LoadFunctionByName(ar, mLeaveHandler);
    CheckArchiveSentinel(ar);
}

} // namespace Brio
