// Location B's names in the save: its export key and its registered members, in their order and
// spelling; a name in another letter case finds nothing.

#include "framework/functioninfo/BoundedIArchive.h"

#include "framework/functioninfo/FunctionInfo.h"
#include "game/locations/b/TLocationB.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pins the names TLocationB is registered and exported under. The helper gathers, in list order,
// the full names in FunctionInfoList() that start with a prefix; one test compares them with a
// fixed sequence, the other looks up single names through FindFunctionInfoByName. No location is
// created here, so the entries must be in the list without one.
std::vector<std::string> RegisteredNames(const std::string& prefix)
{
    std::vector<std::string> names;
    for (const Brio::nsFunctionInfo::cFunctionInfoBase* info : Brio::FunctionInfoList())
        if (info->GetName().rfind(prefix, 0) == 0)
            names.push_back(info->GetName());
    return names;
}

} // namespace

TEST(LocationBRegistry, ExportsItsClassNameAndRegistersItsNineteenMembersInOrder)
{
    EXPECT_STREQ(boost::serialization::guid<Brio::TLocationB>(), "TLocationB");
    // The class prefix stays on the names here, and a change of spelling, order or number fails
    // the comparison.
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
    // The first four differ from registered names in letter case alone, the fourth in its class
    // part; the last is not among the nineteen names in any case.
    for (const char* name : {"TLocationB::OrangeEye", "TLocationB::orangeeye", "TLocationB::TrunkUse",
                             "tlocationb::trunkuse", "TLocationB::LeaveByGate"})
        EXPECT_EQ(Brio::FindFunctionInfoByName(name), nullptr) << name;
}
