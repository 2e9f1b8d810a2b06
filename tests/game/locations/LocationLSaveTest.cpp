// Location L's names in the save: its export key, its 25 registered members in construction
// order, the form code and bound size each binding is written with, the records a load refuses,
// and its own fields in their order and form.

#include "framework/functioninfo/BoundedIArchive.h"

#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/FunctionInfo.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/scene/ActiveObject.h"
#include "game/core/MinigamePointer.h"
#include "game/hints/HintRules.h"
#include "game/items/Item.h"
#include "game/locations/l/TLocationL.h"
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

using Brio::TLocationL;
using boost::placeholders::_1;
using boost::placeholders::_2;

using BrioTest::ArchiveBytes;
using BrioTest::ReadRecordHeader;
using BrioTest::RecordHeader;
using BrioTest::SaveRecord;

// The record, then its object's owner, so that a raw object read back is adopted and freed.
template <class Sig>
std::string OwnedRecord(const boost::function<Sig>& callback, const boost::shared_ptr<TLocationL>& owner)
{
    // Boost's tracking writes the location once and the owner as a reference to it. Without the
    // owner, a load of a raw binding would create a location that nothing deletes.
    return ArchiveBytes([&](boost::archive::binary_oarchive& ar) {
        Brio::SaveFunctionByName(ar, callback);
        ar << owner;
    });
}

// The record with its code and bound size replaced.
std::string Forged(std::string bytes, std::int32_t code, std::int32_t size)
{
    // The code and the size are the last two 32-bit fields of the header, so they start 8 and 4
    // bytes before its end. The string is taken by value, which leaves the caller's record intact
    // for further forgeries.
    const RecordHeader header = ReadRecordHeader(bytes);
    std::memcpy(&bytes[header.end - 8], &code, 4);
    std::memcpy(&bytes[header.end - 4], &size, 4);
    return bytes;
}

// Loads the record into the callback; false when refused. A refusal leaves the archive out of
// step: the load's next read raises the typed load error.
template <class Sig>
bool LoadL(const std::string& bytes, boost::function<Sig>& callback, bool* stoppedTyped = nullptr)
{
    // The bytes carry no Boost archive header, so the reader must be told not to expect one.
    Brio::BoundedIArchive ar(bytes.data(), bytes.size(), boost::archive::no_header);
    const bool loaded = Brio::LoadFunctionByName(ar, callback);
    bool typed = false;
    try {
        // The owner is freed when this block ends. After LoadL returns, a callback bound to the
        // raw object must therefore not be called; one bound to a shared pointer keeps its
        // location alive itself.
        boost::shared_ptr<TLocationL> owner;
        ar >> owner;
    } catch (const Brio::ArchiveLoadError&) {
        // Just the typed load error counts as a proper stop. Any other exception leaves the
        // function and fails the test.
        typed = true;
    }
    if (stoppedTyped != nullptr)
        *stoppedTyped = typed;
    return loaded;
}

} // namespace

TEST(LocationLRegistry, ExportsItsClassNameAndRegistersItsMembersInConstructionOrder)
{
    // The key is compared as literal text, so renaming the class or its export shows up here.
    EXPECT_STREQ(boost::serialization::guid<TLocationL>(), "TLocationL");
    std::vector<std::string> names;
    // Other classes can have entries in the same list. The prefix "TLocationL::" has 12
    // characters, and cutting them off leaves the member name.
    for (const Brio::nsFunctionInfo::cFunctionInfoBase* entry : Brio::FunctionInfoList())
        if (entry->GetName().rfind("TLocationL::", 0) == 0)
            names.push_back(entry->GetName().substr(12));
    // The order is part of the check, so moving a registration fails the test just as adding or
    // losing one does.
    EXPECT_THAT(names, testing::ElementsAre("mL1ToolboxClick", "mL1DoormatClick", "mL1ChestClick", "mL1ChestGameWin",
                                            "mL1SpawnDoorhandle", "mL1LaunchMinigame1", "mL1LaunchMinigame2",
                                            "mL1Doors2Click", "mL1DoorsClick", "mOnMinigameExit", "mL1TrapGameWin",
                                            "mL1RatAnim", "mL1DoorsUse", "mL1Doors2Use", "mL1FenceUse",
                                            "mL1DoormatUse", "mL1FiguresUse", "mL1ChestUse", "mL1ToolboxUse",
                                            "mShowCutscene", "mFinalAction", "mShowCutsceneOnEnd", "mShowCredits",
                                            "mGoNextScene", "mDoors2Open"));
}

TEST(LocationLRegistry, EachBindingIsWrittenWithItsCodeAndBoundSize)
{
    const auto live = boost::make_shared<TLocationL>();
    TLocationL* const raw = live.get();
    using Click = boost::function<void(Brio::ActiveObject&)>;
    using Use = boost::function<Brio::eUseResult(Brio::ActiveObject&, boost::shared_ptr<Brio::Item>&)>;
    // Expected sizes are 4 for a raw object or 8 for a shared one, plus 4 for each bound int.
    // mL1SpawnDoorhandle with 3 and 7 thus gives 4 + 8 = 12 raw and 8 + 8 = 16 shared.
    // Placeholders add nothing, so a click stays at 4 or 8.
    const struct {
        const char* binding;
        std::string bytes;
        const char* name;
        std::int32_t code;
        std::int32_t size;
        std::vector<std::int32_t> values;  // after the object
    } rows[] = {
        {"void() raw", SaveRecord(boost::function<void()>(boost::bind(&TLocationL::mGoNextScene, raw))), "mGoNextScene", 4, 4, {}},
        {"void() shared", SaveRecord(boost::function<void()>(boost::bind(&TLocationL::mGoNextScene, live))), "mGoNextScene", 5, 8, {}},
        {"(int, int) raw", SaveRecord(boost::function<void()>(boost::bind(&TLocationL::mL1SpawnDoorhandle, raw, 3, 7))),
         "mL1SpawnDoorhandle", 4, 12, {3, 7}},
        {"(int, int) shared",
         SaveRecord(boost::function<void()>(boost::bind(&TLocationL::mL1SpawnDoorhandle, live, 3, 7))),
         "mL1SpawnDoorhandle", 5, 16, {3, 7}},
        {"click raw", SaveRecord(Click(boost::bind(&TLocationL::mL1ChestClick, raw, _1))), "mL1ChestClick", 2, 4, {}},
        {"click shared", SaveRecord(Click(boost::bind(&TLocationL::mL1ChestClick, live, _1))), "mL1ChestClick", 3, 8, {}},
        {"use raw", SaveRecord(Use(boost::bind(&TLocationL::mL1ChestUse, raw, _1, _2))), "mL1ChestUse", 2, 4, {}},
        {"use shared", SaveRecord(Use(boost::bind(&TLocationL::mL1Doors2Use, live, _1, _2))), "mL1Doors2Use", 3, 8, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.binding);
        const RecordHeader header = ReadRecordHeader(row.bytes);
        // A callback that matches no registered member is saved as an absent record, so this comes
        // before the checks of name, code and size.
        ASSERT_FALSE(header.absent);
        EXPECT_EQ(header.name, std::string("TLocationL::") + row.name);
        EXPECT_EQ(header.code, row.code);
        EXPECT_EQ(header.boundSize, row.size);
        // The bound ints are the record's last bytes, in parameter order.
        for (std::size_t i = 0; i < row.values.size(); ++i) {
            std::int32_t value = 0;
            // Counts back from the end, which works because SaveRecord writes no owner after the
            // record here. With two values, index 0 starts 8 bytes before the end and gives 3;
            // index 1 starts 4 bytes before it and gives 7.
            std::memcpy(&value, row.bytes.data() + row.bytes.size() - 4 * (row.values.size() - i), 4);
            EXPECT_EQ(value, row.values[i]);
        }
    }

    // A fully bound click (a reference parameter) matches no entry: saved absent. No record ever
    // names the rotate game's result member.
    const Brio::ActiveObject chest;
    // boost::ref binds the chest by reference, as the member's parameter demands, where a plain
    // argument would be copied into the binding. The callback is saved and never called, so the
    // chest stays untouched.
    const std::string bound =
        SaveRecord(boost::function<void()>(boost::bind(&TLocationL::mL1ChestClick, raw, boost::ref(const_cast<Brio::ActiveObject&>(chest)))));
    EXPECT_TRUE(ReadRecordHeader(bound).absent);
}

TEST(LocationLRegistry, ReadsBackTheBoundIntsWithOneFixUpAndRefusesForeignForms)
{
    // This location is the source of the records below. Some bind it raw and some shared, so that
    // the forged ones can break one property at a time.
    const auto live = boost::make_shared<TLocationL>();
    const std::string spawn =
        OwnedRecord(boost::function<void()>(boost::bind(&TLocationL::mL1SpawnDoorhandle, live.get(), 3, 7)), live);
    {
        // Each load in these tests runs inside its own scope, so the number of fix-ups seen is
        // that of this one load.
        Brio::StoredPtrLoadScope scope;
        boost::function<void()> loaded;
        ASSERT_TRUE(LoadL(spawn, loaded));
        // The bound 3 and 7 are plain numbers and need no redirecting; the object is the one
        // pointer in the record.
        EXPECT_EQ(Brio::StoredPtrFixups().size(), 1u) << "one record, for the object";
    }

    using Click = boost::function<void(Brio::ActiveObject&)>;
    const std::string goNext =
        OwnedRecord(boost::function<void()>(boost::bind(&TLocationL::mGoNextScene, live.get())), live);
    const std::string click = OwnedRecord(Click(boost::bind(&TLocationL::mL1ChestClick, live, _1)), live);
    const std::string use = OwnedRecord(
        boost::function<Brio::eUseResult(Brio::ActiveObject&, boost::shared_ptr<Brio::Item>&)>(
            boost::bind(&TLocationL::mL1ChestUse, live.get(), _1, _2)),
        live);

    // A void() record with code 4 and size 8 for the spawn is accepted: both ints still read.
    {
        // The true size is 12, and 8 would leave room for one int beside the object. The owner
        // read after the callback still succeeds, which shows that both ints were consumed and the
        // archive is in step.
        Brio::StoredPtrLoadScope scope;
        boost::function<void()> loaded;
        bool typed = false;
        EXPECT_TRUE(LoadL(Forged(spawn, 4, 8), loaded, &typed));
        EXPECT_FALSE(typed);
    }
    // The refusals: the callback stays as it was, and the load stops with the typed error.
    const auto refusedVoid = [](const std::string& bytes) {
        Brio::StoredPtrLoadScope scope;
        bool called = false;
        // The preset callback records that it ran. Calling it after the refused load proves that
        // the load neither emptied nor replaced it.
        boost::function<void()> callback = [&called] { called = true; };
        bool typed = false;
        const bool loaded = LoadL(bytes, callback, &typed);
        callback();
        return !loaded && called && typed;
    };
    // Code 2 with size 4 is a valid pair, but it announces parameters left to the call, and
    // mGoNextScene has none.
    EXPECT_TRUE(refusedVoid(Forged(goNext, 2, 4))) << "a void() member at code 2";
    // This record is not forged: it is exactly what a save writes. The refusal comes from asking
    // for the wrong signature.
    EXPECT_TRUE(refusedVoid(use)) << "a use handler read as a void() callback";
    {
        Brio::StoredPtrLoadScope scope;
        Click loaded;
        bool typed = false;
        // The click was bound shared and saved as 3 with size 8. Changing the size to 4 breaks the
        // pair while the name and the signature still fit.
        EXPECT_FALSE(LoadL(Forged(click, 3, 4), loaded, &typed)) << "code 3 with the raw size";
        EXPECT_TRUE(loaded.empty());
        EXPECT_TRUE(typed);
    }
}

TEST(LocationLSave, WritesItsFieldsInOrderWithTheReservedFlagAlwaysZero)
{
    // A new location with no scene loaded, so its pointers are null, its flags false and its
    // number 0.
    TLocationL location;
    const std::string written = ArchiveBytes([&](boost::archive::binary_oarchive& ar) { location.SaveOwnState(ar); });
    // Nine null pointers, five flags and one 32-bit number, written without the location's own
    // code. The types of the nulls count too, because Boost adds class information where a type
    // first appears.
    const std::string expected = ArchiveBytes([](boost::archive::binary_oarchive& ar) {
        const boost::shared_ptr<Brio::ActiveObject> chest, fence, doormat2, doors2, figures;
        ar << chest << fence << doormat2 << doors2 << figures;
        const boost::shared_ptr<Brio::MinigamePointer> m1, m2;
        ar << m1 << m2;
        const Brio::HintPtr chestHint, doorHint;
        ar << chestHint << doorHint;
        const bool launching = false, reserved = false, chestSolved = false, trapOpened = false, trapWon = false;
        ar << launching << reserved << chestSolved << trapOpened << trapWon;
        const std::int32_t rotateLevels = 0;
        ar << rotateLevels;
    });
    EXPECT_EQ(written, expected);
    // The flag is written between launching and chestSolved and must keep its place, or the flags
    // after it would be read one position off.
    EXPECT_FALSE(location.IsReserved());
}

// A callback read back from a save is bound to the location the load made; the load's last pass
// redirects it, so it calls the live L: a void() member and a use handler, each bound raw and
// shared.
TEST(LocationLRegistry, RebuiltCallbacksCallTheLiveLocationAfterTheFixUps)
{
    using Use = boost::function<Brio::eUseResult(Brio::ActiveObject&, boost::shared_ptr<Brio::Item>&)>;
    // Replays the end of a load in its order: callback first, then the location it belongs to,
    // then the redirect, which needs the loaded and the live address. Returns the loaded location
    // so the caller can check that it was left alone, or null when the record was refused.
    const auto rebuilt = [](const std::string& bytes, auto& callback, const boost::shared_ptr<TLocationL>& live) {
        Brio::StoredPtrLoadScope scope;
        Brio::BoundedIArchive ar(bytes.data(), bytes.size(), boost::archive::no_header);
        if (!Brio::LoadFunctionByName(ar, callback))
            return boost::shared_ptr<TLocationL>();
        boost::shared_ptr<TLocationL> loaded;
        ar >> loaded;
        // The pair is given twice, as shared pointers and as raw addresses, because the callback
        // may hold either form.
        Brio::RedirectStoredPtrs({}, {}, loaded, live, loaded.get(), live.get());
        return loaded;
    };
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "bound shared" : "bound raw");
        {
            // Three locations take part: the archived one that is saved, the copy the load builds
            // from it, and the live one the callback must end up calling.
            const auto archived = boost::make_shared<TLocationL>();
            const auto live = boost::make_shared<TLocationL>();
            const boost::function<void()> saved =
                shared ? boost::function<void()>(boost::bind(&TLocationL::mL1TrapGameWin, archived))
                       : boost::function<void()>(boost::bind(&TLocationL::mL1TrapGameWin, archived.get()));
            boost::function<void()> callback;
            const auto loaded = rebuilt(OwnedRecord(saved, archived), callback, live);
            // Null means the record was refused. The callback would then be empty, and calling it
            // would throw.
            ASSERT_TRUE(loaded);
            callback();
            // The win must show on the live location and not on the loaded copy; checking one side
            // alone would miss a callback that still reached the copy.
            EXPECT_TRUE(live->IsTrapWon());
            EXPECT_FALSE(loaded->IsTrapWon());
        }
        {
            // Only the live L has its trap won: the handle opens its inner door.
            const auto archived = boost::make_shared<TLocationL>();
            // Archived and live differ in this one win, so the handler's answer tells which
            // location it ran on. The loaded copy comes from the archived one and has no win
            // either.
            const auto live = boost::make_shared<TLocationL>();
            live->mL1TrapGameWin();
            const Use saved = shared ? Use(boost::bind(&TLocationL::mL1Doors2Use, archived, _1, _2))
                                     : Use(boost::bind(&TLocationL::mL1Doors2Use, archived.get(), _1, _2));
            Use callback;
            const auto loaded = rebuilt(OwnedRecord(saved, archived), callback, live);
            ASSERT_TRUE(loaded);
            Brio::ActiveObject door;
            // The handler takes the shared pointer by reference and empties it when it uses up the
            // item, so the caller's own variable shows whether the handle was taken.
            auto handle = boost::make_shared<Brio::Item>();
            handle->SetName("DoorHandle");
            EXPECT_EQ(callback(door, handle), Brio::USE_CORRECT);
            EXPECT_FALSE(handle) << "taken";
        }
    }
}
