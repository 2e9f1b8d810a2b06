/*
 * Drives a pickable object through its places by swapping its image, coordinate layer and hit
 * testing. SetState is the centre: it handles the sounds and system cursor, lets ApplyStateImage
 * choose the picture and convert the position, and then records the new state. Both steps compare
 * the requested state with the old mState, so the order inside SetState matters. Render draws from
 * the result, while sounds, messages and most effects go through the owner and are skipped when
 * there is none. Loading rebuilds the look through ApplyStateImage instead of SetState, so a
 * restored item makes no sound and does not shift.
 */
#include "game/items/Item.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/System.h"
#include "framework/functioninfo/FunctionByName.h"
#include "framework/graphics/DrawOwners.h"
#include "framework/graphics/Graphics.h"
#include "framework/input/ZoomManager.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/particles/ParticleSystemRef.h"
#include "framework/scene/Clip.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ObjectOwner.h"
#include "framework/scene/ResourceRef.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/ButtonEx.h"
#include "game/base/GameBaseWidget.h"
#include "game/items/ItemContainer.h"

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>

// Boost ties the type to the archive classes included before this point, so the archive headers
// have to stay above it.
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::Item)

namespace Brio {

namespace {

constexpr float kHintFadeSeconds = 0.2f;
constexpr float kTooltipSeconds = 4.0f;
const char* const kGlowClip = "_library.PickedItemGlowTemplate";

// One id shared by all items. Being a function-local static, it is built on first use, so it can
// be set early during start-up.
std::string& FloatingParticleId()
{
    static std::string id = "PARTICLE_ITEM_FLOATING";
    return id;
}

// Scene (zoomed) coordinates to the unzoomed screen layout of the GUI layer, and back.
BrioVector2 SceneToGui(const BrioVector2& p)
{
    const std::shared_ptr<IZoomManager> zoom = System::GetZoomManager();
    return zoom ? zoom->GameToGui(p) : p;
}

BrioVector2 GuiToScene(const BrioVector2& p)
{
    const std::shared_ptr<IZoomManager> zoom = System::GetZoomManager();
    return zoom ? zoom->GuiToGame(p) : p;
}

// kHeld is left out although Render draws it with the GUI graphics: a held item keeps its position
// in scene coordinates and Render converts it while drawing.
bool OnGuiLayer(int state)
{
    return state == Item::kInInventory || state == Item::kSlotOnGui;
}

void SetSystemCursor(bool enabled)
{
    if (gApp)
        gApp->SetSystemCursorEnabled(enabled);
}

// A null image gives an empty pointer, which the rest of the class reads as having no picture for
// that place.
boost::shared_ptr<TImageExRenderable> WrapImage(Image* image)
{
    if (!image)
        return {};
    auto content = boost::make_shared<TImageExRenderable>(image);
    content->SetVisible(true);
    return content;
}

} // namespace

Item::Item()
{
    SetState(kInScene);
}

// The cursor is restored here directly, without SetState, so destroying a held item plays no drop
// sound.
Item::~Item()
{
    // Only a held item hid the system cursor.
    if (mState == kHeld)
        SetSystemCursor(true);
}

boost::shared_ptr<Item> Item::Create(const char* name, const char* parentPath, const boost::weak_ptr<Scene>& scene,
                                     Image* sceneImage, Image* iconImage, Image* slotImage,
                                     const std::string& pickSound, const std::string& dropSound)
{
    const boost::shared_ptr<Item> item = boost::make_shared<Item>(MakeKey(), name, parentPath, scene, sceneImage,
                                                                  iconImage, slotImage, pickSound, dropSound);
    // The self pointer needs a shared_ptr that already owns the item, so it cannot be set inside
    // the constructor.
    item->SetSelf(item);
    return item;
}

Item::Item(MakeKey, const char* name, const char* parentPath, const boost::weak_ptr<Scene>& scene, Image* sceneImage,
           Image* iconImage, Image* slotImage, const std::string& pickSound, const std::string& dropSound)
    : BaseObject(name, parentPath, scene),
      mSlotImage(WrapImage(slotImage)),
      mIconImage(WrapImage(iconImage)),
      mSceneImage(WrapImage(sceneImage)),
      mPickSound(pickSound),
      mDropSound(dropSound)
{
    // mState is still kUnplaced here, so this first change plays no sound, leaves the cursor alone
    // and converts no position. It runs in the body because it needs the scene image built above.
    SetState(kInScene);
}

// --- Place and look ------------------------------------------------------------------------

void Item::SetState(int state)
{
    // Going from held to another state gives the drop sound and brings the cursor back. Asking for
    // kHeld takes the second branch even when the item is already held, so the pick sound plays
    // again.
    if (mState == kHeld && state != kHeld) {
        PlayDropSound();
        SetSystemCursor(true);
    } else if (state == kHeld) {
        PlayPickSound();
        SetSystemCursor(false);
    }
    // This must run before mState changes, because the layer conversion compares the new state
    // with the old one.
    ApplyStateImage(state, true);
    mState = state;
    mDrawnByOwner = state != kInScene && state != kHeld;
    // This must follow the assignment of mState, which SetUseHitMask uses to pick the mask. A
    // given mask then replaces the picture that ApplyStateImage had set as the mask. In a slot,
    // pixel testing is on only if a slot mask exists.
    SetUseHitMask(state == kInScene || (state == kInSlot && mHitMasks[kInSlot] != nullptr));
}

void Item::ApplyStateImage(int state, bool moveLayer)
{
    // With no image for the state, the width stays 1 and the height keeps its previous value.
    mWidth = 1;
    mCurrentImage.reset();
    switch (state) {
    case kInScene:
        mCurrentImage = mSceneImage;
        break;
    case kInInventory:
    case kHeld:
        mCurrentImage = mIconImage;
        break;
    case kInSlot:
    case kSlotOnGui:
        mCurrentImage = mSlotImage;
        break;
    default:
        break;
    }
    if (mCurrentImage) {
        mWidth = mCurrentImage->GetWidth();
        mHeight = mCurrentImage->GetHeight();
        // The hit rectangle is refreshed after both sizes are set, so that it follows the new
        // picture.
        UpdateHitWidgetRect();
        BaseObject::SetHitMaskImage(mCurrentImage->GetImage());
    }

    // Conversion happens only when the layer really changes. From 0 to 1 the position goes from
    // scene to GUI coordinates, from 1 to 2 it goes back, and from 1 to 4 both states are on the
    // GUI layer and nothing moves. Going to kUnplaced matches neither branch and leaves position
    // and widget layer as they are.
    if (OnGuiLayer(state) && !OnGuiLayer(mState)) {
        if (moveLayer)
            mTransform->SetPosition(SceneToGui(mTransform->GetPosition()));
        if (mHitWidget)
            mHitWidget->SetGuiLayer(true);
    } else if ((state == kInScene || state == kHeld || state == kInSlot) && OnGuiLayer(mState)) {
        if (moveLayer)
            mTransform->SetPosition(GuiToScene(mTransform->GetPosition()));
        if (mHitWidget)
            mHitWidget->SetGuiLayer(false);
    }

    if (mCurrentImage)
        mCurrentImage->SetLinearFiltering(state == kHeld || state == kInSlot || state == kSlotOnGui);
}

// A mask for the current state takes effect at once; one for another state waits in the table
// until that state is entered.
void Item::SetHitMaskImage(unsigned index, Image* image)
{
    if (index >= kHitMaskCount)
        return;
    mHitMasks[index] = image;
    if (static_cast<int>(index) == mState)
        BaseObject::SetHitMaskImage(image);
}

void Item::SetImageFilter(bool on)
{
    if (mCurrentImage)
        mCurrentImage->SetLinearFiltering(on);
}

void Item::UseIconHitImage()
{
    BaseObject::SetHitImage(mIconImage ? mIconImage->GetImage() : nullptr, false);
}

bool Item::CreateHitWidget(bool recreate)
{
    // SetHitImage makes the widget through this very operation: that inner call is the base's.
    if (mMakingWidget)
        return BaseObject::CreateHitWidget(recreate);
    // Without this flag the inner call would come back to this override and start again without
    // end.
    mMakingWidget = true;
    const bool made = BaseObject::SetHitImage(mSlotImage ? mSlotImage->GetImage() : nullptr, recreate);
    mMakingWidget = false;
    return made;
}

void Item::SetUseHitMask(bool use)
{
    BaseObject::SetUseHitMask(use);
    // The range check is needed because states 4 and 5 have no entry in the four-element table.
    if (mState >= 0 && mState < kHitMaskCount && mHitMasks[mState])
        BaseObject::SetHitMaskImage(mHitMasks[mState]);
}

// --- Drawing -------------------------------------------------------------------------------

void Item::Render(Graphics& g)
{
    if (!mDrawable || !mVisible || !mActive)
        return;
    // kSlotOnGui is drawn with the graphics the caller passes in; the switch to the GUI graphics
    // is made here for states 1 and 2 alone.
    Graphics& target = mState == kInInventory || mState == kHeld ? GetGuiGraphics(g) : g;
    // A held item follows the pointer: it hides nothing the pointer is aimed at.
    const DrawOwnerScope followsPointer(mState == kHeld ? nullptr : static_cast<const BaseObject*>(this),
                                        DrawOwners::Kind::Object);
    BaseObject::Render(target);

    // Any non-zero value shows the glow. It is drawn before the particles and the picture, so it
    // lies beneath them.
    if (mGlow != 0) {
        if (const boost::shared_ptr<Scene> scene = mScene.lock()) {
            if (const ClipPtr glow = scene->GetClip(kGlowClip)) {
                const BrioVector2 at = SceneToGui(GetPosition());
                glow->Render(target, MakeTranslationTransform(at.x, at.y));
            }
        }
    }

    if (mUnderParticle)
        mUnderParticle->Render(target);

    if (mCurrentImage) {
        mCurrentImage->SetParentColor(mTint);
        // Children a use animation hangs in the tree move the picture.
        boost::shared_ptr<TTransformTree> node = mTransform;
        // Follows the first child at each level down to the last node, whose world matrix includes
        // the movement of its parents. Without children the item's own transform is used;
        // mTransform itself is not changed, since node is a separate pointer.
        while (node->GetChildCount() > 0) {
            boost::shared_ptr<TTransformTree> child = node->GetChild(0);
            if (!child)
                break;
            node = std::move(child);
        }
        // The two scales multiply: a base of 0.5 and an animation scale of 1.2 draw the picture at
        // 0.6.
        const float scale = mBaseScale * mAnimationScale;
        BrioTransform2D matrix = MakeScaleTransform(scale, scale).Multiply(node->GetWorldMatrix());
        // Only the translation is converted, so zoom changes where the held picture appears but
        // not its scale or rotation.
        if (mState == kHeld)
            matrix.SetTranslation(SceneToGui(matrix.GetTranslation()));
        mCurrentImage->Draw(target, matrix);
    }

    if (mFloatingParticle)
        mFloatingParticle->Render(target);
}

void Item::MoveTo(float x, float y)
{
    SetPosition(BrioVector2(x, y));
    // Either emitter may be null and is then skipped.
    for (const std::shared_ptr<noxParticleSystem>& system : {mUnderParticle, mFloatingParticle}) {
        if (system)
            system->MoveTo(x, y, true);
    }
}

// --- Pointer -------------------------------------------------------------------------------

void Item::OnMouseDown()
{
    if (!mHintText.empty()) {
        mHintTime = -1;
        if (mOwner)
            mOwner->ShowMessageAutoTime(mHintText, kHintFadeSeconds);
    }
    BaseObject::OnMouseDown();
}

void Item::OnMouseEnter()
{
    if (!mActive)
        return;
    // Keeps the item alive until the end of the call, even if the container lets go of it in its
    // handler.
    const boost::shared_ptr<BaseObject> hold = LockSelf();
    if (const boost::shared_ptr<ItemContainer> container = GetContainer())
        container->OnItemMouseEnter(this);
    if (!mTooltipText.empty() && mState != kHeld && !mPicked && mOwner) {
        if (const std::shared_ptr<IHint> tooltip = mOwner->GetTooltipHint()) {
            tooltip->SetText(mTooltipText);
            tooltip->Show(kTooltipSeconds);
            mShownTooltip = tooltip;
        }
    }
    BaseObject::OnMouseEnter();
}

void Item::OnMouseLeave()
{
    if (!mActive)
        return;
    if (const boost::shared_ptr<ItemContainer> container = GetContainer())
        container->OnItemMouseLeave(this);
    // The tooltip is hidden only if it is still the owner's current one; a tooltip that has been
    // replaced or destroyed is left alone.
    if (const std::shared_ptr<IHint> shown = mShownTooltip.lock()) {
        if (mOwner && mOwner->GetTooltipHint() == shown) {
            shown->Hide(false);
            mShownTooltip.reset();
        }
    }
    BaseObject::OnMouseLeave();
}

// --- Effects -------------------------------------------------------------------------------

void Item::StartParticle(const std::string& id)
{
    // The old effect has to be told to end before the next line overwrites the pointer to it.
    StopFloatingParticle();
    mFloatingParticle = FireParticle(id.c_str(), false);
}

void Item::StartFloatingParticle()
{
    if (mVisible)
        StartParticle(FloatingParticleId());
}

// The pointer is kept, so Render goes on drawing the particles still alive. The result is null
// when no effect was started.
std::shared_ptr<noxParticleSystem> Item::StopFloatingParticle()
{
    if (mFloatingParticle) {
        mFloatingParticle->Stop(false);
        mFloatingParticle->SetInfinite(false);
    }
    return mFloatingParticle;
}

void Item::AttachUnderParticle(const std::string& id)
{
    if (!mOwner)
        return;
    const BrioVector2 at = mTransform->GetAbsolutePosition();
    mUnderParticle = mOwner->SpawnParticles(id, at.x, at.y, false);
}

void Item::PlayOwnerSound(const std::string& id)
{
    if (!id.empty() && mOwner)
        mOwner->PlaySoundNamed(id, 0, 1.0, false, 0.0f, false);
}

void Item::PlayPickSound()
{
    PlayOwnerSound(mPickSound);
}

void Item::PlayDropSound()
{
    PlayOwnerSound(mDropSound);
}

void Item::PlayGatherSound()
{
    PlayOwnerSound(mGatherSound);
}

void Item::PlayUseAnimation()
{
    if (mUseAnimation.empty() || !mOwner)
        return;
    auto* screen = dynamic_cast<TGameBaseWidget*>(mOwner);
    if (!screen)
        return;
    // Runs a copy, so the callback stays valid even if it replaces mUseAnimation while running.
    const UseAnimation animation = mUseAnimation;
    animation(mTransform, screen->GetCommandManager());
}

void Item::SetFloatingParticleId(const std::string& id)
{
    FloatingParticleId() = id;
}

const std::string& Item::GetFloatingParticleId()
{
    return FloatingParticleId();
}

// --- Archive form --------------------------------------------------------------------------

template <class Archive>
void Item::serialize(Archive& ar, const unsigned int version)
{
    boost::serialization::split_member(ar, *this, version);
}

// The template body is in this source file, so these two instantiations are what other files link
// against.
template void Item::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void Item::serialize(BoundedIArchive&, const unsigned int);

// The order of fields and sentinels must match load exactly. The glow and the container are not
// written.
void Item::save(boost::archive::binary_oarchive& ar, const unsigned int /*version*/) const
{
    WriteArchiveSentinel(ar);
    ar << boost::serialization::base_object<BaseObject>(*this);
    WriteArchiveSentinel(ar);
    ar << mSlotImage << mIconImage << mSceneImage;
    SaveParticleSystemRef(ar, mUnderParticle);
    SaveParticleSystemRef(ar, mFloatingParticle);
    ar << mCurrentImage << mType << mPicked << mPickable << mState;
    // No count is stored, so changing kHitMaskCount changes the record layout.
    for (Image* mask : mHitMasks)
        SaveImageRef(ar, mask);
    ar << mPickSound << mDropSound << mGatherSound << mAnimationScale << mBaseScale << mTint;
    SaveFunctionByName(ar, mUseAnimation);
    WriteArchiveSentinel(ar);
}

void Item::load(BoundedIArchive& ar, const unsigned int /*version*/)
{
    CheckArchiveSentinel(ar);
    ar >> boost::serialization::base_object<BaseObject>(*this);
    CheckArchiveSentinel(ar);
    ar >> mSlotImage >> mIconImage >> mSceneImage;
    LoadParticleSystemRef(ar, mUnderParticle);
    LoadParticleSystemRef(ar, mFloatingParticle);
    // The image read here is chosen anew by ApplyStateImage below, but it must still be read to
    // keep the stream in step.
    ar >> mCurrentImage >> mType;
    mContainer.reset();
    // Read into a local so that an out-of-range number such as -1 or 6 is refused before it
    // reaches mState, which serves as an index into the masks.
    std::int32_t state = kUnplaced;
    ar >> mPicked >> mPickable >> state;
    if (state < kInScene || state > kUnplaced)
        ar.Refuse("an item in state " + std::to_string(state));
    for (Image*& mask : mHitMasks)
        LoadImageRef(ar, mask);
    ar >> mPickSound >> mDropSound >> mGatherSound >> mAnimationScale >> mBaseScale >> mTint;
    // A callback that cannot be rebuilt stays empty; a broken record stops the next read.
    LoadFunctionByName(ar, mUseAnimation);
    CheckArchiveSentinel(ar);

    // The saved state's image, at the saved position (it was converted when it was taken).
    mState = kUnplaced;
    // Starting from kUnplaced makes a saved state 1 or 4 count as entering the GUI layer, so the
    // hit widget moves there, while false keeps the position from being converted a second time.
    ApplyStateImage(state, false);
    mState = state;
    // Passes the restored flag back through the override, so that the state's own mask replaces
    // the picture just set as the mask.
    SetUseHitMask(mUseHitMask);
    // A held item hides the system cursor again.
    if (mState == kHeld)
        SetSystemCursor(false);
}

} // namespace Brio
