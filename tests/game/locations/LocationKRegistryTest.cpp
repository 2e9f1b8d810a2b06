// Location K's part of the save (its 30 pointers, its counter and its sixteen flags in order) and
// its names in the save: its export key, its 55 registered members in order, and the callback
// records of each member shape: the form code and bound size written, the values after the
// object, and what a load refuses.

#include "framework/functioninfo/BoundedIArchive.h"

#include "framework/functioninfo/CallbackRecord.h"
#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/FunctionInfo.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/scene/ActiveObject.h"
#include "game/core/MinigamePointer.h"
#include "game/hints/HintRules.h"
#include "game/items/Item.h"
#include "game/items/ItemSlot.h"
#include "game/locations/k/TLocationK.h"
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

namespace {

using Brio::TLocationK;
using boost::placeholders::_1;
using boost::placeholders::_2;
using boost::placeholders::_3;

// Closes a written record. Reading exactly this value back shows that the load used up the bytes
// before it and stopped there: stopping early would mix a leftover byte into the number, and
// running on would meet the end of the archive.
constexpr std::int32_t kSentinel = 0x4b4b4b4b;

using BrioTest::ArchiveBytes;
using BrioTest::InArchive;
using BrioTest::OutArchive;
using BrioTest::ReadRecordHeader;
using BrioTest::RecordHeader;

// The callback's record, then the location that owns the object it binds (a raw object read
// back is adopted by the shared pointer read after it).
template <class Sig>
std::string SaveRecord(const boost::function<Sig>& callback, const boost::shared_ptr<TLocationK>& owner)
{
    // Boost tracks the location by address, so when the callback is bound to the raw pointer, the
    // owner written next is a reference to the same object and not a second copy.
    OutArchive out;
    EXPECT_TRUE(Brio::SaveFunctionByName(*out, callback));
    *out << owner << kSentinel;
    return out.Bytes();
}

// Loads a record, checks that the load ended at the sentinel, and saves the loaded callback again
// so that the caller can compare the bytes. The owner has to be read before that second save,
// because SaveRecord writes it after the callback and a null owner would change the bytes.
template <class Sig>
std::string RoundTripKRegistry(const std::string& bytes, boost::shared_ptr<TLocationK>& owner)
{
    // The stored pointers are reached through free functions and outlast a single load, so entries
    // left by an earlier one are dropped before this one adds its own.
    Brio::ClearStoredPtrs();
    InArchive in(bytes);
    boost::function<Sig> loaded;
    EXPECT_TRUE(Brio::LoadFunctionByName(*in, loaded));
    EXPECT_FALSE(loaded.empty());
    std::int32_t next = 0;
    *in >> owner >> next;
    EXPECT_EQ(next, kSentinel);
    // The entries are dropped without being applied. The callback stays bound to the location this
    // load built, now held by the owner, and that is the object the second save must write.
    Brio::ClearStoredPtrs();
    return SaveRecord(loaded, owner);
}

// A record header written by hand, followed by the sentinel.
std::string RecordKRegistry(const std::string& name, std::int32_t code, std::int32_t size)
{
    // No object follows the header, so a refusal has to come from the name, the code and the size.
    // A load that went on to read the object would take the sentinel's bytes for it.
    OutArchive out;
    const unsigned char present = 0;
    *out << present;
    Brio::nsFunctionInfo::SaveRecordHeader(*out, name, code, size);
    *out << kSentinel;
    return out.Bytes();
}

// Read into a callback of the signature: refused, the callback kept, every later read of the
// archive raising the typed load error.
template <class Sig>
void ExpectRefused(const std::string& bytes, const std::string& label)
{
    SCOPED_TRACE(label);
    using R = typename boost::function<Sig>::result_type;
    // One generic lambda fits the signatures tested here: it takes whatever arguments come and
    // returns R(), which is valid for void too. Its closure type is unique, so the type check
    // after the load can tell it from anything put in its place.
    const auto preset = [](auto&&...) -> R { return R(); };
    boost::function<Sig> callback = preset;
    InArchive in(bytes);
    // Whatever a refusal prints is captured and dropped; its text is not part of the test.
    // GoogleTest allows one stdout capture at a time, so the check in between is an EXPECT, which
    // does not return early and leave the capture open.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Brio::LoadFunctionByName(*in, callback));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(callback.target_type() == typeid(preset));
    // After a refusal the position of the next value is unknown, so the archive counts as out of
    // step. The sentinel's four bytes are still there, yet reading them must throw and not deliver
    // a number.
    EXPECT_FALSE((*in).IsInStep());
    std::int32_t next = 0;
    EXPECT_THROW(*in >> next, Brio::ArchiveLoadError);
}

// A location whose flags the played members set: the gate observed, the second door won, the
// heads turned by the wheels, the second music.
void Play(TLocationK& location)
{
    // The four calls set five of the sixteen flags, since winning the wheels game also turns the
    // heads. The door number counts from 0, so 1 means the second door.
    Brio::ActiveObject gate;
    location.mK23GateClick(gate);
    location.mK1DoorMinigameWin(1);
    location.mK3WheelsGameWon();
    location.mK2K3CutscenFinished();
}

TEST(LocationKSave, WritesItsPointersCounterAndFlagsInOrder)
{
    TLocationK location;
    // The expected stream has null in all 30 pointer places, which a location still holding scene
    // objects would not match.
    location.ClearScene();
    Play(location);
    const std::string written = ArchiveBytes([&](boost::archive::binary_oarchive& ar) { location.SaveOwnState(ar); });
    // The expected bytes are built from local nulls, without the location's own save code. The
    // type of each local matters as well as its place, because Boost writes class information when
    // an archive first meets a type.
    const std::string expected = ArchiveBytes([](boost::archive::binary_oarchive& ar) {
        const boost::shared_ptr<Brio::MinigamePointer> gatePointer, door1Pointer, door2Pointer;
        ar << gatePointer << door1Pointer << door2Pointer;
        const boost::shared_ptr<Brio::ChangeLocationPtr> arrowK2, arrowK3;
        ar << arrowK2 << arrowK3;
        const boost::shared_ptr<Brio::ActiveObject> gate, door1, door2, pylon1, pylon2;
        ar << gate << door1 << door2 << pylon1 << pylon2;
        const boost::shared_ptr<Brio::ItemSlot> pedestal1, pedestal2, pedestal3, pedestal4;
        ar << pedestal1 << pedestal2 << pedestal3 << pedestal4;
        const boost::shared_ptr<Brio::ActiveObject> stone1, stone2, stone3, stone4, k2Target, k3Target, k2GotoK1;
        ar << stone1 << stone2 << stone3 << stone4 << k2Target << k3Target << k2GotoK1;
        const boost::shared_ptr<Brio::ChangeLocationPtr> backArrow;
        const boost::shared_ptr<Brio::MinigamePointer> altarPointer;
        ar << backArrow << altarPointer;
        const Brio::HintPtr hint100, hint110, hint200, hint90, hint210;
        ar << hint100 << hint110 << hint200 << hint90 << hint210;
        const boost::shared_ptr<Brio::ActiveObject> k2Altar, k3Altar;
        ar << k2Altar << k3Altar;
        // The counter is a 32-bit integer between the last pointer and the first flag. Nothing in
        // Play places a figure, so it is still 0.
        const std::int32_t figures = 0;
        ar << figures;
        // Figures, pylons, gate, heads, doors (2), paintings (4), head note, essence out, cutscene 8,
        // gate note, wheels, second music.
        for (const bool flag : {false, false, false, true, false, true, false, false, false, false, false, false,
                                false, true, true, true})
            ar << flag;
    });
    // The true flags are the 4th, 6th, 14th, 15th and 16th: heads, second door, gate note, wheels
    // and second music. Swapping a true flag with a false one would change the bytes.
    EXPECT_EQ(written, expected);

    // Read back into a fresh location: the same fields.
    TLocationK loaded;
    {
        InArchive in(written);
        loaded.LoadOwnState(*in);
    }
    // The descriptions compare the two locations as a whole. The two getters after it show that
    // true values came back, which a pair of equal descriptions does not prove alone.
    EXPECT_EQ(loaded.DescribeOwnFields(), location.DescribeOwnFields());
    EXPECT_TRUE(loaded.IsSecondMusic());
    EXPECT_TRUE(loaded.IsHeadsRotated());
}

TEST(LocationKRegistry, TheClassIsExportedUnderItsNameAndRegistersItsMembersInOrder)
{
    // Boost's export key and the class's own name are asked for separately, and both must give the
    // same text.
    EXPECT_STREQ(boost::serialization::guid<TLocationK>(), "TLocationK");
    TLocationK location;
    EXPECT_STREQ(location.GetClassName(), "TLocationK");
    std::vector<std::string> names;
    // The list can hold members of other classes, so entries are picked by prefix. "TLocationK::"
    // is 12 characters long, which is why substr(12) leaves the bare member name.
    for (const Brio::nsFunctionInfo::cFunctionInfoBase* entry : Brio::FunctionInfoList())
        if (entry->GetName().rfind("TLocationK::", 0) == 0)
            names.push_back(entry->GetName().substr(12));
    // ElementsAre checks the count and the order too, so a member added, dropped, moved or
    // registered twice fails here. mGoToK1 and mGotoK1 are separate entries that differ in the
    // case of one letter.
    EXPECT_THAT(names,
                testing::ElementsAre(
                    "mGoToK1", "mGoToK2", "mGoToK3", "mK2K3CutscenFinished", "mK1DisableLightning", "mK1EndLightning",
                    "mK2FinishScene", "mK2ClearEssences", "mK2PauseParticles", "mK2Explosion", "mK2ExplosionActions1",
                    "mK2ExplosionActions2", "mKRotateHeads", "mK3LaunchWheelsgame", "mK3WheelsGameWon",
                    "mKReturnFromMinigame", "mK1DestroyPylons", "mShowLavaBlow", "mMoveKidnapperHand",
                    "mK1StartDoorMinigame", "mK1DoorMinigameWin", "mK2ClearEssence", "mK2LaunchParticles2",
                    "mK2StopParticles2", "mK3WheelsGameExit", "mK2LaunchParticles", "mShowBaloonK3", "mShowBaloonK2",
                    "mGotoK1", "mGotoK2", "mGotoK3", "mK1GateClick", "mK1DoorClick", "mK1PaintingClick",
                    "mK1PostumentClick", "mK23HeadDecoClick", "mK23TargetClick", "mK23GateClick", "mmK2AltarClick",
                    "mK3AltarClick", "mK1OnFigureOK", "mK1OnAnyFigure", "mK1GateUse", "mK1Pylon1Use", "mK1Pylon2Use",
                    "mK1PedestalUse", "mK1DecoUse", "mK1OrnamentsUse", "mK1PaintingsUse", "mK23HeadDecoUse",
                    "mK23BigHeadUse", "mK23TargetUse", "mK2AltarUse", "mK3AltarUse", "mK2Altar"));
    // Ignoring case would merge mGoToK1, which takes no argument, with mGotoK1, which takes the
    // clicked object.
    EXPECT_EQ(Brio::FindFunctionInfoByName("TLocationK::mgotok1"), nullptr) << "names keep their case";
}

TEST(LocationKRegistry, RecordsOfEachShapeCarryTheirCodeSizeAndValues)
{
    const auto live = boost::make_shared<TLocationK>();
    TLocationK* const raw = live.get();
    // (label, the record written, code, size, bytes after the object's header up to its end)
    struct Case {
        const char* label;
        std::string bytes;
        std::int32_t code;
        std::int32_t size;
        // std::function hides the callback's signature, so rows for void(), void(float) and the
        // handlers fit in one table.
        std::function<std::string(const std::string&, boost::shared_ptr<TLocationK>&)> roundTrip;
    };
    // Codes 2 and 3 leave parameters to the call, 4 and 5 have everything bound; the even code is
    // a raw object, the odd one a shared pointer. The size is 4 for raw or 8 for shared, plus the
    // bound values: mShowBaloonK2 on a raw object with 2 and true gives 4 + 4 + 1 = 9.
    const Case cases[] = {
        {"mGoToK1 on a raw object", SaveRecord(boost::function<void()>(boost::bind(&TLocationK::mGoToK1, raw)), live), 4,
         4, RoundTripKRegistry<void()>},
        {"mGoToK1 on a shared object",
         SaveRecord(boost::function<void()>(boost::bind(&TLocationK::mGoToK1, live)), live), 5, 8, RoundTripKRegistry<void()>},
        {"mK2ClearEssence with 3",
         SaveRecord(boost::function<void()>(boost::bind(&TLocationK::mK2ClearEssence, raw, 3)), live), 4, 8,
         RoundTripKRegistry<void()>},
        {"mK2LaunchParticles bound, raw",
         SaveRecord(boost::function<void()>(boost::bind(&TLocationK::mK2LaunchParticles, raw, true)), live), 4, 5,
         RoundTripKRegistry<void()>},
        {"mK2LaunchParticles bound, shared",
         SaveRecord(boost::function<void()>(boost::bind(&TLocationK::mK2LaunchParticles, live, false)), live), 5, 9,
         RoundTripKRegistry<void()>},
        {"mShowBaloonK2 with 2 and true",
         SaveRecord(boost::function<void()>(boost::bind(&TLocationK::mShowBaloonK2, raw, 2, true)), live), 4, 9,
         RoundTripKRegistry<void()>},
        {"mShowLavaBlow with the float left to the call",
         SaveRecord(boost::function<void(float)>(boost::bind(&TLocationK::mShowLavaBlow, raw, _1)), live), 2, 4,
         RoundTripKRegistry<void(float)>},
        {"a click handler, shared",
         SaveRecord(boost::function<void(Brio::ActiveObject&)>(boost::bind(&TLocationK::mGotoK1, live, _1)), live), 3,
         8, RoundTripKRegistry<void(Brio::ActiveObject&)>},
        {"a pedestal handler",
         SaveRecord(boost::function<void(Brio::ItemSlot&, boost::shared_ptr<Brio::Item>&, bool)>(
                        boost::bind(&TLocationK::mK1OnFigureOK, raw, _1, _2, _3)),
                    live),
         2, 4, RoundTripKRegistry<void(Brio::ItemSlot&, boost::shared_ptr<Brio::Item>&, bool)>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const RecordHeader header = ReadRecordHeader(c.bytes);
        EXPECT_EQ(header.code, c.code);
        EXPECT_EQ(header.boundSize, c.size);
        // Declared per row, so the loaded location lives until the bytes are compared and is then
        // freed before the next row.
        boost::shared_ptr<TLocationK> owner;
        EXPECT_EQ(c.roundTrip(c.bytes, owner), c.bytes) << "the loaded callback writes the same record";
    }

    // The values follow the object: the int 3; the 2 and the true byte.
    const auto valuesAt = [raw](const Case& c) {
        // Finds the offset of the first bound value by writing the same record up to the end of
        // its object and measuring the length. It writes the raw pointer, so it fits rows bound to
        // a raw object, which the rows used below (2, 3 and 5) are.
        OutArchive probe;
        const unsigned char present = 0;
        *probe << present;
        Brio::nsFunctionInfo::SaveRecordHeader(*probe, ReadRecordHeader(c.bytes).name, c.code, c.size);
        *probe << raw;
        return probe.Bytes().size();
    };
    std::int32_t value = 0;
    // The rows are picked by index, so inserting one higher up in the table means adjusting these
    // numbers. memcpy is used because the value may lie at an unaligned address.
    std::memcpy(&value, cases[2].bytes.data() + valuesAt(cases[2]), 4);
    EXPECT_EQ(value, 3);
    const std::size_t balloon = valuesAt(cases[5]);
    std::memcpy(&value, cases[5].bytes.data() + balloon, 4);
    EXPECT_EQ(value, 2);
    // The bool takes one byte straight after the 4-byte int, with no padding between them.
    EXPECT_EQ(cases[5].bytes[balloon + 4], 1);
    EXPECT_EQ(cases[3].bytes[valuesAt(cases[3])], 1);
}

TEST(LocationKRegistry, AnAllBoundRecordReadsExactlyItsValuesWhateverItsSize)
{
    const auto live = boost::make_shared<TLocationK>();
    TLocationK* const raw = live.get();
    OutArchive out;
    const unsigned char present = 0;
    *out << present;
    // A normal record of this member has size 8: 4 for the raw object and 4 for its int. The 12
    // claims room for a second int, but one is written, so a reader trusting the size would eat
    // into the owner's bytes.
    Brio::nsFunctionInfo::SaveRecordHeader(*out, "TLocationK::mK2ClearEssence", 4, 12);
    const std::int32_t element = 3;
    *out << raw << element << live << kSentinel;

    Brio::ClearStoredPtrs();
    InArchive in(out.Bytes());
    boost::function<void()> loaded;
    // ASSERT stops the test here, because calling an empty boost::function further down would
    // throw.
    ASSERT_TRUE(Brio::LoadFunctionByName(*in, loaded));
    boost::shared_ptr<TLocationK> owner;
    std::int32_t next = 0;
    *in >> owner >> next;
    EXPECT_EQ(next, kSentinel) << "one int read after the object";
    Brio::ClearStoredPtrs();
    // Called on the object read: the member with 3.
    loaded();
    // Comparing saved bytes shows both the member and the bound 3, which the callback itself
    // offers no way to read.
    EXPECT_EQ(SaveRecord(loaded, owner), SaveRecord(boost::function<void()>(boost::bind(&TLocationK::mK2ClearEssence,
                                                                                         owner.get(), 3)),
                                                    owner));
}

TEST(LocationKRegistry, RecordsThatNoSaveWritesAreRefused)
{
    // Starts from an empty list, so that the check at the end speaks for the refusals in this test
    // alone.
    Brio::ClearStoredPtrs();
    using Click = void(Brio::ActiveObject&);
    using Slot = void(Brio::ItemSlot&, boost::shared_ptr<Brio::Item>&, bool);
    using Use = Brio::eUseResult(Brio::ActiveObject&, boost::shared_ptr<Brio::Item>&);
    // mGoToK1 has no parameter to leave open, so neither open-parameter code fits it, even though
    // 2/4 and 3/8 are matching pairs of code and size.
    ExpectRefused<void()>(RecordKRegistry("TLocationK::mGoToK1", 2, 4), "mGoToK1 with code 2");
    ExpectRefused<void()>(RecordKRegistry("TLocationK::mGoToK1", 3, 8), "mGoToK1 with code 3");
    // Here the member and the signature fit, and the code and size contradict each other: a shared
    // code with the raw size, then a raw code with the shared size.
    ExpectRefused<Click>(RecordKRegistry("TLocationK::mGotoK1", 3, 4), "a click record with 3/4");
    ExpectRefused<Click>(RecordKRegistry("TLocationK::mGotoK1", 2, 8), "a click record with 2/8");
    // A fully bound record of a member with a reference parameter: the typed load error.
    ExpectRefused<void()>(RecordKRegistry("TLocationK::mGotoK1", 4, 4), "a click member read as void()");
    ExpectRefused<void()>(RecordKRegistry("TLocationK::mK1OnFigureOK", 5, 8), "a pedestal member read as void()");
    // Both names are registered, yet no form of them may load. Two names, four codes and five
    // signatures make 40 refusals.
    for (const char* name : {"TLocationK::mK1DestroyPylons", "TLocationK::mK2Altar"})
        for (std::int32_t code = 2; code <= 5; ++code) {
            // The size follows the code (2/4, 3/8, 4/4, 5/8), so a refusal cannot be put down to a
            // mismatch between the two.
            const std::int32_t size = code % 2 == 0 ? 4 : 8;
            const std::string bytes = RecordKRegistry(name, code, size);
            const std::string label = std::string(name) + " code " + std::to_string(code);
            ExpectRefused<void()>(bytes, label + " as void()");
            ExpectRefused<void(float)>(bytes, label + " as void(float)");
            ExpectRefused<Click>(bytes, label + " as a click");
            ExpectRefused<Slot>(bytes, label + " as a slot handler");
            ExpectRefused<Use>(bytes, label + " as a use handler");
        }
    // A refused record must leave no entry behind, since a later fix-up pass would otherwise work
    // on a pointer that was never loaded.
    EXPECT_TRUE(Brio::StoredPtrFixups().empty());
}

} // namespace
