#pragma once
// Hint rules: each names one action the player should take next (pick an item up, click an
// object, use an item on an object, walk to another sub-view, set a pattern), the sub-view in
// which it is done, how many times it must happen and a condition over the action flags of
// earlier rules. A rule owns one of the 4096 action flags of its screen, set when it is done.
// The screen is a TakeUseHost of game/core, known here by name only: what the rules do on it
// (its flags, the pointers that show an action, the saved link to it) is defined with it, in
// game/core/TakeUseHints.cpp.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/serialization/assume_abstract.hpp>
#include <boost/serialization/export.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace boost::archive {
class binary_oarchive;
} // namespace boost::archive

namespace Brio {

class BoundedIArchive;
class Scene;
class TakeUseHost;

constexpr int kActionFlagCount = 4096;
using ActionFlags = std::array<std::uint8_t, kActionFlagCount>;

// The index names one of the action flags.
constexpr bool IsActionFlagIndex(int index)
{
    return index >= 0 && index < kActionFlagCount;
}

class HintCondition;
using HintConditionPtr = boost::shared_ptr<HintCondition>;

// A condition over the action flags. Always owned by a shared pointer.
class HintCondition {
public:
    virtual ~HintCondition() = default;
    virtual bool Evaluate(const ActionFlags& flags) const = 0;
    // The conditions this one combines, in their saved order (a load checks the whole it read).
    virtual std::vector<HintConditionPtr*> Parts() { return {}; }

    template <class Archive>
    void serialize(Archive& /*ar*/, const unsigned int /*version*/) {}
};

// The flag of one action index is set.
class RequiredHint : public HintCondition {
public:
    RequiredHint() = default;
    explicit RequiredHint(int index) : mIndex(index) {}
    // False for an index outside the flags (a damaged save may hold one).
    bool Evaluate(const ActionFlags& flags) const override;
    int GetIndex() const { return mIndex; }

    void save(boost::archive::binary_oarchive& ar, const unsigned int version) const;
    void load(BoundedIArchive& ar, const unsigned int version);
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    int mIndex = 0;
};

class HintNeg : public HintCondition {
public:
    HintNeg() = default;
    explicit HintNeg(HintConditionPtr inner) : mInner(std::move(inner)) {}
    // An empty inner condition counts as false.
    bool Evaluate(const ActionFlags& flags) const override;
    std::vector<HintConditionPtr*> Parts() override { return {&mInner}; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    HintConditionPtr mInner;
};

// Left, and only when left holds also right.
class And : public HintCondition {
public:
    And() = default;
    And(HintConditionPtr left, HintConditionPtr right) : mLeft(std::move(left)), mRight(std::move(right)) {}
    bool Evaluate(const ActionFlags& flags) const override;
    std::vector<HintConditionPtr*> Parts() override { return {&mLeft, &mRight}; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    HintConditionPtr mLeft;
    HintConditionPtr mRight;
};

// Left, or when left fails, right.
class Or : public HintCondition {
public:
    Or() = default;
    Or(HintConditionPtr left, HintConditionPtr right) : mLeft(std::move(left)), mRight(std::move(right)) {}
    bool Evaluate(const ActionFlags& flags) const override;
    std::vector<HintConditionPtr*> Parts() override { return {&mLeft, &mRight}; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    HintConditionPtr mLeft;
    HintConditionPtr mRight;
};

HintConditionPtr MakeRequiredHint(int index);
HintConditionPtr MakeHintNeg(HintConditionPtr condition);
HintConditionPtr MakeAndConditions(HintConditionPtr left, HintConditionPtr right);
HintConditionPtr MakeAnd(HintConditionPtr condition, int index);
HintConditionPtr MakeOrConditions(HintConditionPtr left, HintConditionPtr right);
HintConditionPtr MakeOr(HintConditionPtr condition, int index);

// The base of every rule.
class cHintBase {
public:
    enum Kind { kPick = 0, kClick = 1, kUse = 2, kLocation = 3, kPattern = 4 };

    // Loading starts from index -1, count 0 and kind 4.
    cHintBase() = default;
    // An index outside 0..4095 becomes 4095. subGame is the scene of the sub-view in which
    // the rule applies (empty: none).
    cHintBase(int kind, const boost::shared_ptr<TakeUseHost>& owner, int index, int count,
              const boost::shared_ptr<Scene>& subGame);
    virtual ~cHintBase() = default;

    virtual bool OnPick(const std::string& /*itemName*/) { return false; }
    virtual bool OnClick(const std::string& /*objectName*/) { return false; }
    virtual bool OnUse(const std::string& /*itemName*/, const std::string& /*targetName*/) { return false; }
    // count = n; done when n <= 0 (a positive n reopens the rule).
    virtual void SetCount(int n);
    // Shows where the action is done; false when the rule does not apply now.
    virtual bool Show() = 0;

    bool IsConditionMet() const;
    void SetCondition(HintConditionPtr condition) { mCondition = std::move(condition); }
    // done = d, and the owner's flag follows.
    void SetDone(bool done);
    Scene* GetSubGameScene() const { return mSubGame.lock().get(); }
    // The owner lives and the rule's sub-view scene is the owner's current scene.
    bool IsInCurrentSubGame() const;

    int GetIndex() const { return mIndex; }
    int GetCount() const { return mCount; }
    bool IsDone() const { return mDone; }
    int GetKind() const { return mKind; }
    boost::shared_ptr<TakeUseHost> GetOwner() const { return mOwner.lock(); }

    void save(boost::archive::binary_oarchive& ar, const unsigned int version) const;
    void load(BoundedIArchive& ar, const unsigned int version);
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

protected:
    // Counts one accepted action down.
    bool Accept();
    // Not done and the condition met: every Show starts with it.
    bool IsOpen() const { return !mDone && IsConditionMet(); }

    int mIndex = -1;
    int mCount = 0;
    boost::weak_ptr<Scene> mSubGame;
    HintConditionPtr mCondition;
    boost::weak_ptr<TakeUseHost> mOwner;
    bool mDone = false;
    int mKind = kPattern;
};

using HintPtr = boost::shared_ptr<cHintBase>;

class cPickHint : public cHintBase {
public:
    cPickHint() = default;
    cPickHint(const boost::shared_ptr<TakeUseHost>& owner, int index, int count,
              const boost::shared_ptr<Scene>& subGame, std::string itemName);
    bool OnPick(const std::string& itemName) override;
    bool Show() override;
    const std::string& GetItemName() const { return mItemName; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    std::string mItemName;
};

class cClickHint : public cHintBase {
public:
    cClickHint() = default;
    cClickHint(const boost::shared_ptr<TakeUseHost>& owner, int index, int count,
               const boost::shared_ptr<Scene>& subGame, std::string objectName);
    bool OnClick(const std::string& objectName) override;
    bool Show() override;
    const std::string& GetObjectName() const { return mObjectName; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    std::string mObjectName;
};

class cUseHint : public cHintBase {
public:
    cUseHint() = default;
    cUseHint(const boost::shared_ptr<TakeUseHost>& owner, int index, int count,
             const boost::shared_ptr<Scene>& subGame, std::string itemName, std::string targetName);
    bool OnUse(const std::string& itemName, const std::string& targetName) override;
    bool Show() override;
    const std::string& GetItemName() const { return mItemName; }
    const std::string& GetTargetName() const { return mTargetName; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    std::string mItemName;
    std::string mTargetName;
};

// Points at the passage to where another open rule waits.
class cLocationHint : public cHintBase {
public:
    cLocationHint() = default;
    // target: the sub-view the passage leads to (empty: any).
    cLocationHint(const boost::shared_ptr<TakeUseHost>& owner, const boost::shared_ptr<Scene>& subGame,
                  std::string passageName, const boost::shared_ptr<Scene>& target);
    bool Show() override;
    const std::string& GetPassageName() const { return mPassageName; }
    // The sub-view the passage leads to; null for any.
    Scene* GetTargetScene() const { return mTarget.lock().get(); }

    void save(boost::archive::binary_oarchive& ar, const unsigned int version) const;
    void load(BoundedIArchive& ar, const unsigned int version);
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    std::string mPassageName;
    boost::weak_ptr<Scene> mTarget;
};

// The three-bit state a location with a pattern rule keeps.
class IPatternOwner {
public:
    virtual ~IPatternOwner() = default;
    virtual int GetPatternState() const = 0;
    // The screen position of bit i (0..2, i = 0 the highest bit).
    virtual void GetPatternPosition(int i, float& x, float& y) const = 0;
};

// A rule done while its location's three-bit state equals the target; it can become undone.
class PatternHint : public cHintBase {
public:
    PatternHint() = default;
    // The owner must also be an IPatternOwner for Show and Check to see its state.
    PatternHint(const boost::shared_ptr<TakeUseHost>& owner, const boost::shared_ptr<Scene>& subGame, int index,
                int targetPattern);
    bool Show() override;
    // After every change of the state: whether the condition is met.
    bool Check();

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    const IPatternOwner* PatternOwner() const;

    int mTarget = 0;
};

} // namespace Brio

BOOST_SERIALIZATION_ASSUME_ABSTRACT(Brio::HintCondition)
BOOST_SERIALIZATION_ASSUME_ABSTRACT(Brio::cHintBase)
BOOST_CLASS_EXPORT_KEY2(Brio::cPickHint, "TakeUseGamesBase::cPickHint")
BOOST_CLASS_EXPORT_KEY2(Brio::cClickHint, "TakeUseGamesBase::cClickHint")
BOOST_CLASS_EXPORT_KEY2(Brio::cUseHint, "TakeUseGamesBase::cUseHint")
BOOST_CLASS_EXPORT_KEY2(Brio::cLocationHint, "TakeUseGamesBase::cLocationHint")
BOOST_CLASS_EXPORT_KEY2(Brio::PatternHint, "PatternHint")
BOOST_CLASS_EXPORT_KEY2(Brio::RequiredHint, "RequiredHint")
BOOST_CLASS_EXPORT_KEY2(Brio::HintNeg, "HintNeg")
BOOST_CLASS_EXPORT_KEY2(Brio::And, "And")
BOOST_CLASS_EXPORT_KEY2(Brio::Or, "Or")
