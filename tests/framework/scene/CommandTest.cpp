#include "ArchiveBytes.h"

#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/scene/Command.h"

#include <gtest/gtest.h>

#include <boost/weak_ptr.hpp>

#include <cstdio>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/access.hpp>

namespace BrioTest {

// A target for saved callbacks: what it was called with.
struct CommandProbe {
    int hits = 0;
    float total = 0.0f;

    void mHit() { ++hits; }
    void mAdd(float dt) { total += dt; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & hits;
        ar & total;
    }
};

namespace {

using boost::placeholders::_1;
using Brio::TCommand;
using Brio::TCommandManager;

const Brio::nsFunctionInfo::FunctionInfoTable gProbeFunctions("CommandProbe", {
    {"mHit", &CommandProbe::mHit},
    {"mAdd", &CommandProbe::mAdd},
});

// Not registered: callbacks bound to it are saved as absent.
void Unregistered() {}

std::string Number(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v + 0.0f)); // -0 as 0
    return text;
}

// Records, tick by tick, what a command's callbacks receive: "u<step>" for an update, "a" for
// the action, "f" for the finish callbacks; ticks are separated by '|'.
class Trace {
public:
    TCommand::UpdateCallback Update() { return [this](float dt) { Add("u" + Number(dt)); }; }
    TCommand::ActionCallback Action() { return [this] { Add("a"); }; }
    TCommand::ActionCallback Finish() { return [this] { Add("f"); }; }
    void EndTick() { mText += '|'; mFirst = true; }
    const std::string& Text() const { return mText; }

private:
    void Add(const std::string& event)
    {
        if (!mFirst)
            mText += ' ';
        mText += event;
        mFirst = false;
    }

    std::string mText;
    bool mFirst = true;
};

struct TickCase {
    const char* name;
    std::function<TCommandManager::CommandPtr(TCommandManager&, Trace&)> add;
    std::vector<float> steps;
    std::string expected; // the trace
    int goneAfter;        // ticks after which the manager no longer holds the command
};

TEST(CommandTest, TickSemantics)
{
    const std::vector<TickCase> cases = {
        {"delayed call", [](TCommandManager& m, Trace& t) { return m.AddCommand(t.Action(), 0.0f, 0.5f); },
         {0.2f, 0.2f, 0.2f, 0.2f}, "||a f||", 3},
        {"last step clipped", [](TCommandManager& m, Trace& t) { return m.AddUpdateCommand(t.Update(), 1.0f, 0.0f); },
         {0.3f, 0.3f, 0.3f, 0.3f}, "u0.3|u0.3|u0.3|u0.1 f|", 4},
        {"step beyond the delay runs", [](TCommandManager& m, Trace& t) { return m.AddUpdateCommand(t.Update(), 1.0f, 0.25f); },
         {0.4f, 0.5f, 0.5f}, "u0.15|u0.5|u0.35 f|", 3},
        {"time 0 updates once with 0", [](TCommandManager& m, Trace& t) { return m.AddUpdateCommand(t.Update(), 0.0f, 0.0f); },
         {0.1f, 0.1f}, "u0 f||", 1},
        {"counter skips updates", [](TCommandManager& m, Trace& t) { return m.AddUpdateCounter(t.Action(), 2); },
         {0.1f, 0.1f, 0.1f, 0.1f}, "||a f||", 3},
        {"counter, then the delay", [](TCommandManager& m, Trace& t) { return m.AddUpdateCounter(t.Action(), 1, 0.5f); },
         {0.25f, 0.25f, 0.25f, 0.25f}, "||a f||", 3},
        {"stops: pause, exact end of pause", [](TCommandManager& m, Trace& t) {
             return m.AddCommandWithStops(t.Update(), 1.0f, 0.5f, 2.0f, 0.0f); },
         std::vector<float>(11, 0.25f),
         "u0.25|u0.25|u0.25|u0.25||u0|u0.25|u0.25|u0.25|u0.25 f||", 10},
        {"stops: delay and overshoot carried", [](TCommandManager& m, Trace& t) {
             return m.AddCommandWithStops(t.Update(), 1.0f, 0.5f, 2.0f, 0.25f); },
         std::vector<float>(6, 0.5f), "u0.25|u0.5|u0.25|u0.25|u0.5|u0.25 f|", 6},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        TCommandManager manager;
        Trace trace;
        const TCommandManager::CommandPtr command = c.add(manager, trace);
        command->AddFinishCallback(trace.Finish());
        int gone = 0;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            manager.Update(c.steps[i]);
            trace.EndTick();
            if (gone == 0 && manager.GetCommands().empty())
                gone = static_cast<int>(i) + 1;
        }
        EXPECT_EQ(trace.Text(), c.expected);
        EXPECT_EQ(gone, c.goneAfter);
    }
}

TEST(CommandTest, FinishNowAndScaledUpdates)
{
    TCommandManager manager;
    Trace trace;
    const auto delayed = manager.AddUpdateCommand(trace.Update(), 5.0f, 0.5f);
    delayed->AddFinishCallback(trace.Finish());
    delayed->FinishNow();
    manager.Update(0.25f);
    trace.EndTick();
    manager.Update(0.25f);
    trace.EndTick();
    // The finish callbacks wait for the delay; the update callback is gone.
    EXPECT_EQ(trace.Text(), "|f|");
    EXPECT_TRUE(manager.GetCommands().empty());

    float received = 0.0f;
    const auto scaled = manager.AddUpdateCommand([&](float dt) { received += dt; }, 1.0f, 0.0f);
    scaled->SetUpdateScale(3.0f);
    manager.Update(0.25f);
    EXPECT_FLOAT_EQ(received, 0.75f);
}

TEST(CommandTest, ChangesMadeDuringATick)
{
    TCommandManager manager;
    std::vector<std::string> log;
    TCommandManager::CommandPtr added;
    TCommandManager::CommandPtr late;
    manager.AddUpdateCommand([&](float) {
        log.push_back("first");
        if (!added)
            added = manager.AddUpdateCommand([&](float) { log.push_back("added"); }, 10.0f, 0.0f);
    }, 10.0f, 0.0f);
    manager.Update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    log.clear();
    manager.Update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));

    // Removal between ticks: one more update, then gone.
    manager.RemoveCommand(added);
    manager.RemoveCommand(added);
    log.clear();
    manager.Update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));
    ASSERT_EQ(manager.GetCommands().size(), 1u);

    // Clear from a callback: everything still updates this tick, then goes; a command added
    // after the clear stays.
    manager.AddUpdateCommand([&](float) {
        log.push_back("clearer");
        manager.Clear();
        late = manager.AddUpdateCommand([&](float) { log.push_back("late"); }, 10.0f, 0.0f);
    }, 10.0f, 0.0f);
    manager.AddUpdateCommand([&](float) { log.push_back("behind"); }, 10.0f, 0.0f);
    log.clear();
    manager.Update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "clearer", "behind"}));
    ASSERT_EQ(manager.GetCommands().size(), 1u);
    EXPECT_EQ(manager.GetCommands()[0], late);

    // A command no longer alive is skipped, dropped, and does not finish.
    bool finished = false;
    late->AddFinishCallback([&] { finished = true; });
    late->SetAlive(false);
    log.clear();
    manager.Update(20.0f);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(finished);
    EXPECT_TRUE(manager.GetCommands().empty());
}

TEST(CommandTest, RemoveByNameAndClearBetweenTicks)
{
    TCommandManager manager;
    int runs = 0;
    manager.AddNamedCommand([&] { ++runs; }, "blink", 10.0f, 0.0f);
    manager.AddNamedCommand([&] { ++runs; }, "blinker", 10.0f, 0.0f);
    manager.AddNamedCommand([&] { ++runs; }, "blink", 10.0f, 0.0f);
    manager.RemoveCommandsNamed("blink");
    manager.Update(0.1f);
    EXPECT_EQ(runs, 3);
    ASSERT_EQ(manager.GetCommands().size(), 1u);
    EXPECT_EQ(manager.GetCommands()[0]->GetName(), "blinker");

    // Removing a command that is not in the list does nothing.
    manager.RemoveCommand(boost::make_shared<TCommand>());
    manager.Update(0.1f);
    EXPECT_EQ(manager.GetCommands().size(), 1u);

    manager.Clear();
    EXPECT_TRUE(manager.GetCommands().empty());

    // A clear between ticks drops the removals queued meanwhile: the queue keeps no command
    // alive, and one added again after the clear stays.
    const auto again = manager.AddNamedCommand([&] { ++runs; }, "again", 10.0f, 0.0f);
    boost::weak_ptr<TCommand> dropped = manager.AddNamedCommand([&] { ++runs; }, "dropped", 10.0f, 0.0f);
    manager.RemoveCommand(again);
    manager.RemoveCommand(dropped.lock());
    manager.Clear();
    EXPECT_TRUE(dropped.expired());
    manager.Add(again);
    runs = 0;
    manager.Update(0.1f);
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(manager.GetCommands().size(), 1u);
    EXPECT_EQ(manager.GetCommands()[0], again);
}

// --- archive form ----------------------------------------------------------------------------

// Four running commands of every kind, driving one probe through registered callbacks.
void AddProbeCommands(TCommandManager& manager, const boost::shared_ptr<CommandProbe>& probe)
{
    manager.AddUpdateCommand(boost::bind(&CommandProbe::mAdd, probe, _1), 2.0f, 0.3f)
        ->AddFinishCallback(boost::bind(&CommandProbe::mHit, probe));
    manager.AddCommandWithStops(boost::bind(&CommandProbe::mAdd, probe, _1), 0.5f, 0.25f, 1.5f, 0.0f);
    manager.AddUpdateCounter(boost::bind(&CommandProbe::mHit, probe), 3, 0.2f);
    manager.AddNamedCommand(boost::bind(&CommandProbe::mHit, probe), "tick", 0.7f, 0.0f);
}

TEST(CommandTest, SavedCommandsResumeWhereTheyStopped)
{
    Brio::StoredPtrLoadScope records;
    const auto probe = boost::make_shared<CommandProbe>();
    TCommandManager manager;
    AddProbeCommands(manager, probe);
    manager.Update(0.2f);
    manager.Update(0.2f);
    // A removal queued when the game is saved happens after the load.
    manager.RemoveCommand(manager.GetCommands()[0]);

    const std::string bytes = SaveToBytes(manager, probe);
    TCommandManager loaded;
    boost::shared_ptr<CommandProbe> loadedProbe;
    LoadFromBytes(bytes, loaded, loadedProbe);
    ASSERT_EQ(loaded.GetCommands().size(), manager.GetCommands().size());
    EXPECT_EQ(loadedProbe->total, probe->total);
    EXPECT_EQ(loaded.GetCommands()[3]->GetName(), "tick");
    // In the saved order: commands due in the same tick run in it.
    for (std::size_t i = 0; i < manager.GetCommands().size(); ++i) {
        SCOPED_TRACE(i);
        const TCommand& saved = *manager.GetCommands()[i];
        const TCommand& read = *loaded.GetCommands()[i];
        EXPECT_EQ(typeid(read), typeid(saved));
        EXPECT_EQ(read.GetDelay(), saved.GetDelay());
        EXPECT_EQ(read.GetTimeLeft(), saved.GetTimeLeft());
    }

    for (int i = 0; i < 12; ++i) {
        manager.Update(0.2f);
        loaded.Update(0.2f);
    }
    EXPECT_EQ(loadedProbe->total, probe->total);
    EXPECT_EQ(loadedProbe->hits, probe->hits);
    EXPECT_TRUE(loaded.GetCommands().empty());
}

TEST(CommandTest, ACommandNotPersistentLoadsFinished)
{
    Brio::StoredPtrLoadScope records;
    const auto probe = boost::make_shared<CommandProbe>();
    TCommandManager manager;
    manager.AddUpdateCommand(boost::bind(&CommandProbe::mAdd, probe, _1), 5.0f, 0.0f)->SetPersistent(false);

    TCommandManager loaded;
    LoadFromBytes(SaveToBytes(manager), loaded);
    ASSERT_EQ(loaded.GetCommands().size(), 1u);
    EXPECT_TRUE(loaded.GetCommands()[0]->IsFinished());
    loaded.Update(0.1f);
    EXPECT_TRUE(loaded.GetCommands().empty());
}

TEST(CommandTest, LoadedFinishCallbacksKeepTheirRecordedSlots)
{
    Brio::StoredPtrLoadScope records;
    // An unregistered finish callback (saved as absent) ahead of one bound to a raw object:
    // the second one's record must still name its own slot when the load's fix-ups run.
    CommandProbe archived;
    TCommandManager manager;
    const auto command = manager.AddCommand(TCommand::ActionCallback(), 0.0f, 1.0f);
    command->AddFinishCallback(&Unregistered);
    command->AddFinishCallback(boost::bind(&CommandProbe::mHit, &archived));

    TCommandManager loaded;
    CommandProbe* loadedProbe = nullptr;
    Brio::ResetUnmatchedCallbackCount();
    LoadFromBytes(SaveToBytes(manager, &archived), loaded, loadedProbe);
    EXPECT_EQ(Brio::GetUnmatchedCallbackCount(), 1u);
    ASSERT_NE(loadedProbe, nullptr);

    CommandProbe live;
    Brio::ReplaceStoredRawPtrs(loadedProbe, &live);
    Brio::ClearStoredPtrs();
    // Saved again, only the callback that came back is written.
    TCommandManager single;
    single.AddCommand(TCommand::ActionCallback(), 0.0f, 1.0f)
        ->AddFinishCallback(boost::bind(&CommandProbe::mHit, &live));
    EXPECT_EQ(SaveToBytes(loaded, &live), SaveToBytes(single, &live));

    loaded.Update(1.0f);
    EXPECT_EQ(live.hits, 1);
    EXPECT_EQ(loadedProbe->hits, 0);
    delete loadedProbe;
}

TEST(CommandTest, AFailedLoadLeavesNoRecordsAndNoCommands)
{
    Brio::StoredPtrLoadScope records;
    const auto probe = boost::make_shared<CommandProbe>();
    TCommandManager manager;
    AddProbeCommands(manager, probe);
    const std::string bytes = SaveToBytes(manager);
    const std::size_t header = SaveToBytes().size();

    // Every cut of the body fails, and takes back the records its partial load made.
    for (std::size_t size = header; size < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        TCommandManager loaded;
        EXPECT_THROW(LoadFromBytes(bytes.substr(0, size), loaded), std::exception);
        EXPECT_TRUE(loaded.GetCommands().empty());
        EXPECT_TRUE(Brio::StoredPtrFixups().empty());
    }
    // The whole body loads, with the records of its bound objects.
    TCommandManager loaded;
    LoadFromBytes(bytes, loaded);
    EXPECT_EQ(loaded.GetCommands().size(), 4u);
    EXPECT_FALSE(Brio::StoredPtrFixups().empty());
}

} // namespace
} // namespace BrioTest
