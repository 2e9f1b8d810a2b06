// Location F's names in the save and its part of the save: its export key, its registered
// members in order, the records their callbacks are written as (form code and bound size), the
// records refused, and its own fields in their order.

#include "framework/functioninfo/BoundedIArchive.h"

#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/FunctionInfo.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/scene/ActiveObject.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/MinigamePointer.h"
#include "game/hints/HintRules.h"
#include "game/items/Item.h"
#include "game/locations/f/TLocationF.h"
#include "support/CallbackRecordBytes.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/serialization/extended_type_info.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using Brio::TLocationF;
using boost::placeholders::_1;
using boost::placeholders::_2;

namespace {

using BrioTest::ArchiveBytes;
using BrioTest::ReadRecordHeader;
using BrioTest::RecordHeader;
using BrioTest::SaveRecord;

} // namespace

// FunctionInfoList also holds entries of other classes, so the test first filters by prefix. Only
// the order among this class's own entries is compared. A member that is added, renamed or moved
// in the table fails here.
TEST(LocationFRegistry, ExportsItsClassNameAndRegistersItsMembersInOrder)
{
    // The guid is the key Boost stores for an exported class saved through a base pointer.
    // Changing it would leave existing archives naming a class that can no longer be looked up.
    EXPECT_STREQ(boost::serialization::guid<TLocationF>(), "TLocationF");
    std::vector<std::string> names;
    // rfind with position 0 is a prefix test. "TLocationF" has 10 characters and "::" adds 2, so
    // substr(12) leaves the bare member name.
    for (const Brio::nsFunctionInfo::cFunctionInfoBase* entry : Brio::FunctionInfoList())
        if (entry->GetName().rfind("TLocationF::", 0) == 0)
            names.push_back(entry->GetName().substr(12));
    // The 26 of the location's records, then the statue observation's click.
    EXPECT_THAT(names,
                testing::ElementsAre("mF1MaskClick1", "mF1MaskClick2", "mF1MaskClick3", "mF1Locker1Click",
                                     "mF1Locker2Click", "mF1GateClick", "mF1ChestClick", "mF1ChestUse", "mF1WebUse",
                                     "mF1GateUse", "mF1StatueUse", "mF1StairsUse", "mF1MaskUse1", "mF1MaskUse2",
                                     "mF1MaskUse3", "mF1LaunchMatching", "mF1MatchingWin", "mF1MatchingWinFin",
                                     "mF1MinigameExit", "mF1SetProperChest", "mF1StartHo", "mF1HOWin", "mF1OpenGate",
                                     "mF1FlashAnim", "mF1FishAnim", "mF1SetMaskRotating", "mF1FigureClick"));
    EXPECT_STREQ(boost::serialization::guid<Brio::PatternHint>(), "PatternHint");
}

// Codes 2 and 3 are for callbacks that still take call arguments, 4 and 5 for fully bound ones;
// the odd code of each pair means a shared location. The size is 4 for a raw location or 8 for a
// shared one, plus the bound values: bool and int give 4 + 1 + 4 = 9 raw and 8 + 1 + 4 = 13
// shared.
TEST(LocationFRegistry, CallbacksAreWrittenWithTheirFormAndBoundSize)
{
    TLocationF location;
    // Binding the shared_ptr itself, not its raw pointer, is what selects the shared forms in the
    // rows below.
    const boost::shared_ptr<TLocationF> shared(new TLocationF);
    using Click = boost::function<void(Brio::ActiveObject&)>;
    using Use = boost::function<Brio::eUseResult(Brio::ActiveObject&, boost::shared_ptr<Brio::Item>&)>;
    using Plain = boost::function<void()>;
    const struct {
        const char* what;
        std::string bytes;
        const char* name;
        std::int32_t code;
        // These are literals rather than sizeof expressions, because the number belongs to the
        // record format. A raw pointer counts as 4 even in a build whose pointers are wider.
        std::int32_t boundSize;
    } cases[] = {
        {"click (location, _1)", SaveRecord(Click(boost::bind(&TLocationF::mF1MaskClick1, &location, _1))),
         "TLocationF::mF1MaskClick1", 2, 4},
        {"click (shared location, _1)", SaveRecord(Click(boost::bind(&TLocationF::mF1GateClick, shared, _1))),
         "TLocationF::mF1GateClick", 3, 8},
        {"use (location, _1, _2)", SaveRecord(Use(boost::bind(&TLocationF::mF1ChestUse, &location, _1, _2))),
         "TLocationF::mF1ChestUse", 2, 4},
        {"use (shared location, _1, _2)", SaveRecord(Use(boost::bind(&TLocationF::mF1MaskUse3, shared, _1, _2))),
         "TLocationF::mF1MaskUse3", 3, 8},
        {"void() on the location", SaveRecord(Plain(boost::bind(&TLocationF::mF1OpenGate, &location))),
         "TLocationF::mF1OpenGate", 4, 4},
        {"void() on a shared location", SaveRecord(Plain(boost::bind(&TLocationF::mF1StartHo, shared))),
         "TLocationF::mF1StartHo", 5, 8},
        {"int bound", SaveRecord(Plain(boost::bind(&TLocationF::mF1MatchingWin, &location, 1))),
         "TLocationF::mF1MatchingWin", 4, 8},
        {"int bound, shared", SaveRecord(Plain(boost::bind(&TLocationF::mF1MatchingWinFin, shared, 0))),
         "TLocationF::mF1MatchingWinFin", 5, 12},
        {"float bound", SaveRecord(Plain(boost::bind(&TLocationF::mF1FlashAnim, &location, 0.0f))),
         "TLocationF::mF1FlashAnim", 4, 8},
        {"float bound, shared", SaveRecord(Plain(boost::bind(&TLocationF::mF1FishAnim, shared, 0.0f))),
         "TLocationF::mF1FishAnim", 5, 12},
        {"bool and int bound", SaveRecord(Plain(boost::bind(&TLocationF::mF1SetMaskRotating, &location, false, 2))),
         "TLocationF::mF1SetMaskRotating", 4, 9},
        {"bool and int bound, shared", SaveRecord(Plain(boost::bind(&TLocationF::mF1SetMaskRotating, shared, true, 0))),
         "TLocationF::mF1SetMaskRotating", 5, 13},
    };
    // Only the header is decoded here; the bound values that follow it are not compared. The
    // absent flag is checked first, since the other header fields mean something only for a record
    // that is present.
    for (const auto& row : cases) {
        const RecordHeader header = ReadRecordHeader(row.bytes);
        EXPECT_FALSE(header.absent) << row.what;
        EXPECT_EQ(header.name, row.name) << row.what;
        EXPECT_EQ(header.code, row.code) << row.what;
        EXPECT_EQ(header.boundSize, row.boundSize) << row.what;
    }
}

// With the object already bound, the callback takes no arguments, while the member is a click that
// expects one at the call. No table entry fits that shape, so the save drops it.
TEST(LocationFRegistry, AFullyBoundClickIsSavedAsAbsent)
{
    TLocationF location;
    Brio::ActiveObject object;
    // boost::ref makes the bind hold a reference to the object instead of a copy of it.
    const boost::function<void()> click = boost::bind(&TLocationF::mF1MaskClick1, &location, boost::ref(object));
    // The count carries on from earlier saves in the same process, so it is reset to make the
    // exact 1 below meaningful.
    Brio::ResetUnmatchedCallbackCount();
    testing::internal::CaptureStdout();
    const std::string bytes = SaveRecord(click);
    const std::string printed = testing::internal::GetCapturedStdout();
    // The whole record is the single flag byte 1, with no name, code or size after it.
    EXPECT_EQ(bytes, std::string(1, '\x01'));
    EXPECT_EQ(Brio::GetUnmatchedCallbackCount(), 1u);
    EXPECT_THAT(printed, testing::HasSubstr("Saving boost::function failed - There is no function info"));
}

TEST(LocationFRegistry, AVoidRecordOfAClickMemberIsRefusedWithTheLoadError)
{
    // The record a void() save would write for a click member, which no save writes.
    const std::string bytes = ArchiveBytes([](boost::archive::binary_oarchive& ar) {
        // The flag tells absence, so 0 announces a record and 1 would end it here.
        const unsigned char present = 0;
        ar << present;
        const std::string name = "TLocationF::mF1MaskClick1";
        // The name goes out as a 32-bit length and then its raw characters, without a terminator.
        const std::uint32_t length = static_cast<std::uint32_t>(name.size());
        ar << length;
        ar.save_binary(name.data(), name.size());
        // Code 4 with size 4 is a valid header for a member without arguments on a raw location,
        // as mF1OpenGate shows above. The member's signature is therefore what makes this record
        // unacceptable.
        const std::int32_t code = 4;
        const std::int32_t boundSize = 4;
        ar << code << boundSize;
        const std::int32_t trailing = 0;
        ar << trailing;
    });
    Brio::StoredPtrLoadScope fixups;
    Brio::BoundedIArchive ar(bytes.data(), bytes.size(), boost::archive::no_header);
    // The callback starts out filled, so that being left alone can be told from being cleared.
    boost::function<void()> loaded = [] {};
    EXPECT_FALSE(Brio::LoadFunctionByName(ar, loaded));
    EXPECT_FALSE(loaded.empty()) << "left as it was";
    // The refusal shows twice: in the false return and in the archive, which now counts as out of
    // step.
    EXPECT_THROW(ar.CheckInStep(), Brio::ArchiveLoadError);
}

TEST(LocationFSave, WritesItsFieldsInOrder)
{
    TLocationF location;
    const std::string written = ArchiveBytes([&](boost::archive::binary_oarchive& ar) { location.SaveOwnState(ar); });
    // The expected bytes are built by hand with the same archive type and the same static types as
    // the members, so any class information the archive adds is equal on both sides.
    const std::string expected = ArchiveBytes([](boost::archive::binary_oarchive& ar) {
        // A fresh location has not built its scene, so its object, pointer, item, list and hint
        // slots are all written as null.
        const boost::shared_ptr<Brio::ActiveObject> object;
        for (int i = 0; i < TLocationF::kObjectCount; ++i)
            ar << object;
        const boost::shared_ptr<Brio::MinigamePointer> pointer;
        for (int i = 0; i < TLocationF::kPointerCount; ++i)
            ar << pointer;
        const boost::shared_ptr<Brio::Item> item;
        for (int i = 0; i < TLocationF::kItemCount; ++i)
            ar << item;
        const boost::shared_ptr<Brio::HiddenObjectsList> list;
        ar << list;
        const Brio::HintPtr lockerHint;
        ar << lockerHint << lockerHint;
        const boost::shared_ptr<Brio::PatternHint> patternHint;
        for (int i = 0; i < TLocationF::kPatternHintCount; ++i)
            ar << patternHint;
        // Four 32-bit integers, 16 bytes in all, come between the pointers and the flags.
        const std::int32_t zero = 0;
        for (int i = 0; i < 4; ++i)
            ar << zero;
        // The flags are written one by one as bool. Swapping two of them would not show here, as
        // all are false; a flag added or removed would.
        const bool off = false;
        for (int i = 0; i < 15; ++i)
            ar << off;
        const Brio::BrioVector2 at;
        for (int i = 0; i < 3; ++i)
            ar << at;
    });
    // Comparing the complete strings also catches an extra field at the end, which a
    // field-by-field read could miss.
    EXPECT_EQ(written, expected);
}
