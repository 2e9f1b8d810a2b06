/*
 * Keeps scene objects in a process-wide table indexed by id and connects each one to a scene clip
 * for drawing and to an invisible button widget for mouse input. The clip holds a small delegate
 * that knows only the object's id and looks it up in the table for each draw, so it never holds a
 * pointer to the object. Widget callbacks are forwarded to the object's virtual mouse methods.
 * Loading puts an object back into its saved slot or a free one, and a per-archive state
 * translates saved ids to the slots actually given. The table slot must be settled before the
 * delegate or the widget is created, since both are built from the id.
 */
#include "framework/scene/BaseObject.h"

#include "framework/core/AppHooks.h"
#include "framework/core/DataText.h"
#include "framework/core/StringUtils.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/graphics/DrawOwners.h"
#include "framework/graphics/Renderer.h"
#include "framework/scene/Clip.h"
#include "framework/scene/ObjectOwner.h"
#include "framework/scene/ResourceRef.h"
#include "framework/scene/Scene.h"
#include "framework/scene/SceneOwner.h"
#include "framework/widgets/ButtonEx.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/weak_ptr.hpp>

BOOST_CLASS_EXPORT_IMPLEMENT(Brio::BaseObject)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::BaseObject::BaseRenderDelegate)

namespace Brio {

namespace {

// The slots hold plain pointers and own nothing. An object clears its own slot in its destructor,
// so a non-null entry can be used without a further check.
BaseObject* gObjectTable[kObjectTableSize] = {};
BaseObject* gHoveredObject = nullptr;

// Callbacks bound to it are saved and loaded by name.
const nsFunctionInfo::FunctionInfoTable gBaseObjectFunctions("BaseObject", {
    {"mSetActive", &BaseObject::mSetActive},
});

// Returns the lowest free slot, so ids of destroyed objects are used again, or -1 when the table
// is full.
int FirstFreeSlot()
{
    for (int slot = 0; slot < kObjectTableSize; ++slot) {
        if (!gObjectTable[slot])
            return slot;
    }
    return -1;
}

void ReportTableFull(const std::string& name)
{
    std::fprintf(stderr, "scene objects: all %d ids are taken; '%s' gets none\n", kObjectTableSize,
                 DataText(name).c_str());
}

// What one archive's load knows of its scene objects: the slot each saved id went to, and the
// id fields read before their object. Kept as a helper of the archive, so it lives exactly as
// long as the archive.
class ObjectLoadState {
public:
    // Holds the address of the field itself, so the field must not move while it waits, and its
    // owner must call ForgetObjectIdField before it goes.
    struct Waiting {
        std::int32_t* field;
        std::int32_t savedId;
    };

    // Registered while alive so that ForgetObjectIdField can reach the waiting fields of every
    // load in progress without knowing the archive.
    ObjectLoadState() { Live().push_back(this); }
    ObjectLoadState(const ObjectLoadState&) = delete;
    ObjectLoadState& operator=(const ObjectLoadState&) = delete;

    // A field still waiting names a saved id whose object was not in this load. When an object
    // of this load was moved into that slot, the field would name the wrong object: it becomes
    // "no object". (Its fields are alive: their owners forget them when they go.)
    ~ObjectLoadState()
    {
        // For example, a field waits for saved id 7, which never arrives, while an object saved as
        // 3 was moved to slot 7. The field still reads 7 and would name that object, so it becomes
        // -1. An object in slot 7 that was there before the load is left as the target.
        for (const Waiting& waiting : mWaiting) {
            const BaseObject* holder = GetBaseObject(waiting.savedId);
            if (holder && mMovedHere.count(holder) != 0)
                *waiting.field = -1;
        }
        Live().erase(std::find(Live().begin(), Live().end(), this));
    }

    static std::vector<ObjectLoadState*>& Live()
    {
        static std::vector<ObjectLoadState*> states;
        return states;
    }

    // Saved id -> the slot its object took in this load (-1: none).
    std::map<std::int32_t, std::int32_t> mPlaced;
    std::vector<Waiting> mWaiting;
    // Objects of this load that did not get their saved slot.
    std::set<const BaseObject*> mMovedHere;
};

ObjectLoadState& LoadStateOf(BoundedIArchive& ar)
{
    // Only the address of this variable matters: it is the key under which the archive keeps the
    // helper, so repeated calls with one archive give the same state.
    static char key;
    return ar.get_helper<ObjectLoadState>(&key);
}

std::int32_t ReadSavedId(BoundedIArchive& ar)
{
    std::int32_t id = -1;
    ar >> id;
    // -1 is valid and means no object; anything else must be an index into the table.
    if (id < -1 || id >= kObjectTableSize)
        ar.Refuse(StrFormat("scene object id %d out of range", static_cast<int>(id)));
    return id;
}

// Hit widget callbacks nest while one runs; a widget dropped meanwhile is deleted by the
// application at the end of the frame, after the widget's own handling returned.
int gWidgetCallbackDepth = 0;

// Counts in the constructor and destructor, so the depth is restored on every way out of a
// callback, an exception included.
class WidgetCallbackScope {
public:
    WidgetCallbackScope() { ++gWidgetCallbackDepth; }
    ~WidgetCallbackScope() { --gWidgetCallbackDepth; }
    WidgetCallbackScope(const WidgetCallbackScope&) = delete;
    WidgetCallbackScope& operator=(const WidgetCallbackScope&) = delete;
};

// Carries the last reference to a widget until the application deletes this object, which then
// releases the widget.
class DeferredWidget : public DeferredObject {
public:
    explicit DeferredWidget(std::shared_ptr<ButtonEx> widget) : mWidget(std::move(widget)) {}

private:
    std::shared_ptr<ButtonEx> mWidget;
};

void ClearCallbacks(ButtonEx& widget)
{
    widget.mOnClick = nullptr;
    widget.mOnLeftPress = nullptr;
    widget.mOnRightPress = nullptr;
    widget.mOnMouseEnter = nullptr;
    widget.mOnMouseLeave = nullptr;
}

} // namespace

BaseObject* GetBaseObject(int id)
{
    // The cast turns a negative id into a very large number, so one comparison rejects both ends:
    // -1 becomes the largest unsigned value and gives null.
    const unsigned slot = static_cast<unsigned>(id);
    return slot < static_cast<unsigned>(kObjectTableSize) ? gObjectTable[slot] : nullptr;
}

BaseObject* GetHoveredObject()
{
    return gHoveredObject;
}

void SetHoveredObject(BaseObject* object)
{
    gHoveredObject = object;
}

// --- Archive helpers -----------------------------------------------------------------------

void WriteArchiveSentinel(boost::archive::binary_oarchive& ar)
{
    const std::int32_t sentinel = kArchiveSentinel;
    ar << sentinel;
}

void CheckArchiveSentinel(BoundedIArchive& ar)
{
    std::int32_t sentinel = 0;
    ar >> sentinel;
    // A wrong value means that the reader and the record no longer agree on the position in the
    // data, so the fields after it cannot be read.
    if (sentinel != kArchiveSentinel)
        ar.Refuse(StrFormat("a scene object's sentinel reads 0x%08X", static_cast<unsigned>(sentinel)));
}

void SaveObjectId(boost::archive::binary_oarchive& ar, std::int32_t id)
{
    ar << id;
}

// The field gets the saved id at first. If that object is already placed, its new slot replaces it
// at once; otherwise the field's address is noted and the object's own load fills it in later.
void LoadObjectId(BoundedIArchive& ar, std::int32_t& id)
{
    const std::int32_t saved = ReadSavedId(ar);
    id = saved;
    if (saved < 0)
        return;
    ObjectLoadState& state = LoadStateOf(ar);
    const auto placed = state.mPlaced.find(saved);
    if (placed != state.mPlaced.end())
        id = placed->second;
    else
        state.mWaiting.push_back({&id, saved});
}

// Must run before an id field's memory goes away, or a load still in progress would write through
// a dangling pointer. It costs nothing when no load is running.
void ForgetObjectIdField(const std::int32_t* field)
{
    for (ObjectLoadState* state : ObjectLoadState::Live()) {
        auto& waiting = state->mWaiting;
        waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                     [field](const ObjectLoadState::Waiting& w) { return w.field == field; }),
                      waiting.end());
    }
}

// --- BaseRenderDelegate --------------------------------------------------------------------

BaseObject::BaseRenderDelegate::BaseRenderDelegate(const BaseRenderDelegate& other)
    : TUpdatable(other), mObjectId(other.mObjectId), mFollowClip(other.mFollowClip)
{
}

BaseObject::BaseRenderDelegate::~BaseRenderDelegate()
{
    // A delegate can be destroyed while its id still waits, for instance when a load is broken off
    // halfway.
    ForgetObjectIdField(&mObjectId);
}

void BaseObject::BaseRenderDelegate::Draw(Graphics& g, const BrioTransform2D& matrix)
{
    // An empty slot simply draws nothing, so a delegate that outlives its object does no harm.
    if (BaseObject* object = GetBaseObject(mObjectId))
        object->Draw(g, matrix);
}

void BaseObject::BaseRenderDelegate::SetTransform(const BrioTransform2D& matrix)
{
    // Without the follow flag the clip only decides when the object is drawn; with it, the clip's
    // translation also moves the object and its widget.
    if (!mFollowClip)
        return;
    if (BaseObject* object = GetBaseObject(mObjectId))
        object->SetPosition(matrix.GetTranslation());
}

template <class Archive>
void BaseObject::BaseRenderDelegate::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & boost::serialization::base_object<TUpdatable>(*this);
    // The branch is chosen at compile time because each helper accepts only its own kind of
    // archive.
    if constexpr (Archive::is_loading::value)
        LoadObjectId(ar, mObjectId);
    else
        SaveObjectId(ar, mObjectId);
    ar & mFollowClip;
}

template void BaseObject::BaseRenderDelegate::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void BaseObject::BaseRenderDelegate::serialize(BoundedIArchive&, const unsigned int);

// --- Construction and destruction ----------------------------------------------------------

BaseObject::BaseObject() : mTransform(boost::make_shared<TTransformTree>()) {}

BaseObject::BaseObject(const char* name, const char* parentPath, const boost::weak_ptr<Scene>& scene)
    : BaseObject()
{
    // The slot is taken first because the default name and the render delegate both use the id.
    // With slot 5 and no name given, the object is called "BaseObject05".
    mId = FirstFreeSlot();
    if (mId >= 0)
        gObjectTable[mId] = this;
    mScene = scene;
    mName = name && *name ? std::string(name) : StrFormat("BaseObject%02d", static_cast<int>(mId));
    if (parentPath && *parentPath)
        mParentPath = parentPath;
    if (mId < 0)
        ReportTableFull(mName);
    // Comes last, since finding the clip needs the scene, the parent path and the name.
    AttachToClip();
}

// A copy shares the transform, delegate, widget and id with the original but is not entered in the
// table. mOwnsAttachments is false so that destroying the copy leaves the original's clip and
// widget in place.
BaseObject::BaseObject(const BaseObject& other)
    : TRenderable(other),
      mOwner(other.mOwner),
      mWidth(other.mWidth),
      mHeight(other.mHeight),
      mHintTime(other.mHintTime),
      mHintText(other.mHintText),
      mTooltipText(other.mTooltipText),
      mShownTooltip(other.mShownTooltip),
      mTooltipTime(other.mTooltipTime),
      mSpareFactor(other.mSpareFactor),
      mTransform(other.mTransform),
      mDrawnByOwner(other.mDrawnByOwner),
      mSpareFlag(other.mSpareFlag),
      mSelf(other.mSelf),
      mDrawable(other.mDrawable),
      mPressed(other.mPressed),
      mHovered(other.mHovered),
      mInputUnlocked(other.mInputUnlocked),
      mVisible(other.mVisible),
      mActive(other.mActive),
      mUseHitMask(other.mUseHitMask),
      mGlimmering(other.mGlimmering),
      mName(other.mName),
      mParentPath(other.mParentPath),
      mRenderDelegate(other.mRenderDelegate),
      mId(other.mId),
      mHitWidget(other.mHitWidget),
      mScene(other.mScene),
      mOwnsAttachments(false)
{
}

BaseObject::~BaseObject()
{
    // The comparison matters for copies: they carry the id of the original, whose slot must stay
    // filled when they go.
    if (GetBaseObject(mId) == this)
        gObjectTable[mId] = nullptr;
    if (gHoveredObject == this)
        gHoveredObject = nullptr;
    if (!mOwnsAttachments)
        return;
    DetachFromClip();
    // The widget's callbacks call this object: none may run once it is gone.
    if (mHitWidget)
        ClearCallbacks(*mHitWidget);
    RemoveHitWidget();
}

// --- Drawing and position ------------------------------------------------------------------

void BaseObject::Draw(Graphics& g, const BrioTransform2D& /*matrix*/)
{
    // Draw and DrawByOwner test the same flag in opposite ways, so an object reached by both is
    // rendered through just one of them.
    if (mDrawnByOwner)
        return;
    const DrawOwnerScope owner(this, DrawOwners::Kind::Object);
    Render(g);
}

void BaseObject::DrawByOwner(Graphics& g)
{
    if (!mDrawnByOwner)
        return;
    const DrawOwnerScope owner(this, DrawOwners::Kind::Object);
    Render(g);
}

void BaseObject::Render(Graphics& /*g*/)
{
    // A later object overwrites an earlier one, so among overlapping hovered objects the last one
    // rendered stays recorded.
    if (mHovered)
        gHoveredObject = this;
}

void BaseObject::SetPosition(const BrioVector2& position)
{
    mTransform->SetPosition(position);
    // The position is the object's centre, while the widget is moved by its top left corner. The
    // half size is a whole number: at x 100 with a width of 17 the widget goes to 100 - 8 = 92.
    if (mHitWidget)
        mHitWidget->Move(position.x - static_cast<float>(mWidth / 2),
                         position.y - static_cast<float>(mHeight / 2));
}

BrioVector2 BaseObject::GetPosition() const
{
    return mTransform->GetAbsolutePosition();
}

void BaseObject::SetRotationDegrees(float degrees)
{
    mTransform->SetRotationDegrees(degrees);
}

void BaseObject::RotateDegrees(float degrees)
{
    mTransform->RotateDegrees(degrees);
}

// --- Mouse ---------------------------------------------------------------------------------

void BaseObject::OnMouseDown()
{
    mPressed = true;
}

void BaseObject::OnRightMouseDown() {}

void BaseObject::OnMouseUp()
{
    mPressed = false;
}

void BaseObject::OnMouseEnter()
{
    mHovered = true;
}

void BaseObject::OnMouseLeave()
{
    mHovered = false;
}

// --- State ---------------------------------------------------------------------------------

void BaseObject::UpdateWidgetEnabled()
{
    // All three states must allow input. Each setter changes its own flag and calls this, so none
    // can enable a widget that another still blocks.
    if (mHitWidget)
        mHitWidget->SetDisabled(!(mVisible && mInputUnlocked && mActive));
}

void BaseObject::mSetActive(bool active)
{
    // Leaves first, while the object is still active, so the tooltip and leave handler of a
    // derived class get their turn. This also clears mHovered, which makes the widget's own later
    // leave a no-op.
    if (mHovered)
        OnMouseLeave();
    mActive = active;
    UpdateWidgetEnabled();
}

void BaseObject::SetHidden(bool hidden)
{
    mVisible = !hidden;
    UpdateWidgetEnabled();
}

void BaseObject::SetInputLocked(bool locked)
{
    if (mInputUnlocked == !locked)
        return;
    mInputUnlocked = !locked;
    UpdateWidgetEnabled();
    // The widget is kept invisible, so being disabled is not the only thing that governs its
    // input: this decides whether it is hit at all.
    if (mHitWidget)
        mHitWidget->SetHitWhenHidden(mInputUnlocked);
}

bool BaseObject::SetName(const char* name)
{
    // The clip is looked up by path and name, so the old one must be released before either
    // changes. The result tells whether the new name found a free clip.
    DetachFromClip();
    mName = name ? name : "";
    return AttachToClip();
}

bool BaseObject::SetParentPath(const char* path)
{
    DetachFromClip();
    mParentPath = path ? path : "";
    return AttachToClip();
}

BaseObjectHandle BaseObject::FindNextByName(int id, const std::string& name)
{
    // Compared before adding, so the largest int finds nothing instead of overflowing.
    if (id >= kObjectTableSize - 1)
        return BaseObjectHandle();
    // The search begins after the given id, so -1 starts at slot 0 and passing back the id just
    // found continues from there. Other negative ids also start at 0.
    const int start = std::max(id + 1, 0);
    for (int slot = start; slot < kObjectTableSize; ++slot) {
        if (gObjectTable[slot] && gObjectTable[slot]->mName == name)
            return BaseObjectHandle(slot);
    }
    return BaseObjectHandle();
}

// --- Hit widget ----------------------------------------------------------------------------

bool BaseObject::CreateHitWidget(bool recreate)
{
    return CreateHitWidgetBase(recreate);
}

// Reuses an existing widget unless told to recreate it, yet resets its settings and the object's
// size to 1 x 1 in both cases, so callers set the size afterwards. Without an owner no widget can
// be made, and with recreate set the old one is already gone by then.
bool BaseObject::CreateHitWidgetBase(bool recreate)
{
    if (recreate || !mHitWidget) {
        RemoveHitWidget();
        if (!mOwner)
            return false;
        mHitWidget = std::make_shared<ButtonEx>(mId + kHitWidgetIdOffset, mOwner->GetButtonListener());
        UpdateWidgetEnabled();
    }
    ButtonEx& widget = *mHitWidget;
    if (mOwner)
        widget.SetFont(mOwner->GetFont());
    // The widget draws nothing itself because the object is drawn through its clip; it must
    // therefore accept hits while hidden.
    widget.SetVisible(false);
    widget.SetHitWhenHidden(true);
    widget.SetUseHitMask(mUseHitMask);
    widget.SetHandCursor(false);
    mWidth = 1;
    mHeight = 1;
    if (mOwner) {
        Widget& screen = mOwner->GetScreenWidget();
        WidgetContainer* parent = screen.GetParent();
        // A reused widget may already be in the container, so it is added only when it is missing.
        if (parent && !parent->HasWidget(&widget))
            screen.AddWidgetTracked(&widget, parent);
    }

    // Each holds the owning pointer while it runs: a handler may drop the object. A leave
    // reaches the object only after an enter it took, so that deactivating a hovered object,
    // which leaves it first, does not leave it again when the manager sees the widget go.
    // The handler is part of the callback's type: each callback holds only this pointer and
    // fits in the callback without an allocation of its own.
    using Handler = void (BaseObject::*)();
    const auto forward = [this](auto handler) {
        return [this] {
            const WidgetCallbackScope scope;
            const boost::shared_ptr<BaseObject> hold = LockSelf();
            (this->*decltype(handler)::value)();
        };
    };
    // The widget's click only ends the press here. ActiveObject runs its click from the left press
    // instead.
    widget.SetOnClick(forward(std::integral_constant<Handler, &BaseObject::OnMouseUp>()));
    widget.mOnLeftPress = forward(std::integral_constant<Handler, &BaseObject::OnMouseDown>());
    widget.SetOnRightMouseDown(forward(std::integral_constant<Handler, &BaseObject::OnRightMouseDown>()));
    widget.SetOnMouseEnter(forward(std::integral_constant<Handler, &BaseObject::OnMouseEnter>()));
    widget.SetOnMouseLeave([this] {
        if (!mHovered)
            return;
        const WidgetCallbackScope scope;
        const boost::shared_ptr<BaseObject> hold = LockSelf();
        OnMouseLeave();
    });
    return true;
}

void BaseObject::RemoveHitWidget()
{
    if (!mHitWidget)
        return;
    // Moved out of the member first, so code reached through the removal already finds the object
    // without a widget.
    std::shared_ptr<ButtonEx> widget = std::move(mHitWidget);
    mHitWidget.reset();
    if (WidgetContainer* parent = widget->GetParent())
        parent->RemoveWidget(widget.get());
    // Dropped from inside one of its own callbacks: the widget's handling is still running.
    if (gWidgetCallbackDepth > 0 && gAppHooks && widget.use_count() == 1)
        gAppHooks->DeleteLater(new DeferredWidget(std::move(widget)));
}

// Calls CreateHitWidgetBase, not the virtual CreateHitWidget, because ActiveObject's override of
// the latter calls SetSize and the two would otherwise recurse without end. Width and height are
// plain copies, so passing in mWidth and mHeight works even though the creation resets them to 1.
bool BaseObject::SetSize(int width, int height, bool recreate)
{
    if (!CreateHitWidgetBase(recreate))
        return false;
    mHitWidget->SetBounds(0, 0, width, height);
    mWidth = width;
    mHeight = height;
    const BrioVector2 position = GetPosition();
    mHitWidget->Move(position.x - static_cast<float>(width / 2), position.y - static_cast<float>(height / 2));
    return true;
}

bool BaseObject::SetHitImage(Image* image, bool recreate)
{
    // The virtual call lets a derived class choose the starting size. With a null image that size
    // stays, which for a plain BaseObject is 1 x 1.
    if (!CreateHitWidget(recreate))
        return false;
    mHitWidget->mNormalImage = image;
    if (image) {
        mHitWidget->SetBounds(0, 0, image->GetWidth(), image->GetHeight());
        // The object's size comes from one cel, while the widget's bounds above take the whole
        // image.
        mWidth = static_cast<int>(image->GetCelWidth());
        mHeight = static_cast<int>(image->GetCelHeight());
        const BrioVector2 position = GetPosition();
        mHitWidget->Move(position.x - static_cast<float>(mWidth / 2),
                         position.y - static_cast<float>(mHeight / 2));
    }
    return true;
}

void BaseObject::SetUseHitMask(bool use)
{
    mUseHitMask = use;
    // The wish is stored in any case, but the widget is told to use a mask only when it has a
    // normal image. Switching the mask off needs no image.
    if (mHitWidget && (!use || mHitWidget->mNormalImage))
        mHitWidget->SetUseHitMask(use);
}

void BaseObject::BringHitWidgetToFront()
{
    if (mHitWidget && mHitWidget->GetParent())
        mHitWidget->GetParent()->BringToFront(mHitWidget.get());
}

void BaseObject::SendHitWidgetToBack()
{
    if (mHitWidget && mHitWidget->GetParent())
        mHitWidget->GetParent()->BringToBack(mHitWidget.get());
}

void BaseObject::PutHitWidgetInFront(Widget* other)
{
    if (mHitWidget && mHitWidget->GetParent())
        mHitWidget->GetParent()->PutInFront(mHitWidget.get(), other);
}

void BaseObject::UpdateHitWidgetRect()
{
    if (!mHitWidget)
        return;
    mHitWidget->SetBounds(0, 0, mWidth, mHeight);
    const BrioVector2 position = GetPosition();
    mHitWidget->Move(position.x - static_cast<float>(mWidth / 2), position.y - static_cast<float>(mHeight / 2));
}

void BaseObject::SetHitMaskImage(Image* image)
{
    if (image && mHitWidget)
        mHitWidget->SetHitMaskImage(image);
}

ButtonHitMask* BaseObject::GetHitMask() const
{
    // The mask still belongs to the widget, so the pointer must not be kept beyond the widget's
    // life.
    return mHitWidget ? mHitWidget->mHitMask.get() : nullptr;
}

// Tests the rectangle around the centre first, both edges included, then the mask if there is one.
// Visibility and the input lock play no part here, unlike in the widget's own enabled state.
bool BaseObject::HitTest(float x, float y) const
{
    if (!mActive)
        return false;
    const BrioVector2 position = GetPosition();
    const float halfWidth = static_cast<float>(mWidth / 2);
    const float halfHeight = static_cast<float>(mHeight / 2);
    if (x < position.x - halfWidth || x > position.x + halfWidth || y < position.y - halfHeight ||
        y > position.y + halfHeight)
        return false;
    const ButtonHitMask* mask = GetHitMask();
    if (!mask || mask->IsEmpty())
        return true;
    // Converts to mask coordinates from the top left corner. With a width of 16 at x 100, the
    // right edge 108 gives 108 - 100 + 8 = 16, which is clamped to 15. The inner max keeps the
    // clamp's range valid when the size is 0.
    const int u = std::clamp(static_cast<int>(x - position.x + halfWidth), 0, std::max(mWidth - 1, 0));
    const int v = std::clamp(static_cast<int>(y - position.y + halfHeight), 0, std::max(mHeight - 1, 0));
    return mask->HitTest(static_cast<float>(u), static_cast<float>(v), 128);
}

// --- Clip attachment -----------------------------------------------------------------------

boost::shared_ptr<ClipBase> BaseObject::FindClip() const
{
    const boost::shared_ptr<Scene> scene = mScene.lock();
    if (!scene)
        return {};
    // The path joins parent and name with a dot, so parent "room" and name "door" look up
    // "room.door".
    return scene->GetClip(mParentPath + "." + mName);
}

bool BaseObject::AttachToClip()
{
    if (!mScene.lock())
        return false;
    // Made once and then reused, because detaching recognises the object's own clip by comparing
    // its content with this delegate.
    if (!mRenderDelegate)
        mRenderDelegate = boost::make_shared<BaseRenderDelegate>(mId, false);
    boost::shared_ptr<ClipBase> clip;
    DetachFromClip(&clip);
    // The path is the one the detach looked up: a clip found there is found again.
    if (!clip)
        clip = FindClip();
    // A clip that already shows something is not taken over; the object then stays unattached and
    // the result is false.
    if (!clip || clip->GetRenderable())
        return false;
    clip->SetContent(mRenderDelegate);
    mClip = clip;
    return true;
}

void BaseObject::DetachFromClip()
{
    DetachFromClip(nullptr);
}

// Tries the remembered clip first and looks the path up only when that one no longer carries this
// delegate. lookedUp is filled only after a path lookup, so it stays empty on the early returns
// and the caller must search for itself.
void BaseObject::DetachFromClip(boost::shared_ptr<ClipBase>* lookedUp)
{
    if (!mRenderDelegate)
        return;
    const boost::shared_ptr<ClipBase> attached = mClip.lock();
    mClip.reset();
    if (attached && attached->GetContent() == mRenderDelegate && !mScene.expired()) {
        attached->SetContent(nullptr);
        return;
    }
    const boost::shared_ptr<ClipBase> clip = FindClip();
    // The content is cleared only if it is this object's delegate, so a clip that was given other
    // content keeps it.
    if (clip && clip->GetContent() == mRenderDelegate)
        clip->SetContent(nullptr);
    if (lookedUp)
        *lookedUp = clip;
}

void BaseObject::SetFollowClip(bool follow)
{
    if (mRenderDelegate)
        mRenderDelegate->SetFollowClip(follow);
}

std::shared_ptr<noxParticleSystem> BaseObject::FireParticle(const char* id, bool drawn)
{
    // Without an id or an owner there is nothing to spawn, and the caller gets an empty pointer.
    if (!id || !mOwner)
        return {};
    const BrioVector2 position = GetPosition();
    return mOwner->SpawnParticles(id, position.x, position.y, drawn);
}

// --- Archive form --------------------------------------------------------------------------

template <class Archive>
void BaseObject::serialize(Archive& ar, const unsigned int version)
{
    boost::serialization::split_member(ar, *this, version);
}

template void BaseObject::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void BaseObject::serialize(BoundedIArchive&, const unsigned int);

// The order of the fields is the format and load must mirror it, including the two sentinels in a
// row around the position lookup. The owner is not written; load takes it from the current scene
// owner.
void BaseObject::save(boost::archive::binary_oarchive& ar, const unsigned int /*version*/) const
{
    WriteArchiveSentinel(ar);
    ar << boost::serialization::base_object<TRenderable>(*this);
    WriteArchiveSentinel(ar);
    const BrioVector2 position = GetPosition();
    WriteArchiveSentinel(ar);
    ar << mWidth << mHeight << mHintTime << mHintText << mTooltipText << mTooltipTime << mSpareFactor;
    ar << position;
    ar << mDrawnByOwner << mSpareFlag << mDrawable << mPressed << mHovered << mInputUnlocked << mVisible
       << mActive << mUseHitMask << mGlimmering;
    // The delegate is written before the id, so on loading its own id field is read while this
    // object has no slot yet. It then waits in the load state until load places the object.
    ar << mName << mParentPath << mRenderDelegate << mId << mScene << mSelf;
    const bool hasWidget = mHitWidget != nullptr;
    ar << hasWidget;
    // The widget itself is not saved, only what is needed to build it again: its disabled state,
    // cursor and image.
    if (hasWidget) {
        const bool disabled = mHitWidget->IsDisabled();
        const std::int32_t cursor = mHitWidget->GetOverCursor();
        ar << disabled << cursor;
        SaveImageRef(ar, mHitWidget->mNormalImage);
    }
    WriteArchiveSentinel(ar);
}

void BaseObject::load(BoundedIArchive& ar, const unsigned int /*version*/)
{
    CheckArchiveSentinel(ar);
    ar >> boost::serialization::base_object<TRenderable>(*this);
    CheckArchiveSentinel(ar);
    CheckArchiveSentinel(ar);
    ar >> mWidth >> mHeight >> mHintTime >> mHintText >> mTooltipText >> mTooltipTime >> mSpareFactor;
    BrioVector2 position;
    ar >> position;
    ar >> mDrawnByOwner >> mSpareFlag >> mDrawable >> mPressed >> mHovered >> mInputUnlocked >> mVisible >>
        mActive >> mUseHitMask >> mGlimmering;
    ar >> mName >> mParentPath >> mRenderDelegate;
    const std::int32_t savedId = ReadSavedId(ar);
    ar >> mScene >> mSelf;
    bool hasWidget = false;
    bool disabled = false;
    std::int32_t cursor = -1;
    Image* image = nullptr;
    ar >> hasWidget;
    if (hasWidget) {
        ar >> disabled >> cursor;
        LoadImageRef(ar, image);
    }
    CheckArchiveSentinel(ar);

    // Everything is read: a damaged record has left nothing behind. Now the object takes its
    // slot, or a free one when another object holds it.
    ObjectLoadState& state = LoadStateOf(ar);
    // An object that already holds a slot gives it up first, so it cannot end up in the table
    // twice.
    if (GetBaseObject(mId) == this)
        gObjectTable[mId] = nullptr;
    mId = -1;
    if (savedId >= 0) {
        if (state.mPlaced.count(savedId) != 0)
            ar.Refuse(StrFormat("two scene objects saved with the id %d", static_cast<int>(savedId)));
        const BaseObject* holder = GetBaseObject(savedId);
        // For example, saved id 5 is held by another object and slot 2 is the lowest free one: the
        // object gets 2, and 5 -> 2 is noted so that later fields reading 5 become 2. With slot 5
        // free it simply gets 5.
        mId = holder && holder != this ? FirstFreeSlot() : savedId;
        if (mId >= 0)
            gObjectTable[mId] = this;
        else
            ReportTableFull(mName);
        if (mId != savedId)
            state.mMovedHere.insert(this);
        // Noted even when no slot was left, so that references to this object become -1 instead of
        // naming whoever holds the saved slot.
        state.mPlaced.emplace(savedId, mId);
        auto& waiting = state.mWaiting;
        // Fields read before this object, its own delegate's among them, now get the real slot and
        // leave the list. The erase returns the next element, so only the other branch advances.
        for (auto it = waiting.begin(); it != waiting.end();) {
            if (it->savedId == savedId) {
                *it->field = mId;
                it = waiting.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Must be set before the widget is rebuilt, since creating one fails without an owner. When
    // the current scene owner is missing or does not take loaded objects, the object stays without
    // both.
    mOwner = nullptr;
    if (auto* owner = dynamic_cast<IObjectOwner*>(GetCurrentSceneOwner()); owner && owner->TakesLoadedObjects())
        mOwner = owner;
    if (hasWidget) {
        if (image)
            SetHitImage(image, true);
        else
            SetSize(mWidth, mHeight, true);
        if (mHitWidget) {
            // Applied after the rebuild, because creating the widget sets its enabled state anew
            // from the object's flags.
            mHitWidget->SetDisabled(disabled);
            mHitWidget->SetOverCursor(cursor);
            mHitWidget->SetUseHitMask(mUseHitMask);
        }
    }
    // Comes last because it also moves the widget, which needs the rebuilt widget and its final
    // size.
    SetPosition(position);
}

} // namespace Brio
