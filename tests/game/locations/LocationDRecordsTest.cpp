// The callback records of locations B and D over their real members: the form code and bound
// size each binding is written with, the exact bytes of the record after the location (its
// object as a reference, then the bound values in parameter order), the fix-ups a load
// registers, the records a load refuses, and the rebuilt callbacks calling the live location.

#include "framework/functioninfo/BoundedIArchive.h"

#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/FunctionInfo.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/ImageRenderable.h"
#include "game/items/Item.h"
#include "game/locations/b/TLocationB.h"
#include "game/locations/d/TLocationD.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

using Brio::TLocationB;
using Brio::TLocationD;
using boost::placeholders::_1;
using boost::placeholders::_2;

namespace {

using OArchive = boost::archive::binary_oarchive;
using Use = Brio::eUseResult(Brio::ActiveObject&, boost::shared_ptr<Brio::Item>&);

std::string Bytes(const std::function<void(OArchive&)>& write)
{
    std::ostringstream out;
    {
        OArchive ar(out, boost::archive::no_header);
        write(ar);
    }
    return out.str();
}

// The record's header as the save writes it after the absent flag.
void Header(OArchive& ar, const std::string& name, std::int32_t code, std::int32_t size)
{
    const unsigned char present = 0;
    ar << present;
    Brio::nsFunctionInfo::SaveRecordHeader(ar, name, code, size);
}

// A record written by hand, nothing after its size.
std::string HandRecordDRecords(const std::string& name, std::int32_t code, std::int32_t size)
{
    return Bytes([&](OArchive& ar) { Header(ar, name, code, size); });
}

// What the fix-up list holds, by kind, in registration order.
std::vector<std::string> FixupKinds()
{
    std::vector<std::string> kinds;
    for (const auto& record : Brio::StoredPtrFixups()) {
        const Brio::sStoredPtrBase* r = record.get();
        if (dynamic_cast<const Brio::sStoredPtr<TLocationD>*>(r))
            kinds.push_back("raw D");
        else if (dynamic_cast<const Brio::sStoredSPtr<TLocationD>*>(r))
            kinds.push_back("shared D");
        else if (dynamic_cast<const Brio::sStoredWPtr<Brio::ActiveObject>*>(r))
            kinds.push_back("weak object");
        else if (dynamic_cast<const Brio::sStoredSPtr<Brio::TImageExRenderable>*>(r))
            kinds.push_back("renderable");
        else
            kinds.push_back(typeid(*r).name());
    }
    return kinds;
}

// A save's location written first, then the callback: the record refers to the location.
template <class Self, class Sig>
std::string SavedAfter(const Self& self, const boost::function<Sig>& callback)
{
    return Bytes([&](OArchive& ar) {
        ar << self;
        Brio::SaveFunctionByName(ar, callback);
    });
}

} // namespace

// One row per binding of a real member: the code and size written, and the record's bytes in
// full (the object a reference to the location written before it, the values after it).
TEST(LocationDRecords, EachBindingIsWrittenWithItsCodeSizeAndValuesInParameterOrder)
{
    TLocationD raw;
    TLocationD* const d = &raw;
    const auto sharedD = boost::make_shared<TLocationD>();
    TLocationB rawB;
    TLocationB* const b = &rawB;
    const auto sharedB = boost::make_shared<TLocationB>();
    const auto fire = boost::make_shared<Brio::ActiveObject>();
    const auto black = boost::make_shared<Brio::TImageExRenderable>(nullptr);
    const auto red = boost::make_shared<Brio::TImageExRenderable>(nullptr);
    const boost::weak_ptr<Brio::ActiveObject> weakFire = fire;

    const struct {
        const char* what;
        std::string written;
        std::string expected;
    } rows[] = {
        {"B click, raw", SavedAfter(b, boost::function<void(Brio::ActiveObject&)>(boost::bind(&TLocationB::gateclick, b, _1))),
         Bytes([&](OArchive& ar) {
             ar << b;
             Header(ar, "TLocationB::gateclick", 2, 4);
             ar << b;
         })},
        {"B click, shared",
         SavedAfter(sharedB, boost::function<void(Brio::ActiveObject&)>(boost::bind(&TLocationB::gateclick, sharedB, _1))),
         Bytes([&](OArchive& ar) {
             ar << sharedB;
             Header(ar, "TLocationB::gateclick", 3, 8);
             ar << sharedB;
         })},
        {"B use, raw", SavedAfter(b, boost::function<Use>(boost::bind(&TLocationB::wallholeuse, b, _1, _2))),
         Bytes([&](OArchive& ar) {
             ar << b;
             Header(ar, "TLocationB::wallholeuse", 2, 4);
             ar << b;
         })},
        {"two ints, raw", SavedAfter(d, boost::function<void()>(boost::bind(&TLocationD::mD2ReturnRuby, d, 12, -34))),
         Bytes([&](OArchive& ar) {
             ar << d;
             Header(ar, "TLocationD::mD2ReturnRuby", 4, 12);
             ar << d << std::int32_t(12) << std::int32_t(-34);
         })},
        {"two ints, shared",
         SavedAfter(sharedD, boost::function<void()>(boost::bind(&TLocationD::mD2ReturnRuby, sharedD, 12, -34))),
         Bytes([&](OArchive& ar) {
             ar << sharedD;
             Header(ar, "TLocationD::mD2ReturnRuby", 5, 16);
             ar << sharedD << std::int32_t(12) << std::int32_t(-34);
         })},
        {"two ints at the call",
         SavedAfter(d, boost::function<void(int, int)>(boost::bind(&TLocationD::mD2ReturnRuby, d, _1, _2))),
         Bytes([&](OArchive& ar) {
             ar << d;
             Header(ar, "TLocationD::mD2ReturnRuby", 2, 4);
             ar << d;
         })},
        {"bool, raw", SavedAfter(d, boost::function<void()>(boost::bind(&TLocationD::mD2Game1Win, d, true))),
         Bytes([&](OArchive& ar) {
             ar << d;
             Header(ar, "TLocationD::mD2Game1Win", 4, 5);
             const unsigned char one = 1;
             ar << d << one;
         })},
        {"bool, shared", SavedAfter(sharedD, boost::function<void()>(boost::bind(&TLocationD::mD2Game1Win, sharedD, false))),
         Bytes([&](OArchive& ar) {
             ar << sharedD;
             Header(ar, "TLocationD::mD2Game1Win", 5, 9);
             const unsigned char zero = 0;
             ar << sharedD << zero;
         })},
        {"bool at the call, shared",
         SavedAfter(sharedD, boost::function<void(bool)>(boost::bind(&TLocationD::mD2Game2Win, sharedD, _1))),
         Bytes([&](OArchive& ar) {
             ar << sharedD;
             Header(ar, "TLocationD::mD2Game2Win", 3, 8);
             ar << sharedD;
         })},
        {"int, raw", SavedAfter(d, boost::function<void()>(boost::bind(&TLocationD::mD1ChangeFireHint, d, 3))),
         Bytes([&](OArchive& ar) {
             ar << d;
             Header(ar, "TLocationD::mD1ChangeFireHint", 4, 8);
             ar << d << std::int32_t(3);
         })},
        {"fire and two renderables, raw",
         SavedAfter(d, boost::function<void()>(boost::bind(&TLocationD::mD1BlackRubyFromFire, d, weakFire, black, red))),
         Bytes([&](OArchive& ar) {
             ar << d;
             Header(ar, "TLocationD::mD1BlackRubyFromFire", 4, 28);
             ar << d << weakFire << black << red;
         })},
        {"fire and two renderables, shared",
         SavedAfter(sharedD,
                    boost::function<void()>(boost::bind(&TLocationD::mD1BlackRubyFromFire, sharedD, weakFire, black, red))),
         Bytes([&](OArchive& ar) {
             ar << sharedD;
             Header(ar, "TLocationD::mD1BlackRubyFromFire", 5, 32);
             ar << sharedD << weakFire << black << red;
         })},
        // A member without arguments: forms 0 and 2 are one binder, always written as code 4 or 5.
        {"void, raw", SavedAfter(d, boost::function<void()>(boost::bind(&TLocationD::mMakeBat, d))),
         Bytes([&](OArchive& ar) {
             ar << d;
             Header(ar, "TLocationD::mMakeBat", 4, 4);
             ar << d;
         })},
        {"void, shared", SavedAfter(sharedD, boost::function<void()>(boost::bind(&TLocationD::mGoNextScene, sharedD))),
         Bytes([&](OArchive& ar) {
             ar << sharedD;
             Header(ar, "TLocationD::mGoNextScene", 5, 8);
             ar << sharedD;
         })},
        {"D click, raw", SavedAfter(d, boost::function<void(Brio::ActiveObject&)>(boost::bind(&TLocationD::mD3ButtonClick, d, _1))),
         Bytes([&](OArchive& ar) {
             ar << d;
             Header(ar, "TLocationD::mD3ButtonClick", 2, 4);
             ar << d;
         })},
        {"D use, shared", SavedAfter(sharedD, boost::function<Use>(boost::bind(&TLocationD::mD1FireUse, sharedD, _1, _2))),
         Bytes([&](OArchive& ar) {
             ar << sharedD;
             Header(ar, "TLocationD::mD1FireUse", 3, 8);
             ar << sharedD;
         })},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.written, row.expected) << row.what;
}

// The delayed call of the fire: the location, the fire and both renderables read in place,
// each with its fix-up; redirected to the live location, the call counts the ruby there and
// hides the loaded renderables. A second save of it writes the same bytes.
TEST(LocationDRecords, TheFireCallRegistersFourFixUpsAndRunsOnTheLiveLocation)
{
    TLocationD saved;
    TLocationD live;
    TLocationD* const self = &saved;
    const auto black = boost::make_shared<Brio::TImageExRenderable>(nullptr);
    const auto red = boost::make_shared<Brio::TImageExRenderable>(nullptr);
    // The fire is gone by the time the call runs: nothing is made, the ruby still counts.
    const boost::weak_ptr<Brio::ActiveObject> fire;
    const boost::function<void()> call = boost::bind(&TLocationD::mD1BlackRubyFromFire, self, fire, black, red);
    const std::string bytes = SavedAfter(self, call);

    Brio::StoredPtrLoadScope fixups;
    Brio::BoundedIArchive ar(bytes.data(), bytes.size(), boost::archive::no_header);
    TLocationD* archived = nullptr;
    ar >> archived;
    const std::unique_ptr<TLocationD> copy(archived);
    boost::function<void()> loaded;
    ASSERT_TRUE(Brio::LoadFunctionByName(ar, loaded));
    EXPECT_EQ(FixupKinds(), (std::vector<std::string>{"raw D", "weak object", "renderable", "renderable"}));
    EXPECT_EQ(SavedAfter(archived, loaded), bytes);

    Brio::ReplaceStoredRawPtrs(archived, &live);
    Brio::ClearStoredPtrs();
    loaded();
    EXPECT_EQ(live.GetRubiesFromFire(), 1);
    EXPECT_EQ(archived->GetRubiesFromFire(), 0);
    EXPECT_EQ(saved.GetRubiesFromFire(), 0);
    EXPECT_TRUE(black->IsVisible()) << "the saved renderables are not the loaded ones";
}

// Records of the other bound forms read back and redirected: each runs on the live location
// with the values it was saved with.
TEST(LocationDRecords, BoundValuesComeBackAndTheCallbacksRunOnTheLiveLocation)
{
    const auto roundTrip = [](TLocationD& saved, TLocationD& live, boost::function<void()>& callback) {
        TLocationD* const self = &saved;
        const std::string bytes = SavedAfter(self, callback);
        Brio::StoredPtrLoadScope fixups;
        Brio::BoundedIArchive ar(bytes.data(), bytes.size(), boost::archive::no_header);
        TLocationD* archived = nullptr;
        ar >> archived;
        const std::unique_ptr<TLocationD> copy(archived);
        callback.clear();
        const bool loaded = Brio::LoadFunctionByName(ar, callback);
        EXPECT_EQ(FixupKinds(), std::vector<std::string>{"raw D"});
        Brio::ReplaceStoredRawPtrs(archived, &live);
        return loaded;
    };
    TLocationD saved;
    TLocationD live;

    // The win of the first cubby queues its opening on the location that runs it.
    boost::function<void()> won = boost::bind(&TLocationD::mD2Game1Win, &saved, true);
    ASSERT_TRUE(roundTrip(saved, live, won));
    const std::size_t before = live.GetPendingCommands().size();
    won();
    EXPECT_EQ(live.GetPendingCommands().size(), before + 1);
    EXPECT_TRUE(saved.GetPendingCommands().empty());
    boost::function<void()> lost = boost::bind(&TLocationD::mD2Game1Win, &saved, false);
    ASSERT_TRUE(roundTrip(saved, live, lost));
    lost();
    EXPECT_EQ(live.GetPendingCommands().size(), before + 1) << "false came back as false";

    // The ints of the ruby's way back keep their order: a second save writes them again so.
    boost::function<void()> ruby = boost::bind(&TLocationD::mD2ReturnRuby, &saved, 7, 300);
    ASSERT_TRUE(roundTrip(saved, live, ruby));
    EXPECT_EQ(SavedAfter(&live, ruby), SavedAfter(&live, boost::function<void()>(boost::bind(
                                                             &TLocationD::mD2ReturnRuby, &live, 7, 300))));
}

// What a load refuses: a click record of the wrong size, a record of code 2 or 3 read into a
// callback without arguments, a click member in a callback without arguments (the save writes
// it absent, the load stops with its typed error). A wrong size of code 4 is not checked.
TEST(LocationDRecords, RecordsOfTheWrongShapeAreRefused)
{
    const auto read = [](const std::string& bytes, auto& callback) {
        Brio::StoredPtrLoadScope fixups;
        Brio::BoundedIArchive ar(bytes.data(), bytes.size(), boost::archive::no_header);
        const bool loaded = Brio::LoadFunctionByName(ar, callback);
        bool inStep = true;
        try {
            ar.CheckInStep();
        } catch (const Brio::ArchiveLoadError&) {
            inStep = false;
        }
        return std::make_pair(loaded, inStep);
    };
    const auto preset = [] {};
    const struct {
        const char* what;
        std::string bytes;
        bool click;
    } refused[] = {
        {"click, code 2 with size 8", HandRecordDRecords("TLocationD::mD3ButtonClick", 2, 8), true},
        {"click, code 3 with size 4", HandRecordDRecords("TLocationD::mD3ButtonClick", 3, 4), true},
        {"B click, code 2 with size 8", HandRecordDRecords("TLocationB::gateclick", 2, 8), true},
        {"void member, code 2", HandRecordDRecords("TLocationD::mMakeBat", 2, 4), false},
        {"void member, code 3", HandRecordDRecords("TLocationD::mMakeEyes", 3, 8), false},
        {"click member into a callback without arguments", HandRecordDRecords("TLocationD::mD1AxisClick", 4, 4), false},
        {"use member into a callback without arguments", HandRecordDRecords("TLocationD::mD1FireUse", 5, 8), false},
        {"int member, code 1", HandRecordDRecords("TLocationD::mD2CubbyOpen", 1, 4), false},
    };
    for (const auto& row : refused) {
        if (row.click) {
            boost::function<void(Brio::ActiveObject&)> click = [](Brio::ActiveObject&) {};
            const auto [loaded, inStep] = read(row.bytes, click);
            EXPECT_FALSE(loaded) << row.what;
            EXPECT_FALSE(inStep) << row.what;
            EXPECT_FALSE(click.empty()) << row.what << ": left as it was";
        } else {
            boost::function<void()> plain = preset;
            const auto [loaded, inStep] = read(row.bytes, plain);
            EXPECT_FALSE(loaded) << row.what;
            EXPECT_FALSE(inStep) << row.what << ": the load stops with its typed error";
            EXPECT_TRUE(plain.target_type() == typeid(preset)) << row.what << ": left as it was";
        }
    }

    // A click bound with its object: no entry matches it, so it is written absent and counted.
    TLocationD location;
    Brio::ActiveObject axis;
    const boost::function<void()> bound = boost::bind(&TLocationD::mD1AxisClick, &location, boost::ref(axis));
    Brio::ResetUnmatchedCallbackCount();
    testing::internal::CaptureStdout();
    const std::string absent = Bytes([&](OArchive& ar) { Brio::SaveFunctionByName(ar, bound); });
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(absent, std::string(1, '\x01'));
    EXPECT_EQ(Brio::GetUnmatchedCallbackCount(), 1u);

    // Code 4 with a wrong size still loads: the size of the bound forms is not checked.
    TLocationD saved;
    TLocationD* const self = &saved;
    const std::string wrongSize = Bytes([&](OArchive& ar) {
        ar << self;
        Header(ar, "TLocationD::mD2CubbyOpen", 4, 99);
        ar << self << std::int32_t(2);
    });
    Brio::StoredPtrLoadScope fixups;
    Brio::BoundedIArchive ar(wrongSize.data(), wrongSize.size(), boost::archive::no_header);
    TLocationD* archived = nullptr;
    ar >> archived;
    const std::unique_ptr<TLocationD> copy(archived);
    boost::function<void()> open;
    EXPECT_TRUE(Brio::LoadFunctionByName(ar, open));
    EXPECT_NO_THROW(ar.CheckInStep());
    EXPECT_EQ(SavedAfter(archived, open), Bytes([&](OArchive& out) {
                  out << archived;
                  Header(out, "TLocationD::mD2CubbyOpen", 4, 8);
                  out << archived << std::int32_t(2);
              })) << "written again with its true size";
}
