// Location G's names in the save: its export key, its twenty-nine registered members in their
// order, the record each binding writes (code, bound size, the values after the object), the
// records a load refuses, and the bat's member running the override of the object's class.

#include "framework/functioninfo/BoundedIArchive.h"

#include "framework/functioninfo/BoundedArchiveBook.h"
#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/FunctionInfo.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/ImageRenderable.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/MinigamePointer.h"
#include "game/hints/HintRules.h"
#include "game/items/ItemSlot.h"
#include "game/items/Item.h"
#include "game/locations/g/TLocationG.h"
#include "support/CallbackRecordBytes.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/extended_type_info.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using boost::placeholders::_1;
using boost::placeholders::_2;
using Brio::TLocationG;

// Pairs the parsed header with the raw record it came from, so a test can check the name, code and
// bound size and still look at the bytes written after the object.
struct Record : BrioTest::RecordHeader {
    std::string bytes;
};

// The callback written by name, and what its record says.
template <class Sig>
Record Write(const boost::function<Sig>& callback)
{
    Record record;
    record.bytes = BrioTest::SaveRecord(callback);
    // The cast assigns only the base part of the record, so the header fields are filled in and
    // the bytes stored one step earlier stay as they are.
    static_cast<BrioTest::RecordHeader&>(record) = BrioTest::ReadRecordHeader(record.bytes);
    return record;
}

// Gives the last `count` bytes, or an empty string when the input is shorter. Without that check
// the subtraction would wrap around and `substr` would throw, where a plain failed comparison is
// wanted.
std::string Tail(const std::string& bytes, std::size_t count)
{
    return bytes.size() < count ? std::string() : bytes.substr(bytes.size() - count);
}

// Copies the value's bytes as they lie in memory, in the machine's own byte order, which is also
// how a Boost binary archive writes plain numbers. Use it only for plain values without padding.
template <class T>
std::string BytesOf(T value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// A hand-made record: the name, the code and the bound size, nothing after.
std::string HandMadeRecord(const std::string& name, std::int32_t code, std::int32_t size)
{
    // Layout: one zero byte, a 32-bit name length, the name, the code, the size, then one more
    // 32-bit word. For "TLocationG::mSpawnWheel" the name is 23 bytes and the whole string 1 + 4 +
    // 23 + 4 + 4 + 4 = 40. The last word gives a read that follows the record something to take,
    // so that running out of data is not what stops it.
    std::string bytes(1, '\0');
    const auto length = static_cast<std::uint32_t>(name.size());
    bytes += BytesOf(length) + name + BytesOf(code) + BytesOf(size) + BytesOf(std::int32_t(0x0BADF00D));
    return bytes;
}

// Replaces the virtual `MakeFlyingBat` with a counter and does not call the base, so a test can
// tell that the call reached the override and how many times.
class CountingLocationG : public TLocationG {
public:
    void MakeFlyingBat() override { ++flights; }
    int flights = 0;
};

} // namespace

TEST(LocationGRegistry, ExportsItsClassNameAndRegistersTwentyNineMembersInOrder)
{
    // The key is the text Boost stores to identify an exported class, so changing it would stop
    // existing archives from matching the class.
    EXPECT_STREQ(boost::serialization::guid<TLocationG>(), "TLocationG");
    TLocationG location;
    EXPECT_STREQ(location.GetClassName(), "TLocationG");
    std::vector<std::string> names;
    // `rfind` with position 0 can match only at the start, so this keeps the entries whose name
    // begins with the class prefix. The prefix "TLocationG::" is 12 characters long, hence
    // `substr(12)`.
    for (const Brio::nsFunctionInfo::cFunctionInfoBase* entry : Brio::FunctionInfoList())
        if (entry->GetName().rfind("TLocationG::", 0) == 0)
            names.push_back(entry->GetName().substr(12));
    // `ElementsAre` checks count, order and exact spelling together, so adding, renaming or moving
    // a registration fails here. The names go into the records as text, so odd spellings must stay
    // as they are.
    EXPECT_THAT(names,
                testing::ElementsAre("mFigureOk", "mFigureAlign", "mLockedSlotTest", "mOpenedSlotTest",
                                     "mSwitchToCenote", "mWhellPressed", "mSwitchToDungeon", "mObservation1",
                                     "mObservation2", "mRiddle", "mMoveStone", "mUseRaft", "mUseWaterRaft",
                                     "mTunnelClick", "mTraceClick", "mCrankTest", "mPlanksTest", "mColumnTest",
                                     "mLianasTest", "mStatuteTest", "mRockTest", "mTunnelDef", "mRiddleResult",
                                     "mSpawnWheel", "mMakeAnimBat", "mHOCompleted", "mSpawnFoundItems", "mFishAnim",
                                     "mShowCutsceneOnEnd"));
}

// Member and binding → code, bound size and the values written after the object.
TEST(LocationGRegistry, EachBindingWritesItsCodeSizeAndValues)
{
    const auto shared = boost::make_shared<TLocationG>();
    // Both pointers lead to the same object; only the pointer type held by the binding differs,
    // and that changes the code and the size. The lambdas capture by reference, so `shared` has to
    // outlive the table.
    TLocationG* const raw = shared.get();
    using Click = Brio::ActiveObject::ClickHandler;
    using Use = Brio::ActiveObject::UseHandler;
    using Slot = boost::function<void(Brio::ItemSlot&, boost::shared_ptr<Brio::Item>&, bool)>;
    // In these rows code 2 is a raw pointer and 3 a shared one with arguments left to the call; 4
    // and 5 are the same pair with nothing left to it. The size is 4 for raw or 8 for shared, plus
    // the bound value: shared with a float is 8 + 4 = 12, shared with a bool 8 + 1 = 9.
    const struct {
        const char* what;
        // Deferred, so that the record is written inside the loop, after the trace with the row's
        // name is set.
        std::function<Record()> write;
        const char* name;
        std::int32_t code;
        std::int32_t size;
        std::string tail;  // the bytes after the object
    } cases[] = {
        {"fish, raw, 0.5 bound",
         [&] { return Write(boost::function<void()>(boost::bind(&TLocationG::mFishAnim, raw, 0.5f))); },
         "TLocationG::mFishAnim", 4, 8, BytesOf(0.5f)},
        {"fish, shared, 0.5 bound",
         [&] { return Write(boost::function<void()>(boost::bind(&TLocationG::mFishAnim, shared, 0.5f))); },
         "TLocationG::mFishAnim", 5, 12, BytesOf(0.5f)},
        {"fish, raw, the delay left to the call",
         [&] { return Write(boost::function<void(float)>(boost::bind(&TLocationG::mFishAnim, raw, _1))); },
         "TLocationG::mFishAnim", 2, 4, ""},
        {"fish, shared, the delay left to the call",
         [&] { return Write(boost::function<void(float)>(boost::bind(&TLocationG::mFishAnim, shared, _1))); },
         "TLocationG::mFishAnim", 3, 8, ""},
        {"riddle result, shared, true bound",
         [&] { return Write(boost::function<void()>(boost::bind(&TLocationG::mRiddleResult, shared, true))); },
         "TLocationG::mRiddleResult", 5, 9, std::string(1, '\1')},
        {"spawn wheel, raw", [&] { return Write(boost::function<void()>(boost::bind(&TLocationG::mSpawnWheel, raw))); },
         "TLocationG::mSpawnWheel", 4, 4, ""},
        {"spawn wheel, shared",
         [&] { return Write(boost::function<void()>(boost::bind(&TLocationG::mSpawnWheel, shared))); },
         "TLocationG::mSpawnWheel", 5, 8, ""},
        {"a click, raw", [&] { return Write(Click(boost::bind(&TLocationG::mObservation1, raw, _1))); },
         "TLocationG::mObservation1", 2, 4, ""},
        {"a click, shared", [&] { return Write(Click(boost::bind(&TLocationG::mTunnelClick, shared, _1))); },
         "TLocationG::mTunnelClick", 3, 8, ""},
        {"a use handler, raw", [&] { return Write(Use(boost::bind(&TLocationG::mCrankTest, raw, _1, _2))); },
         "TLocationG::mCrankTest", 2, 4, ""},
        {"the locked slot test, raw", [&] { return Write(Use(boost::bind(&TLocationG::mLockedSlotTest, raw, _1, _2))); },
         "TLocationG::mLockedSlotTest", 2, 4, ""},
        {"the opened slot test, shared",
         [&] { return Write(Use(boost::bind(&TLocationG::mOpenedSlotTest, shared, _1, _2))); },
         "TLocationG::mOpenedSlotTest", 3, 8, ""},
        {"a slot handler, raw",
         [&] { return Write(Slot(boost::bind(&TLocationG::mFigureOk, raw, _1, _2, boost::placeholders::_3))); },
         "TLocationG::mFigureOk", 2, 4, ""},
        {"the bat, raw", [&] { return Write(boost::function<void()>(boost::bind(&TLocationG::mMakeAnimBat, raw))); },
         "TLocationG::mMakeAnimBat", 4, 4, ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const Record record = row.write();
        EXPECT_EQ(record.name, row.name);
        EXPECT_EQ(record.code, row.code);
        EXPECT_EQ(record.boundSize, row.size);
        // An empty tail would match the end of any record, so rows without a bound value check
        // only the header.
        if (!row.tail.empty()) {
            EXPECT_EQ(Tail(record.bytes, row.tail.size()), row.tail);
        }
    }
}

// The slots' tests are saved and come back: a loaded G keeps its slot warnings.
TEST(LocationGRegistry, ASlotTestComesBackFromItsRecord)
{
    const auto location = boost::make_shared<TLocationG>();
    const Brio::ActiveObject::UseHandler saved(boost::bind(&TLocationG::mLockedSlotTest, location.get(), _1, _2));
    std::ostringstream stream;
    {
        boost::archive::binary_oarchive ar(stream, boost::archive::no_header);
        Brio::SaveFunctionByName(ar, saved);
        // The owner after the callback, so that the object read back is owned.
        ar << location;
    }
    // Taken after the archive's scope has closed, so that whatever it flushes on closing is
    // included. The loading archive is given a pointer into this string, which therefore has to
    // stay alive during the load.
    const std::string bytes = stream.str();
    Brio::ClearStoredPtrs();
    Brio::ActiveObject::UseHandler loaded;
    // Declared outside the loading scope because the loaded callback holds only a raw pointer;
    // this owner keeps the object alive while the callback is examined below.
    boost::shared_ptr<TLocationG> owner;
    {
        Brio::BoundedIArchive ar(bytes.data(), bytes.size(), boost::archive::no_header);
        // Reads in the order of the save: callback first, owner second.
        Brio::LoadFunctionByName(ar, loaded);
        ar >> owner;
    }
    ASSERT_TRUE(owner);
    ASSERT_FALSE(loaded.empty());
    // Saving the loaded callback again shows what it is bound to: the same member, and code 2,
    // still a raw pointer with both arguments left to the call.
    EXPECT_EQ(Write(loaded).name, "TLocationG::mLockedSlotTest");
    EXPECT_EQ(Write(loaded).code, 2);
    Brio::ClearStoredPtrs();
}

// Codes 2 and 3 on a member without parameters, and a click handler's record read as a callback
// without parameters: the callback keeps its value and the archive refuses to read on.
TEST(LocationGRegistry, RefusedRecordsKeepTheCallbackAndStopTheArchive)
{
    TLocationG location;
    // The last row is the reverse mismatch: the member needs two arguments from the call, while
    // code 4 stands for a binding that leaves none.
    const struct {
        const char* name;
        std::int32_t code;
        std::int32_t size;
    } cases[] = {
        {"TLocationG::mSpawnWheel", 2, 4},
        {"TLocationG::mSpawnWheel", 3, 8},
        {"TLocationG::mShowCutsceneOnEnd", 3, 8},
        {"TLocationG::mObservation1", 2, 4},
        {"TLocationG::mLockedSlotTest", 4, 4},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.name) + " code " + std::to_string(row.code));
        const std::string bytes = HandMadeRecord(row.name, row.code, row.size);
        // Starts bound to a member that no row names, so a load that replaced the callback would
        // show in the name check below.
        boost::function<void()> callback = boost::bind(&TLocationG::mHOCompleted, &location);
        Brio::BoundedIArchive ar(bytes.data(), bytes.size(), boost::archive::no_header);
        std::int32_t next = 0;
        // The load and the next read share one block, so the test accepts the exception from
        // either of them, as long as the read does not succeed.
        EXPECT_THROW(
            {
                Brio::LoadFunctionByName(ar, callback);
                ar >> next;
            },
            Brio::ArchiveLoadError);
        ASSERT_FALSE(callback.empty());
        EXPECT_EQ(Write(callback).name, "TLocationG::mHOCompleted");
    }
    Brio::ClearStoredPtrs();
}

TEST(LocationGRegistry, TheBatMemberRunsTheOverrideOfTheObjectsClass)
{
    CountingLocationG location;
    // The cast makes the binding hold a `TLocationG*`. Without it `bind` would store the derived
    // pointer type, a different binding type from the raw one used in the table above.
    const boost::function<void()> bat = boost::bind(&TLocationG::mMakeAnimBat, static_cast<TLocationG*>(&location));
    const Brio::nsFunctionInfo::cFunctionInfoBase* entry = Brio::FindFunctionInfoFor(Brio::GetBoundFunctionKey(bat));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetName(), "TLocationG::mMakeAnimBat");
    // Each call goes through the base pointer and ends in the override by virtual dispatch, so two
    // calls give two flights.
    bat();
    bat();
    EXPECT_EQ(location.flights, 2);
}

// A fresh location's own fields, written field by field as the save lays them out: the three
// arrows, eleven scene objects with the riddle's pointer and the wheel's button among them, the
// two images, the two clips, the riddle's hint, the list, the lever, the counter and the eight
// flags.
TEST(LocationGSave, WritesItsThirtyThreeFieldsInOrder)
{
    TLocationG location;
    std::ostringstream written;
    {
        boost::archive::binary_oarchive ar(written, boost::archive::no_header);
        // Called directly, without streaming the whole object, so the bytes hold just the fields
        // listed below.
        location.SaveOwnState(ar);
    }
    std::ostringstream expected;
    {
        boost::archive::binary_oarchive ar(expected, boost::archive::no_header);
        // All the pointers are null, but their types and order still matter: Boost writes class
        // information when a type first appears in an archive, so a changed type can change the
        // bytes. The fields add up as 3 arrows, 2 + 3 + 7 + 1 + 1 = 14 objects, 2 images, 2 clips,
        // hint, list, lever, counter and 8 flags: 33.
        const boost::shared_ptr<Brio::ChangeLocationPtr> arrowG2, arrowG1, arrowH1;
        ar << arrowG2 << arrowG1 << arrowH1;
        const boost::shared_ptr<Brio::ActiveObject> planks, trace;
        ar << planks << trace;
        const boost::shared_ptr<Brio::ItemSlot> bird, spider, turtle;
        ar << bird << spider << turtle;
        const boost::shared_ptr<Brio::ActiveObject> raftBorder, riddle, leverOk, raftWater, statue, water, tunnel;
        ar << raftBorder << riddle << leverOk << raftWater << statue << water << tunnel;
        const boost::shared_ptr<Brio::MinigamePointer> m1;
        ar << m1;
        const boost::shared_ptr<Brio::ActiveObject> button;
        ar << button;
        const boost::shared_ptr<Brio::TImageExRenderable> wheelOk, door;
        ar << wheelOk << door;
        const boost::shared_ptr<Brio::ClipBase> teeth, wheel;
        ar << teeth << wheel;
        const Brio::HintPtr riddleHint;
        ar << riddleHint;
        const boost::shared_ptr<Brio::HiddenObjectsList> list;
        ar << list;
        const boost::shared_ptr<Brio::Item> lever;
        ar << lever;
        // The fixed width matters, because the archive writes the number's raw bytes: four here.
        const std::int32_t figures = 0;
        ar << figures;
        // A missing or extra flag changes the length of the output and so fails the comparison.
        for (int flag = 0; flag < 8; ++flag) {
            const bool value = false;
            ar << value;
        }
    }
    EXPECT_EQ(written.str(), expected.str());
}
