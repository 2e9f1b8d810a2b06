/*
 * Evaluates hint conditions as small trees over the action flags, counts down the rules that
 * accept a player's action, and reads and writes both through Boost archives. A rule's event
 * handler first compares names and then calls Accept, which tests the condition and the current
 * sub-view before it takes one from the count and hands the outcome to SetDone. The owner's flag
 * follows SetDone, and conditions read those flags, so finishing one rule can open another.
 * Condition trees are archived part by part through Parts, and a failed load takes the half-read
 * tree apart before the error goes on.
 */
#include "game/hints/HintRules.h"

#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/scene/Scene.h"

#include <set>
#include <vector>

#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/void_cast.hpp>
#include <boost/serialization/weak_ptr.hpp>

// Rules and conditions are held by base-class pointers, so Boost needs every concrete class
// registered to create the right one on loading. Saves carry the keys given in the header, so
// changing a key makes existing saves unreadable.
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

// --- Conditions ----------------------------------------------------------------------------

bool RequiredHint::Evaluate(const ActionFlags& flags) const
{
    // The range test must come first, because indexing the array is unchecked. Index 4096 gives
    // false here, and a HintNeg around it gives true.
    return IsActionFlagIndex(mIndex) && flags[static_cast<std::size_t>(mIndex)] != 0;
}

bool HintNeg::Evaluate(const ActionFlags& flags) const
{
    // With no inner condition the result is true.
    return !(mInner && mInner->Evaluate(flags));
}

bool And::Evaluate(const ActionFlags& flags) const
{
    // A missing side makes the whole condition false; each pointer is tested just before it is
    // used.
    return mLeft && mLeft->Evaluate(flags) && mRight && mRight->Evaluate(flags);
}

bool Or::Evaluate(const ActionFlags& flags) const
{
    // A missing side counts as false, so the other side alone decides; with both missing the
    // result is false.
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

// Calls can be nested: MakeAnd(MakeRequiredHint(3), 7) holds once flags 3 and 7 are both set. An
// empty condition gives one that never holds.
HintConditionPtr MakeAnd(HintConditionPtr condition, int index)
{
    return MakeAndConditions(std::move(condition), MakeRequiredHint(index));
}

HintConditionPtr MakeOrConditions(HintConditionPtr left, HintConditionPtr right)
{
    return boost::make_shared<Or>(std::move(left), std::move(right));
}

// Unlike MakeAnd, an empty condition here leaves the flag of the index to decide alone.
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

// Neither the condition nor the current sub-view is looked at, so SetCount(0) finishes a rule that
// could not accept an action yet.
void cHintBase::SetCount(int n)
{
    mCount = n;
    SetDone(n <= 0);
}

bool cHintBase::Accept()
{
    // A refused action costs nothing, and the test of mDone stops the count from running on below
    // zero. With a count of 2, the first action leaves 1, the second leaves 0 and finishes the
    // rule, and a third is refused.
    if (mDone || !IsConditionMet() || !IsInCurrentSubGame())
        return false;
    --mCount;
    SetDone(mCount < 1);
    return true;
}

template <class Archive>
void cHintBase::serialize(Archive& ar, const unsigned int version)
{
    // Writing goes to save and reading to load, which take different archive types.
    boost::serialization::split_member(ar, *this, version);
}

// --- The kinds -----------------------------------------------------------------------------

cPickHint::cPickHint(const boost::shared_ptr<TakeUseHost>& owner, int index, int count,
                     const boost::shared_ptr<Scene>& subGame, std::string itemName)
    : cHintBase(kPick, owner, index, count, subGame), mItemName(std::move(itemName))
{
}

bool cPickHint::OnPick(const std::string& itemName)
{
    // The name is compared first, so picking up another item never reaches the count.
    return itemName == mItemName && Accept();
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

cUseHint::cUseHint(const boost::shared_ptr<TakeUseHost>& owner, int index, int count,
                   const boost::shared_ptr<Scene>& subGame, std::string itemName, std::string targetName)
    : cHintBase(kUse, owner, index, count, subGame), mItemName(std::move(itemName)), mTargetName(std::move(targetName))
{
}

bool cUseHint::OnUse(const std::string& itemName, const std::string& targetName)
{
    // Both names must match in their own roles; using the target on the item does not count.
    return itemName == mItemName && targetName == mTargetName && Accept();
}

// The index -100 lies outside the flags, so the base stores 4095 and the location rules built here
// share that flag. The class overrides none of the action handlers, so no pick, click or use
// counts the 99999 down.
cLocationHint::cLocationHint(const boost::shared_ptr<TakeUseHost>& owner, const boost::shared_ptr<Scene>& subGame,
                             std::string passageName, const boost::shared_ptr<Scene>& target)
    : cHintBase(kLocation, owner, -100, 99999, subGame), mPassageName(std::move(passageName)), mTarget(target)
{
}

void cLocationHint::save(boost::archive::binary_oarchive& ar, const unsigned int /*version*/) const
{
    ar << boost::serialization::base_object<cHintBase>(*this);
    // The weak target is written as the shared pointer it locks to; a scene already gone is saved
    // as empty and loads as "any".
    ar << mPassageName << mTarget;
}

void cLocationHint::load(BoundedIArchive& ar, const unsigned int /*version*/)
{
    // The reading order must stay that of save, since the binary archive does not mark which field
    // comes next.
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

// The count is derived from the current state instead of being counted down, which is how a
// finished rule can open again. The result tells only whether the condition holds, not whether the
// pattern is reached, and the current sub-view plays no part.
bool PatternHint::Check()
{
    // A condition that no longer holds reopens the rule even if its pattern was reached before.
    if (!IsConditionMet()) {
        mCount = 1;
        SetDone(false);
        return false;
    }
    const IPatternOwner* owner = PatternOwner();
    // With target 5, state 5 gives count 0 and done, while state 4 gives count 1 and open. A
    // missing pattern owner counts as not reached.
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
    // Starting with the root in the set keeps a link back to it from queueing it again, so the
    // walk ends even when the parts form a ring.
    std::set<const HintCondition*> seen{&root};
    std::vector<HintCondition*> open{&root};
    while (!open.empty()) {
        HintCondition* condition = open.back();
        open.pop_back();
        for (HintConditionPtr* part : condition->Parts()) {
            if (*part && seen.insert(part->get()).second) {
                // The copy must be taken before the reset below, which may drop the last other
                // owner while the raw pointer still waits in the open list.
                below.push_back(*part);
                open.push_back(part->get());
            }
            // Links to conditions already seen are cut as well, since those are the ones that
            // close a ring.
            part->reset();
        }
    }
}

// The parts of a condition in their saved order.
template <class Archive>
void SerializeParts(Archive& ar, HintCondition& condition)
{
    try {
        // One loop serves both directions, so the order of Parts is the save format: swapping two
        // parts there would exchange them in existing saves.
        for (HintConditionPtr* part : condition.Parts())
            ar & *part;
    } catch (...) {
        // A failed save must leave the live tree untouched, so only loading archives get the
        // cleanup.
        if constexpr (Archive::is_loading::value)
            DropParts(condition);
        throw;
    }
}

} // namespace

template <class Archive>
void RequiredHint::serialize(Archive& ar, const unsigned int version)
{
    // The base part is not archived through base_object, so the link between the two classes has
    // to be registered by hand; without it, archiving through a HintCondition pointer fails.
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
    // Besides the base fields, base_object registers the cast to cHintBase, so no separate
    // registration is needed as in the conditions.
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

// The serialize templates are defined only in this source, so both archive forms must be
// instantiated here for other sources to link. A new rule or condition needs a line in this list
// as well as its export.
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
