/*
 * Keeps a screen's hint rules with the action flags their conditions read, and builds and tears
 * down its sub-view records. Rules enter through the Add functions, which hand each one a link to
 * the screen. Player actions and requests for a hint both walk the list from the front and stop at
 * the first rule that accepts. A rule whose done state changes writes its flag back into the array
 * here, and a load recomputes the flags from the rules it has read.
 */
#include "game/core/TakeUseHost.h"

#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/scene/BaseObject.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/Scene.h"
#include "game/items/ItemSlot.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>

#include <algorithm>

namespace Brio {

TakeUseHost::sSubGame::sSubGame()
{
    Reset();
}

namespace {

// The container's objects go while the scene that holds it still has their clips, so that each
// leaves its clip; the scene's clear would otherwise drop them from a scene without clips.
void EmptyContainer(const boost::shared_ptr<ObjectsContainer>& container)
{
    if (!container)
        return;
    // The container is empty before the first of them goes.
    std::vector<boost::shared_ptr<BaseObject>> contained;
    container->TakeObjects(contained);
}

} // namespace

TakeUseHost::sSubGame::~sSubGame()
{
    // Both lists may share objects with the container. Their references go first, so that emptying
    // the container can destroy the objects while the scene still has its clips.
    objects.clear();
    itemSlots.clear();
    EmptyContainer(container);
    container.reset();
    if (scene)
        scene->Clear();
    scene.reset();
}

void TakeUseHost::sSubGame::Reset()
{
    startHintShown = false;
    MajorHintHighlight = false;
    propertiesRead = false;
    mbMajorHintAutoShow = true;
    mbNoWalkSnd = false;
    objects.clear();
    itemSlots.clear();
    // On the call from the constructor both container and scene are still null, hence the null
    // tests here and below.
    EmptyContainer(container);
    container = boost::make_shared<ObjectsContainer>();
    if (scene)
        scene->Clear();
    scene = Scene::Create();
}

TakeUseHost::TakeUseHost(IGameApp* app) : GamesBase(app), mSelfLink(this, [](TakeUseHost*) {}) {}

TakeUseHost::~TakeUseHost()
{
    // mHints is declared after mSelfLink and would be destroyed before it. Dropping the link here
    // makes the rules' weak links to the screen expire before the rules themselves go.
    mSelfLink.reset();
}

void TakeUseHost::ClearScene()
{
    ClearHints();
    GamesBase::ClearScene();
}

namespace {

// A null sub-view gives an empty scene. cLocationHint::Show takes that as any sub-view, while the
// Show of the other rules compares it with the current scene.
boost::shared_ptr<Scene> SceneOf(const TakeUseHost::sSubGame* subGame)
{
    return subGame ? subGame->scene : boost::shared_ptr<Scene>();
}

} // namespace

// One action goes to one rule at most. If two rules want the same item, the later one is offered
// the pick only when the earlier one declines it.
template <class Offer>
void TakeUseHost::Notify(const Offer& offer)
{
    // A rule may add rules while it accepts: the size is read on every turn.
    for (std::size_t i = 0; i < mHints.size(); ++i) {
        // A copy, because a rule added during the offer may reallocate the list, and clearing the
        // list would otherwise destroy the rule in the middle of its own call.
        const HintPtr hint = mHints[i];
        if (hint && offer(*hint))
            return;
    }
}

void TakeUseHost::NotifyPick(const BaseObject& item)
{
    // The name is a reference into the item, so the caller must keep the item alive until the
    // rules have answered.
    const std::string& name = item.GetName();
    Notify([&name](cHintBase& hint) { return hint.OnPick(name); });
}

void TakeUseHost::NotifyClick(const BaseObject& object)
{
    const std::string& name = object.GetName();
    Notify([&name](cHintBase& hint) { return hint.OnClick(name); });
}

void TakeUseHost::NotifyUse(const std::string& itemName, const BaseObject& target)
{
    const std::string& targetName = target.GetName();
    Notify([&](cHintBase& hint) { return hint.OnUse(itemName, targetName); });
}

bool TakeUseHost::ShowHint()
{
    HintPtr shown;
    for (std::size_t i = 0; i < mHints.size() && !shown; ++i) {
        // Show tests and draws in one call, so the walk has to stop at the first true or several
        // hints would appear together.
        if (mHints[i] && mHints[i]->Show())
            shown = mHints[i];
    }
    if (!shown)
        return false;
    if (shown->GetKind() == cHintBase::kLocation) {
        if (mHud)
            mHud->ShowLocationHint();
        // False although cLocationHint::Show may already have put a pointer on the passage.
        return false;
    }
    return true;
}

boost::shared_ptr<cPickHint> TakeUseHost::AddPickHint(int index, const sSubGame* subGame, const std::string& itemName,
                                                      int count, HintConditionPtr condition)
{
    auto hint = boost::make_shared<cPickHint>(mSelfLink, index, count, SceneOf(subGame), itemName);
    AddHint(hint, std::move(condition));
    return hint;
}

boost::shared_ptr<cClickHint> TakeUseHost::AddClickHint(int index, const sSubGame* subGame,
                                                        const std::string& objectName, int count,
                                                        HintConditionPtr condition)
{
    auto hint = boost::make_shared<cClickHint>(mSelfLink, index, count, SceneOf(subGame), objectName);
    AddHint(hint, std::move(condition));
    return hint;
}

boost::shared_ptr<cUseHint> TakeUseHost::AddUseHint(int index, const sSubGame* subGame, const std::string& itemName,
                                                    const std::string& targetName, int count,
                                                    HintConditionPtr condition)
{
    auto hint =
        boost::make_shared<cUseHint>(mSelfLink, index, count, SceneOf(subGame), itemName, targetName);
    AddHint(hint, std::move(condition));
    return hint;
}

boost::shared_ptr<cLocationHint> TakeUseHost::AddLocationHint(const sSubGame* subGame, const std::string& passageName,
                                                              const sSubGame* target, HintConditionPtr condition)
{
    // With a null target, any open rule of another kind whose condition is met lets this one show,
    // whichever sub-view it belongs to.
    auto hint = boost::make_shared<cLocationHint>(mSelfLink, SceneOf(subGame), passageName, SceneOf(target));
    AddHint(hint, std::move(condition));
    return hint;
}

void TakeUseHost::AddHint(const HintPtr& hint, HintConditionPtr condition)
{
    if (!hint)
        return;
    // The condition is in place before the rule enters the list, so no walk meets the rule without
    // it.
    hint->SetCondition(std::move(condition));
    mHints.push_back(hint);
}

HintPtr TakeUseHost::GetHint(int i) const
{
    // With three rules, 0 to 2 are valid and 3 or -1 gives an empty pointer. A valid place may
    // hold an empty pointer too, so callers test the result either way.
    if (i < 0 || i >= GetHintCount())
        return HintPtr();
    return mHints[static_cast<std::size_t>(i)];
}

void TakeUseHost::ClearHints()
{
    mHints.clear();
    mActionFlags.fill(0);
}

void TakeUseHost::SaveHints(boost::archive::binary_oarchive& ar) const
{
    ar << mHints;
}

void TakeUseHost::LoadHints(BoundedIArchive& ar)
{
    // Read into a local list: if the archive throws midway, the present rules and flags stay as
    // they were.
    std::vector<HintPtr> hints;
    ar >> hints;
    mHints = std::move(hints);
    RebuildActionFlags();
}

void TakeUseHost::RebuildActionFlags()
{
    mActionFlags.fill(0);
    for (const HintPtr& hint : mHints) {
        // An empty entry gets -1, and the index test must refuse it before the rule is
        // dereferenced.
        const int index = hint ? hint->GetIndex() : -1;
        if (IsActionFlagIndex(index) && hint->IsDone())
            mActionFlags[static_cast<std::size_t>(index)] = 1;
    }
}

bool TakeUseHost::IsAnyRuleDone(int index) const
{
    // SetDone stores the rule's own state before it asks. If two rules share index 7 and one
    // reopens, the other still being done keeps flag 7 at 1.
    return std::any_of(mHints.begin(), mHints.end(),
                       [index](const HintPtr& hint) { return hint && hint->GetIndex() == index && hint->IsDone(); });
}

} // namespace Brio
