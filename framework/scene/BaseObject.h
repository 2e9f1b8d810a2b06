#pragma once

// Scene objects: things in a location the player points at and clicks. The picture belongs to
// a clip of the screen's scene; the object adds a position, a size, an invisible hit widget
// over the picture, state flags and texts.
//
// Every named object is registered in a process-wide table of 256 slots; the slot is its id,
// and a BaseObjectHandle refers to an object by that id only. Main thread only.

#include "framework/graphics/BrioMath.h"
#include "framework/scene/ClipContent.h"
#include "framework/scene/Transform.h"

#include <cstdint>
#include <memory>
#include <string>

#include <boost/serialization/export.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace boost::archive {
class binary_oarchive;
} // namespace boost::archive

namespace Brio {

class BaseObject;
class BoundedIArchive;
class ButtonEx;
class ButtonHitMask;
class ClipBase;
class IHint;
class IObjectOwner;
class Image;
class Scene;
class Widget;
class noxParticleSystem;

constexpr int kObjectTableSize = 256;

// The object in the slot of that id; null for a free slot and for any id outside 0..255.
BaseObject* GetBaseObject(int id);

// The hovered object that drew itself last; the game screen's final draw layer clears it every
// frame.
BaseObject* GetHoveredObject();
void SetHoveredObject(BaseObject* object);

// The value the saved scene objects put before, between and after their groups of fields.
constexpr std::int32_t kArchiveSentinel = 0x12345678;
void WriteArchiveSentinel(boost::archive::binary_oarchive& ar);
// Reads the sentinel; any other value refuses the archive (ArchiveLoadError).
void CheckArchiveSentinel(BoundedIArchive& ar);

// An object id saved as a bare int32. Loading refuses ids outside -1..255, and gives an id
// whose object this load moved to another slot (its own was taken) the new one, also when the
// object is read after the id: the field is then rewritten when the object arrives, so it must
// stay in place until the archive is destroyed (or, earlier, call ForgetObjectIdField).
void SaveObjectId(boost::archive::binary_oarchive& ar, std::int32_t id);
void LoadObjectId(BoundedIArchive& ar, std::int32_t& id);
void ForgetObjectIdField(const std::int32_t* field);

// An object id used as a weak reference; -1 is none.
class BaseObjectHandle {
public:
    BaseObjectHandle() = default;
    explicit BaseObjectHandle(int id) : mId(id) {}

    void SetId(int id) { mId = id; }
    int GetId() const { return mId; }
    bool IsValid() const { return mId >= 0 && Get() != nullptr; }
    BaseObject* Get() const { return GetBaseObject(mId); }

    bool operator==(int id) const { return mId == id; }
    bool operator!=(int id) const { return mId != id; }

private:
    std::int32_t mId = -1;
};

class BaseObject : public TRenderable {
public:
    // The content through which an object sits in a clip; it refers to its object by id.
    class BaseRenderDelegate : public TUpdatable {
    public:
        BaseRenderDelegate() = default;
        BaseRenderDelegate(int objectId, bool followClip) : mObjectId(objectId), mFollowClip(followClip) {}
        BaseRenderDelegate(const BaseRenderDelegate& other);
        ~BaseRenderDelegate() override;
        BaseRenderDelegate& operator=(const BaseRenderDelegate&) = delete;

        TClipContent* Clone() const override { return new BaseRenderDelegate(*this); }
        // The live object draws itself with the same arguments.
        void Draw(Graphics& g, const BrioTransform2D& matrix) override;
        // With follow-clip set, the live object moves to the matrix's translation.
        void SetTransform(const BrioTransform2D& matrix) override;

        int GetObjectId() const { return mObjectId; }
        bool GetFollowClip() const { return mFollowClip; }
        void SetFollowClip(bool follow) { mFollowClip = follow; }

        template <class Archive>
        void serialize(Archive& ar, const unsigned int version);

    private:
        std::int32_t mObjectId = -1;
        bool mFollowClip = false;
    };

    // All defaults; not registered, no scene. Loads start here.
    BaseObject();
    // Registered in the first free slot, named (the given name, else "BaseObject%02d" with the
    // id), under the parent path (else "_root"), and attached to its clip when that is free.
    // Either text may be null.
    BaseObject(const char* name, const char* parentPath, const boost::weak_ptr<Scene>& scene);
    // Copies every member: the copy shares the transform, delegate and hit widget, keeps the id
    // and is not registered. It leaves what it shares alone when it goes.
    BaseObject(const BaseObject& other);
    BaseObject& operator=(const BaseObject&) = delete;
    // Leaves the table, its clip and the widget tree.
    ~BaseObject() override;

    // Without drawn-by-owner, the clip's draw renders the object.
    void Draw(Graphics& g, const BrioTransform2D& matrix) override;

    // Makes (or reuses) the hit widget, then sizes it w x h around the position.
    virtual bool SetSize(int width, int height, bool recreate);
    // Makes (or reuses) the hit widget and gives it the image (also null); an image sizes the
    // widget and the object.
    virtual bool SetHitImage(Image* image, bool recreate);
    // False without an owner screen.
    virtual bool CreateHitWidget(bool recreate);
    virtual void SetUseHitMask(bool use);
    // With drawn-by-owner, renders the object.
    virtual void DrawByOwner(Graphics& g);
    // Moves the transform and centres the hit widget on the position.
    virtual void SetPosition(const BrioVector2& position);
    // Draws nothing; a hovered object records itself as the hovered object.
    virtual void Render(Graphics& g);
    virtual void OnMouseDown();
    virtual void OnRightMouseDown();
    virtual void OnMouseUp();
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();

    void SetPosition(float x, float y) { SetPosition(BrioVector2(x, y)); }
    // The transform's absolute position.
    BrioVector2 GetPosition() const;
    void SetRotationDegrees(float degrees);
    void RotateDegrees(float degrees);
    const boost::shared_ptr<TTransformTree>& GetTransform() const { return mTransform; }

    int GetId() const { return mId; }
    BaseObjectHandle GetHandle() const { return BaseObjectHandle(mId); }
    // The first live object of that exact name in the slots after id (from 0 for a negative id).
    static BaseObjectHandle FindNextByName(int id, const std::string& name);
    static BaseObjectHandle FindByName(const std::string& name) { return FindNextByName(-1, name); }

    // The hit widget is enabled exactly while visible, input unlocked and active.
    // A hovered object gets its leave first.
    void mSetActive(bool active);
    void SetHidden(bool hidden);
    // A locked object's invisible widget stops catching the mouse.
    void SetInputLocked(bool locked);
    bool IsActive() const { return mActive; }
    bool IsVisible() const { return mVisible; }
    bool IsInputLocked() const { return !mInputUnlocked; }
    bool IsPressed() const { return mPressed; }
    bool IsHovered() const { return mHovered; }
    bool IsDrawable() const { return mDrawable; }
    void SetDrawable(bool drawable) { mDrawable = drawable; }
    bool IsDrawnByOwner() const { return mDrawnByOwner; }
    void SetDrawnByOwner(bool drawnByOwner) { mDrawnByOwner = drawnByOwner; }
    bool IsGlimmering() const { return mGlimmering; }
    void SetGlimmering(bool glimmering) { mGlimmering = glimmering; }
    bool GetUseHitMask() const { return mUseHitMask; }

    // Detach, change, attach again; the result is the attach's.
    bool SetName(const char* name);
    bool SetParentPath(const char* path);
    const std::string& GetName() const { return mName; }
    const std::string& GetParentPath() const { return mParentPath; }
    void SetHintText(const std::string& text) { mHintText = text; }
    std::string& GetStringMember() { return mHintText; }
    const std::string& GetHintText() const { return mHintText; }
    void SetTooltipText(const std::string& text) { mTooltipText = text; }
    const std::string& GetTooltipText() const { return mTooltipText; }
    // Seconds; -1: a time from the text's length.
    void SetHintTime(int seconds) { mHintTime = seconds; }
    int GetHintTime() const { return mHintTime; }
    void SetTooltipTime(float seconds) { mTooltipTime = seconds; }
    float GetTooltipTime() const { return mTooltipTime; }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }

    // The screen that makes the object sets it; without it there is no hit widget.
    void SetOwner(IObjectOwner* owner) { mOwner = owner; }
    IObjectOwner* GetOwner() const { return mOwner; }
    // The owning pointer's weak copy, set by whoever wraps the object.
    void SetSelf(const boost::weak_ptr<BaseObject>& self) { mSelf = self; }
    const boost::weak_ptr<BaseObject>& GetSelf() const { return mSelf; }
    boost::weak_ptr<Scene> GetScene() const { return mScene; }

    const std::shared_ptr<ButtonEx>& GetButton() const { return mHitWidget; }
    // Takes the hit widget out of its parent and drops it.
    void RemoveHitWidget();
    void BringHitWidgetToFront();
    void SendHitWidgetToBack();
    void PutHitWidgetInFront(Widget* other);
    // Sizes the widget to the object and centres it on the position.
    void UpdateHitWidgetRect();
    void SetHitMaskImage(Image* image);
    // Null without a widget or a mask.
    ButtonHitMask* GetHitMask() const;
    // The object's rectangle around its position (edges inside), then the pixel mask when the
    // widget has one; false while inactive.
    bool HitTest(float x, float y) const;

    // parent path + "." + name in the scene; empty when the scene has gone.
    boost::shared_ptr<ClipBase> FindClip() const;
    // Makes the object the content of its clip; false without a scene, without the clip, or
    // when the clip already holds a content.
    bool AttachToClip();
    void DetachFromClip();
    void SetFollowClip(bool follow);
    const boost::shared_ptr<BaseRenderDelegate>& GetRenderDelegate() const { return mRenderDelegate; }

    // The owner screen's particle effect at the object's position; empty for a null id or
    // without an owner. With drawn false the caller draws it.
    std::shared_ptr<noxParticleSystem> FireParticle(const char* id, bool drawn);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
    void save(boost::archive::binary_oarchive& ar, const unsigned int version) const;
    void load(BoundedIArchive& ar, const unsigned int version);

protected:
    // Re-applies the enabled rule to the hit widget.
    void UpdateWidgetEnabled();
    // The direct (non-virtual) form SetSize uses.
    bool CreateHitWidgetBase(bool recreate);
    // The owning pointer, held while a widget callback runs: a handler may drop the object.
    boost::shared_ptr<BaseObject> LockSelf() const { return mSelf.lock(); }

    IObjectOwner* mOwner = nullptr;
    std::int32_t mWidth = 1;
    std::int32_t mHeight = 1;
    std::int32_t mHintTime = -1;
    std::string mHintText;
    std::string mTooltipText;
    std::weak_ptr<IHint> mShownTooltip;  // not saved
    float mTooltipTime = 5.0f;
    float mSpareFactor = 0.8f;           // saved; nothing else reads it
    boost::shared_ptr<TTransformTree> mTransform;
    bool mDrawnByOwner = true;
    bool mSpareFlag = false;             // saved; nothing else reads it
    boost::weak_ptr<BaseObject> mSelf;
    bool mDrawable = true;
    bool mPressed = false;
    bool mHovered = false;
    bool mInputUnlocked = true;
    bool mVisible = true;
    bool mActive = true;
    bool mUseHitMask = false;
    bool mGlimmering = false;
    std::string mName;
    std::string mParentPath = "_root";
    boost::shared_ptr<BaseRenderDelegate> mRenderDelegate;
    std::int32_t mId = -1;
    std::shared_ptr<ButtonEx> mHitWidget;
    boost::weak_ptr<Scene> mScene;

private:
    // Made by the constructors, not by a copy: the copy leaves the clip and the widget alone.
    bool mOwnsAttachments = true;
    // The clip the last attach gave the render delegate; a detach clears it without a lookup
    // while it holds the delegate still.
    boost::weak_ptr<ClipBase> mClip;

    // DetachFromClip; the clip found at the path goes to lookedUp when the detach looked it up.
    void DetachFromClip(boost::shared_ptr<ClipBase>* lookedUp);
};

} // namespace Brio

BOOST_CLASS_EXPORT_KEY2(Brio::BaseObject, "BaseObject")
BOOST_CLASS_EXPORT_KEY2(Brio::BaseObject::BaseRenderDelegate, "BaseObject::BaseRenderDelegate")
