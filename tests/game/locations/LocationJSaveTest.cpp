// Location J's part of the save and its names in it: its own fields in their order and form,
// then its hidden-object part; its export key and its thirteen registered members in order; the
// records each kind of member writes and the ones its loads refuse.

#include "framework/functioninfo/BoundedIArchive.h"

#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/FunctionInfo.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/scene/ActiveObject.h"
#include "game/core/HOSubgame.h"
#include "game/core/MinigamePointer.h"
#include "game/hints/HintRules.h"
#include "game/locations/j/TLocationJ.h"
#include "support/CallbackRecordBytes.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/extended_type_info.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using Brio::TLocationJ;
using boost::placeholders::_1;
using boost::placeholders::_2;

namespace {

using BrioTest::ArchiveBytes;
using BrioTest::SaveRecord;

} // namespace

// A fresh location's fields as the save lays them out: four handles, twelve counters of four
// bytes, six pair flags, three flags, the piece count, then the hidden-object part.
TEST(LocationJSave, WritesItsFieldsInOrderThenTheHiddenObjectPart)
{
    TLocationJ location;
    const std::string written = ArchiveBytes([&](boost::archive::binary_oarchive& ar) { location.SaveOwnState(ar); });
    const std::string expected = ArchiveBytes([](boost::archive::binary_oarchive& ar) {
        const boost::shared_ptr<Brio::ActiveObject> gate, trace;
        const boost::shared_ptr<Brio::MinigamePointer> pointer;
        const Brio::HintPtr gateHint;
        ar << gate << trace << pointer << gateHint;
        for (int i = 0; i < 12; ++i) {
            const std::int32_t missing = 0;
            ar << missing;
        }
        for (int i = 0; i < 6 + 3; ++i) {
            const bool flag = false;
            ar << flag;
        }
        const std::int32_t placed = 0;
        ar << placed;
        Brio::HOSubgame().SaveState(ar);
    });
    EXPECT_EQ(written, expected);
}

TEST(LocationJRegistry, ExportsItsClassNameAndRegistersItsThirteenMembersInOrder)
{
    EXPECT_STREQ(boost::serialization::guid<TLocationJ>(), "TLocationJ");
    EXPECT_STREQ(TLocationJ().GetClassName(), "TLocationJ");
    std::vector<std::string> names;
    for (const Brio::nsFunctionInfo::cFunctionInfoBase* info : Brio::FunctionInfoList())
        if (info->GetName().rfind("TLocationJ::", 0) == 0)
            names.push_back(info->GetName().substr(12));
    EXPECT_THAT(names, testing::ElementsAre("mJ1Observation", "mJ1StatUse", "mJ1PieceFun", "mJ1GateClick",
                                            "mJ1TraceClick", "mJ1ShowTrace", "mJ1GateUse", "mJ1OnHoCompletedDel",
                                            "mJ1OnHoCompleted", "mJ1NextLevelTry", "mJ1NextLevel", "mJ1ReliefClick",
                                            "mJ1StartButtonFader"));
    // The two members no save of their signature exists for are found by name all the same.
    EXPECT_NE(Brio::FindFunctionInfoByName("TLocationJ::mJ1PieceFun"), nullptr);
    EXPECT_NE(Brio::FindFunctionInfoByName("TLocationJ::mJ1ShowTrace"), nullptr);
    EXPECT_EQ(Brio::FindFunctionInfoByName("TLocationJ::mj1piecefun"), nullptr);
}

namespace {

using ClickCallback = boost::function<void(Brio::ActiveObject&)>;
using VoidCallback = boost::function<void()>;

// A record as the registry writes it: the absent flag, the name, the code and size, then the
// object the write function adds.
std::string RecordJ(const std::string& name, std::int32_t code, std::int32_t size,
                   const std::function<void(boost::archive::binary_oarchive&)>& object)
{
    return ArchiveBytes([&](boost::archive::binary_oarchive& ar) {
        const unsigned char present = 0;
        ar << present;
        Brio::nsFunctionInfo::SaveRecordHeader(ar, name, code, size);
        object(ar);
    });
}

// Loads the record into a callback of the signature; the result, the fix-ups it registered,
// and whether the archive may be read on. The record is followed by the owner of its object,
// which adopts a raw object the load made.
struct sLoaded {
    bool result = false;
    std::size_t fixups = 0;
    bool inStep = true;
    bool typedErrorNext = false;
};

template <class Sig>
sLoaded LoadJ(const std::string& name, std::int32_t code, std::int32_t size)
{
    const std::string bytes = ArchiveBytes([&](boost::archive::binary_oarchive& ar) {
        const boost::shared_ptr<TLocationJ> owner = boost::make_shared<TLocationJ>();
        const unsigned char present = 0;
        ar << present;
        Brio::nsFunctionInfo::SaveRecordHeader(ar, name, code, size);
        TLocationJ* const raw = owner.get();
        ar << raw << owner;
    });
    Brio::StoredPtrLoadScope scope;
    Brio::BoundedIArchive ar(bytes.data(), bytes.size(), boost::archive::no_header);
    boost::function<Sig> callback;
    sLoaded loaded;
    testing::internal::CaptureStdout();
    loaded.result = Brio::LoadFunctionByName(ar, callback);
    testing::internal::GetCapturedStdout();
    loaded.fixups = Brio::StoredPtrFixups().size();
    loaded.inStep = ar.IsInStep();
    try {
        boost::shared_ptr<TLocationJ> owner;
        ar >> owner;
    } catch (const Brio::ArchiveLoadError&) {
        loaded.typedErrorNext = true;
    }
    return loaded;
}

} // namespace

TEST(LocationJRegistry, RecordsWrittenPerSignature)
{
    const auto shared = boost::make_shared<TLocationJ>();
    TLocationJ* const raw = shared.get();
    const auto rawObject = [raw](boost::archive::binary_oarchive& ar) { ar << raw; };
    const auto sharedObject = [shared](boost::archive::binary_oarchive& ar) { ar << shared; };

    const ClickCallback gateOnRaw = boost::bind(&TLocationJ::mJ1GateClick, raw, _1);
    const ClickCallback gateOnShared = boost::bind(&TLocationJ::mJ1GateClick, shared, _1);
    EXPECT_EQ(SaveRecord(gateOnRaw), RecordJ("TLocationJ::mJ1GateClick", 2, 4, rawObject));
    EXPECT_EQ(SaveRecord(gateOnShared), RecordJ("TLocationJ::mJ1GateClick", 3, 8, sharedObject));

    const boost::function<Brio::eUseResult(Brio::ActiveObject&, boost::shared_ptr<Brio::Item>&)> statueUse =
        boost::bind(&TLocationJ::mJ1StatUse, raw, _1, _2);
    EXPECT_EQ(SaveRecord(statueUse), RecordJ("TLocationJ::mJ1StatUse", 2, 4, rawObject));

    // A member without arguments: the fully bound forms only, nothing after the object.
    const VoidCallback nextOnRaw = boost::bind(&TLocationJ::mJ1NextLevel, raw);
    const VoidCallback nextOnShared = boost::bind(&TLocationJ::mJ1NextLevel, shared);
    EXPECT_EQ(SaveRecord(nextOnRaw), RecordJ("TLocationJ::mJ1NextLevel", 4, 4, rawObject));
    EXPECT_EQ(SaveRecord(nextOnShared), RecordJ("TLocationJ::mJ1NextLevel", 5, 8, sharedObject));
}

// (load signature, name, code, size) -> read, fix-ups registered, the archive still in step.
TEST(LocationJRegistry, RecordsALoadAcceptsOrRefuses)
{
    // A member without arguments takes either fully bound code whatever its bound size.
    const auto bound99 = LoadJ<void()>("TLocationJ::mJ1NextLevel", 4, 99);
    EXPECT_TRUE(bound99.result);
    EXPECT_EQ(bound99.fixups, 1u);
    const auto atCall = LoadJ<void()>("TLocationJ::mJ1NextLevel", 2, 4);
    EXPECT_FALSE(atCall.result);
    EXPECT_EQ(atCall.fixups, 0u);

    // A click member takes code 2 with size 4 only; nothing it refuses leaves a fix-up.
    const auto click = LoadJ<void(Brio::ActiveObject&)>("TLocationJ::mJ1ReliefClick", 2, 4);
    EXPECT_TRUE(click.result);
    EXPECT_EQ(click.fixups, 1u);
    for (const auto& [code, size] : {std::pair<int, int>{2, 8}, {4, 4}}) {
        const auto refused =
            LoadJ<void(Brio::ActiveObject&)>("TLocationJ::mJ1ReliefClick", code, size);
        EXPECT_FALSE(refused.result) << code << "/" << size;
        EXPECT_EQ(refused.fixups, 0u) << code << "/" << size;
        EXPECT_TRUE(refused.typedErrorNext) << code << "/" << size;
    }

    // Members of other signatures through the void() load: refused, and the load stops with
    // the archive's typed error at its next read.
    for (const char* name : {"TLocationJ::mJ1ShowTrace", "TLocationJ::mJ1Observation", "TLocationJ::mJ1PieceFun"}) {
        const auto refused = LoadJ<void()>(name, 4, 4);
        EXPECT_FALSE(refused.result) << name;
        EXPECT_EQ(refused.fixups, 0u) << name;
        EXPECT_FALSE(refused.inStep) << name;
        EXPECT_TRUE(refused.typedErrorNext) << name;
    }
}
