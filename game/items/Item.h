#pragma once
// A scene object the player picks up, carries in the inventory, holds on the cursor and puts
// into item slots. Its state says where it is, and each place has its own image:
//
//   state  place               image   drawn            hit widget
//   0      lying in its scene  scene   by its clip      scene layer, pixel mask
//   1      inventory bar       icon    by its owner     GUI layer
//   2      held on the cursor  icon    by its clip      scene layer (the mouse cursor hides)
//   3      in an item slot     slot    by its owner     scene layer, mask when one was given
//   4      slot image on GUI   slot    by its owner     GUI layer
//   5      not placed yet      none    by its owner
//
// States 1, 2 and 4 draw through the GUI layer's graphics, in unzoomed screen coordinates;
// moving onto or off the GUI layer converts the position so that the item keeps its place on
// the screen.

#include "framework/graphics/Color.h"
#include "framework/scene/BaseObject.h"

#include <memory>
#include <string>

#include <boost/function.hpp>
#include <boost/serialization/export.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace Brio {

class ItemContainer;
class TCommandManager;
class TImageExRenderable;

class Item : public BaseObject {
public:
    // Run on the item's transform tree with its screen's commands when it is used correctly.
    using UseAnimation = boost::function<void(boost::shared_ptr<TTransformTree>, TCommandManager&)>;

    enum State : int {
        kInScene = 0,
        kInInventory = 1,
        kHeld = 2,
        kInSlot = 3,
        kSlotOnGui = 4,
        kUnplaced = 5,
    };
    static constexpr int kHitMaskCount = 4;

    // No images; state 0. Loads start here.
    Item();
    ~Item() override;

    // Made in state 0, wrapped, and its self pointer set. Each image that is not null gets its
    // own image content.
    static boost::shared_ptr<Item> Create(const char* name, const char* parentPath,
                                          const boost::weak_ptr<Scene>& scene, Image* sceneImage,
                                          Image* iconImage, Image* slotImage, const std::string& pickSound,
                                          const std::string& dropSound);

    TClipContent* Clone() const override { return nullptr; }
    // The hit widget takes the slot image.
    bool CreateHitWidget(bool recreate) override;
    // Then the mask of the current state, when there is one, goes to the hit widget.
    void SetUseHitMask(bool use) override;
    void Render(Graphics& g) override;
    // The hint message, then the pressed flag.
    void OnMouseDown() override;
    // The container hears it; the tooltip unless held or picked.
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    // The position, and the particle emitters with it (their live particles stay).
    virtual void MoveTo(float x, float y);

    // Sounds and the system cursor for leaving and entering state 2, the image and layer of
    // the state, drawn-by-owner and pixel-mask testing.
    void SetState(int state);
    int GetState() const { return mState; }
    // The current image of the state; with moveLayer the position is converted when the item
    // changes layer (the widget changes layer either way).
    void ApplyStateImage(int state, bool moveLayer);

    using BaseObject::SetHitMaskImage;
    // The mask for one of the states 0 to 3; others are ignored.
    void SetHitMaskImage(unsigned index, Image* image);
    Image* GetHitMaskImage(unsigned index) const { return index < kHitMaskCount ? mHitMasks[index] : nullptr; }
    void SetGlow(int glow) { mGlow = glow; }
    int GetGlow() const { return mGlow; }
    // Linear filtering of the current image.
    void SetImageFilter(bool on);
    // The hit widget takes the icon image.
    void UseIconHitImage();

    // Empty when no container holds the item.
    boost::shared_ptr<ItemContainer> GetContainer() const { return mContainer.lock(); }
    void SetContainer(const boost::weak_ptr<ItemContainer>& container) { mContainer = container; }
    void ClearContainer() { mContainer.reset(); }

    // A particle effect of the screen at the item, drawn by the item above its image; it
    // replaces the floating particle.
    void StartParticle(const std::string& id);
    // The floating-particle effect, when the item is visible.
    void StartFloatingParticle();
    // Stops the floating particle's emission; the screen drops it once its particles died.
    std::shared_ptr<noxParticleSystem> StopFloatingParticle();
    // An effect of the screen at the item, drawn by the item below its image.
    void AttachUnderParticle(const std::string& id);
    const std::shared_ptr<noxParticleSystem>& GetFloatingParticle() const { return mFloatingParticle; }
    const std::shared_ptr<noxParticleSystem>& GetUnderParticle() const { return mUnderParticle; }

    void PlayPickSound();
    void PlayDropSound();
    void PlayGatherSound();

    void SetUseAnimation(UseAnimation animation) { mUseAnimation = std::move(animation); }
    const UseAnimation& GetUseAnimation() const { return mUseAnimation; }
    // Nothing without an animation or an owner screen with commands.
    void PlayUseAnimation();

    void SetType(const std::string& type) { mType = type; }
    const std::string& GetType() const { return mType; }
    void SetPicked(bool picked) { mPicked = picked; }
    bool IsPicked() const { return mPicked; }
    void SetPickable(bool pickable) { mPickable = pickable; }
    bool IsPickable() const { return mPickable; }
    void SetPickSound(const std::string& id) { mPickSound = id; }
    const std::string& GetPickSound() const { return mPickSound; }
    void SetDropSound(const std::string& id) { mDropSound = id; }
    const std::string& GetDropSound() const { return mDropSound; }
    void SetGatherSound(const std::string& id) { mGatherSound = id; }
    const std::string& GetGatherSound() const { return mGatherSound; }
    void SetAnimationScale(float scale) { mAnimationScale = scale; }
    float GetAnimationScale() const { return mAnimationScale; }
    void SetBaseScale(float scale) { mBaseScale = scale; }
    float GetBaseScale() const { return mBaseScale; }
    void SetTint(const Color& tint) { mTint = tint; }
    const Color& GetTint() const { return mTint; }

    const boost::shared_ptr<TImageExRenderable>& GetSlotImage() const { return mSlotImage; }
    const boost::shared_ptr<TImageExRenderable>& GetIconImage() const { return mIconImage; }
    const boost::shared_ptr<TImageExRenderable>& GetSceneImage() const { return mSceneImage; }
    const boost::shared_ptr<TImageExRenderable>& GetCurrentImage() const { return mCurrentImage; }

    // The effect StartFloatingParticle fires; the application sets it at start.
    static void SetFloatingParticleId(const std::string& id);
    static const std::string& GetFloatingParticleId();

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
    void save(boost::archive::binary_oarchive& ar, const unsigned int version) const;
    void load(BoundedIArchive& ar, const unsigned int version);

private:
    // Lets Create make the item and its count in one allocation; no one else can name it.
    struct MakeKey {};

public:
    Item(MakeKey, const char* name, const char* parentPath, const boost::weak_ptr<Scene>& scene, Image* sceneImage,
         Image* iconImage, Image* slotImage, const std::string& pickSound, const std::string& dropSound);

private:
    void PlayOwnerSound(const std::string& id);

    boost::shared_ptr<TImageExRenderable> mSlotImage;
    boost::shared_ptr<TImageExRenderable> mIconImage;
    boost::shared_ptr<TImageExRenderable> mSceneImage;
    std::shared_ptr<noxParticleSystem> mUnderParticle;
    std::shared_ptr<noxParticleSystem> mFloatingParticle;
    boost::shared_ptr<TImageExRenderable> mCurrentImage;
    std::string mType;
    boost::weak_ptr<ItemContainer> mContainer;  // not saved
    bool mPicked = false;
    bool mPickable = true;
    std::int32_t mState = kUnplaced;
    Image* mHitMasks[kHitMaskCount] = {};
    std::string mPickSound;
    std::string mDropSound;
    std::string mGatherSound;
    float mAnimationScale = 1.0f;
    float mBaseScale = 1.0f;
    Color mTint{255, 255, 255, 255};
    int mGlow = 0;
    UseAnimation mUseAnimation;
    // Set while CreateHitWidget sets the slot image: the widget that call makes is the base's.
    bool mMakingWidget = false;
};

} // namespace Brio

BOOST_CLASS_EXPORT_KEY2(Brio::Item, "Item")
