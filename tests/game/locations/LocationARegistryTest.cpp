// Location A's names in the save: its export key and its registered members, in the order a
// save's callback records name them.

#include "framework/functioninfo/BoundedIArchive.h"

#include "framework/functioninfo/FunctionInfo.h"
#include "game/locations/a/TLocationA.h"

#include <boost/serialization/extended_type_info.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the names by which TLocationA is known outside its own code. It compares the Boost export
// key and GetClassName() with the same literal, then picks the class's entries out of
// FunctionInfoList() and compares them with a fixed sequence. ElementsAre checks length as well as
// order, so an added, dropped, renamed or moved registration fails the test.
TEST(LocationARegistry, TheClassIsExportedUnderItsNameAndRegistersItsThirtyMembersInOrder)
{
    EXPECT_STREQ(boost::serialization::guid<Brio::TLocationA>(), "TLocationA");
    Brio::TLocationA location;
    EXPECT_STREQ(location.GetClassName(), "TLocationA");

    std::vector<std::string> names;
    // Searching backwards from position 0 can match only at the start, so this keeps names that
    // begin with the prefix. The prefix has 12 characters, so substr(12) turns
    // "TLocationA::mMoveSky" into "mMoveSky".
    for (const Brio::nsFunctionInfo::cFunctionInfoBase* entry : Brio::FunctionInfoList())
        if (entry->GetName().rfind("TLocationA::", 0) == 0)
            names.push_back(entry->GetName().substr(12));
    EXPECT_THAT(names,
                testing::ElementsAre("mMakeBirds", "mMoveSky", "mEnableTorch", "mShowCutscene", "mOnHoCompleted",
                                     "mRelicsTestFunc", "mShedTestFunc", "mTentsTestFunc", "mClothsTestFunc",
                                     "mTableTestFunc", "mBottleTestFunc", "mCasketTestFunc", "mPathTestFunc",
                                     "mLargeChestTst", "mChestTst", "mChestClick", "mTracesTriggerFunc",
                                     "mPathTriggerFunc", "mClothsTriggerFunc", "mCasketTrigger", "mObservation1",
                                     "mObservation2", "mObservation3", "mExcavationsClick", "mObservationHint",
                                     "mOpenCasket", "mGoToNextLevelNow", "mMakeAnimalSound", "mMakeTreesSound",
                                     "mSpawnKey"));
}

} // namespace
