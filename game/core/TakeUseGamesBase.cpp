/*
 * Runs a game screen made of sub-views in which the player picks up items and uses them on
 * objects. Input moves, picks or uses the held item; OfferHeldItem asks the objects of the current
 * sub-view in turn, and the answer feeds the statistics and the combo score. SetCurrentSubGame
 * chooses the sub-view that the factories, hints and glimmer work on, so it must run before
 * objects are made. Scenes may finish loading later, so objects and lists that could not be placed
 * wait in queues that each change of sub-view works through. The glimmer state is shared by all
 * screens, while the combo and the queues belong to each one.
 */
#include "game/core/TakeUseGamesBase.h"

#include "framework/core/LookupObserver.h"
#include "framework/core/ProgramState.h"
#include "framework/core/Random.h"
#include "framework/core/System.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/input/ZoomManager.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/profiles/GameStatsCollector.h"
#include "framework/resources/ResourceImage.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Controllers.h"
#include "framework/scene/ObjectDesc.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/ParticleContent.h"
#include "framework/scene/Path.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/ProfileOperations.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemSlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

namespace Brio {

const char* const TakeUseGamesBase::kPickHintParticle = "PARTICLE_COMMON_HINT_PICK";
const char* const TakeUseGamesBase::kCommonHintParticle = "PARTICLE_COMMON_HINT";
const char* const TakeUseGamesBase::kMinigameHintParticle = "PARTICLE_COMMON_HINT_ON_MINIGAME";
const char* const TakeUseGamesBase::kInventoryHintParticle = "PARTICLE_COMMON_HINT_ON_INVENTORY";
const char* const TakeUseGamesBase::kWalkSound = "SND_COMMON_NEXT_LOCATION";
const char* const TakeUseGamesBase::kDefaultClickSound = "SND_COMMON_CLICK";

namespace {

using nsFunctionInfo::FunctionInfoTable;

// Registers by name the two functions that are bound further down into hover handlers and timed
// commands. The strings are the lookup keys, so renaming a function here changes the key as well.
const FunctionInfoTable gTakeUseFunctions("TakeUseGamesBase", {
    {"mEnableArrow", &TakeUseGamesBase::mEnableArrow},
    {"mRemoveHintParticle", &TakeUseGamesBase::mRemoveHintParticle},
});

constexpr float kHintFade = 0.2f;
constexpr float kFirstGlimmerInterval = 3.0f;

// The glimmer's state, shared by every screen.
struct GlimmerState {
    // Objects still due to glimmer in the current round. Handles are kept instead of pointers,
    // because an object may be destroyed while it waits for its turn.
    std::vector<BaseObjectHandle> bag;
    // The sub-view the bag was filled from, used only for comparing addresses.
    const TakeUseGamesBase::sSubGame* filledFor = nullptr;
    float elapsed = 0.0f;
    float nextInterval = kFirstGlimmerInterval;
};

GlimmerState& Glimmer()
{
    static GlimmerState state;
    return state;
}

std::string& GlimmeringParticle()
{
    static std::string id = "PARTICLE_COMMON_GLIMMERING";
    return id;
}

// Decides who enters the bag. An object can be locked or deactivated while it waits, so
// UpdateGlimmering tests those two conditions again when it draws.
bool CanGlimmer(const BaseObject& object)
{
    return object.IsGlimmering() && object.IsActive() && !object.IsInputLocked();
}

} // namespace

// --- combo rules --------------------------------------------------------------------------

sComboRules ReadComboRules(IGameApp* app, std::vector<std::string>* problems)
{
    sComboRules rules;
    // Without an application the default rules are returned and no problem is reported.
    if (app == nullptr)
        return rules;
    // The caller may pass no list; the faulty values are then still replaced, just without a
    // message.
    const auto refuse = [problems](const std::string& text) {
        if (problems != nullptr)
            problems->push_back(text);
    };
    rules.length = app->GetIntProperty("COMBO_LENGTH");
    rules.divider = app->GetIntProperty("COMBO_DIVIDER");
    rules.points = app->GetIntProperty("COMBO_POINTS");
    rules.correctPoints = app->GetIntProperty("CORRECT_ACTION_POINTS");
    if (rules.length == kMissingProperty) {
        refuse("The property COMBO_LENGTH is missing: the combo starts at 0.");
        rules.length = 0;
    }
    // Both a zero and a missing divider are replaced by 1, which keeps the rules divisible, and
    // bonusOn is cleared so that this 1 does not turn every action into a bonus step.
    if (rules.divider == 0 || rules.divider == kMissingProperty) {
        refuse(rules.divider == 0 ? "The property COMBO_DIVIDER is 0: no combo bonus is given."
                                  : "The property COMBO_DIVIDER is missing: no combo bonus is given.");
        rules.divider = 1;
        rules.bonusOn = false;
    }
    return rules;
}

// The integer division comes first, so the bonus grows in steps. With a divider of 5, points of 10
// and correctPoints of 50, counters 0 to 4 give 50, and a counter of 12 gives 12 / 5 = 2 steps, so
// 2 * 10 + 50 = 70.
int ComboActionPoints(const sComboRules& rules, int counter)
{
    if (!rules.bonusOn || rules.divider == 0)
        return rules.correctPoints;
    return counter / rules.divider * rules.points + rules.correctPoints;
}

// --- life cycle ---------------------------------------------------------------------------

TakeUseGamesBase::TakeUseGamesBase() : TakeUseHost(Brio::GetGameApp())
{
    Construct(Brio::GetGameApp());
}

TakeUseGamesBase::TakeUseGamesBase(IGameApp* app) : TakeUseHost(app)
{
    Construct(app);
}

void TakeUseGamesBase::Construct(IGameApp* app)
{
    std::vector<std::string> problems;
    mCombo = ReadComboRules(app, &problems);
    for (const std::string& problem : problems)
        std::fprintf(stderr, "%s\n", problem.c_str());
    // The combo starts at the configured length, so a positive COMBO_LENGTH gives the player a
    // head start towards the first bonus step.
    mComboCounter = mCombo.length;
    mInventory = Inventory::Create();
}

TakeUseGamesBase::~TakeUseGamesBase()
{
    mSelfLink.reset();
    mFirstHiddenObjectsList.reset();
    ClearHints();
    mSubGames.clear();
    mInventory.reset();
    mHeldItem.reset();
    // The glimmer state outlives this screen. A leftover address could match a sub-view created
    // later in the same memory, and its old bag would then pass as current, so both are dropped
    // whichever screen filled them.
    if (Glimmer().filledFor != nullptr) {
        // The bag may name a record that goes with this screen.
        Glimmer().bag.clear();
        Glimmer().filledFor = nullptr;
    }
}

boost::shared_ptr<TakeUseGamesBase> TakeUseGamesBase::GetSharedThis()
{
    // The cast is not checked at run time, so mSelfLink must point to a TakeUseGamesBase; an empty
    // link gives an empty result.
    return boost::static_pointer_cast<TakeUseGamesBase>(mSelfLink);
}

// --- frame and input ----------------------------------------------------------------------

void TakeUseGamesBase::UpdateTime(float dt)
{
    GamesBase::UpdateTime(dt);
    UpdateGlimmering(dt);
    // Loading comes before saving, so when both are pending in one frame the save writes the
    // loaded state. The flag is cleared after the call, which means that a load requested from
    // within LoadLocationState is dropped, while a save requested there still runs in this frame.
    if (mPendingLoad) {
        LoadLocationState();
        mPendingLoad = false;
    }
    if (mPendingSave) {
        SaveLocationState();
        mPendingSave = false;
    }
}

void TakeUseGamesBase::MouseMove(int x, int y)
{
    GamesBase::MouseMove(x, y);
    if (mHeldItem) {
        // Uses the input manager's position in game coordinates instead of the x and y of the
        // event.
        const BrioVector2 cursor = GetCursorPosition();
        mHeldItem->MoveTo(cursor.x, cursor.y);
    }
}

void TakeUseGamesBase::ButtonPress(int id, int button, int clickCount)
{
    if (button == 0) {
        // A held item takes precedence: the press then tries to use it and does not pick up
        // whatever lies under the widget.
        if (mHeldItem)
            UseHeldItem();
        else
            PickItemByWidgetId(id);
    } else if (button == 1) {
        CancelDrag();
    }
    // The listener hears of the press after the item handling, and also for buttons that do
    // nothing here.
    ButtonListener::ButtonPress(id, clickCount);
}

void TakeUseGamesBase::ButtonDepress(int id, int button)
{
    if (mInventory)
        mInventory->PutItemsInPlace();
    TGameBaseWidget::ButtonDepress(id, button);
}

void TakeUseGamesBase::ButtonMouseMove(int id, int x, int y)
{
    GamesBase::ButtonMouseMove(id, x, y);
    if (mHeldItem) {
        const BrioVector2 cursor = GetCursorPosition();
        mHeldItem->MoveTo(cursor.x, cursor.y);
    }
}

void TakeUseGamesBase::ButtonMouseDrag(int id, int x, int y)
{
    GamesBase::ButtonMouseDrag(id, x, y);
    if (mHeldItem) {
        const BrioVector2 at = mHeldItem->GetPosition();
        // Adds the event's offset to the item's position and takes off half its size. For an item
        // at 100 with a width of 60, an x of 30 leaves it at 100, while an x of 40 moves it to
        // 110.
        mHeldItem->MoveTo(static_cast<float>(x) + at.x - static_cast<float>(mHeldItem->GetWidth() / 2),
                          static_cast<float>(y) + at.y - static_cast<float>(mHeldItem->GetHeight() / 2));
    }
}

void TakeUseGamesBase::ClearScene()
{
    // The held item is let go before the inventory is emptied. Pending loads and saves are
    // cancelled too, or the next UpdateTime would run them on a cleared screen.
    mHeldItem.reset();
    if (mInventory)
        mInventory->Clear();
    mPendingSave = false;
    mPendingLoad = false;
    if (mInventory)
        mInventory->mSetActive(true);
    mCurrentSubGame = nullptr;
    // Objects and lists still waiting for a scene to load belong to the old contents and must not
    // be placed in the next ones.
    mUnaligned.clear();
    mUnplacedLists.clear();
    TakeUseHost::ClearScene();
}

// --- IObjectOwner -------------------------------------------------------------------------

bool TakeUseGamesBase::PlaySoundNamed(const std::string& id, int pan, double volume, bool looping, float stopAfter,
                                      bool fade)
{
    // The qualified name picks the inherited version; an unqualified call would come back to this
    // override and recurse.
    return GamesBase::PlaySoundNamed(id, pan, volume, looping, stopAfter, fade);
}

float TakeUseGamesBase::ShowMessage(const std::string& textId, int seconds, float fade)
{
    return GamesBase::ShowMessage(textId, seconds, fade);
}

float TakeUseGamesBase::ShowMessageAutoTime(const std::string& textId, float fade)
{
    return GamesBase::ShowMessageAutoTime(textId, fade);
}

std::shared_ptr<noxParticleSystem> TakeUseGamesBase::SpawnParticles(const std::string& id, float x, float y,
                                                                    bool drawn)
{
    return TGameBaseWidget::SpawnParticles(id, x, y, drawn);
}

bool TakeUseGamesBase::OnObjectClicked(ActiveObject* object)
{
    // The click is only reported; the answer is false with or without an object.
    if (object != nullptr)
        NotifyClick(*object);
    return false;
}

// --- sub-views ----------------------------------------------------------------------------

void TakeUseGamesBase::AddSubGame(sSubGame* subGame)
{
    if (subGame != nullptr)
        mSubGames.push_back(subGame);
}

void TakeUseGamesBase::AddSubGames(sSubGame* a, sSubGame* b, sSubGame* c, sSubGame* d, sSubGame* e)
{
    // Unused arguments may be null, since AddSubGame skips them. The order of the arguments
    // becomes the index order used by GetCurrentSubGameIndex.
    for (sSubGame* subGame : {a, b, c, d, e})
        AddSubGame(subGame);
}

void TakeUseGamesBase::SetCurrentSubGame(sSubGame* subGame)
{
    // The sub-view and its scene are set first, because reading the properties uses mScene and
    // aligning objects needs a current sub-view. A null sub-view also clears the scene and ends
    // there, leaving the queues untouched.
    mCurrentSubGame = subGame;
    SetScene(subGame != nullptr ? subGame->scene : boost::shared_ptr<Scene>());
    if (subGame == nullptr)
        return;
    ReadSubGameProperties(*subGame);
    AlignLoadedObjects();
}

void TakeUseGamesBase::AlignLoadedObjects()
{
    // Works in two passes. AlignObjectToClip can append to mUnaligned, which would invalidate the
    // iterator of the first loop, so the objects that are ready are collected first and aligned
    // once that loop is over.
    std::vector<boost::shared_ptr<BaseObject>> ready;
    for (auto it = mUnaligned.begin(); it != mUnaligned.end();) {
        const boost::shared_ptr<BaseObject> object = it->lock();
        const boost::shared_ptr<Scene> scene = object ? object->GetScene().lock() : boost::shared_ptr<Scene>();
        // An object whose scene is still loading stays queued for the next call. One that has been
        // destroyed, or whose scene is gone, leaves the queue without being aligned.
        if (scene && !scene->IsLoaded()) {
            ++it;
            continue;
        }
        if (scene)
            ready.push_back(object);
        it = mUnaligned.erase(it);
    }
    for (const boost::shared_ptr<BaseObject>& object : ready)
        AlignObjectToClip(object);
    for (auto it = mUnplacedLists.begin(); it != mUnplacedLists.end();) {
        const boost::shared_ptr<HiddenObjectsList> list = it->first;
        const boost::shared_ptr<Scene> scene = it->second.lock();
        // Same rule as for the objects. Placing can happen inside this loop because PlaceListClip
        // does not add to mUnplacedLists.
        if (list && scene && !scene->IsLoaded()) {
            ++it;
            continue;
        }
        if (list && scene)
            PlaceListClip(scene, list);
        it = mUnplacedLists.erase(it);
    }
}

void TakeUseGamesBase::PlaceListClip(const boost::shared_ptr<Scene>& scene,
                                     const boost::shared_ptr<HiddenObjectsList>& list)
{
    ClipPtr clip;
    {
        // The list's own clip, when the scene has one; else it is made.
        const OptionalLookup optional;
        // The guard lives only until the end of this block, so it covers this one lookup, where a
        // missing clip is expected, and not the calls that follow.
        clip = scene->GetClip("_root." + list->GetName());
    }
    if (!clip)
        clip = scene->AddClipCopy("_root", Clip::Create(list->GetName(), scene));
    if (!clip)
        return;
    clip->SetContent(list);
    clip->SetPosition(400.0f, 600.0f);
}

void TakeUseGamesBase::ReadSubGameProperties(sSubGame& subGame)
{
    // The properties are read once per sub-view. While the scene is still loading nothing is
    // marked as read, so a later SetCurrentSubGame tries again.
    if (subGame.propertiesRead || mScene == nullptr || !mScene->IsLoaded())
        return;
    // The field's present value is also passed as the default, so a value set in code stands when
    // the scene does not define the variable.
    mScene->QueryVarBool("MajorHintHighlight", subGame.MajorHintHighlight, subGame.MajorHintHighlight);
    mScene->QueryVarPoint("HighlightPos", subGame.HighlightPos, subGame.HighlightPos);
    mScene->QueryVarString("LocationStartHint", subGame.LocationStartHint, "");
    mScene->QueryVarBool("mbMajorHintAutoShow", subGame.mbMajorHintAutoShow, subGame.mbMajorHintAutoShow);
    mScene->QueryVarBool("mbNoWalkSnd", subGame.mbNoWalkSnd, subGame.mbNoWalkSnd);
    mScene->QueryVarString("MajorHintSnd", subGame.MajorHintSnd, subGame.MajorHintSnd);
    subGame.propertiesRead = true;
}

bool TakeUseGamesBase::GoToSubGame(sSubGame* subGame)
{
    if (subGame == nullptr)
        return false;
    // HideSubGameObjects acts on the current sub-view, so this call must come before the switch to
    // hide the old objects, and the matching call near the end shows those of the new one.
    HideSubGameObjects(true);
    SetCurrentSubGame(subGame);
    HideTutorial();
    HideMessage();
    if (mSceneReady) {
        sSubGame& s = *subGame;
        // The start hint appears by itself once per sub-view and takes the place of the walking
        // sound. Later visits, and sub-views without an automatic hint, get the sound unless
        // mbNoWalkSnd is set.
        if (!s.startHintShown && !s.LocationStartHint.empty() && s.mbMajorHintAutoShow) {
            if (!s.MajorHintSnd.empty())
                PlaySoundNamedLater(0.1f, s.MajorHintSnd, 0, 1.0, false, 0.0f, false);
            ShowStartHintText(s.LocationStartHint, s.MajorHintHighlight, s.HighlightPos);
            s.startHintShown = true;
        } else if (!s.mbNoWalkSnd) {
            PlaySoundNamed(kWalkSound, 0, 1.0, false, 0.0f, false);
        }
    }
    HideSubGameObjects(false);
    // A zoom or pan from the previous sub-view would frame the wrong part of the new one, so the
    // view goes back to its neutral state.
    if (const std::shared_ptr<IZoomManager> zoom = System::GetZoomManager()) {
        zoom->SetZoom(0.0);
        zoom->CenterOnGame();
        zoom->Update();
    }
    return true;
}

void TakeUseGamesBase::ShowLocationStartHint()
{
    if (mCurrentSubGame == nullptr || mCurrentSubGame->LocationStartHint.empty())
        return;
    // Shows the hint on request, so it neither checks nor sets startHintShown and can be repeated,
    // even where the automatic hint is switched off.
    const sSubGame& s = *mCurrentSubGame;
    if (!s.MajorHintSnd.empty())
        PlaySoundNamed(s.MajorHintSnd, 0, 1.0, false, 0.0f, false);
    ShowStartHintText(s.LocationStartHint, s.MajorHintHighlight, s.HighlightPos);
}

void TakeUseGamesBase::ShowStartHintText(const std::string& textId, bool highlight, const BrioVector2& point)
{
    if (highlight)
        ShowTutorialAutoTimeAt(point.x, point.y, textId, kHintFade);
    else
        ShowTutorialAutoTime(textId, kHintFade);
}

int TakeUseGamesBase::GetCurrentSubGameIndex() const
{
    // The search ends at the first null entry. The result is the index SetCurrentSubGameByIndex
    // takes, and -1 passed there selects the first sub-view.
    for (std::size_t i = 0; i < mSubGames.size() && mSubGames[i] != nullptr; ++i) {
        if (mSubGames[i] == mCurrentSubGame)
            return static_cast<int>(i);
    }
    return -1;
}

void TakeUseGamesBase::SetCurrentSubGameByIndex(int index)
{
    if (mSubGames.empty() || mSubGames.front() == nullptr)
        return;
    // An index outside the list falls back to the first sub-view, so a stored position that no
    // longer fits still leads somewhere.
    if (index >= 0 && index < static_cast<int>(mSubGames.size()))
        SetCurrentSubGame(mSubGames[static_cast<std::size_t>(index)]);
    else
        SetCurrentSubGame(mSubGames.front());
}

void TakeUseGamesBase::HideSubGameObjects(bool hidden)
{
    if (mCurrentSubGame == nullptr)
        return;
    if (mCurrentSubGame->container)
        mCurrentSubGame->container->SetHidden(hidden);
    for (const boost::shared_ptr<ItemSlot>& slot : mCurrentSubGame->itemSlots) {
        if (slot)
            slot->SetHidden(hidden);
    }
}

bool TakeUseGamesBase::GetClipPosition(const std::string& path, float& x, float& y) const
{
    // x and y are written only on success, so a caller's own defaults survive a false answer.
    if (mCurrentSubGame == nullptr || !mCurrentSubGame->scene)
        return false;
    const ClipPtr clip = mCurrentSubGame->scene->GetClip(path);
    if (!clip)
        return false;
    const BrioVector2 position = clip->GetAbsolutePosition();
    x = position.x;
    y = position.y;
    return true;
}

// --- glimmer ------------------------------------------------------------------------------

std::string TakeUseGamesBase::SetGlimmeringParticle(const std::string& particleId)
{
    // Copied before the assignment, so the caller can hand the previous id back later and restore
    // it.
    std::string previous = GlimmeringParticle();
    GlimmeringParticle() = particleId;
    return previous;
}

void TakeUseGamesBase::ResetGlimmerState()
{
    // Assigning a fresh state also empties the bag and brings back the first interval of 3
    // seconds.
    Glimmer() = GlimmerState();
    GlimmeringParticle() = "PARTICLE_COMMON_GLIMMERING";
}

namespace {
// A new program's glimmer starts its countdown afresh with the common particle.
const ProgramStateReset gGlimmerReset(&TakeUseGamesBase::ResetGlimmerState);
} // namespace

// Draws objects from a bag without putting them back, so every eligible object gets one turn
// before the bag is refilled. The time runs only while a sub-view is current and glimmering is on.
void TakeUseGamesBase::UpdateGlimmering(float dt)
{
    if (mCurrentSubGame == nullptr || !mGlimmeringOn)
        return;
    GlimmerState& state = Glimmer();
    state.elapsed += dt;
    if (state.nextInterval > state.elapsed)
        return;
    // The elapsed time is not reset here, so once the sub-view has objects the glimmer is tried on
    // the next frame without another wait.
    if (mCurrentSubGame->objects.empty())
        return;
    // Refilled when the round is over or when the player has moved to another sub-view, whose
    // objects are not in the bag.
    if (state.bag.empty() || state.filledFor != mCurrentSubGame) {
        state.bag.clear();
        for (const boost::shared_ptr<BaseObject>& object : mCurrentSubGame->objects) {
            if (object && CanGlimmer(*object))
                state.bag.push_back(object->GetHandle());
        }
        std::vector<ObjectsContainer::ObjectPtr> contained;
        if (mCurrentSubGame->container)
            mCurrentSubGame->container->GetObjects(contained);
        for (const ObjectsContainer::ObjectPtr& object : contained) {
            if (!object || !CanGlimmer(*object))
                continue;
            const int id = object->GetId();
            // MakeActiveObject puts an object both in the sub-view's list and in its container.
            // Without this check by id it would be in the bag twice and glimmer twice in a round.
            const bool known = std::any_of(state.bag.begin(), state.bag.end(),
                                           [id](const BaseObjectHandle& handle) { return handle == id; });
            if (!known)
                state.bag.push_back(object->GetHandle());
        }
        state.filledFor = mCurrentSubGame;
    }
    // The timer restarts even when no object qualified, so an empty bag is not refilled on every
    // frame.
    state.elapsed = 0.0f;
    // Rand(n) serves as an index into n entries below, so it stays under n; the pause is therefore
    // 10 to 17 whole seconds.
    state.nextInterval = 10.0f + static_cast<float>(Rand(8));
    if (state.bag.empty())
        return;
    const std::size_t pick = static_cast<std::size_t>(Rand(static_cast<int>(state.bag.size())));
    // Copied out, because the erase on the next line shifts the entries and would leave a
    // reference naming another object.
    const BaseObjectHandle handle = state.bag[pick];
    state.bag.erase(state.bag.begin() + static_cast<std::ptrdiff_t>(pick));
    BaseObject* object = handle.Get();
    // The bag may have been filled many intervals ago, so the object can be gone, locked or
    // inactive by now. Its turn is then used up without an effect.
    if (object != nullptr && !object->IsInputLocked() && object->IsActive())
        object->FireParticle(GlimmeringParticle().c_str(), true);
}

// --- arrows -------------------------------------------------------------------------------

void TakeUseGamesBase::mEnableArrow(std::string clipPath, bool on, Scene* scene)
{
    if (scene == nullptr || clipPath.empty())
        return;
    // The OVER and OUT children show opposite states, so one of the two pictures is visible at a
    // time. A missing child is skipped and the other is still switched.
    if (const ClipPtr over = scene->GetClip(clipPath + ".OVER"))
        over->SetVisible(on);
    if (const ClipPtr out = scene->GetClip(clipPath + ".OUT"))
        out->SetVisible(!on);
}

void TakeUseGamesBase::SetArrowHover(const boost::shared_ptr<ActiveObject>& object, const std::string& clipPath,
                                     Scene* scene)
{
    if (scene == nullptr || clipPath.empty() || !object)
        return;
    // Both handlers keep plain pointers to this screen and to the scene, so the object must not
    // call them after either one is gone.
    object->SetEnterHandler(boost::bind(&TakeUseGamesBase::mEnableArrow, this, clipPath, true, scene));
    object->SetLeaveHandler(boost::bind(&TakeUseGamesBase::mEnableArrow, this, clipPath, false, scene));
}

// --- combo score --------------------------------------------------------------------------

int TakeUseGamesBase::ScoreCorrectAction()
{
    // The points are worked out before the counter goes up, so an action is paid for the correct
    // ones before it. Starting from 0 with a divider of 3, the first three actions earn the base
    // points and the fourth, at counter 3, the first bonus step.
    const int points = ComboActionPoints(mCombo, mComboCounter);
    AddPoints(points);
    mIdleCountdown = kIdleSeconds;
    ++mComboCounter;
    return points;
}

// --- use ----------------------------------------------------------------------------------

TakeUseGamesBase::sUseOutcome TakeUseGamesBase::OfferHeldItem(const BrioVector2& point, const std::string& itemName)
{
    sUseOutcome outcome;
    if (mCurrentSubGame == nullptr)
        return outcome;
    // Handlers may add or remove objects, or go to another sub-view: the walk goes over the
    // list as it started.
    const sSubGame& walked = *mCurrentSubGame;
    const std::vector<boost::shared_ptr<BaseObject>> objects = walked.objects;
    const std::shared_ptr<GameStatsCollector> stats = GetStatsCollector();
    // Goes from the last object to the first, so those added later are asked first. It ends early
    // when a handler has taken the held item away.
    for (std::size_t i = objects.size(); i-- > 0 && mHeldItem;) {
        const boost::shared_ptr<BaseObject>& object = objects[i];
        if (!object || !object->HitTest(point.x, point.y))
            continue;
        outcome.anyHit = true;
        ActiveObject* active = dynamic_cast<ActiveObject*>(object.get());
        // Only an ActiveObject can answer; a hit on another kind of object counts as 0, a refusal.
        const int result = active != nullptr ? static_cast<int>(active->Use(mHeldItem)) : 0;
        // A refusal is recorded as a wrong action, but the walk goes on, since an object further
        // down at the same point may accept the item. One click can therefore record several
        // refusals.
        if (result == 0) {
            if (stats != nullptr)
                stats->OnItemAction(false);
            continue;
        }
        outcome.answered = true;
        outcome.result = result;
        // The button's own click handler runs as well, for every non-zero answer and not just a
        // correct one.
        if (const std::shared_ptr<ButtonEx>& button = object->GetButton()) {
            if (button->mOnClick)
                button->mOnClick();
        }
        // The item is tested again because Use or the click handler may already have consumed it.
        if (result == USE_CORRECT && mHeldItem)
            PlayHeldItemUseAnimation();
        // The object now at the walked position of the walked sub-view, or the one asked when
        // that list got shorter.
        const std::vector<boost::shared_ptr<BaseObject>>& live = walked.objects;
        // A handler may have replaced the object at this position. If index 4 was asked and the
        // list now holds 3 entries, the index is out of range and the object that was asked is
        // reported instead.
        const BaseObject* target = i < live.size() && live[i] ? live[i].get() : object.get();
        NotifyUse(itemName, *target);
        if (stats != nullptr)
            stats->OnItemAction(result == USE_CORRECT);
        if (result == USE_CORRECT)
            ScoreCorrectAction();
        else
            BreakCombo();
        // Reached once at most, as the break ends the walk after the first answer. When nobody
        // answers it is not called here, and the caller learns that from the outcome.
        OnUseFinished(true, false);
        break;
    }
    return outcome;
}

// --- factories ----------------------------------------------------------------------------

void TakeUseGamesBase::AlignObjectToClip(const boost::shared_ptr<BaseObject>& object)
{
    if (!object || mCurrentSubGame == nullptr)
        return;
    const boost::shared_ptr<ClipBase> clip = object->FindClip();
    if (!clip) {
        // No clip in a scene that is still loading means it is too early, so the object is queued
        // for AlignLoadedObjects. In a loaded scene the clip does not exist, and the object keeps
        // the position it was given.
        const boost::shared_ptr<Scene> scene = object->GetScene().lock();
        if (scene && !scene->IsLoaded())
            mUnaligned.push_back(object);
        return;
    }
    const boost::shared_ptr<TTransform> transform = clip->GetTransformPtr();
    if (!transform)
        return;
    const BrioVector2 position = transform->GetAbsolutePosition();
    // A clip at exactly 0, 0 is taken as having no position of its own, so the object keeps its
    // coordinates and its way of being drawn.
    if (position.x == 0.0f && position.y == 0.0f)
        return;
    object->SetPosition(position);
    object->SetDrawnByOwner(false);
}

boost::shared_ptr<ActiveObject> TakeUseGamesBase::MakeActiveObject(const std::string& parentPath,
                                                                   const std::string& name, float x, float y,
                                                                   const std::string& hintText,
                                                                   boost::function<void(ActiveObject&)> onClick)
{
    if (mCurrentSubGame == nullptr)
        return boost::shared_ptr<ActiveObject>();
    boost::shared_ptr<ActiveObject> object =
        ActiveObject::Create(name.c_str(), parentPath.c_str(), mCurrentSubGame->scene);
    object->SetOwner(this);
    // Only a starting position: AlignObjectToClip at the end overrides it when the object's clip
    // has a place of its own. Entering both the list and the container makes the object known to
    // the item walk and to hiding.
    object->SetPosition(x, y);
    object->SetClickHandler(std::move(onClick));
    object->SetHintText(hintText);
    mCurrentSubGame->objects.push_back(object);
    mCurrentSubGame->container->AddObject(object);
    AlignObjectToClip(object);
    return object;
}

boost::shared_ptr<ActiveObject> TakeUseGamesBase::MakeActiveObject(const std::string& parentPath,
                                                                   const std::string& name, float x, float y,
                                                                   int width, int height, const std::string& hintText,
                                                                   boost::function<void(ActiveObject&)> onClick)
{
    boost::shared_ptr<ActiveObject> object = MakeActiveObject(parentPath, name, x, y, hintText, std::move(onClick));
    // The size is set after creation, and a null result from the shorter form is passed on
    // unchanged.
    if (object)
        object->SetSize(width, height, false);
    return object;
}

boost::shared_ptr<ActiveObject> TakeUseGamesBase::CreateActiveObject(const std::string& parentPath,
                                                                     const std::string& name,
                                                                     const std::string& descVar)
{
    if (mCurrentSubGame == nullptr || mScene == nullptr)
        return boost::shared_ptr<ActiveObject>();
    // The defaults handed to the reader along with the variable's name: a 32 by 32 object with the
    // common click sound.
    sActiveObjectDesc defaults;
    defaults.mWidth = 32;
    defaults.mHeight = 32;
    defaults.mHintTime = -1;
    defaults.mClickSound = kDefaultClickSound;
    sActiveObjectDesc desc;
    mScene->ReadActiveObjectDesc(descVar, desc, defaults);
    // Starts at 0, 0 with an empty click handler. The clip supplies the position if it has one,
    // and the caller sets a handler if it needs one.
    boost::shared_ptr<ActiveObject> object = MakeActiveObject(parentPath, name, 0.0f, 0.0f, desc.mWidth,
                                                              desc.mHeight, desc.mHint,
                                                              boost::function<void(ActiveObject&)>());
    if (!object)
        return object;
    object->SetTooltipText(desc.mContext);
    object->SetHintTime(desc.mHintTime);
    object->SetGlimmering(desc.mGlimmering);
    object->SetClickSound(desc.mClickSound);
    if (Image* image = FindResourceImage(desc.mHitImage))
        object->SetHitImage(image, false);
    Image* over = FindResourceImage(desc.mOverImage);
    Image* on = FindResourceImage(desc.mOnImage);
    // The hit image stays the normal image.
    if (over != nullptr && on != nullptr && object->GetButton())
        object->GetButton()->SetImages(object->GetButton()->mNormalImage, over, on);
    return object;
}

// --- hint pointers ------------------------------------------------------------------------

boost::shared_ptr<ClipBase> TakeUseGamesBase::SpawnHintParticle(const std::string& particleId, float x, float y)
{
    if (mCurrentSubGame == nullptr || !mCurrentSubGame->scene)
        return boost::shared_ptr<ClipBase>();
    const ClipPtr root = mCurrentSubGame->scene->GetClip("_root");
    if (!root)
        return boost::shared_ptr<ClipBase>();
    const std::shared_ptr<noxParticleSystem> system = CreateParticleSystem(particleId, x, y);
    const ClipPtr clip = root->CreateChild(boost::make_shared<TParticleControler>(system, false), "");
    if (!clip)
        return clip;
    clip->SetPosition(x, y);
    // A missing system counts as a lifetime of 0, so its empty clip is removed too; an effect of
    // 2.5 seconds has its removal scheduled with 2.5. The command holds weak links, so it does not
    // keep the scene's clips alive.
    const float lifetime = system ? system->GetTotalTime() : 0.0f;
    // A negative total time is an endless effect: its clip stays.
    if (lifetime >= 0.0f)
        AddCommand(boost::bind(&TakeUseGamesBase::mRemoveHintParticle, boost::weak_ptr<ClipBase>(root),
                               boost::weak_ptr<ClipBase>(clip)),
                   0.0f, lifetime);
    return clip;
}

void TakeUseGamesBase::mRemoveHintParticle(boost::weak_ptr<ClipBase> parent, boost::weak_ptr<ClipBase> child)
{
    // Either clip may have gone with its scene before the command runs; there is then nothing left
    // to remove.
    const ClipPtr p = parent.lock();
    const ClipPtr c = child.lock();
    if (p && c)
        p->RemoveChild(c);
}

void TakeUseGamesBase::ShowHintPointer(const std::string& particleId, float x, float y)
{
    if (mCurrentSubGame == nullptr)
        return;
    if (const std::shared_ptr<IZoomManager> zoom = System::GetZoomManager())
        zoom->AnimatePanTo(x, y, 0.5f);
    // Starts 10 to the left of the target, which is the radius of the first arc below.
    const ClipPtr clip = SpawnHintParticle(particleId, x - 10.0f, y);
    if (!clip)
        return;
    struct Arc {
        float radius, angle, sweep, speed;
    };
    // Half circles whose start angles alternate between 0 and 180, so each goes on from the side
    // where the last one ended while the radius grows from 10 to 60. The speed is four times the
    // radius throughout: half a circle of radius r is about 3.14 * r long and takes about 0.79
    // seconds, so the eight arcs last about 6.3 seconds.
    static const Arc kArcs[] = {
        {10, 0, 180, 40},  {20, 180, 180, 80},  {30, 0, 180, 120}, {40, 180, 180, 160},
        {50, 0, 180, 200}, {50, 180, 180, 200}, {60, 0, 180, 240}, {60, 180, 180, 240},
    };
    const boost::shared_ptr<PathWalker> walker = boost::make_shared<PathWalker>(clip);
    for (const Arc& arc : kArcs)
        walker->AddCirclePath(CirclePath(arc.radius, arc.angle, arc.sweep, arc.speed));
    PathWalker::Start(walker, GetCommandManager(), 0.0f);
}

std::shared_ptr<noxParticleSystem> TakeUseGamesBase::ShowCirclingHint(const std::string& particleId, float x, float y,
                                                                      float radius, float speed, float turns,
                                                                      bool rotate, bool drawAbsolute)
{
    const ClipPtr clip = SpawnHintParticle(particleId, x - radius, y);
    if (!clip)
        return std::shared_ptr<noxParticleSystem>();
    clip->SetDrawAbsolute(drawAbsolute);
    const boost::shared_ptr<PathWalker> walker = boost::make_shared<PathWalker>(clip);
    // Turns become degrees of sweep, so 6 turns are 2160 degrees around the point, starting one
    // radius to its left.
    walker->AddCirclePath(CirclePath(radius, 0.0f, turns * 360.0f, speed));
    PathWalker::Start(walker, GetCommandManager(), 0.0f);
    // The radius is a divisor in the next step, so a radius of 0 gets no rotation.
    if (rotate && radius != 0.0f) {
        // Speed divided by radius is the angular speed in radians, turned into degrees so that the
        // clip spins once per lap. A speed of 200 at a radius of 35 gives about 5.71 radians, or
        // -327 degrees, per second.
        const float degreesPerSecond = -(speed / radius) * 180.0f / static_cast<float>(M_PI);
        const auto controller = boost::make_shared<cRotationControler>(degreesPerSecond, clip->GetTransformPtr());
        // The bound shared pointer keeps the controller alive while the command exists, and the
        // walker's total time ends the spin together with the circling.
        GetCommandManager().AddUpdateCommand(boost::bind(&cRotationControler::mUpdate, controller,
                                                         boost::placeholders::_1),
                                             walker->GetTotalTime(), 0.0f);
    }
    const boost::shared_ptr<TParticleControler> content = GetClipContentAs<TParticleControler>(clip);
    return content ? content->GetParticleSystem() : std::shared_ptr<noxParticleSystem>();
}

void TakeUseGamesBase::ShowCommonHintPointer(float x, float y)
{
    ShowHintPointer(kCommonHintParticle, x, y);
}

void TakeUseGamesBase::ShowMinigameHint(float x, float y)
{
    ShowCirclingHint(kMinigameHintParticle, x, y, 35.0f, 200.0f, 6.0f, false, false);
}

void TakeUseGamesBase::ShowHintOnMinigame(const BrioVector2& first, const BrioVector2& next)
{
    // Circles the first point without moving the view; the pointer shown next pans the zoom to the
    // second point, so that is where the view ends up.
    ShowCirclingHint(kMinigameHintParticle, first.x, first.y, 35.0f, 200.0f, 6.0f, false, false);
    ShowHintPointer(kMinigameHintParticle, next.x, next.y);
}

} // namespace Brio
