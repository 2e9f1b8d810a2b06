#pragma once
// The hidden-object scene of a location: a sub-view loaded from its own scene file in which
// the player finds the objects named in a hidden-object list. The location embeds one, sets it
// up once, forwards every change of sub-view and every picked item to it and calls its cursor
// update each frame. While the sub-view is current the inventory bar is hidden, the HUD shows
// the list and a custom cursor may be used; the first time a short tutorial explains the mode.
// When the list is complete the location's callback runs after the screen's fade time.

#include "game/core/TakeUseHost.h"

#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace Brio {

class BaseObject;
class HiddenObjectsList;
class Image;

class HOSubgame {
public:
    // One element of the scene: its "Element%dType" and "Element%dName" variables, and the
    // names "Element%d" and "Element%dDef".
    struct sItemDesc {
        std::string type;
        std::string name;
        std::string textId;
        std::string definition;
    };

    HOSubgame();
    virtual ~HOSubgame();
    HOSubgame(const HOSubgame&) = delete;
    HOSubgame& operator=(const HOSubgame&) = delete;

    // Loads the scene into the sub-view and builds the list, the items and their pick hints.
    void ReadElementList(const std::string& sceneFile, const boost::shared_ptr<TakeUseHost>& location);
    void SetFinishCallback(boost::function<void()> callback) { mFinishCallback = std::move(callback); }
    // The location changed sub-view: entering or leaving this one.
    void OnSubGameChanged(const TakeUseHost::sSubGame* current);
    // The list takes the location's held item when it belongs to it.
    void CollectPickedItem();
    // Every frame: the custom cursor while the sub-view is current.
    virtual void UpdateCursor();
    // Steps 0..3 chain through their close callbacks; nothing once the profile finished it.
    void ShowTutorialStep(int step);
    void SaveState(boost::archive::binary_oarchive& ar) const;
    void LoadState(BoundedIArchive& ar);
    void Reset();

    boost::shared_ptr<TakeUseHost> GetLocation() const { return mLocation.lock(); }
    TakeUseHost::sSubGame& GetSubGame() { return mSubGame; }
    const boost::shared_ptr<HiddenObjectsList>& GetList() const { return mList; }
    const boost::shared_ptr<BaseObject>& GetTutorialItem() const { return mTutorialItem; }
    const std::vector<sItemDesc>& GetElements() const { return mElements; }
    bool IsSetUp() const { return mSetUp; }
    bool IsRunning() const { return mRunning; }
    bool IsFinished() const { return mFinished; }

private:
    bool LoadScene(const std::string& sceneFile, const boost::shared_ptr<TakeUseHost>& location);
    void OnListFinished();
    void Enter(TakeUseHost& location);

    boost::shared_ptr<HiddenObjectsList> mList;
    boost::weak_ptr<TakeUseHost> mLocation;
    TakeUseHost::sSubGame mSubGame;
    std::string mSceneFile;
    boost::shared_ptr<BaseObject> mTutorialItem;
    boost::function<void()> mFinishCallback;
    bool mSetUp = false;
    bool mRunning = false;
    bool mFinished = false;
    bool mUseCustomCursor = false;
    bool mStartHandled = false;
    bool mInventoryWasActive = true;
    std::string mCursorImageId;
    Image* mCursorImage = nullptr;
    std::vector<sItemDesc> mElements;
};

} // namespace Brio
