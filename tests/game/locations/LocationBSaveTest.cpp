// Location B's part of the save: its own fields in their order and form (the two command
// references always empty), then its hidden-object sub-scene, and those a clear keeps; its
// export key and its registered members, in their order and spelling; a name in another letter
// case finds nothing.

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
#include "support/CallbackRecordBytes.h"

#include <boost/archive/binary_oarchive.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> RegisteredNames(const std::string& prefix)
{
    std::vector<std::string> names;
    for (const Brio::nsFunctionInfo::cFunctionInfoBase* info : Brio::FunctionInfoList())
        if (info->GetName().rfind(prefix, 0) == 0)
            names.push_back(info->GetName());
    return names;
}

using BrioTest::ArchiveBytes;

// The flags and counters of B's save; the rest of it empty, as a fresh location writes it.
struct sProgress {
    bool helpHintShown = true;
    bool holeOpened = false;
    bool hoDone = false;
    std::int32_t eyesCorrect = 0;
    std::int32_t crystalsPlaced = 0;
    bool slidersSolved = false;
};

// B's own part of a save, written field by field as the save lays them out.
std::string OwnStateB(const sProgress& progress)
{
    return ArchiveBytes([&](boost::archive::binary_oarchive& ar) {
        const bool blueFirst = true, greenFirst = false, orangeFirst = true, whiteFirst = true;
        const bool traceRevealed = false;
        ar << blueFirst << greenFirst << orangeFirst << whiteFirst << traceRevealed << progress.helpHintShown;
        const boost::shared_ptr<Brio::ChangeLocationPtr> passage;
        const boost::shared_ptr<Brio::ActiveObject> snake1, snake2, gate, trace;
        ar << passage << snake1 << snake2 << gate << trace;
        const boost::shared_ptr<Brio::TCommand> first, second;
        ar << first << second;
        Brio::SaveBoostFunction(ar, boost::function<void()>());
        const boost::shared_ptr<Brio::ItemSlot> green, blue, orange, white;
        ar << green << blue << orange << white;
        ar << progress.holeOpened << progress.hoDone << progress.eyesCorrect << progress.crystalsPlaced
           << progress.slidersSolved;
        const boost::shared_ptr<Brio::MinigamePointer> gatePointer;
        ar << gatePointer;
        const Brio::HintPtr blHint, orHint, whHint;
        ar << blHint << orHint << whHint;
        Brio::HOSubgame().SaveState(ar);
    });
}

} // namespace

TEST(LocationBSave, WritesItsTwentyEightFieldsInOrder)
{
    Brio::TLocationB location;
    const std::string written = ArchiveBytes([&](boost::archive::binary_oarchive& ar) { location.SaveOwnState(ar); });
    EXPECT_EQ(written, OwnStateB({}));
}

// The hidden objects and the sliders once done, and the help hint once shown, stay so when the
// scene is cleared; the eyes, the crystals and the wall hole start again.
TEST(LocationBSave, AClearKeepsTheHiddenObjectsTheSlidersAndTheHelpHint)
{
    Brio::TLocationB location;
    sProgress played;
    played.helpHintShown = false;
    played.holeOpened = true;
    played.hoDone = true;
    played.eyesCorrect = 4;
    played.crystalsPlaced = 3;
    played.slidersSolved = true;
    {
        const std::string bytes = OwnStateB(played);
        Brio::BoundedIArchive in(bytes.data(), bytes.size(), boost::archive::no_header);
        location.LoadOwnState(in);
    }
    ASSERT_TRUE(location.IsHoDone());
    ASSERT_EQ(location.GetEyesCorrect(), 4);
    location.ClearScene();
    EXPECT_TRUE(location.IsHoDone());
    EXPECT_TRUE(location.IsSlidersSolved());
    EXPECT_FALSE(location.IsHelpHintShown());
    EXPECT_FALSE(location.IsHoleOpened());
    EXPECT_EQ(location.GetEyesCorrect(), 0);
    EXPECT_EQ(location.GetCrystalsPlaced(), 0);
}

TEST(LocationBRegistry, ExportsItsClassNameAndRegistersItsTwentyFourMembersInOrder)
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
                                     "TLocationB::mOnHoCompleted", "TLocationB::mActivateSlidersGate",
                                     "TLocationB::FlashSnakeEyes", "TLocationB::ShowOpenGate",
                                     "TLocationB::LeaveByGate", "TLocationB::ShowCutscene2",
                                     "TLocationB::EndTraceSequence"));
}

TEST(LocationBRegistry, FindsANameOnlyInItsOwnLetterCase)
{
    EXPECT_NE(Brio::FindFunctionInfoByName("TLocationB::orangeEye"), nullptr);
    for (const char* name : {"TLocationB::OrangeEye", "TLocationB::orangeeye", "TLocationB::TrunkUse",
                             "tlocationb::trunkuse", "TLocationB::OpenSlidersGate"})
        EXPECT_EQ(Brio::FindFunctionInfoByName(name), nullptr) << name;
}
