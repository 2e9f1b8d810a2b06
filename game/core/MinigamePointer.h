#pragma once
// Arrows drawn in a location's scene over an entry to a minigame (MinigamePointer) or a
// passage to another view (ChangeLocationPtr). Each replaces a spot clip "_root.<name>" by a
// copy of an arrow template from "_library" and links it to the scene object that does the
// work. Switching on plays a sound, slides the arrow in with a bounce, swaps the object's
// cursor (and tooltip) and highlights the arrow while the mouse is over the object; switching
// off undoes this and hides the arrow.

#include "framework/graphics/BrioMath.h"

#include <string>

#include <boost/function.hpp>
#include <boost/serialization/export.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace boost::archive {
class binary_oarchive;
} // namespace boost::archive

namespace Brio {

class ActiveObject;
class BoundedIArchive;
class ClipBase;
class Scene;
class TCommand;
class TTransform;
class TakeUseHost;

class MinigamePointer {
public:
    MinigamePointer();
    MinigamePointer(const boost::shared_ptr<TakeUseHost>& owner, std::string name);
    virtual ~MinigamePointer();
    MinigamePointer(const MinigamePointer&) = delete;
    MinigamePointer& operator=(const MinigamePointer&) = delete;

    // Builds the arrow and its clickable area; false without a game, a scene, the spot clip
    // or the template, and on a second set-up. sceneObject may be empty.
    bool Setup(const boost::shared_ptr<ActiveObject>& sceneObject, bool enable);
    // A click on the arrow runs the callback.
    bool SetupWithCallback(boost::function<void()> callback, bool enable);
    // Switches the pointer on or off; nothing once the game is gone.
    void mMinigamePointerEnable(bool enable);
    // The arrow's bounce at the end of its slide; registered so that a save taken during the
    // slide keeps it.
    void mStartBounce();
    bool IsEnabled() const;
    // Switches off, then drops the objects and the arrow clip.
    void Clear();
    boost::shared_ptr<TTransform> GetArrowTransform() const;

    const std::string& GetName() const { return mName; }
    const std::string& GetClipPath() const { return mClipPath; }
    const boost::shared_ptr<ActiveObject>& GetOwnObject() const { return mOwnObject; }
    const boost::shared_ptr<ActiveObject>& GetSceneObject() const { return mSceneObject; }
    const boost::shared_ptr<ClipBase>& GetArrowClip() const { return mArrowClip; }
    const boost::shared_ptr<TCommand>& GetSlideCommand() const { return mSlideCommand; }
    const BrioVector2& GetPosition() const { return mPosition; }

    // Process-wide: the over-cursor id (negative: none, stored as -1) and the tooltip id.
    static void SetOverCursor(int cursor);
    static int GetOverCursor();
    static void SetTooltipId(const std::string& id);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
    void save(boost::archive::binary_oarchive& ar, const unsigned int version) const;
    void load(BoundedIArchive& ar, const unsigned int version);

private:
    boost::weak_ptr<TakeUseHost> mOwner;
    std::string mName;
    std::string mClipPath;
    std::string mSavedTooltip;
    int mSavedCursor = 0;
    boost::shared_ptr<ActiveObject> mOwnObject;
    boost::shared_ptr<ActiveObject> mSceneObject;
    boost::shared_ptr<ClipBase> mArrowClip;
    boost::function<void()> mCallback;
    BrioVector2 mPosition;
    boost::shared_ptr<TCommand> mSlideCommand;
    boost::weak_ptr<Scene> mScene;
};

class ChangeLocationPtr {
public:
    ChangeLocationPtr();
    // templateName under "_library"; sound played when switched on (empty: none).
    ChangeLocationPtr(const boost::shared_ptr<TakeUseHost>& owner, std::string name, std::string templateName,
                      std::string sound);
    virtual ~ChangeLocationPtr();
    ChangeLocationPtr(const ChangeLocationPtr&) = delete;
    ChangeLocationPtr& operator=(const ChangeLocationPtr&) = delete;

    bool Setup(const boost::shared_ptr<ActiveObject>& sceneObject, bool enable);
    void SetEnabled(bool enable);
    // The arrow's bounce at the end of its slide; registered so that a save taken during the
    // slide keeps it.
    void mStartBounce();
    void Clear();
    boost::shared_ptr<TTransform> GetArrowTransform() const;

    const boost::shared_ptr<ClipBase>& GetArrowClip() const { return mArrowClip; }
    const boost::shared_ptr<TCommand>& GetSlideCommand() const { return mSlideCommand; }
    const BrioVector2& GetPosition() const { return mPosition; }

    static void SetOverCursor(int cursor);
    static int GetOverCursor();

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
    void save(boost::archive::binary_oarchive& ar, const unsigned int version) const;
    void load(BoundedIArchive& ar, const unsigned int version);

private:
    boost::weak_ptr<TakeUseHost> mOwner;
    std::string mName;
    std::string mClipPath;
    std::string mTemplateName;
    std::string mSound;
    boost::shared_ptr<ActiveObject> mSceneObject;
    boost::shared_ptr<ClipBase> mArrowClip;
    BrioVector2 mPosition;
    boost::shared_ptr<TCommand> mSlideCommand;
};

} // namespace Brio

BOOST_CLASS_EXPORT_KEY2(Brio::MinigamePointer, "MinigamePointer")
