#pragma once

// Timed commands and the list that runs them.
//
// A command waits out its delay, then on every tick calls its update callback with the part of
// the step that falls inside its time and its action callback, and once its time is used up
// calls its finish callbacks; the manager then drops it. The steps handed to the update
// callback add up exactly to the command's time.
//
// Every callback a command holds is saved by the registered name of the function it binds, so
// a command still running when the game is saved resumes after a load. A command whose
// persistent flag is clear, or that is no longer alive, saves nothing but a clear persistent
// flag and loads as a finished command.

#include <cstdint>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/serialization/access.hpp>
#include <boost/serialization/export.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class TCommand {
public:
    using ActionCallback = boost::function<void()>;
    using UpdateCallback = boost::function<void(float)>;

    // No time, no delay, alive, persistent, no callbacks: the state a load starts from.
    TCommand() = default;
    TCommand(ActionCallback action, float time, float delay, bool persistent);
    TCommand(UpdateCallback update, float time, float delay, bool persistent);
    virtual ~TCommand() = default;

    virtual void Update(float dt);
    // The time and the delay are used up, or the command is not alive.
    virtual bool IsFinished() const;

    void AddFinishCallback(ActionCallback callback);
    // For an owner that goes before its command: the callbacks bound to it are dropped.
    void ClearFinishCallbacks() { mFinishCallbacks.clear(); }
    // Time 0 and no action or update callbacks: the finish callbacks run at the first update
    // after the delay.
    void FinishNow();
    // From now on the current update callback receives each step multiplied by k. The
    // wrapper is not registered, so the update callback of such a command is saved as absent.
    void SetUpdateScale(float k);

    const ActionCallback& GetAction() const { return mAction; }
    std::string GetName() const { return mName; }
    void SetName(const std::string& name) { mName = name; }
    // A command that is not alive gets no more updates and is dropped, without its finish
    // callbacks, at the end of the next tick.
    bool IsAlive() const { return mAlive; }
    void SetAlive(bool alive) { mAlive = alive; }
    bool IsPersistent() const { return mPersistent; }
    void SetPersistent(bool persistent) { mPersistent = persistent; }
    float GetTimeLeft() const { return mTime; }
    float GetDelay() const { return mDelay; }

    template <class Archive>
    void save(Archive& ar, const unsigned int version) const;
    template <class Archive>
    void load(Archive& ar, const unsigned int version);
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    static void ScaledUpdate(const UpdateCallback& update, float k, float dt);
    void RunFinishCallbacks();

    ActionCallback mAction;
    UpdateCallback mUpdate;
    float mTime = 0.0f;
    // Empty entries (callbacks a load could not rebuild) stay in place and are skipped: a load
    // rebuilds each entry in its own slot and records those slots for the fix-ups after it.
    std::vector<ActionCallback> mFinishCallbacks;
    std::string mName;
    float mDelay = 0.0f;
    bool mAlive = true;
    bool mPersistent = true;
};

// Runs for run periods separated by pauses; only running time counts towards its time.
class TCommandWithStops : public TCommand {
public:
    TCommandWithStops() = default;
    TCommandWithStops(UpdateCallback update, float time, float delay, float runPeriod,
                      float stopPeriod, bool persistent);

    void Update(float dt) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    float mRunPeriod = 0.0f;
    float mRunLeft = 0.0f;
    float mStopPeriod = 0.0f;
    float mStopLeft = 0.0f;
};

// Lets a number of updates pass, then runs once after its delay.
class TCommandUpdateCounter : public TCommand {
public:
    TCommandUpdateCounter() = default;
    TCommandUpdateCounter(ActionCallback action, std::int32_t counter, float delay, bool persistent);

    void Update(float dt) override;
    bool IsFinished() const override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    std::int32_t mCounter = 0; // updates still to skip; -1 once started
};

// The timed commands of one owner, advanced once per update. Callbacks may add, remove and
// clear commands during a tick: new commands wait for the next tick, removals and clears
// take effect at its end.
class TCommandManager {
public:
    using CommandPtr = boost::shared_ptr<TCommand>;

    TCommandManager() = default;
    ~TCommandManager();
    TCommandManager(const TCommandManager&) = delete;
    TCommandManager& operator=(const TCommandManager&) = delete;

    // Appends the command; returns it.
    CommandPtr Add(CommandPtr command);
    // With time 0: a delayed call that runs the action once.
    CommandPtr AddCommand(TCommand::ActionCallback action, float time, float delay);
    CommandPtr AddNamedCommand(TCommand::ActionCallback action, const std::string& name, float time,
                               float delay);
    CommandPtr AddUpdateCommand(TCommand::UpdateCallback update, float time, float delay);
    // The periods come before the time and the delay.
    CommandPtr AddCommandWithStops(TCommand::UpdateCallback update, float runPeriod, float stopPeriod,
                                   float time, float delay);
    CommandPtr AddUpdateCounter(TCommand::ActionCallback action, std::int32_t counter, float delay);
    CommandPtr AddUpdateCounter(TCommand::ActionCallback action, std::int32_t counter);

    // Queued: the command is erased at the end of the next tick.
    void RemoveCommand(const CommandPtr& command);
    void RemoveCommandsNamed(const std::string& name);
    // During a tick every command is queued for removal; otherwise all go at once, with the
    // removals queued for the next tick.
    void Clear();
    void Update(float dt);

    const std::vector<CommandPtr>& GetCommands() const { return mCommands; }

    template <class Archive>
    void save(Archive& ar, const unsigned int version) const;
    template <class Archive>
    void load(Archive& ar, const unsigned int version);
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    std::vector<CommandPtr> mCommands;
    std::vector<CommandPtr> mRemovalQueue;
    bool mInTick = false;
};

} // namespace Brio

BOOST_CLASS_EXPORT_KEY2(Brio::TCommand, "TCommand")
BOOST_CLASS_EXPORT_KEY2(Brio::TCommandWithStops, "TCommandWithStops")
BOOST_CLASS_EXPORT_KEY2(Brio::TCommandUpdateCounter, "TCommandUpdateCounter")
