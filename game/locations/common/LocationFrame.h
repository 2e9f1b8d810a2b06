#pragma once
// The shape every location of the chain shares: a take-and-use screen with its sub-scenes, its
// resource groups, its own saved fields and its hand-overs to minigames, cutscenes and the next
// location. A location class derives from it, fills its entry description and its saved fields
// in its constructor, and writes its BuildScene from the steps offered here, in the order it
// needs; the frame imposes no order of its own on the build.
//
// Each location class registers its named members under its class name and exports itself for
// the save under the same name (LOCATION_EXPORT_KEY below), which is also what GetClassName
// returns and the key of its row in the application's location factory.

#include "framework/resources/ResourceGroup.h"
#include "framework/scene/ActiveObject.h"
#include "game/core/HOSubgame.h"
#include "game/core/TakeUseGamesBase.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/serialization/export.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class ActiveObject;
class ClipBase;
class Cutscene;
class Image;
class ItemSlot;
class Scene;
class Widget;

// What a location does when it joins the widget manager.
struct sLocationEntry {
    // The resource groups, in the order their handles are taken.
    std::vector<std::string> groups;
    // The order the handles are queued for the background load; empty: the order above.
    std::vector<std::string> queueOrder;
    // The atlas sets: the location's own, then its minigames', then its cutscenes'.
    std::vector<std::string> atlases;
    bool faderToFront = true;
    // The profile bool that records the first-entry cutscene ("CutsceneA_completed"); empty
    // when the location opens without one.
    std::string firstCutsceneFlag;
    // The script of that cutscene.
    std::string firstCutsceneScript;
};

// The screen that carries the player from a location to the next one through a labyrinth: it
// is made with the application, its level file (empty: its default) and the location to push
// once it is finished.
using LabyrinthMaker = std::function<std::shared_ptr<Widget>(IGameApp* app, const std::string& levelFile,
                                                            std::shared_ptr<Widget> next)>;

class LocationFrame : public TakeUseGamesBase {
public:
    // The scene file every location cutscene plays in.
    static const char* const kCutsceneScene;
    // The fade of a location's messages.
    static constexpr float kMessageFade = 0.2f;
    // The HUD panel kinds the minigame return uses.
    static constexpr int kInventoryPanel = 0;
    static constexpr int kMinigamePanel = 2;

    ~LocationFrame() override;

    // --- the widget's life ---
    // The base entry, the fader to the front, the first-entry cutscene test (or the start), the
    // groups, the atlases and the background load, in that order.
    void OnAddedToManager(WidgetManager* manager) override;
    // Queues BuildScene after the fade time.
    void StartScreen() override;
    // The base update (loads and saves asked for), the inventory's flights, then UpdateLocation.
    void UpdateTime(float dt) override;
    // The current sub-scene with the held item at "_root.Picked" (during this draw only), the
    // particles, the overlays, then the widget's children. Nothing without a current sub-scene.
    void Draw(Graphics& g) override;
    // The fields back to their start values (the kept ones stay), the base clear, every
    // hidden-object sub-scene and sub-scene record reset.
    void ClearScene() override;
    // Fades out, then leaves the screen stack unsolved.
    void DoClose() override;
    // Writes the save at once.
    void RequestSave() override;
    // The hidden-object sub-scenes collect the item first, then the base offers it to the
    // lists.
    void OnItemTaken() override;
    // The fields in the order they were declared, then each hidden-object sub-scene's state.
    void SaveOwnState(boost::archive::binary_oarchive& ar) override;
    void LoadOwnState(BoundedIArchive& ar) override;
    void RestartAfterFailedLoad() override;

    // --- the process-wide labyrinth screen ---
    // The maker of the labyrinth screen of the hand-overs; the game's TLabirynth unless one
    // is set (empty puts the game's back).
    static void SetLabyrinthMaker(LabyrinthMaker maker);
    static const LabyrinthMaker& GetLabyrinthMaker();

    // --- what tests and hand-overs look at ---
    bool IsDeparting() const { return mDeparting; }
    bool IsLaunchPending() const { return mLaunchPending; }
    const std::shared_ptr<Cutscene>& GetCutscene() const { return mCutscene; }
    const sLocationEntry& GetEntry() const { return mEntry; }
    const std::vector<ResourceGroupRef>& GetGroupHandles() const { return mGroupHandles; }
    const boost::shared_ptr<Scene>& GetCryticMoments() const { return mCryticMoments; }

    // The save writes only the take-and-use part; the fields travel in SaveOwnState.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<TakeUseGamesBase>(*this);
    }

    // An item a location makes: its name, its type and the scene library element it is read from.
    struct sItemEntry {
        const char* name;
        const char* type;
        const char* element;
    };

    // How an item is matched by a "can't use" warning.
    enum eWarning {
        WARN_BY_NAME = 0,
        WARN_BY_TYPE = 1,
        // No warning (and false) where the variable holds no text.
        WARN_ONLY_WITH_TEXT = 2,
    };

    // The machete, which every location knows.
    static const sItemEntry kMachete;

    // True when there is an item and it has that name.
    static bool Named(const boost::shared_ptr<Item>& item, const char* name);

protected:
    // With the application; without one, the current application's (a save's copy).
    explicit LocationFrame(IGameApp* app);

    // --- construction ---
    // The sub-scene records in order (null skipped, five a call to the base), then the
    // hidden-object sub-scenes' records; the font "FONT_DEFAULT" when asked; the first record
    // made current.
    void SetUpSubGames(std::initializer_list<sSubGame*> subGames, std::initializer_list<HOSubgame*> hiddenObjects,
                       bool setFont = true);
    // A saved field, in save order, with the value it takes when the scene is cleared: ints
    // as 4 bytes, bools as 1, positions, shared pointers of scene objects, hints and commands,
    // callbacks by their registered name.
    template <class T>
    void SavedField(T& field, T start = T());
    // A saved field, in save order, that a clear leaves as it is: progress that outlives the
    // scene it was made in (a load overwrites it, a build that must start it afresh sets it
    // itself). The start value is given back only by the restart after a failed load, where
    // the field may hold what the refused file left in it.
    template <class T>
    void KeptField(T& field, T start = T());

    // --- entry steps ---
    // True when the first-entry cutscene is due: no profile, or its bool unset.
    bool IsFirstEntryCutsceneDue() const;
    // The cutscene over the location, then the start queued beneath it.
    virtual void ShowFirstEntryCutscene();
    void TakeResourceGroups();
    void LoadAtlases();
    void QueueResourceGroups();
    // Timers that run for the whole stay, queued before the start.
    virtual void QueueStayTimers() {}

    // --- building blocks of BuildScene ---
    // The scene builder, run once from the command the start queued.
    virtual void BuildScene() = 0;
    // ClearForBuild and the first sub-scene current.
    void BeginBuild();
    // The music play list named after the class; each location switches to it at its own step
    // of the build.
    void SwitchMusic();
    // ClearScene for a build that builds the HUD once it is done (SceneReady): the clear
    // leaves the HUD as it is.
    void ClearForBuild();
    // The current profile's statistics parameters (the observations and the traces the location
    // holds); nothing without a profile. Each location sets them at its own step of the build.
    void SetLevelParams(int param1, int param2);
    // The record's container and scene made new, the string tables read, then its scene file.
    void LoadSubScene(sSubGame& subGame, std::initializer_list<const char*> tables, const std::string& sceneFile);
    // The string tables read, in order.
    void LoadStringTables(std::initializer_list<const char*> tables);
    // The HUD as "Menu" at "_root.Menu", the inventory at its clip (transform kept; none for an
    // empty clip path), the record's own container at its clip (each sub-scene shows its own
    // objects).
    void PlaceHud(sSubGame& subGame, const std::string& inventoryClip = "_root.Inventory",
                  const std::string& itemsClip = "_root.Items");
    // An object of the current sub-scene under the parent clip, described by name + "Def",
    // with its handlers; empty when it cannot be made.
    boost::shared_ptr<ActiveObject> MakeObject(const std::string& name, ActiveObject::ClickHandler onClick,
                                               ActiveObject::UseHandler onUse = ActiveObject::UseHandler(),
                                               const std::string& parentPath = "_root");
    // The same, described by the library element given.
    boost::shared_ptr<ActiveObject> MakeObjectFrom(const std::string& name, const std::string& element,
                                                   ActiveObject::ClickHandler onClick,
                                                   ActiveObject::UseHandler onUse = ActiveObject::UseHandler(),
                                                   const std::string& parentPath = "_root");
    // A slot under the parent that takes items of the type and holds its correct item, with
    // the handlers of the correct item and of any item.
    boost::shared_ptr<ItemSlot> MakeSlot(const std::string& parentPath, const std::string& name,
                                         const std::string& acceptType, const std::string& correctItem,
                                         boost::function<void(ItemSlot&, boost::shared_ptr<Item>&, bool)> onCorrect,
                                         boost::function<void(ItemSlot&, boost::shared_ptr<Item>&, bool)> onAny);
    // The hidden-object sub-scene read from its file with its finish callback.
    void SetUpHiddenObjects(HOSubgame& hiddenObjects, const std::string& sceneFile, boost::function<void()> onFinished);
    // The CryticMoments scene read into its member.
    void LoadCryticMoments(const std::string& path);
    // The HUD built (its scene and widgets), OnSceneReady, the HUD's hint recharge restarted,
    // the first sub-scene entered.
    void SceneReady(sSubGame* first);
    // The notebook's place, then the load and the save asked for the update after this one.
    void FinishBuild(const std::string& placeId, bool requestLoad = true, bool requestSave = true);
    // The location's per-frame work.
    virtual void UpdateLocation(float /*dt*/) {}

    // --- the script's kit ---
    // A click or use handler bound to a member of the location class.
    template <class T>
    ActiveObject::ClickHandler Click(void (T::*member)(ActiveObject&));
    template <class T>
    ActiveObject::UseHandler Use(eUseResult (T::*member)(ActiveObject&, boost::shared_ptr<Item>&));
    // The format with its one "%d" filled in: ("_root.Gate%d", 2) gives "_root.Gate2".
    static std::string Numbered(const char* format, int n);
    // Each coordinate truncated toward zero.
    static BrioVector2 WholePixels(const BrioVector2& at);
    // The sub-scene whose texts and clips the kit's calls use when given none; unset, the
    // current one.
    void SetScriptSubGame(const sSubGame* subGame) { mScriptSubGame = subGame; }
    // The text id a variable of the sub-scene holds ("" when missing); without a sub-scene, of
    // the script's sub-scene.
    std::string SceneText(const std::string& variable, const sSubGame* subGame = nullptr) const;
    // That text as a message timed by its length; its seconds.
    float ShowSceneText(const std::string& variable, const sSubGame* subGame = nullptr);
    // The "can't use" warning: when the item has that name (type, with WARN_BY_TYPE), the text
    // of the script sub-scene's variable as a message; true when it matched.
    bool CheckItemWarning(const boost::shared_ptr<Item>& item, const char* value, const std::string& variable,
                          int how = WARN_BY_NAME);
    // The same as a use result: USE_WRONG when it warned, USE_NOT_HANDLED otherwise.
    eUseResult ItemWarning(const boost::shared_ptr<Item>& item, const char* value, const std::string& variable,
                           int how = WARN_BY_NAME);
    // The item of the entry made (CreateItemByName); empty when it cannot be made.
    boost::shared_ptr<Item> MakeItem(const sItemEntry& entry);
    // The item made and laid into the current sub-scene at its own place; empty when it cannot be made.
    boost::shared_ptr<Item> AddItem(const sItemEntry& entry);
    // The machete every location knows (a reference item), with its cutting animation.
    boost::shared_ptr<Item> MakeMachete();
    // Eyes that blink once in the place: their picture played forward and back, their glow
    // faded in and out; the blink is not kept by a save (eyes made again after a load blink anew).
    void BlinkEyes(ClipBase& place, Image* eyes, Image* glow);
    // A sound played once at full volume.
    void PlayOnce(const std::string& sound);
    // The clip of the sub-scene (without one, the script's) slid at (vx, vy) pixels a second for
    // the time, after the delay; nothing when the clip is missing.
    void MoveClip(const std::string& path, float vx, float vy, float time, float delay = 0.0f,
                  const sSubGame* subGame = nullptr);
    // The help hint ("A_TUTORIAL_HINT_10"), its arrow at the HUD's hint button wherever the HUD
    // lays it out; at (50, 50) without that button.
    void ShowHelpHintOnHintButton(bool showFrame);

    // --- hand-overs ---
    // A minigame over the location, through the one launch of every minigame (MinigameLaunch.h):
    // made on the first launch only, with the location's result callback and the callback run
    // when its screen has gone, then pushed after the fade time. The sounds named are stopped.
    // False, nothing done, while a departure or another push is pending.
    bool LaunchMinigame(std::shared_ptr<GamesBase>& holder, const std::function<std::shared_ptr<GamesBase>()>& make,
                        boost::function<void(const sMinigameResult&)> onResult, boost::function<void()> onExit,
                        std::initializer_list<const char*> stopSounds = {});
    // A result callback that runs onWon when the minigame ends solved or skipped.
    static boost::function<void(const sMinigameResult&)> WhenWon(boost::function<void()> onWon);
    // The minigame's exit: the inventory inactive, the HUD at the minigame panel and switched
    // to the inventory, which becomes active again once the HUD has switched.
    void ReturnFromMinigame();
    // The inventory inactive while the HUD switches to the inventory panel, active again once
    // it has (the way back from a hidden-object sub-scene).
    void SwitchHudToInventory();
    // A cutscene over the location, kept in the cutscene holder; onEnd runs when it has faded
    // out. stopAll stops every sound of the location first.
    void ShowCutscene(const std::string& script, boost::function<void()> onEnd, bool stopAll = true);
    // The notebook's place of the target, then the switch to it.
    void ChangeSubScene(sSubGame& target, const std::string& placeId);

    // How the next location is reached.
    struct sHandOver {
        // The class name of the next location (its factory row).
        std::string nextClass;
        // The hand-over follows the cutscene in the holder, which is removed (no delay).
        bool afterCutscene = false;
        // Written before leaving (the labyrinth hand-overs).
        bool saveFirst = false;
        // Through a labyrinth with this level file ("": its default).
        bool throughLabyrinth = false;
        std::string labyrinthLevel;
        // The location reports itself solved when the next one is pushed; false: it did so
        // before the hand-over.
        bool reportSolved = true;
    };
    // The next location made through the application's factory and pushed, this one removed
    // and reported solved, after the fade time from play or at once after a cutscene. Once a
    // departure has started further ones are ignored (false), as is one whose save first
    // failed (the player stays, told why). A successor not in this build is reported and the
    // location closes to the menu, its save kept.
    bool HandOver(const sHandOver& handOver);

    sLocationEntry mEntry;
    boost::shared_ptr<Scene> mCryticMoments;

private:
    struct sSavedField {
        std::function<void(boost::archive::binary_oarchive&)> save;
        std::function<void(BoundedIArchive&)> load;
        std::function<void()> reset;
        // Left as it is by a clear.
        bool kept = false;
    };
    void RunBuildScene();
    void AddField(sSavedField field) { mFields.push_back(std::move(field)); }
    void KeepLastField() { mFields.back().kept = true; }

    std::vector<sSubGame*> mFrameSubGames;
    std::vector<HOSubgame*> mHiddenObjects;
    std::vector<ResourceGroupRef> mGroupHandles;
    std::vector<sSavedField> mFields;
    std::shared_ptr<Cutscene> mCutscene;
    const sSubGame* mScriptSubGame = nullptr;
    bool mDeparting = false;
    bool mLaunchPending = false;
    bool mLoadAfterBuild = false;
    bool mSaveAfterBuild = false;
};

} // namespace Brio

BOOST_SERIALIZATION_ASSUME_ABSTRACT(Brio::LocationFrame)

#include "game/locations/common/LocationFrame.inl"

// Exports a location class for the save under its class name (in the class's header, after
// its declaration); LOCATION_EXPORT_IMPLEMENT goes into its source file, which must include
// framework/functioninfo/BoundedIArchive.h first.
#define LOCATION_EXPORT_KEY(T, name) BOOST_CLASS_EXPORT_KEY2(T, name)
#define LOCATION_EXPORT_IMPLEMENT(T) BOOST_CLASS_EXPORT_IMPLEMENT(T)
