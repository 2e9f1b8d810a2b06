/*
 * Counts time down and calls callbacks on the way. A TCommandManager tick updates the listed
 * commands that are alive, sweeps out the finished ones and then applies the queued removals. The
 * two derived commands decide when the base update is reached and with how much of the step; the
 * base does the counting and calling. Callbacks may reach back into their command or the manager,
 * so the code runs them from copies and queues removals. Saving and loading use one fixed field
 * order.
 */
#include "framework/scene/Command.h"

#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/StoredPtr.h"

#include <algorithm>
#include <utility>

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TCommand)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TCommandWithStops)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TCommandUpdateCounter)

namespace Brio {

namespace {

// Drops the fix-up records a load made when the load fails: the fields they name belong to
// objects the failed load throws away.
class FixupRollback {
public:
    // The mark is the record count at construction, so the guard must exist before the first
    // callback is loaded. Guards nest: a command that loaded well keeps its records, yet the
    // manager's outer guard still cuts them if a later command throws.
    FixupRollback() : mCount(StoredPtrFixups().size()) {}
    ~FixupRollback()
    {
        if (!mKept)
            TruncateStoredPtrs(mCount);
    }
    FixupRollback(const FixupRollback&) = delete;
    FixupRollback& operator=(const FixupRollback&) = delete;

    void Keep() { mKept = true; }

private:
    std::size_t mCount;
    bool mKept = false;
};

} // namespace

// --- TCommand ------------------------------------------------------------------------------

TCommand::TCommand(ActionCallback action, float time, float delay, bool persistent)
    : mAction(std::move(action)), mTime(time), mDelay(delay), mPersistent(persistent)
{
}

TCommand::TCommand(UpdateCallback update, float time, float delay, bool persistent)
    : mUpdate(std::move(update)), mTime(time), mDelay(delay), mPersistent(persistent)
{
}

void TCommand::Update(float dt)
{
    if (mDelay > 0.0f) {
        mDelay -= dt;
        if (mDelay > 0.0f)
            return;
        // A delay of 0.25 and a step of 1.0 leave mDelay at -0.75 and 0.75 as running time. mDelay
        // stays negative, and TCommandWithStops reads the overshoot from it.
        dt = -mDelay;
    }
    mTime -= dt;
    // The last step is cut to the time that was left: mTime 0.5 and dt 0.75 give mTime -0.25 and a
    // step of 0.5. A command with time 0 gets a step of 0 and still makes its calls.
    const float step = mTime < 0.0f ? dt + mTime : dt;
    // Called through copies: a callback may replace or clear the command's own callbacks.
    if (!mUpdate.empty()) {
        const UpdateCallback update = mUpdate;
        update(step);
    }
    if (!mAction.empty()) {
        const ActionCallback action = mAction;
        action();
    }
    // Tested after the callbacks: one that calls FinishNow on its own command brings the finish
    // callbacks into this same update.
    if (mTime <= 0.0f)
        RunFinishCallbacks();
}

bool TCommand::IsFinished() const
{
    return (mTime <= 0.0f && mDelay <= 0.0f) || !mAlive;
}

void TCommand::RunFinishCallbacks()
{
    const std::vector<ActionCallback> callbacks = mFinishCallbacks;
    for (const ActionCallback& callback : callbacks) {
        if (!callback.empty())
            callback();
    }
}

void TCommand::AddFinishCallback(ActionCallback callback)
{
    mFinishCallbacks.push_back(std::move(callback));
}

void TCommand::FinishNow()
{
    // The delay and the finish callbacks are kept. Called between ticks on a command past its
    // delay, this makes IsFinished true at once, but the manager sweeps only after updating, so
    // the finish callbacks still run in the next tick.
    mTime = 0.0f;
    mAction.clear();
    mUpdate.clear();
}

void TCommand::ScaledUpdate(const UpdateCallback& update, float k, float dt)
{
    update(dt * k);
}

void TCommand::SetUpdateScale(float k)
{
    // The bind stores a copy of the present callback, so scales multiply: 2 and then 3 gives 6.
    // Only the step handed on is scaled; mTime still counts the unscaled one.
    mUpdate = boost::bind(&TCommand::ScaledUpdate, mUpdate, k, boost::placeholders::_1);
}

template <class Archive>
void TCommand::save(Archive& ar, const unsigned int /*version*/) const
{
    // A command that is not alive runs nothing more: its callbacks may name what is gone.
    const bool persistent = mPersistent && mAlive;
    ar << persistent;
    if (!persistent)
        return;
    SaveFunctionByName(ar, mAction);
    SaveFunctionByName(ar, mUpdate);
    ar << mTime;
    // Counts by the same test as the loop below: three entries with one empty write a count of 2
    // and two records. Otherwise the load would misread the fields that follow.
    const auto count = static_cast<std::int32_t>(
        std::count_if(mFinishCallbacks.begin(), mFinishCallbacks.end(),
                      [](const ActionCallback& callback) { return !callback.empty(); }));
    ar << count;
    for (const ActionCallback& callback : mFinishCallbacks) {
        if (!callback.empty())
            SaveFunctionByName(ar, callback);
    }
    ar << mDelay;
    ar << mAlive;
    ar << mName;
}

template <class Archive>
void TCommand::load(Archive& ar, const unsigned int /*version*/)
{
    ar >> mPersistent;
    if (!mPersistent)
        return;
    FixupRollback rollback;
    LoadFunctionByName(ar, mAction);
    LoadFunctionByName(ar, mUpdate);
    ar >> mTime;
    std::int32_t count = 0;
    // Checked before anything is sized by it: with Remaining() at 10 a count of 11 is refused, and
    // a negative count would become a huge size_t in the resize.
    ar >> count;
    // Every record takes at least its absent flag.
    if (count < 0 || static_cast<std::size_t>(count) > ar.Remaining())
        ar.Refuse("a command with " + std::to_string(count) + " finish callbacks");
    // Sized before any record is read: each callback is rebuilt in the slot it keeps, so the
    // fix-up records of its object stay valid.
    mFinishCallbacks.clear();
    mFinishCallbacks.resize(static_cast<std::size_t>(count));
    for (ActionCallback& callback : mFinishCallbacks)
        LoadFunctionByName(ar, callback);
    ar >> mDelay;
    ar >> mAlive;
    ar >> mName;
    rollback.Keep();
}

template <class Archive>
void TCommand::serialize(Archive& ar, const unsigned int version)
{
    boost::serialization::split_member(ar, *this, version);
}

// The template bodies live in this source file, so other files can link only the archive types
// instantiated here; a further archive type needs its own line.
template void TCommand::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void TCommand::serialize(BoundedIArchive&, const unsigned int);

// --- TCommandWithStops ---------------------------------------------------------------------

TCommandWithStops::TCommandWithStops(UpdateCallback update, float time, float delay, float runPeriod,
                                     float stopPeriod, bool persistent)
    : TCommand(std::move(update), time, delay, persistent),
      mRunPeriod(runPeriod),
      mRunLeft(runPeriod),
      mStopPeriod(stopPeriod),
      mStopLeft(stopPeriod)
{
}

void TCommandWithStops::Update(float dt)
{
    if (GetDelay() > 0.0f) {
        TCommand::Update(dt);
        // The part of the step beyond the delay was run.
        if (GetDelay() < 0.0f)
            mRunLeft += GetDelay();
        return;
    }
    if (mRunLeft > 0.0f) {
        mRunLeft -= dt;
        if (mRunLeft >= 0.0f) {
            TCommand::Update(dt);
        } else {
            // With 0.25 left to run, a step of 1.0 leaves mRunLeft at -0.75: the base update gets
            // 0.25 and a pause of 2.0 shrinks to 1.25.
            TCommand::Update(dt + mRunLeft);
            // The overshoot shortens the pause.
            mStopLeft += mRunLeft;
        }
        return;
    }
    mStopLeft -= dt;
    if (mStopLeft > 0.0f)
        return;
    const float overshoot = -mStopLeft;
    mRunLeft = mRunPeriod;
    mStopLeft = mStopPeriod;
    TCommand::Update(overshoot);
}

template <class Archive>
void TCommandWithStops::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & boost::serialization::base_object<TCommand>(*this);
    if (!IsPersistent())
        return;
    ar & mRunPeriod;
    ar & mRunLeft;
    ar & mStopPeriod;
    ar & mStopLeft;
}

template void TCommandWithStops::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void TCommandWithStops::serialize(BoundedIArchive&, const unsigned int);

// --- TCommandUpdateCounter -----------------------------------------------------------------

TCommandUpdateCounter::TCommandUpdateCounter(ActionCallback action, std::int32_t counter, float delay,
                                             bool persistent)
    : TCommand(std::move(action), 0.0f, delay, persistent), mCounter(counter)
{
}

// With a counter of 2 the first two updates return early and the third reaches the base. The delay
// starts to run only then, since the base update counts it down; at -1 each update goes straight
// to the base.
void TCommandUpdateCounter::Update(float dt)
{
    if (mCounter > 0) {
        --mCounter;
        return;
    }
    TCommand::Update(dt);
    mCounter = -1;
}

bool TCommandUpdateCounter::IsFinished() const
{
    // With time 0 and no delay the base test holds from the start; the counter test keeps the
    // command listed until its base update has been called.
    return TCommand::IsFinished() && mCounter < 0;
}

template <class Archive>
void TCommandUpdateCounter::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & boost::serialization::base_object<TCommand>(*this);
    if (IsPersistent())
        ar & mCounter;
}

template void TCommandUpdateCounter::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void TCommandUpdateCounter::serialize(BoundedIArchive&, const unsigned int);

// --- TCommandManager -----------------------------------------------------------------------

TCommandManager::~TCommandManager()
{
    // Commands die outside the lists: a dying callback may still reach the manager.
    std::vector<CommandPtr> commands;
    commands.swap(mCommands);
    std::vector<CommandPtr> queue;
    queue.swap(mRemovalQueue);
}

TCommandManager::CommandPtr TCommandManager::Add(CommandPtr command)
{
    mCommands.push_back(command);
    return command;
}

TCommandManager::CommandPtr TCommandManager::AddCommand(TCommand::ActionCallback action, float time,
                                                        float delay)
{
    return Add(boost::shared_ptr<TCommand>(new TCommand(std::move(action), time, delay, true)));
}

TCommandManager::CommandPtr TCommandManager::AddNamedCommand(TCommand::ActionCallback action,
                                                             const std::string& name, float time,
                                                             float delay)
{
    CommandPtr command = AddCommand(std::move(action), time, delay);
    command->SetName(name);
    return command;
}

TCommandManager::CommandPtr TCommandManager::AddUpdateCommand(TCommand::UpdateCallback update, float time,
                                                              float delay)
{
    return Add(boost::shared_ptr<TCommand>(new TCommand(std::move(update), time, delay, true)));
}

TCommandManager::CommandPtr TCommandManager::AddCommandWithStops(TCommand::UpdateCallback update,
                                                                 float runPeriod, float stopPeriod,
                                                                 float time, float delay)
{
    // The constructor takes time and delay before the periods, this method after them. All four
    // are floats, so the compiler would accept a swap.
    return Add(boost::shared_ptr<TCommand>(
        new TCommandWithStops(std::move(update), time, delay, runPeriod, stopPeriod, true)));
}

TCommandManager::CommandPtr TCommandManager::AddUpdateCounter(TCommand::ActionCallback action,
                                                              std::int32_t counter, float delay)
{
    return Add(boost::shared_ptr<TCommand>(new TCommandUpdateCounter(std::move(action), counter, delay, true)));
}

TCommandManager::CommandPtr TCommandManager::AddUpdateCounter(TCommand::ActionCallback action,
                                                              std::int32_t counter)
{
    return AddUpdateCounter(std::move(action), counter, 0.0f);
}

void TCommandManager::RemoveCommand(const CommandPtr& command)
{
    // Queueing does not touch mAlive: the command is still updated in the tick that drops it,
    // while SetAlive(false) stops its updates at once.
    mRemovalQueue.push_back(command);
}

void TCommandManager::RemoveCommandsNamed(const std::string& name)
{
    for (const CommandPtr& command : mCommands) {
        if (command && command->GetName() == name)
            mRemovalQueue.push_back(command);
    }
}

void TCommandManager::Clear()
{
    // The loop in Update is walking the list, so the entries must stay for now. Commands added
    // later in the same tick are not queued and survive.
    if (mInTick) {
        mRemovalQueue.insert(mRemovalQueue.end(), mCommands.begin(), mCommands.end());
        return;
    }
    // The removals queued for the next tick go too: their commands are gone already, and a
    // command added again after this clear stays.
    std::vector<CommandPtr> commands;
    commands.swap(mCommands);
    std::vector<CommandPtr> queued;
    queued.swap(mRemovalQueue);
}

void TCommandManager::Update(float dt)
{
    struct TickScope {
        explicit TickScope(bool& flag) : mFlag(flag) { mFlag = true; }
        ~TickScope() { mFlag = false; }
        bool& mFlag;
    };
    const std::size_t count = mCommands.size();
    {
        TickScope tick(mInTick);
        // Commands added meanwhile are appended behind count and wait for the next tick.
        for (std::size_t i = 0; i < count && i < mCommands.size(); ++i) {
            // A copy of the pointer: an Add from a callback may reallocate the vector, and the
            // command must outlive its own update.
            const CommandPtr command = mCommands[i];
            if (command && command->IsAlive())
                command->Update(dt);
        }
        // Backwards, so an erase does not shift the entries still to be checked. Starting at count
        // spares commands added in this tick: a new one with time 0 and no delay already counts as
        // finished and would go before its first update.
        for (std::size_t i = count; i-- > 0;) {
            if (i < mCommands.size() && (!mCommands[i] || mCommands[i]->IsFinished()))
                mCommands.erase(mCommands.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    std::vector<CommandPtr> queue;
    // Taken out first, so a removal requested while these commands die goes into the emptied queue
    // for the next tick and does not disturb the loop.
    queue.swap(mRemovalQueue);
    for (auto queued = queue.rbegin(); queued != queue.rend(); ++queued) {
        const auto found = std::find(mCommands.begin(), mCommands.end(), *queued);
        if (found != mCommands.end())
            mCommands.erase(found);
    }
}

template <class Archive>
void TCommandManager::save(Archive& ar, const unsigned int /*version*/) const
{
    // Boost tracks objects held by shared_ptr, so a command in both lists is stored once and loads
    // as one object. The pointer search in Update depends on that.
    ar << mCommands;
    ar << mRemovalQueue;
}

template <class Archive>
void TCommandManager::load(Archive& ar, const unsigned int /*version*/)
{
    mInTick = false;
    FixupRollback rollback;
    try {
        ar >> mCommands;
        ar >> mRemovalQueue;
    } catch (...) {
        mCommands.clear();
        mRemovalQueue.clear();
        throw;
    }
    rollback.Keep();
}

template <class Archive>
void TCommandManager::serialize(Archive& ar, const unsigned int version)
{
    boost::serialization::split_member(ar, *this, version);
    mInTick = false;
}

template void TCommandManager::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void TCommandManager::serialize(BoundedIArchive&, const unsigned int);

} // namespace Brio
