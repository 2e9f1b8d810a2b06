#include "game/hints/HintRules.h"

#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/scene/BaseObject.h"
#include "framework/scene/Scene.h"
#include "game/core/SceneControlHelper.h"
#include "game/core/TakeUseHost.h"
#include "game/items/Item.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <vector>

#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/void_cast.hpp>
#include <boost/serialization/weak_ptr.hpp>

BOOST_CLASS_EXPORT_IMPLEMENT(Brio::cPickHint)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::cClickHint)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::cUseHint)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::cLocationHint)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::PatternHint)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::RequiredHint)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::HintNeg)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::And)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::Or)

namespace Brio {

namespace {

const char* const kPickParticle = "PARTICLE_COMMON_HINT_PICK";
const char* const kCommonParticle = "PARTICLE_COMMON_HINT";
const char* const kInventoryParticle = "PARTICLE_COMMON_HINT_ON_INVENTORY";

BaseObject* FindObject(const std::string& name)
{
    return BaseObject::FindByName(name).Get();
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

// --- Conditions ----------------------------------------------------------------------------

bool RequiredHint::Evaluate(const ActionFlags& flags) const
{
    return IsActionFlagIndex(mIndex) && flags[static_cast<std::size_t>(mIndex)] != 0;
}

bool HintNeg::Evaluate(const ActionFlags& flags) const
{
    return !(mInner && mInner->Evaluate(flags));
}

bool And::Evaluate(const ActionFlags& flags) const
{
    return mLeft && mLeft->Evaluate(flags) && mRight && mRight->Evaluate(flags);
}

bool Or::Evaluate(const ActionFlags& flags) const
{
    return (mLeft && mLeft->Evaluate(flags)) || (mRight && mRight->Evaluate(flags));
}

HintConditionPtr MakeRequiredHint(int index)
{
    return boost::make_shared<RequiredHint>(index);
}

HintConditionPtr MakeHintNeg(HintConditionPtr condition)
{
    return boost::make_shared<HintNeg>(std::move(condition));
}

HintConditionPtr MakeAndConditions(HintConditionPtr left, HintConditionPtr right)
{
    return boost::make_shared<And>(std::move(left), std::move(right));
}

HintConditionPtr MakeAnd(HintConditionPtr condition, int index)
{
    return MakeAndConditions(std::move(condition), MakeRequiredHint(index));
}

HintConditionPtr MakeOrConditions(HintConditionPtr left, HintConditionPtr right)
{
    return boost::make_shared<Or>(std::move(left), std::move(right));
}

HintConditionPtr MakeOr(HintConditionPtr condition, int index)
{
    return MakeOrConditions(std::move(condition), MakeRequiredHint(index));
}

// --- The rule base -------------------------------------------------------------------------

cHintBase::cHintBase(int kind, const boost::shared_ptr<TakeUseHost>& owner, int index, int count,
                     const boost::shared_ptr<Scene>& subGame)
    : mIndex(IsActionFlagIndex(index) ? index : kActionFlagCount - 1),
      mCount(count),
      mSubGame(subGame),
      mOwner(owner),
      mKind(kind)
{
}

void cHintBase::SetCount(int n)
{
    mCount = n;
    SetDone(n <= 0);
}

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
    if (owner && IsActionFlagIndex(mIndex))
        owner->GetActionFlags()[static_cast<std::size_t>(mIndex)] = done ? 1 : 0;
}

bool cHintBase::IsInCurrentSubGame() const
{
    const boost::shared_ptr<TakeUseHost> owner = mOwner.lock();
    return owner && mSubGame.lock().get() == owner->GetScene();
}

bool cHintBase::Accept()
{
    if (mDone || !IsConditionMet() || !IsInCurrentSubGame())
        return false;
    --mCount;
    SetDone(mCount < 1);
    return true;
}

template <class Archive>
void cHintBase::serialize(Archive& ar, const unsigned int version)
{
    boost::serialization::split_member(ar, *this, version);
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

// --- The kinds -----------------------------------------------------------------------------

cPickHint::cPickHint(const boost::shared_ptr<TakeUseHost>& owner, int index, int count,
                     const boost::shared_ptr<Scene>& subGame, std::string itemName)
    : cHintBase(kPick, owner, index, count, subGame), mItemName(std::move(itemName))
{
}

bool cPickHint::OnPick(const std::string& itemName)
{
    return itemName == mItemName && Accept();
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

cClickHint::cClickHint(const boost::shared_ptr<TakeUseHost>& owner, int index, int count,
                       const boost::shared_ptr<Scene>& subGame, std::string objectName)
    : cHintBase(kClick, owner, index, count, subGame), mObjectName(std::move(objectName))
{
}

bool cClickHint::OnClick(const std::string& objectName)
{
    return objectName == mObjectName && Accept();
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

cUseHint::cUseHint(const boost::shared_ptr<TakeUseHost>& owner, int index, int count,
                   const boost::shared_ptr<Scene>& subGame, std::string itemName, std::string targetName)
    : cHintBase(kUse, owner, index, count, subGame), mItemName(std::move(itemName)), mTargetName(std::move(targetName))
{
}

bool cUseHint::OnUse(const std::string& itemName, const std::string& targetName)
{
    return itemName == mItemName && targetName == mTargetName && Accept();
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

cLocationHint::cLocationHint(const boost::shared_ptr<TakeUseHost>& owner, const boost::shared_ptr<Scene>& subGame,
                             std::string passageName, const boost::shared_ptr<Scene>& target)
    : cHintBase(kLocation, owner, -100, 99999, subGame), mPassageName(std::move(passageName)), mTarget(target)
{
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
    if (BaseObject* passage = FindObject(mPassageName)) {
        const BrioVector2 at = GetWorldPosition(*passage);
        owner->ShowHintPointer(kCommonParticle, at.x, at.y);
    }
    return true;
}

void cLocationHint::save(boost::archive::binary_oarchive& ar, const unsigned int /*version*/) const
{
    ar << boost::serialization::base_object<cHintBase>(*this);
    ar << mPassageName << mTarget;
}

void cLocationHint::load(BoundedIArchive& ar, const unsigned int /*version*/)
{
    ar >> boost::serialization::base_object<cHintBase>(*this);
    ar >> mPassageName >> mTarget;
}

template <class Archive>
void cLocationHint::serialize(Archive& ar, const unsigned int version)
{
    boost::serialization::split_member(ar, *this, version);
}

PatternHint::PatternHint(const boost::shared_ptr<TakeUseHost>& owner, const boost::shared_ptr<Scene>& subGame,
                         int index, int targetPattern)
    : cHintBase(kPattern, owner, index, 1, subGame), mTarget(targetPattern)
{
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

bool PatternHint::Check()
{
    if (!IsConditionMet()) {
        mCount = 1;
        SetDone(false);
        return false;
    }
    const IPatternOwner* owner = PatternOwner();
    mCount = owner && owner->GetPatternState() == mTarget ? 0 : 1;
    SetDone(mCount < 1);
    return true;
}

// --- Archive forms -------------------------------------------------------------------------

namespace {

// A load that fails inside a condition may already have made parts below it name a condition
// that contains them. The archive holds each of them until it is destroyed; after that they
// would keep one another alive, so every link below the condition is cut first.
void DropParts(HintCondition& root)
{
    std::vector<HintConditionPtr> below;  // alive until every link is cut
    std::set<const HintCondition*> seen{&root};
    std::vector<HintCondition*> open{&root};
    while (!open.empty()) {
        HintCondition* condition = open.back();
        open.pop_back();
        for (HintConditionPtr* part : condition->Parts()) {
            if (*part && seen.insert(part->get()).second) {
                below.push_back(*part);
                open.push_back(part->get());
            }
            part->reset();
        }
    }
}

// The parts of a condition in their saved order.
template <class Archive>
void SerializeParts(Archive& ar, HintCondition& condition)
{
    try {
        for (HintConditionPtr* part : condition.Parts())
            ar & *part;
    } catch (...) {
        if constexpr (Archive::is_loading::value)
            DropParts(condition);
        throw;
    }
}

} // namespace

template <class Archive>
void RequiredHint::serialize(Archive& ar, const unsigned int version)
{
    boost::serialization::void_cast_register<RequiredHint, HintCondition>();
    boost::serialization::split_member(ar, *this, version);
}

void RequiredHint::save(boost::archive::binary_oarchive& ar, const unsigned int /*version*/) const
{
    ar << mIndex;
}

void RequiredHint::load(BoundedIArchive& ar, const unsigned int /*version*/)
{
    // A damaged save may hold any index: Evaluate reads the flags only inside their bounds.
    ar >> mIndex;
}

template <class Archive>
void HintNeg::serialize(Archive& ar, const unsigned int /*version*/)
{
    boost::serialization::void_cast_register<HintNeg, HintCondition>();
    SerializeParts(ar, *this);
}

template <class Archive>
void And::serialize(Archive& ar, const unsigned int /*version*/)
{
    boost::serialization::void_cast_register<And, HintCondition>();
    SerializeParts(ar, *this);
}

template <class Archive>
void Or::serialize(Archive& ar, const unsigned int /*version*/)
{
    boost::serialization::void_cast_register<Or, HintCondition>();
    SerializeParts(ar, *this);
}

template <class Archive>
void cPickHint::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & boost::serialization::base_object<cHintBase>(*this);
    ar & mItemName;
}

template <class Archive>
void cClickHint::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & boost::serialization::base_object<cHintBase>(*this);
    ar & mObjectName;
}

template <class Archive>
void cUseHint::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & boost::serialization::base_object<cHintBase>(*this);
    ar & mItemName;
    ar & mTargetName;
}

template <class Archive>
void PatternHint::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & boost::serialization::base_object<cHintBase>(*this);
    ar & mTarget;
}

#define BRIO_HINT_ARCHIVES(T)                                                          \
    template void T::serialize(boost::archive::binary_oarchive&, const unsigned int); \
    template void T::serialize(BoundedIArchive&, const unsigned int);

BRIO_HINT_ARCHIVES(cHintBase)
BRIO_HINT_ARCHIVES(cPickHint)
BRIO_HINT_ARCHIVES(cClickHint)
BRIO_HINT_ARCHIVES(cUseHint)
BRIO_HINT_ARCHIVES(cLocationHint)
BRIO_HINT_ARCHIVES(PatternHint)
BRIO_HINT_ARCHIVES(RequiredHint)
BRIO_HINT_ARCHIVES(HintNeg)
BRIO_HINT_ARCHIVES(And)
BRIO_HINT_ARCHIVES(Or)

#undef BRIO_HINT_ARCHIVES

} // namespace Brio
