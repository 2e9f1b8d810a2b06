#pragma once
// The part of the take-and-use screen that hint rules, hidden-object lists, minigame and
// location pointers and hidden-object sub-games rely on: the sub-view record, the hint list
// with its 4096 action flags (kept and run here), and the screen operations they call, which
// the take-and-use screen gives. Its current scene (SceneControlHelper::GetScene) is the scene
// of its current sub-view.

#include "framework/graphics/BrioMath.h"
#include "game/core/GamesBase.h"
#include "game/hints/HintRules.h"

#include <memory>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class ActiveObject;
class BaseObject;
class Item;
class ItemContainer;
class ItemSlot;
class ObjectsContainer;
class noxParticleSystem;

class TakeUseHost : public GamesBase {
public:
    // A sub-view: its own scene, its clickable objects and item slots, and its start hint.
    struct sSubGame {
        sSubGame();
        ~sSubGame();
        sSubGame(const sSubGame&) = delete;
        sSubGame& operator=(const sSubGame&) = delete;

        // The five flags back to their defaults, empty lists, a new empty container and scene
        // (the old scene cleared). The strings and the highlight point stay.
        void Reset();

        std::vector<boost::shared_ptr<BaseObject>> objects; // use is tried last to first
        std::vector<boost::shared_ptr<ItemSlot>> itemSlots;
        boost::shared_ptr<Scene> scene;
        boost::shared_ptr<ObjectsContainer> container;
        std::string LocationStartHint;
        std::string MajorHintSnd;
        BrioVector2 HighlightPos;
        bool startHintShown = false;
        bool MajorHintHighlight = false;
        bool propertiesRead = false;
        bool mbMajorHintAutoShow = true;
        bool mbNoWalkSnd = false;
    };

    explicit TakeUseHost(IGameApp* app);
    ~TakeUseHost() override;

    // Also empties the hint list and zeroes the flags.
    void ClearScene() override;

    // --- hint rules ---
    // Each offers the action to the rules in list order; the first that accepts counts down.
    void NotifyPick(const BaseObject& item);
    void NotifyClick(const BaseObject& object);
    void NotifyUse(const std::string& itemName, const BaseObject& target);
    // Shows the first rule that applies; false when none does, or when it is a location rule
    // (the HUD then points to another sub-view).
    virtual bool ShowHint();

    // Each builds the rule owned by this screen, sets the condition (empty: none) and appends
    // it. subGame: the sub-view where the rule applies, or null.
    boost::shared_ptr<cPickHint> AddPickHint(int index, const sSubGame* subGame, const std::string& itemName,
                                             int count, HintConditionPtr condition);
    boost::shared_ptr<cClickHint> AddClickHint(int index, const sSubGame* subGame, const std::string& objectName,
                                               int count, HintConditionPtr condition);
    boost::shared_ptr<cUseHint> AddUseHint(int index, const sSubGame* subGame, const std::string& itemName,
                                           const std::string& targetName, int count, HintConditionPtr condition);
    // Index 4095, count 99999.
    boost::shared_ptr<cLocationHint> AddLocationHint(const sSubGame* subGame, const std::string& passageName,
                                                     const sSubGame* target, HintConditionPtr condition);
    void AddHint(const HintPtr& hint, HintConditionPtr condition);

    int GetHintCount() const { return static_cast<int>(mHints.size()); }
    HintPtr GetHint(int i) const;
    ActionFlags& GetActionFlags() { return mActionFlags; }
    const ActionFlags& GetActionFlags() const { return mActionFlags; }
    // Empties the hint list and zeroes the flags (the screen's scene clearing calls it).
    void ClearHints();
    // The hint list, the last item of the screen's saved state. The load rebuilds the flags
    // from the rules read.
    void SaveHints(boost::archive::binary_oarchive& ar) const;
    void LoadHints(BoundedIArchive& ar);
    // All flags 0, then flag[index] = 1 for each done rule: a flag several rules share is set
    // while any of them is done, as it is in play.
    void RebuildActionFlags();
    // Whether a rule of the list with this action index is done.
    bool IsAnyRuleDone(int index) const;

    // --- operations of the take-and-use screen ---
    // The spiral and the circling particle pointers.
    virtual void ShowHintPointer(const std::string& particleId, float x, float y) = 0;
    virtual std::shared_ptr<noxParticleSystem> ShowCirclingHint(const std::string& particleId, float x, float y,
                                                                float radius, float speed, float turns, bool rotate,
                                                                bool drawAbsolute) = 0;
    virtual ItemContainer* GetInventoryContainer() = 0;
    virtual bool IsInventoryActive() = 0;
    // Inventory::mSetActive.
    virtual void SetInventoryActive(bool active) = 0;
    // The held item; emptied by whoever takes it.
    virtual boost::shared_ptr<Item>& GetHeldItem() = 0;
    virtual void SetHasHiddenObjectsList(bool has) = 0;
    virtual sSubGame* GetCurrentSubGame() const = 0;
    virtual void SetCurrentSubGame(sSubGame* subGame) = 0;
    virtual boost::shared_ptr<Item> CreateItemByName(const std::string& name, const std::string& type,
                                                     const std::string& definition) = 0;
    virtual bool AddObjectAt(const boost::shared_ptr<Item>& item, float x, float y, bool align) = 0;
    // The sized form; empty without a current sub-view.
    virtual boost::shared_ptr<ActiveObject> MakeActiveObject(const std::string& parentPath, const std::string& name,
                                                             float x, float y, int width, int height,
                                                             const std::string& hintText,
                                                             boost::function<void(ActiveObject&)> onClick) = 0;
    // The arrow clip highlights while the mouse is over the object.
    virtual void SetArrowHover(const boost::shared_ptr<ActiveObject>& object, const std::string& clipPath,
                               Scene* scene) = 0;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<GamesBase>(*this);
    }

protected:
    // The screen as a shared pointer that owns nothing: the weak links of rules, lists and
    // pointers stay valid while the screen lives, whoever holds it. Dropped when the screen's
    // destruction starts.
    boost::shared_ptr<TakeUseHost> mSelfLink;

private:
    template <class Offer>
    void Notify(const Offer& offer);

    std::vector<HintPtr> mHints;
    ActionFlags mActionFlags{};
};

} // namespace Brio

BOOST_SERIALIZATION_ASSUME_ABSTRACT(Brio::TakeUseHost)
