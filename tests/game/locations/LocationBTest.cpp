// Location B's part of the save: its own fields in their order and form (the two command
// references always empty), then its hidden-object sub-scene; its export key and its registered
// members, in their order and spelling; a name in another letter case finds nothing.

#include "framework/functioninfo/BoundedIArchive.h"

#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/FunctionInfo.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Command.h"
#include "game/core/HOSubgame.h"
#include "game/core/MinigamePointer.h"
#include "game/hints/HintRules.h"
#include "game/items/ItemSlot.h"
#include "game/locations/b/TLocationB.h"

#include <boost/archive/binary_oarchive.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Compares the bytes a fresh TLocationB saves with a sequence built by hand, and checks the names
// the class is registered and exported under. Both byte strings come from Bytes(), each with an
// archive of its own, so they can differ only in what was written and in which order. The registry
// tests read the function list directly and need no location.
std::vector<std::string> RegisteredNames(const std::string& prefix)
{
    std::vector<std::string> names;
    for (const Brio::nsFunctionInfo::cFunctionInfoBase* info : Brio::FunctionInfoList())
        if (info->GetName().rfind(prefix, 0) == 0)
            names.push_back(info->GetName());
    return names;
}

// Runs the given writer on a new archive and returns what it wrote. The string can hold zero
// bytes, so treat it as binary data, not as text.
std::string Bytes(const std::function<void(boost::archive::binary_oarchive&)>& write)
{
    std::ostringstream out;
    {
        // Without no_header the archive would put its own signature ahead of the fields. The inner
        // block destroys the archive before the stream is read, so nothing it still has to finish
        // is missed.
        boost::archive::binary_oarchive ar(out, boost::archive::no_header);
        write(ar);
    }
    return out.str();
}

} // namespace

// A fresh location's fields, written field by field as the save lays them out.
TEST(LocationBSave, WritesItsTwentyEightFieldsInOrder)
{
    Brio::TLocationB location;
    const std::string written = Bytes([&](boost::archive::binary_oarchive& ar) { location.SaveOwnState(ar); });
    // A binary archive stores no field names, so order and type are all that tell one value from
    // the next. The test's count of twenty-eight takes the function and the sub-scene as one field
    // each: 6 flags, 5 pointers, 2 commands, 1 function, 4 slots, 5 progress values, 1 pointer, 3
    // hints and 1 sub-scene.
    const std::string expected = Bytes([](boost::archive::binary_oarchive& ar) {
        const bool blueFirst = true, greenFirst = false, orangeFirst = true, whiteFirst = true;
        const bool traceRevealed = false, helpHintShown = true;
        ar << blueFirst << greenFirst << orangeFirst << whiteFirst << traceRevealed << helpHintShown;
        // The pointer types matter even when empty, because the archive writes class information
        // when it first meets a class type.
        const boost::shared_ptr<Brio::ChangeLocationPtr> passage;
        const boost::shared_ptr<Brio::ActiveObject> snake1, snake2, gate, trace;
        ar << passage << snake1 << snake2 << gate << trace;
        const boost::shared_ptr<Brio::TCommand> first, second;
        ar << first << second;
        Brio::SaveBoostFunction(ar, boost::function<void()>());
        const boost::shared_ptr<Brio::ItemSlot> green, blue, orange, white;
        ar << green << blue << orange << white;
        const bool holeOpened = false, hoDone = false;
        ar << holeOpened << hoDone;
        // The fixed width matters: each counter takes four bytes in the archive, where a flag
        // takes one.
        const std::int32_t eyesCorrect = 0, crystalsPlaced = 0;
        ar << eyesCorrect << crystalsPlaced;
        const bool slidersSolved = false;
        ar << slidersSolved;
        const boost::shared_ptr<Brio::MinigamePointer> gatePointer;
        ar << gatePointer;
        const Brio::HintPtr blHint, orHint, whHint;
        ar << blHint << orHint << whHint;
        Brio::HOSubgame().SaveState(ar);
    });
    // std::string compares by length and content, so a field missing at the end fails as surely as
    // a changed byte.
    EXPECT_EQ(written, expected);
}

TEST(LocationBRegistry, ExportsItsClassNameAndRegistersItsNineteenMembersInOrder)
{
    EXPECT_STREQ(boost::serialization::guid<Brio::TLocationB>(), "TLocationB");
    EXPECT_THAT(RegisteredNames("TLocationB::"),
                testing::ElementsAre("TLocationB::trunkuse", "TLocationB::statuteuse", "TLocationB::leftsnakeclick",
                                     "TLocationB::rightsnakeclick", "TLocationB::gateclick",
                                     "TLocationB::childrentrace", "TLocationB::blueeye", "TLocationB::orangeEye",
                                     "TLocationB::greenEye", "TLocationB::whiteEye", "TLocationB::eyeInOut",
                                     "TLocationB::leftsnakeint", "TLocationB::rightsnakeinit",
                                     "TLocationB::wallholeuse", "TLocationB::showtrace",
                                     "TLocationB::makeanimalsound", "TLocationB::makeanimbat",
                                     "TLocationB::mOnHoCompleted", "TLocationB::mActivateSlidersGate"));
}

TEST(LocationBRegistry, FindsANameOnlyInItsOwnLetterCase)
{
    EXPECT_NE(Brio::FindFunctionInfoByName("TLocationB::orangeEye"), nullptr);
    // The last name is no case variant; it is absent from the expected list above.
    for (const char* name : {"TLocationB::OrangeEye", "TLocationB::orangeeye", "TLocationB::TrunkUse",
                             "tlocationb::trunkuse", "TLocationB::LeaveByGate"})
        EXPECT_EQ(Brio::FindFunctionInfoByName(name), nullptr) << name;
}
