// Location I's part of the save (its sixteen entries in their order and form) and its names in
// the save: its export key, its 43 registered members in their order, and the records their
// callbacks write and read by form.

#include "framework/functioninfo/BoundedIArchive.h"

#include "framework/functioninfo/BoundedArchiveBook.h"
#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/FunctionInfo.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Command.h"
#include "game/core/HOSubgame.h"
#include "game/core/MinigamePointer.h"
#include "game/hints/HintRules.h"
#include "game/items/Item.h"
#include "game/locations/i/TLocationI.h"
#include "support/CallbackRecordBytes.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using Brio::TLocationI;

namespace {

using BrioTest::ArchiveBytes;
using BrioTest::ReadRecordHeader;
using BrioTest::RecordHeader;
using BrioTest::SaveRecord;

} // namespace

// A location as its constructor leaves it: every entry empty or 0, then both searches' parts.
TEST(LocationISave, WritesItsSixteenEntriesInOrder)
{
    TLocationI location;
    const std::string written = ArchiveBytes([&](boost::archive::binary_oarchive& ar) { location.SaveOwnState(ar); });
    const std::string expected = ArchiveBytes([](boost::archive::binary_oarchive& ar) {
        const boost::shared_ptr<Brio::MinigamePointer> m1, m2, m3;
        ar << m1 << m2 << m3;
        const boost::shared_ptr<Brio::ChangeLocationPtr> arrowI2, arrowI3, arrowI1a, arrowI1b, arrowJ;
        ar << arrowI2 << arrowI3 << arrowI1a << arrowI1b << arrowJ;
        const boost::shared_ptr<Brio::ActiveObject> i1Trigg;
        ar << i1Trigg;
        const bool stalsWon = false, gate1 = false, gate2 = false, trapWon = false, reserved = false,
                   trapOpened = false, traceRevealed = false, i3Allowed = false;
        ar << stalsWon << gate1 << gate2 << trapWon << reserved << trapOpened << traceRevealed << i3Allowed;
        const std::int32_t boards = 0;
        ar << boards;
        const bool spare = false, cenoteWon = false;
        ar << spare << cenoteWon;
        const std::int32_t islands = 0;
        ar << islands;
        const bool stick = false, crossed = false, barrel = false;
        ar << stick << crossed << barrel;
        for (int i = 0; i < 15; ++i) {
            const boost::shared_ptr<Brio::ActiveObject> object;
            ar << object;
        }
        const Brio::HintPtr h1, h2, h3, h4;
        ar << h1 << h2 << h3 << h4;
        const boost::shared_ptr<Brio::MinigamePointer> gatePointer;
        ar << gatePointer;
        Brio::HOSubgame().SaveState(ar);
        Brio::HOSubgame().SaveState(ar);
    });
    EXPECT_EQ(written, expected);
}

TEST(LocationIRegistry, ExportsItsClassNameAndRegistersItsFortyThreeMembersInOrder)
{
    EXPECT_STREQ(boost::serialization::guid<TLocationI>(), "TLocationI");
    EXPECT_STREQ(TLocationI().GetClassName(), "TLocationI");
    std::vector<std::string> names;
    for (const Brio::nsFunctionInfo::cFunctionInfoBase* info : Brio::FunctionInfoList())
        if (info->GetName().rfind("TLocationI::", 0) == 0)
            names.push_back(info->GetName().substr(12));
    EXPECT_THAT(names,
                testing::ElementsAre(
                    "mStalsClick", "mStartTrap", "mGate1Click", "mGate2Click", "mShelfClick", "mGotoI1Click",
                    "mI1Trace", "mIslands1Click", "mIslands2Click", "mI3GateClick", "mI3GateClickNextLocation",
                    "mI3ReliefClick", "mBarrelTest", "mStalsTest", "mTestStatute", "mIslands1Test", "mIslands2Test",
                    "mRootsTest", "mI3RootTest", "mBridgeTest", "mI3BridgeTest", "mI3BigIslandTest", "mI3ReliefTest",
                    "mStalsWin", "mSpawnAllStals", "mI1AllowI3", "mWinTrap", "mI3StartHO", "mI3WinHO",
                    "mMakeAnimalSound", "mMakeTreesSound", "mOnMinigameExit", "mI3OnGateMinigameFinished",
                    "mShowCutsceneOnEnd", "mWinSliders", "mFishAnim", "mI1ParticleEff1", "mI1ParticleEff2",
                    "mI1ParticleEff3", "mI1ParticleEff4", "mI1ParticleEff5", "mI1ParticleEff6",
                    "mI1ParticleEff7"));
}

// The record each binding form writes: (what, code, bound size).
TEST(LocationIRegistry, RecordsCarryTheirFormAndBoundSize)
{
    TLocationI raw;
    const auto shared = boost::make_shared<TLocationI>();
    using boost::placeholders::_1;
    using boost::placeholders::_2;
    const struct {
        const char* what;
        std::string bytes;
        const char* name;
        std::int32_t code;
        std::int32_t size;
    } cases[] = {
        {"particle loop, raw", SaveRecord(boost::function<void()>(boost::bind(&TLocationI::mI1ParticleEff3, &raw))),
         "TLocationI::mI1ParticleEff3", 4, 4},
        {"particle loop, shared",
         SaveRecord(boost::function<void()>(boost::bind(&TLocationI::mI1ParticleEff3, shared))),
         "TLocationI::mI1ParticleEff3", 5, 8},
        {"fish, shared with its float",
         SaveRecord(boost::function<void()>(boost::bind(&TLocationI::mFishAnim, shared, 0.25f))),
         "TLocationI::mFishAnim", 5, 12},
        {"fish, the float left to the call",
         SaveRecord(boost::function<void(float)>(boost::bind(&TLocationI::mFishAnim, &raw, _1))),
         "TLocationI::mFishAnim", 2, 4},
        {"door won, raw with its int",
         SaveRecord(boost::function<void()>(boost::bind(&TLocationI::mWinSliders, &raw, 1))), "TLocationI::mWinSliders",
         4, 8},
        {"click, raw",
         SaveRecord(boost::function<void(Brio::ActiveObject&)>(boost::bind(&TLocationI::mStalsClick, &raw, _1))),
         "TLocationI::mStalsClick", 2, 4},
        {"use, shared",
         SaveRecord(boost::function<Brio::eUseResult(Brio::ActiveObject&, boost::shared_ptr<Brio::Item>&)>(
             boost::bind(&TLocationI::mBarrelTest, shared, _1, _2))),
         "TLocationI::mBarrelTest", 3, 8},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const RecordHeader header = ReadRecordHeader(row.bytes);
        EXPECT_EQ(header.name, row.name);
        EXPECT_EQ(header.code, row.code);
        EXPECT_EQ(header.boundSize, row.size);
    }
    // The 0 and the 1 bound after the pointer.
    const std::string sliders = cases[4].bytes;
    std::int32_t gate = -1;
    std::memcpy(&gate, sliders.data() + sliders.size() - 4, 4);
    EXPECT_EQ(gate, 1);
    // A fully bound click has no form: written as absent.
    const std::string bound = SaveRecord(boost::function<void()>(
        boost::bind(&TLocationI::mStalsClick, &raw, boost::ref(*boost::make_shared<Brio::ActiveObject>()))));
    EXPECT_EQ(bound, std::string(1, '\1'));
}

// The fish loop bound to a shared location with 0.25 reads back onto the live location.
TEST(LocationIRegistry, ALoadedFishCallCallsTheLiveLocationWithItsFloat)
{
    const auto saved = boost::make_shared<TLocationI>();
    const boost::function<void()> fish = boost::bind(&TLocationI::mFishAnim, saved, 0.25f);
    const std::string bytes = ArchiveBytes([&](boost::archive::binary_oarchive& ar) {
        ar << saved;
        Brio::SaveFunctionByName(ar, fish);
    });
    const auto live = boost::make_shared<TLocationI>();
    live->SetCurrentSubGame(&live->SubGame(1));
    boost::function<void()> loaded;
    {
        Brio::StoredPtrLoadScope fixups;
        Brio::BoundedIArchive ar(bytes.data(), bytes.size(), boost::archive::no_header);
        boost::shared_ptr<TLocationI> archived;
        ar >> archived;
        ASSERT_TRUE(Brio::LoadFunctionByName(ar, loaded));
        EXPECT_EQ(Brio::StoredPtrFixups().size(), 1u) << "one record, for its object";
        Brio::ReplaceStoredSharedPtrs(archived, live);
    }
    ASSERT_FALSE(loaded.empty());
    loaded();
    // In I2 a positive wait plays no jump and waits that long.
    const auto& command = live->GetLoop(TLocationI::kLoops - 1);
    ASSERT_TRUE(command);
    EXPECT_FLOAT_EQ(command->GetDelay(), 0.25f);
    EXPECT_FALSE(saved->GetLoop(TLocationI::kLoops - 1));
}

// Records the entries refuse: each leaves the callback as it was. The location is written
// first, as a save does, so that the records refer back to it.
TEST(LocationIRegistry, RefusedRecordsLeaveTheCallback)
{
    TLocationI raw;
    TLocationI* const self = &raw;
    using boost::placeholders::_1;
    const std::size_t selfSize = ArchiveBytes([&](boost::archive::binary_oarchive& ar) { ar << self; }).size();
    const auto save = [&](const auto& callback) {
        return ArchiveBytes([&](boost::archive::binary_oarchive& ar) {
            ar << self;
            Brio::SaveFunctionByName(ar, callback);
        });
    };
    // False when refused, by the result or the typed load error; an untyped exception fails.
    const auto refused = [](const std::string& bytes, auto& callback) {
        Brio::StoredPtrLoadScope fixups;
        Brio::BoundedIArchive ar(bytes.data(), bytes.size(), boost::archive::no_header);
        TLocationI* archived = nullptr;
        ar >> archived;
        // An archive out of step destroys what it made; one in step leaves it to the reader.
        std::unique_ptr<TLocationI> owner(archived);
        bool result = false;
        try {
            result = !Brio::LoadFunctionByName(ar, callback);
        } catch (const Brio::ArchiveLoadError&) {
            result = true;
        }
        if (!ar.IsInStep())
            owner.release();
        return result;
    };
    const auto setSize = [&](std::string& bytes, std::int32_t size) {
        std::memcpy(&bytes[ReadRecordHeader(bytes, selfSize).end - 4], &size, 4);
    };

    // A door record of size 4 still reads its int after the pointer.
    std::string sliders = save(boost::function<void()>(boost::bind(&TLocationI::mWinSliders, self, 1)));
    setSize(sliders, 4);
    boost::function<void()> door;
    EXPECT_FALSE(refused(sliders, door));
    EXPECT_FALSE(door.empty());

    // A click record of code 2 with size 8 is refused after its code and size.
    std::string click =
        save(boost::function<void(Brio::ActiveObject&)>(boost::bind(&TLocationI::mStalsClick, self, _1)));
    setSize(click, 8);
    int kept = 0;
    boost::function<void(Brio::ActiveObject&)> onClick = [&kept](Brio::ActiveObject&) { ++kept; };
    EXPECT_TRUE(refused(click, onClick));
    ASSERT_FALSE(onClick.empty());
    Brio::ActiveObject object;
    onClick(object);
    EXPECT_EQ(kept, 1);

    // A use handler's record read through the void() kind: nothing rebuilt.
    const std::string use =
        save(boost::function<Brio::eUseResult(Brio::ActiveObject&, boost::shared_ptr<Brio::Item>&)>(
            boost::bind(&TLocationI::mBarrelTest, self, _1, boost::placeholders::_2)));
    boost::function<void()> asVoid = [] {};
    EXPECT_TRUE(refused(use, asVoid));
    EXPECT_FALSE(asVoid.empty());

    // A click handler's record read through the void() kind: refused, never by an int.
    const std::string clickRecord =
        save(boost::function<void(Brio::ActiveObject&)>(boost::bind(&TLocationI::mStalsClick, self, _1)));
    boost::function<void()> wrongKind = [] {};
    EXPECT_TRUE(refused(clickRecord, wrongKind));
    EXPECT_FALSE(wrongKind.empty());
}
