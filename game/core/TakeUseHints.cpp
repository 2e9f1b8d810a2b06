// The hint rules at work on their take-and-use screen: its action flags, the pointers that show
// where an action is done, and the rule's saved link to the screen.
#include "game/hints/HintRules.h"

#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/scene/BaseObject.h"
#include "framework/scene/Scene.h"
#include "game/core/SceneControlHelper.h"
#include "game/core/TakeUseHost.h"
#include "game/items/Item.h"

#include <algorithm>
#include <unordered_map>

#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/weak_ptr.hpp>

namespace Brio {

namespace {

const char* const kPickParticle = "PARTICLE_COMMON_HINT_PICK";
const char* const kCommonParticle = "PARTICLE_COMMON_HINT";
const char* const kInventoryParticle = "PARTICLE_COMMON_HINT_ON_INVENTORY";

BaseObject* FindObject(const std::string& name)
{
    return BaseObject::FindByName(name).Get();
}

// The first object so named that belongs to the scene, in object-table order: sub-views may
// share a passage's name.
BaseObject* FindObjectIn(const std::string& name, const Scene* scene)
{
    for (BaseObjectHandle handle = BaseObject::FindByName(name); handle.IsValid();
         handle = BaseObject::FindNextByName(handle.GetId(), name)) {
        BaseObject* object = handle.Get();
        if (object->GetScene().lock().get() == scene)
            return object;
    }
    return nullptr;
}

// The first active, visible item named so that the test accepts, in object-table order.
template <class Test>
BaseObject* FindItem(const std::string& name, const Test& accept)
{
    for (BaseObjectHandle handle = BaseObject::FindByName(name); handle.IsValid();
         handle = BaseObject::FindNextByName(handle.GetId(), name)) {
        BaseObject* object = handle.Get();
        if (!object->IsActive() || !object->IsVisible())
            continue;
        if (Item* item = dynamic_cast<Item*>(object); item && accept(*item))
            return object;
    }
    return nullptr;
}

} // namespace

bool cHintBase::IsConditionMet() const
{
    if (!mCondition)
        return true;
    const boost::shared_ptr<TakeUseHost> owner = mOwner.lock();
    if (!owner)
        return false;
    return mCondition->Evaluate(owner->GetActionFlags());
}

void cHintBase::SetDone(bool done)
{
    mDone = done;
    const boost::shared_ptr<TakeUseHost> owner = mOwner.lock();
    // A rule that reopens leaves set a flag another done rule of its action holds.
    if (owner && IsActionFlagIndex(mIndex))
        owner->GetActionFlags()[static_cast<std::size_t>(mIndex)] = done || owner->IsAnyRuleDone(mIndex) ? 1 : 0;
}

bool cHintBase::IsInCurrentSubGame() const
{
    const boost::shared_ptr<TakeUseHost> owner = mOwner.lock();
    return owner && mSubGame.lock().get() == owner->GetScene();
}

void cHintBase::save(boost::archive::binary_oarchive& ar, const unsigned int /*version*/) const
{
    ar << mIndex << mCount << mSubGame << mCondition << mOwner << mDone << mKind;
}

namespace {

// Evaluate walks a condition as a tree: a saved one that contains itself would recurse
// forever (and never be freed), and one whose shared parts repeat beyond this many terms
// would take as long.
constexpr std::size_t kMaxConditionTerms = 4096;

// The terms of each condition an archive has counted, shared by every rule it loads; a
// condition still being counted holds kCounting. Nothing a load has made is freed before its
// archive, so no address is reused while it is counted here.
struct CountedTerms {
    static constexpr std::size_t kCounting = static_cast<std::size_t>(-1);
    std::unordered_map<const HintCondition*, std::size_t> terms;
};

// The terms Evaluate meets (a shared part each time it is met), at most kMaxConditionTerms + 1.
// A part that leads back to a condition containing it is cut, and counts as too many.
std::size_t CountTerms(HintConditionPtr& condition, CountedTerms& counted)
{
    constexpr std::size_t kTooMany = kMaxConditionTerms + 1;
    if (!condition)
        return 0;
    const auto [known, fresh] = counted.terms.emplace(condition.get(), CountedTerms::kCounting);
    if (!fresh) {
        if (known->second != CountedTerms::kCounting)
            return known->second;
        condition.reset();
        return kTooMany;
    }
    std::size_t terms = 1;
    for (HintConditionPtr* part : condition->Parts())
        terms = std::min(terms + CountTerms(*part, counted), kTooMany);
    // The parts may have added entries: the iterator is stale.
    counted.terms[condition.get()] = terms;
    return terms;
}

} // namespace

void cHintBase::load(BoundedIArchive& ar, const unsigned int /*version*/)
{
    ar >> mIndex >> mCount >> mSubGame >> mCondition;
    if (CountTerms(mCondition, ar.ReaderState<CountedTerms>()) > kMaxConditionTerms)
        ar.Refuse("a hint condition that contains itself or has more than "
                  + std::to_string(kMaxConditionTerms) + " terms");
    LoadStoredWPtr<TakeUseHost>(ar, mOwner);
    ar >> mDone >> mKind;
}

bool cPickHint::Show()
{
    if (!IsOpen() || !IsInCurrentSubGame())
        return false;
    const boost::shared_ptr<TakeUseHost> owner = GetOwner();
    ItemContainer* inventory = owner->GetInventoryContainer();
    BaseObject* found = FindItem(mItemName, [inventory](const Item& item) {
        return item.GetContainer().get() != inventory && item.IsPickable();
    });
    if (!found)
        return false;
    const BrioVector2 at = GetWorldPosition(*found);
    owner->ShowHintPointer(kPickParticle, at.x, at.y);
    return true;
}

bool cClickHint::Show()
{
    if (!IsOpen() || !IsInCurrentSubGame())
        return false;
    BaseObject* object = FindObject(mObjectName);
    if (!object || !object->IsActive())
        return false;
    const BrioVector2 at = GetWorldPosition(*object);
    GetOwner()->ShowHintPointer(kCommonParticle, at.x, at.y);
    return true;
}

bool cUseHint::Show()
{
    if (!IsOpen() || !IsInCurrentSubGame())
        return false;
    const boost::shared_ptr<TakeUseHost> owner = GetOwner();
    ItemContainer* inventory = owner->GetInventoryContainer();
    BaseObject* item = FindItem(mItemName, [inventory](const Item& candidate) {
        const ItemContainer* container = candidate.GetContainer().get();
        return container == nullptr || container == inventory;
    });
    if (!item)
        return false;
    BaseObject* target = FindObject(mTargetName);
    if (!target || !target->IsActive())
        return false;
    const BrioVector2 from = GetWorldPosition(*item);
    owner->ShowCirclingHint(kInventoryParticle, from.x, from.y, 35.0f, 100.0f, 3.0f, false, true);
    const BrioVector2 to = GetWorldPosition(*target);
    owner->ShowHintPointer(kCommonParticle, to.x, to.y);
    return true;
}

bool cLocationHint::Show()
{
    if (!IsOpen())
        return false;
    const boost::shared_ptr<TakeUseHost> owner = GetOwner();
    if (!owner)
        return false;
    const boost::shared_ptr<Scene> subGame = mSubGame.lock();
    if (subGame && subGame.get() != owner->GetScene())
        return false;
    const boost::shared_ptr<Scene> target = mTarget.lock();
    bool waiting = false;
    for (int i = 0; i < owner->GetHintCount() && !waiting; ++i) {
        const HintPtr other = owner->GetHint(i);
        waiting = other && other->GetKind() != kLocation && other->IsConditionMet() && !other->IsDone() &&
                  (!target || other->GetSubGameScene() == target.get());
    }
    if (!waiting)
        return false;
    // The passage of the sub-view the rule applies in, which is the current one.
    if (BaseObject* passage = FindObjectIn(mPassageName, owner->GetScene())) {
        const BrioVector2 at = GetWorldPosition(*passage);
        owner->ShowHintPointer(kCommonParticle, at.x, at.y);
    }
    return true;
}

const IPatternOwner* PatternHint::PatternOwner() const
{
    return dynamic_cast<const IPatternOwner*>(mOwner.lock().get());
}

bool PatternHint::Show()
{
    if (!IsOpen() || !IsInCurrentSubGame())
        return false;
    const IPatternOwner* owner = PatternOwner();
    if (!owner)
        return false;
    const int state = owner->GetPatternState();
    for (int i = 0; i < 3; ++i) {
        const int mask = 1 << (2 - i);
        if ((state & mask) != (mTarget & mask)) {
            float x = 0.0f;
            float y = 0.0f;
            owner->GetPatternPosition(i, x, y);
            GetOwner()->ShowHintPointer(kCommonParticle, x, y);
            break;
        }
    }
    return true;
}

} // namespace Brio
