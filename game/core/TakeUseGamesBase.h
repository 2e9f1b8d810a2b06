#pragma once
// The take-and-use screen: every location, most minigames and the screens built like them.
// It holds the screen's sub-views (one painted sub-scene each, with its objects), switches
// between them with their start hints, keeps the combo score values, sparkles now and then on
// a glimmering object, highlights passage arrows and makes the scene objects of its sub-views
// and the particle pointers of its hints.

#include "framework/graphics/BrioMath.h"
#include "framework/scene/ObjectOwner.h"
#include "framework/scene/SceneOwner.h"
#include "game/core/LocationSave.h"
#include "game/core/TakeUseHost.h"

#include <string>
#include <utility>
#include <vector>

#include <boost/function.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class ActiveObject;
class BaseObject;
class ChangeLocationPtr;
class HiddenObjectsList;
class Inventory;
class Item;
class ItemCondition;
class ItemSlot;
class MinigamePointer;
struct sHoItemDesc;
class ClipBase;
class ObjectsContainer;
class Scene;
class noxParticleSystem;

// The combo values of the application's properties. The divider is refused when it is 0 or
// missing (the bonus is then off) and a missing length starts the combo at 0.
struct sComboRules {
    int length = 0;        // "COMBO_LENGTH": the counter's start value
    int divider = 1;       // "COMBO_DIVIDER"
    int points = 0;        // "COMBO_POINTS"
    int correctPoints = 0; // "CORRECT_ACTION_POINTS"
    bool bonusOn = true;   // false when the divider was refused
};

// The value a property reader gives for a missing property.
constexpr int kMissingProperty = -66;

// Reads and checks the four values; every refusal is described in problems (one line each).
sComboRules ReadComboRules(IGameApp* app, std::vector<std::string>* problems);

// Points of one scored action with the combo counter taken before it rises:
// counter / divider (truncated) * combo points + correct action points.
int ComboActionPoints(const sComboRules& rules, int counter);

class TakeUseGamesBase : public TakeUseHost, public IObjectOwner, public LocationSaveParts {
public:
    // Seconds the idle countdown is set to by every scored action.
    static constexpr float kIdleSeconds = 30.0f;

    // Without an application: the current one (a loaded save makes screens this way).
    TakeUseGamesBase();
    explicit TakeUseGamesBase(IGameApp* app);
    ~TakeUseGamesBase() override;

    // --- widget and screen operations ---
    void UpdateTime(float dt) override;
    void MouseMove(int x, int y) override;
    void ClearScene() override;
    // The hint rules point at what to do next.
    bool RequestHint() override { return ShowHint(); }
    void ShowHelp() override { ShowLocationStartHint(); }

    // --- button listener ---
    // Left: use the held item, or pick the pressed object; right: return the held item.
    void ButtonPress(int id, int button, int clickCount) override;
    using GamesBase::ButtonPress;
    void ButtonPress(int /*id*/) override {}
    void ButtonDepress(int id, int button) override;
    void ButtonMouseMove(int id, int x, int y) override;
    void ButtonMouseDrag(int id, int x, int y) override;

    // --- IObjectOwner ---
    Widget& GetScreenWidget() override { return *this; }
    ButtonListener* GetButtonListener() override { return this; }
    Font* GetFont() override { return nullptr; }
    bool PlaySoundNamed(const std::string& id, int pan, double volume, bool looping, float stopAfter,
                        bool fade) override;
    float ShowMessage(const std::string& textId, int seconds, float fade) override;
    float ShowMessageAutoTime(const std::string& textId, float fade) override;
    std::shared_ptr<noxParticleSystem> SpawnParticles(const std::string& id, float x, float y, bool drawn) override;
    bool OnObjectClicked(ActiveObject* object) override;
    bool TakesLoadedObjects() const override { return true; }
    std::shared_ptr<IHint> GetTooltipHint() override { return GamesBase::GetTooltipHint(); }

    // --- ISceneOwner: the items of the scene files ---
    bool TakesSceneItems() const override { return true; }
    // The item placed at its clip, and an entry of the entry text in the list of that name;
    // a list that is not the screen's first one is made in the clip "_root." + name at
    // (400, 600) and activated.
    void CreateHiddenObjectItem(const sHoItemDesc& desc, const std::string& parentPath, const std::string& listName,
                                const std::string& entryText) override;
    // The same, returning the item; empty when it was not made or not placed.
    boost::shared_ptr<Item> MakeHiddenObjectItem(const sHoItemDesc& desc, const std::string& parentPath,
                                                 const std::string& listName, const std::string& entryText);
    void CreateSceneItem(const sSceneItemDesc& desc) override;

    // --- held item and inventory ---
    void ReturnHeldItem() override;
    void BringInventoryToFront() override;
    void UseHeldItemKeepInventory() override;
    // Takes the item from its container onto the cursor, or from the scene into the
    // inventory with points; false when it cannot be picked.
    bool PickItem(Item* item);
    // The item of the hit widget's object (id = button id - kHitWidgetIdOffset).
    bool PickItemByWidgetId(int buttonId);
    // Offers the held item to the objects under it; a drop over the inventory bar returns it.
    bool UseHeldItem();
    // The held item back to the inventory.
    bool CancelDrag();
    // Empties the clip "_root.Gears" of the screen's scene.
    void ClearGears();
    const boost::shared_ptr<Inventory>& GetInventory() const { return mInventory; }
    ItemContainer* GetInventoryContainer() override;
    bool IsInventoryActive() override;
    void SetInventoryActive(bool active) override;
    // False also drops the first hidden-object list.
    void SetHasHiddenObjectsList(bool has) override;
    // Also the first list, which a cleared scene no longer lists.
    void DisownHiddenObjectsLists() override;
    bool HasHiddenObjectsList() const { return mHasHiddenObjectsList; }
    const boost::shared_ptr<HiddenObjectsList>& GetFirstHiddenObjectsList() const { return mFirstHiddenObjectsList; }
    const std::string& GetFirstHiddenObjectsListName() const { return mFirstListName; }

    // --- own virtual operations ---
    virtual void ShowLocationStartHint();
    void OnStateLoaded() override {}
    void SetCurrentSubGame(sSubGame* subGame) override;
    // Offers the held item to the screen's hidden-object lists in order; the first that
    // collects it takes it.
    virtual void OnItemTaken();
    virtual void OnItemPicked(bool /*fromContainer*/, bool /*fromScene*/) { OnItemTaken(); }
    virtual void OnUseFinished(bool /*answered*/, bool /*returned*/) {}

    // --- sub-views ---
    // The screen as a shared pointer for weak links and bound callbacks: it owns nothing, and
    // its weak links expire when the screen's destruction starts.
    boost::shared_ptr<TakeUseGamesBase> GetSharedThis();
    void AddSubGame(sSubGame* subGame);
    void AddSubGames(sSubGame* a, sSubGame* b, sSubGame* c, sSubGame* d, sSubGame* e);
    // Hides the objects left, makes the sub-view current with its start hint or the walk
    // sound, shows its objects and resets the view; false only for null.
    bool GoToSubGame(sSubGame* subGame);
    sSubGame* GetCurrentSubGame() const override { return mCurrentSubGame; }
    // -1 when the current sub-view is not in the list (the search stops at a null entry).
    int GetCurrentSubGameIndex() const;
    // An index out of range stands for the first sub-view.
    void SetCurrentSubGameByIndex(int index);
    const std::vector<sSubGame*>& GetSubGames() const { return mSubGames; }
    void HideSubGameObjects(bool hidden);
    // The clip's absolute position in the current sub-view's scene; false without it.
    bool GetClipPosition(const std::string& path, float& x, float& y) const;
    void RequestLoadState() { mPendingLoad = true; }
    void RequestSaveState() { mPendingSave = true; }
    bool IsLoadPending() const { return mPendingLoad; }
    bool IsSavePending() const { return mPendingSave; }

    // --- glimmer ---
    void SetGlimmeringEnabled(bool enabled) { mGlimmeringOn = enabled; }
    bool IsGlimmeringEnabled() const { return mGlimmeringOn; }
    // The process-wide particle id of the glimmer; returns the previous one.
    static std::string SetGlimmeringParticle(const std::string& particleId);
    // Forgets the glimmer's process-wide state (the next sparkle 3 s after the next frame) and
    // puts the common particle back; each program start does it.
    static void ResetGlimmerState();

    // --- arrows ---
    // The clip's "OVER" child visible when on, its "OUT" child when not.
    void mEnableArrow(std::string clipPath, bool on, Scene* scene);
    // The arrow clip highlights while the mouse is over the object; the callbacks are saved
    // by their registered name.
    void SetArrowHover(const boost::shared_ptr<ActiveObject>& object, const std::string& clipPath,
                       Scene* scene) override;

    // --- combo score ---
    const sComboRules& GetComboRules() const { return mCombo; }
    int GetComboCounter() const { return mComboCounter; }
    void SetComboCounter(int counter) { mComboCounter = counter; }
    // Adds the points of one correct action, restarts the idle countdown, raises the combo;
    // returns the points.
    int ScoreCorrectAction();
    // A wrong use breaks the combo.
    void BreakCombo() { mComboCounter = 0; }
    float GetIdleCountdown() const { return mIdleCountdown; }
    void SetIdleCountdown(float seconds) { mIdleCountdown = seconds; }
    const boost::shared_ptr<Item>& GetHeldItem() const { return mHeldItem; }
    boost::shared_ptr<Item>& GetHeldItem() override { return mHeldItem; }
    bool IsItemUseAllowed() const { return mItemUseAllowed; }
    void SetItemUseAllowed(bool allowed) { mItemUseAllowed = allowed; }

    // --- use of a held thing on the current sub-view ---
    // Asks the objects of the current sub-view, last to first, whether they take the held
    // item at P (the use handler answers); stops at the first answer. Handlers may add or
    // remove objects of the sub-view: the walk goes over the list as it was when it started.
    struct sUseOutcome {
        bool anyHit = false;
        bool answered = false;
        int result = 0;
    };
    sUseOutcome OfferHeldItem(const BrioVector2& point, const std::string& itemName);
    // The scene's "DefaultCantUse" text, when it has one.
    void SayCantUse();

    // --- scene-object factories ---
    // Moves the object to its own clip's absolute position (when that is not the origin) and
    // lets the clip draw it. A scene hands out its clips only once it is read: an object of a
    // scene being read is aligned when its sub-view is next made current.
    void AlignObjectToClip(const boost::shared_ptr<BaseObject>& object);
    boost::shared_ptr<ActiveObject> MakeActiveObject(const std::string& parentPath, const std::string& name, float x,
                                                     float y, const std::string& hintText,
                                                     boost::function<void(ActiveObject&)> onClick);
    boost::shared_ptr<ActiveObject> MakeActiveObject(const std::string& parentPath, const std::string& name, float x,
                                                     float y, int width, int height, const std::string& hintText,
                                                     boost::function<void(ActiveObject&)> onClick) override;
    // The object of an "ActiveObject" description of the screen's scene.
    boost::shared_ptr<ActiveObject> CreateActiveObject(const std::string& parentPath, const std::string& name,
                                                       const std::string& descVar);
    // The item at (x, y), aligned to its clip when asked, in the current sub-view's container.
    bool AddObjectAt(const boost::shared_ptr<Item>& item, float x, float y, bool align) override;
    bool AddObjectAtPoint(const boost::shared_ptr<Item>& item, bool align);
    boost::shared_ptr<ItemSlot> MakeItemSlot(const std::string& parentPath, const std::string& name, float x, float y,
                                             const boost::shared_ptr<ItemCondition>& accept,
                                             const boost::shared_ptr<ItemCondition>& correct,
                                             const std::string& hintText,
                                             boost::function<void(ItemSlot&, boost::shared_ptr<Item>&, bool)> onCorrect);
    boost::shared_ptr<ItemSlot> CreateItemSlot(const std::string& parentPath, const std::string& name,
                                               const std::string& descVar,
                                               const boost::shared_ptr<ItemCondition>& accept,
                                               const boost::shared_ptr<ItemCondition>& correct,
                                               boost::function<void(ItemSlot&, boost::shared_ptr<Item>&, bool)> onCorrect);
    // Empty when an image of the description is missing or the object table is full.
    boost::shared_ptr<Item> CreateItemFromDesc(const sHoItemDesc& desc, const std::string& parentPath);
    boost::shared_ptr<Item> CreateItem(const std::string& name, const std::string& type, const std::string& descVar,
                                       const std::string& parentPath);
    boost::shared_ptr<Item> CreateItemByName(const std::string& name, const std::string& type,
                                             const std::string& descVar) override;
    // Straight into its inventory place, without a flight.
    bool PutIntoInventory(boost::shared_ptr<Item> item);
    boost::shared_ptr<Item> CreateItemRef(const std::string& name, const std::string& type, const std::string& descVar);
    // Shows the item at (x, y) and collects it at once.
    bool PlaceItem(const boost::shared_ptr<Item>& item, float x, float y, bool align);
    bool CreateItemAt(const std::string& name, const std::string& type, const std::string& descVar, float x, float y);
    boost::shared_ptr<Item> CreateItemAtRef(const std::string& name, const std::string& type,
                                            const std::string& descVar, float x, float y);

    // --- minigame and location pointers ---
    // Each is returned when its set-up succeeds, else dropped (empty).
    boost::shared_ptr<MinigamePointer> AddMinigamePointer(const std::string& name,
                                                          const boost::shared_ptr<ActiveObject>& sceneObject,
                                                          bool enable);
    boost::shared_ptr<MinigamePointer> AddMinigamePointerWithCallback(const std::string& name,
                                                                      boost::function<void()> callback, bool enable);
    boost::shared_ptr<ChangeLocationPtr> AddChangeLocationPtr(const std::string& name, const std::string& templateName,
                                                              const std::string& sound,
                                                              const boost::shared_ptr<ActiveObject>& sceneObject,
                                                              bool enable);

    // --- hint pointers ---
    // A stand-alone particle effect in a new clip under "_root" of the current sub-view's
    // scene, removed when the effect's total time has passed; empty without a sub-view.
    boost::shared_ptr<ClipBase> SpawnHintParticle(const std::string& particleId, float x, float y);
    // The effect's end: the clip leaves its parent when both are still there. Registered, so
    // that a save taken while the effect runs still removes it.
    static void mRemoveHintParticle(boost::weak_ptr<ClipBase> parent, boost::weak_ptr<ClipBase> child);
    // The outward spiral of eight half circles starting 10 left of the point.
    void ShowHintPointer(const std::string& particleId, float x, float y) override;
    // n circles of radius r around the point at v units per second.
    std::shared_ptr<noxParticleSystem> ShowCirclingHint(const std::string& particleId, float x, float y,
                                                        float radius, float speed, float turns, bool rotate,
                                                        bool drawAbsolute) override;
    void ShowCommonHintPointer(float x, float y);
    void ShowMinigameHint(float x, float y);
    void ShowHintOnMinigame(const BrioVector2& first, const BrioVector2& next);

    // --- the game in progress (TakeUseSave.cpp) ---
    // The body of the ".locsave" file (LocationSave::SaveBody, LoadBody) with its parts below.
    void SaveGame(boost::archive::binary_oarchive& ar) override;
    void LoadGame(BoundedIArchive& ar) override;
    // GetSharedThis: fields a load binds to the screen share its link.
    boost::shared_ptr<GamesBase> GetSharedScreen() override;
    void SaveSubViews(boost::archive::binary_oarchive& ar) override;
    void LoadSubViews(BoundedIArchive& ar) override;
    int GetCurrentSubViewIndex() const override { return GetCurrentSubGameIndex(); }
    void SetCurrentSubViewByIndex(int index) override { SetCurrentSubGameByIndex(index); }
    void SaveItemsPart(boost::archive::binary_oarchive& ar) override;
    void LoadItemsPart(BoundedIArchive& ar) override;
    void SaveTakeUsePart(boost::archive::binary_oarchive& ar) override;
    void LoadTakeUsePart(BoundedIArchive& ar) override;
    // TakeUseHost::SaveHints and LoadHints (the load rebuilds the action flags).
    void SaveHintRules(boost::archive::binary_oarchive& ar) override;
    void LoadHintRules(BoundedIArchive& ar) override;
    // Clears the screen and resets its sub-views; a location runs its scene builder after it.
    void RestartAfterFailedLoad() override;

    // A saved callback bound to the screen refers to it; the screen's state is saved apart.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<TakeUseHost>(*this);
    }

    // The process-wide hint particle ids.
    static const char* const kPickHintParticle;
    static const char* const kCommonHintParticle;
    static const char* const kMinigameHintParticle;
    static const char* const kInventoryHintParticle;
    // The walk sound and the factories' default click sound.
    static const char* const kWalkSound;
    static const char* const kDefaultClickSound;

protected:
    // The held item's use animation.
    virtual void PlayHeldItemUseAnimation();
    // The pick-up effect: a new child clip of the clip at the path carries the particle effect.
    virtual boost::shared_ptr<ClipBase> AttachPickUpParticle(const std::string& particleId,
                                                             const std::string& clipPath);
    // Reads the sub-view's start-hint variables from its loaded scene, once.
    void ReadSubGameProperties(sSubGame& subGame);
    // Aligns the waiting objects and places the waiting lists whose scene has been read.
    void AlignLoadedObjects();
    // The list as the content of the clip "_root." + its name of the scene (made in that scene
    // when missing), at (400, 600).
    static void PlaceListClip(const boost::shared_ptr<Scene>& scene, const boost::shared_ptr<HiddenObjectsList>& list);
    // Shows the text as a tutorial, highlighting the point after it when asked.
    virtual void ShowStartHintText(const std::string& textId, bool highlight, const BrioVector2& point);
    // The per-frame glimmer.
    void UpdateGlimmering(float dt);

    sSubGame* mCurrentSubGame = nullptr;
    boost::shared_ptr<Item> mHeldItem;
    boost::shared_ptr<Inventory> mInventory;
    float mIdleCountdown = 0.0f;
    sComboRules mCombo;
    int mComboCounter = 0;
    bool mItemUseAllowed = true;
    bool mGlimmeringOn = true;
    boost::shared_ptr<HiddenObjectsList> mFirstHiddenObjectsList;
    bool mHasHiddenObjectsList = false;
    bool mPendingLoad = false;
    bool mPendingSave = false;
    std::string mFirstListName;
    std::vector<sSubGame*> mSubGames;
    // Objects made while their scene was read, waiting for their clips.
    std::vector<boost::weak_ptr<BaseObject>> mUnaligned;
    // Hidden-object lists made while their scene was read, kept until their clip holds them.
    std::vector<std::pair<boost::shared_ptr<HiddenObjectsList>, boost::weak_ptr<Scene>>> mUnplacedLists;

private:
    void Construct(IGameApp* app);
};

} // namespace Brio

BOOST_SERIALIZATION_ASSUME_ABSTRACT(Brio::TakeUseGamesBase)
