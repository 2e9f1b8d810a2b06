// The registry entries of the test classes, one table per class.
#include "TestClasses.h"

#include "framework/functioninfo/FunctionInfoTable.h"

namespace BrioTest {

using namespace Brio;

namespace {

using nsFunctionInfo::FunctionInfoTable;

// Each row pairs a name with a member pointer, whose type supplies the signature. The tables are
// namespace-scope objects with internal linkage that nothing here refers to by name, so their
// construction at static initialisation is all they contribute. A member added to TestLocation
// needs its own row.
const FunctionInfoTable gTestLocation("TestLocation", {
    {"mVoid", &TestLocation::mVoid},
    {"mVoidOther", &TestLocation::mVoidOther},
    {"mInt", &TestLocation::mInt},
    {"mFloat", &TestLocation::mFloat},
    {"mBool", &TestLocation::mBool},
    {"mBoolInt", &TestLocation::mBoolInt},
    {"mIntInt", &TestLocation::mIntInt},
    {"mIntBool", &TestLocation::mIntBool},
    {"mFloatFloat", &TestLocation::mFloatFloat},
    {"mClick", &TestLocation::mClick},
    {"mClickOther", &TestLocation::mClickOther},
    {"mClickBool", &TestLocation::mClickBool},
    {"mClickIntBool", &TestLocation::mClickIntBool},
    {"mUseNone", &TestLocation::mUseNone},
    {"mUse", &TestLocation::mUse},
    {"mUseConst", &TestLocation::mUseConst},
    {"mUseItem", &TestLocation::mUseItem},
    {"mSlot", &TestLocation::mSlot},
    {"mTile", &TestLocation::mTile},
    {"mRuby", &TestLocation::mRuby},
    {"mWaver", &TestLocation::mWaver},
    {"mText", &TestLocation::mText},
    {"mTextBool", &TestLocation::mTextBool},
    {"mTextScene", &TestLocation::mTextScene},
    {"mFader", &TestLocation::mFader},
    {"mFaderScene", &TestLocation::mFaderScene},
    {"mTextBoolBool", &TestLocation::mTextBoolBool},
    {"mArrow", &TestLocation::mArrow},
    // The const-reference use handler, also registered for the use callbacks of the plain
    // reference signature.
    FunctionInfoTable::Row::WithCallSignature<eUseResult(ActiveObject&, boost::shared_ptr<Item>&)>(
        "mUseConstAsUse", &TestLocation::mUseConst),
});

// The registered name differs from the member's name, so a search for the one won't find the
// other. Pointers to the two overrides of MakeFlyingBat may hold the same bits, as both name one
// virtual slot; the class in the pointer type keeps this row apart from the one for TestLocationG.
const FunctionInfoTable gTestLocationB("TestLocationB", {
    {"makeanimbat", &TestLocationB::MakeFlyingBat},
});

const FunctionInfoTable gTestLocationG("TestLocationG", {
    {"mMakeAnimBat", &TestLocationG::MakeFlyingBat},
});

// Even &TestGame::mFireParticle would have the type of a SceneHelper member. The cast turns it
// into a TestGame member pointer and adds the offset of the second base.
const FunctionInfoTable gTestGame("TestGame", {
    {"mFireParticle", static_cast<GameFireParticle>(&SceneHelper::mFireParticle)},
});

const FunctionInfoTable gPlainTransform("PlainTransform", {
    {"mSetPosition", &PlainTransform::mSetPosition},
});

// Both rows hold the same member pointer, so a name leads to one member but the member alone
// doesn't lead back to one name.
const FunctionInfoTable gTestController("TestController", {
    {"mUpdate", &TestController::mUpdate},
    {"mUpdate2", &TestController::mUpdate},
});

// These rows hold plain function pointers, so there is no object to bind, and the table name is a
// group label instead of a class.
const FunctionInfoTable gUseAnimations("ItemsUseAnimations", {
    {"mMacheteAnim", &MacheteAnim},
    {"mHammerAnim", &HammerAnim},
});

const FunctionInfoTable gFreeFunctions("Free", {
    {"mValues", &FreeValues},
});

}  // namespace
}  // namespace BrioTest
