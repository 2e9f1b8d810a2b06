// Location H's part of the save, its fields in their order and form, and its names in the save: its export key and its forty-six registered members in their
// order, the records its callbacks are written as (form code, bound size, bound values), the
// fix-ups a read registers (also for the waver bound into the stalactites' callback), loaded
// callbacks calling the live location, and the records it refuses.

#include "framework/functioninfo/BoundedIArchive.h"

#include "framework/functioninfo/BoundedArchiveBook.h"
#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/FunctionInfo.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/TransModifier.h"
#include "framework/widgets/WidgetManager.h"
#include "game/core/CoreTestSupport.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/MinigamePointer.h"
#include "game/hints/HintRules.h"
#include "game/items/Item.h"
#include "game/locations/h/TLocationH.h"
#include "support/CallbackRecordBytes.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/extended_type_info.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using Brio::TLocationH;
using boost::placeholders::_1;
using boost::placeholders::_2;

namespace {

using BrioTest::ReadRecordHeader;
using BrioTest::RecordHeader;
using BrioTest::SaveRecord;

// A record written by hand: its name, code and size, nothing after them.
std::string HandRecordHRegistry(const std::string& name, std::int32_t code, std::int32_t size)
{
    std::ostringstream out;
    {
        boost::archive::binary_oarchive ar(out, boost::archive::no_header);
        const unsigned char present = 0;
        ar << present;
        Brio::nsFunctionInfo::SaveRecordString(ar, name);
        ar << code << size;
    }
    return out.str();
}

// Writes the location, then the callback; reads both back, the callback's object redirected
// to the live location. The fix-up records the read registered go to records.
template <class Sig>
bool RoundTripHRegistry(TLocationH& saved, TLocationH& live, boost::function<Sig>& callback, std::size_t& records)
{
    std::ostringstream out;
    {
        boost::archive::binary_oarchive ar(out, boost::archive::no_header);
        TLocationH* self = &saved;
        ar << self;
        Brio::SaveFunctionByName(ar, callback);
    }
    const std::string bytes = out.str();
    Brio::StoredPtrLoadScope fixups;
    Brio::BoundedIArchive ar(bytes.data(), bytes.size(), boost::archive::no_header);
    TLocationH* archived = nullptr;
    ar >> archived;
    std::unique_ptr<TLocationH> temporary(archived);
    const bool loaded = Brio::LoadFunctionByName(ar, callback);
    records = Brio::StoredPtrFixups().size();
    Brio::ReplaceStoredRawPtrs(archived, &live);
    return loaded;
}

} // namespace

TEST(LocationHRegistry, ExportsItsClassNameAndRegistersItsFortySixMembersInOrder)
{
    EXPECT_STREQ(boost::serialization::guid<TLocationH>(), "TLocationH");
    TLocationH location;
    EXPECT_STREQ(location.GetClassName(), "TLocationH");

    std::vector<std::string> names;
    for (const Brio::nsFunctionInfo::cFunctionInfoBase* entry : Brio::FunctionInfoList())
        if (entry->GetName().rfind("TLocationH::", 0) == 0)
            names.push_back(entry->GetName().substr(12));
    EXPECT_THAT(names,
                testing::ElementsAre(
                    "mCheesTrigger", "mH1ChestClick", "mH3Trace", "mH1Observation1", "mH3Observation2",
                    "mStalactitesClick", "mGoToH1", "mGoToH2", "mGoToH3", "mGateClick", "mChest1Minigame",
                    "mChest2Minigame", "mChest3Minigame", "mStalactitesTest", "mThickStalactitesTest",
                    "mRelicsTestFunc", "mGateTest", "mChestH1Test", "mPedestalTst1", "mPedestalTst2", "mPedestalTst3",
                    "mPedestalTst4", "mReliefTest", "mStairsTest", "mGateKeyTest1", "mGateKeyTest2", "mGateKeyTest3",
                    "mH2ChestsTest1", "mH2ChestsTest2", "mH2ChestsTest3", "mChestCallback3", "mChestCallback2",
                    "mChestCallback1", "mCheesWin", "mHReturnFromMinigame", "mLaunchOrderMinigame",
                    "mOnHiddenCompleted", "mSpawnItemsAfterHO", "mMakeEyes", "mMakeBat", "mH2SpawnFigure",
                    "mStalProgressFun", "mSetStalWaver", "mFinalAction", "mShowCutsceneOnEnd", "mGoNextScene"));
    EXPECT_EQ(Brio::FindFunctionInfoByName("TLocationH::mgotoh1"), nullptr) << "names keep their case";
}

TEST(LocationHRegistry, RecordsCarryTheirFormCodeAndBoundSize)
{
    TLocationH location;
    TLocationH* const raw = &location;
    const boost::shared_ptr<TLocationH> shared = boost::make_shared<TLocationH>();
    const auto waver = boost::make_shared<Brio::TWaver>();
    const struct {
        const char* what;
        std::string record;
        const char* name;
        std::int32_t code;
        std::int32_t size;
    } rows[] = {
        {"void() raw", SaveRecord(boost::function<void()>(boost::bind(&TLocationH::mCheesWin, raw))), "mCheesWin", 4, 4},
        {"void() shared", SaveRecord(boost::function<void()>(boost::bind(&TLocationH::mCheesWin, shared))),
         "mCheesWin", 5, 8},
        {"int bound", SaveRecord(boost::function<void()>(boost::bind(&TLocationH::mStalProgressFun, raw, 3))),
         "mStalProgressFun", 4, 8},
        {"bool raw", SaveRecord(boost::function<void()>(boost::bind(&TLocationH::mChestCallback1, raw, true))),
         "mChestCallback1", 4, 5},
        {"bool shared", SaveRecord(boost::function<void()>(boost::bind(&TLocationH::mChestCallback1, shared, true))),
         "mChestCallback1", 5, 9},
        {"int and bool shared",
         SaveRecord(boost::function<void()>(boost::bind(&TLocationH::mChestCallback3, shared, 2, true))),
         "mChestCallback3", 5, 13},
        {"two floats",
         SaveRecord(boost::function<void()>(boost::bind(&TLocationH::mH2SpawnFigure, raw, 1.5f, 2.0f))),
         "mH2SpawnFigure", 4, 12},
        {"waver", SaveRecord(boost::function<void()>(boost::bind(&TLocationH::mSetStalWaver, raw, waver))),
         "mSetStalWaver", 4, 12},
        {"float at the call",
         SaveRecord(boost::function<void(float)>(boost::bind(&TLocationH::mMakeBat, shared, _1))), "mMakeBat", 3, 8},
        {"float bound", SaveRecord(boost::function<void()>(boost::bind(&TLocationH::mMakeBat, shared, 0.5f))),
         "mMakeBat", 5, 12},
        {"click", SaveRecord(boost::function<void(Brio::ActiveObject&)>(boost::bind(&TLocationH::mGoToH1, raw, _1))),
         "mGoToH1", 2, 4},
        {"use",
         SaveRecord(boost::function<Brio::eUseResult(Brio::ActiveObject&, boost::shared_ptr<Brio::Item>&)>(
             boost::bind(&TLocationH::mGateTest, shared, _1, _2))),
         "mGateTest", 3, 8},
    };
    for (const auto& row : rows) {
        const RecordHeader header = ReadRecordHeader(row.record);
        EXPECT_EQ(header.name, std::string("TLocationH::") + row.name) << row.what;
        EXPECT_EQ(header.code, row.code) << row.what;
        EXPECT_EQ(header.boundSize, row.size) << row.what;
    }

    // The bound values close the record, in parameter order.
    const std::string figure = rows[6].record;
    float values[2] = {};
    std::memcpy(values, figure.data() + figure.size() - 8, 8);
    EXPECT_EQ(values[0], 1.5f);
    EXPECT_EQ(values[1], 2.0f);
    const std::string chest = rows[5].record;
    std::int32_t value = 0;
    std::memcpy(&value, chest.data() + chest.size() - 5, 4);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(chest.back(), 1);
}

TEST(LocationHRegistry, LoadedCallbacksCallTheLiveLocation)
{
    TLocationH saved;
    TLocationH live;
    std::size_t records = 0;

    boost::function<void()> count = boost::bind(&TLocationH::mStalProgressFun, &saved, 1);
    ASSERT_TRUE(RoundTripHRegistry(saved, live, count, records));
    EXPECT_EQ(records, 1u);
    count();
    EXPECT_EQ(live.GetStalactitesLeft(), 0);
    EXPECT_TRUE(live.IsStalactitesDone());
    EXPECT_EQ(saved.GetStalactitesLeft(), 4);

    boost::function<void()> opened = boost::bind(&TLocationH::mChestCallback3, &saved, 7, false);
    ASSERT_TRUE(RoundTripHRegistry(saved, live, opened, records));
    opened();
    EXPECT_EQ(live.GetChestResult(2), 7);
    EXPECT_FALSE(live.IsChestOpen(2)) << "a lost game only records its value";

    // The waver is one more fix-up record, pointing into the rebuilt callback; an empty waver
    // reads back empty with the same two records.
    for (const bool withWaver : {true, false}) {
        const auto waver = withWaver ? boost::make_shared<Brio::TWaver>() : boost::shared_ptr<Brio::TWaver>();
        if (waver)
            waver->fWaveSpeedX = 4.0f;
        boost::function<void()> wave = boost::bind(&TLocationH::mSetStalWaver, &saved, waver);
        ASSERT_TRUE(RoundTripHRegistry(saved, live, wave, records)) << withWaver;
        EXPECT_EQ(records, 2u) << withWaver;
        EXPECT_NO_THROW(wave()) << withWaver;
    }
}

TEST(LocationHRegistry, RefusesRecordsOfTheWrongShape)
{
    const auto read = [](const std::string& bytes, auto& callback) {
        Brio::StoredPtrLoadScope fixups;
        Brio::BoundedIArchive ar(bytes.data(), bytes.size(), boost::archive::no_header);
        const bool loaded = Brio::LoadFunctionByName(ar, callback);
        const bool inStep = ar.IsInStep();
        return std::make_pair(loaded, inStep);
    };
    boost::function<void(Brio::ActiveObject&)> click;
    boost::function<void()> plain;
    boost::function<void(float)> atCall;

    // A click handler's record with the shared object's code and the raw object's size.
    EXPECT_FALSE(read(HandRecordHRegistry("TLocationH::mGoToH1", 3, 4), click).first);
    EXPECT_TRUE(click.empty());
    // Through the callbacks without arguments: a click or use handler, or a code that is not a
    // bound form, is refused and leaves the archive out of step, which the load reports as its
    // typed error.
    for (const char* name : {"TLocationH::mGoToH1", "TLocationH::mReliefTest"}) {
        const std::string bytes = HandRecordHRegistry(name, 4, 4);
        Brio::StoredPtrLoadScope fixups;
        Brio::BoundedIArchive ar(bytes.data(), bytes.size(), boost::archive::no_header);
        EXPECT_FALSE(Brio::LoadFunctionByName(ar, plain)) << name;
        EXPECT_THROW(ar.CheckInStep(), Brio::ArchiveLoadError) << name;
    }
    EXPECT_FALSE(read(HandRecordHRegistry("TLocationH::mCheesWin", 2, 4), plain).first);
    EXPECT_FALSE(read(HandRecordHRegistry("TLocationH::mMakeBat", 2, 8), atCall).first);
    EXPECT_TRUE(plain.empty());
    EXPECT_TRUE(atCall.empty());
}

// A fresh location's own fields, written as the save lays them out: 71 entries.
TEST(LocationHSave, WritesItsSeventyOneFieldsInOrder)
{
    TLocationH location;
    const std::string written =
        BrioTest::ArchiveBytes([&](boost::archive::binary_oarchive& ar) { location.SaveOwnState(ar); });
    const std::string expected = BrioTest::ArchiveBytes([](boost::archive::binary_oarchive& ar) {
        const bool no = false;
        const std::int32_t zero = 0, four = 4, one = 1, three = 3;
        ar << no << four;                                // trap won, stalactites left
        for (int i = 0; i < 7; ++i)                      // done, H1 chest, search x2, observation, trace, doors
            ar << no;
        ar << one << zero << zero << zero;               // statues placed, chest results
        for (int i = 0; i < 6; ++i)                      // chests open, visits pending
            ar << no;
        ar << zero << three << zero;                     // gate state, keys left, stairs
        const boost::shared_ptr<Brio::HiddenObjectsList> list;
        ar << list;
        const boost::shared_ptr<Brio::Item> gem;
        for (int i = 0; i < 16; ++i)
            ar << gem;
        ar << zero << zero << zero << zero;              // the reserved values
        const Brio::HintPtr hint;
        ar << hint << hint << hint << hint;
        const boost::shared_ptr<Brio::Item> smallKey;
        ar << smallKey;
        const boost::shared_ptr<Brio::ChangeLocationPtr> arrow;
        for (int i = 0; i < 5; ++i)
            ar << arrow;
        const boost::shared_ptr<Brio::MinigamePointer> pointer;
        for (int i = 0; i < 4; ++i)
            ar << pointer;
        const boost::shared_ptr<Brio::ActiveObject> object;
        for (int i = 0; i < 11; ++i)
            ar << object;
        ar << no << no << no;                            // key holes filled
    });
    EXPECT_EQ(written, expected);
}

// Built on the core's fakes, which hold no image, no item row yields an item: each is skipped
// and the rest of the build stands: the list, the state, the sub-scenes, the handlers.
using LocationHBare = BrioTest::CoreTest;

TEST_F(LocationHBare, BuiltWithoutItsImagesItSkipsEveryItemRow)
{
    Brio::WidgetManager manager(nullptr);
    auto location = std::make_shared<TLocationH>();
    manager.AddWidget(location.get());
    location->UpdateTime(0.0f);
    ASSERT_TRUE(location->IsSceneReady());
    for (int i = 0; i < TLocationH::kGems; ++i)
        EXPECT_FALSE(location->GetGem(i)) << i;
    EXPECT_FALSE(location->GetSmallKey());
    ASSERT_TRUE(location->GetGemList());
    EXPECT_EQ(location->GetGemList()->GetEntryCount(), 4);
    EXPECT_EQ(location->GetStalactitesLeft(), 4);
    EXPECT_EQ(location->GetStatuesPlaced(), 1);
    EXPECT_EQ(location->GetKeysLeft(), 3);
    EXPECT_EQ(location->GetCurrentSubGame(), &location->SubGame(0));
    EXPECT_FALSE(location->IsVisitPending(0));
    EXPECT_TRUE(location->IsVisitPending(2));
    // Its handlers meet the missing objects without harm.
    location->mStalProgressFun(3);
    location->mCheesWin();
    location->mOnHiddenCompleted();
    location->UpdateTime(3.0f);
    EXPECT_TRUE(location->IsTrapWon());
    manager.RemoveWidget(location.get());
}
