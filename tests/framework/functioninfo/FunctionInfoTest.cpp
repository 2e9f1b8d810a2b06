// The entry list, its lookups, and which entry a stored callback is matched to.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestClasses.h"
#include "framework/functioninfo/FunctionInfo.h"
#include "framework/functioninfo/FunctionInfoEntries.h"

namespace BrioTest {

using namespace Brio;

namespace {

using namespace boost::placeholders;
using nsFunctionInfo::cFunctionInfo;

// Turns the null of a failed match into "(none)", so a row that expects a miss compares strings
// the same way as a row that expects a name.
template <class Sig>
std::string EntryFor(const boost::function<Sig>& callback) {
    const auto* entry = FindFunctionInfoFor(GetBoundFunctionKey(callback));
    return entry != nullptr ? entry->GetName() : "(none)";
}

// Tests pass the list size they took before adding entries, so the statically registered ones in
// front stay out of the result. A start at or past the end gives an empty vector.
std::vector<std::string> NamesFrom(std::size_t first) {
    std::vector<std::string> names;
    const auto& list = FunctionInfoList();
    for (std::size_t i = first; i < list.size(); ++i) {
        names.push_back(list[i]->GetName());
    }
    return names;
}

TEST(FunctionInfoLookup, ByNameTakesExactlyTheRegisteredBytes) {
    const auto* entry = FindFunctionInfoByName("TestLocation::mVoid");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetName(), "TestLocation::mVoid");
    // Apart from the empty one, each name is off in one respect: case, a missing last byte, a
    // trailing or leading space, or no class prefix. A lookup that folded case, trimmed, or
    // accepted part of a name would fail here.
    for (const char* name : {"testlocation::mvoid", "TestLocation::mVoi", "TestLocation::mVoid ",
                             " TestLocation::mVoid", "mVoid", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FindFunctionInfoByName(name), nullptr);
    }
}

TEST(FunctionInfoLookup, EntriesJoinAtTheEndAndLeaveWithoutDisturbingTheOrder) {
    using Entry = cFunctionInfo<void (TestLocation::*)()>;
    // Entries join a list shared by the whole program when they are constructed and leave it when
    // destroyed, so positions are measured from this size and not from zero.
    const std::size_t before = FunctionInfoList().size();
    auto first = std::make_unique<Entry>("Local::first", &TestLocation::mVoid);
    auto second = std::make_unique<Entry>("Local::second", &TestLocation::mVoid);
    auto third = std::make_unique<Entry>("Local::third", &TestLocation::mVoid);
    EXPECT_EQ(NamesFrom(before),
              (std::vector<std::string>{"Local::first", "Local::second", "Local::third"}));

    // Destroying the middle entry closes the gap: "Local::third" moves from before + 2 to before +
    // 1.
    second.reset();
    EXPECT_EQ(NamesFrom(before), (std::vector<std::string>{"Local::first", "Local::third"}));
    EXPECT_EQ(FindFunctionInfoByName("Local::second"), nullptr);

    // The static entry of the same member was registered first and keeps answering.
    TestLocation location;
    // Two local entries for this member are still alive here, so the lookup by function has
    // several candidates and has to settle on the earliest.
    const boost::function<void()> callback = boost::bind(&TestLocation::mVoid, &location);
    EXPECT_EQ(EntryFor(callback), "TestLocation::mVoid");

    first.reset();
    third.reset();
    EXPECT_EQ(FunctionInfoList().size(), before);
}

TEST(FunctionInfoLookup, ASecondEntryOfARegisteredNameIsReportedAndTheFirstIsUsed) {
    using Entry = cFunctionInfo<void (TestLocation::*)()>;
    const std::size_t before = FunctionInfoList().size();
    auto* const first = FindFunctionInfoByName("TestLocation::mVoid");
    testing::internal::CaptureStderr();
    // The duplicate reuses the name but holds a different member, which lets the checks tell a
    // match by name from a match by function. The warning is written during construction, so
    // stderr capture has to be running already.
    auto duplicate = std::make_unique<Entry>("TestLocation::mVoid", &TestLocation::mVoidOther);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "function registry: \"TestLocation::mVoid\" is registered twice; the first is used\n");
    // The duplicate is not refused. It takes a place in the list, and only the lookup by name
    // passes over it.
    EXPECT_EQ(FunctionInfoList().size(), before + 1);
    EXPECT_EQ(FindFunctionInfoByName("TestLocation::mVoid"), first);

    // Each still recognises its own member; saving finds the first by function.
    TestLocation location;
    // mVoidOther now belongs to two entries, its static one and the duplicate. The static one
    // stands earlier, so the lookup returns it and not the entry with the clashing name.
    EXPECT_EQ(FindFunctionInfoFor(GetBoundFunctionKey(boost::function<void()>(
                  boost::bind(&TestLocation::mVoidOther, &location)))),
              FindFunctionInfoByName("TestLocation::mVoidOther"));

    duplicate.reset();
    EXPECT_EQ(FunctionInfoList().size(), before);
    EXPECT_EQ(FindFunctionInfoByName("TestLocation::mVoid"), first);
}

TEST(FunctionInfoMatching, FindsTheEntryOfTheBoundFunctionOrNone) {
    auto location = boost::make_shared<TestLocation>(1);
    // Points at the same object as the shared pointer, because boost::bind produces a different
    // type for each and both forms have to find their entry.
    TestLocation* raw = location.get();
    TestLocationB bLocation;
    TestLocationG gLocation;
    auto controller = boost::make_shared<TestController>();
    struct Case {
        const char* label;
        // Runs only in the loop below, under its row's label. The lambdas capture by reference, so
        // the objects above must outlive the table.
        std::function<std::string()> match;
        const char* expected;
    };
    const Case cases[] = {
        {"void() on a raw object",
         [&] { return EntryFor(boost::function<void()>(boost::bind(&TestLocation::mVoid, raw))); },
         "TestLocation::mVoid"},
        {"void() on a shared object",
         [&] {
             return EntryFor(
                 boost::function<void()>(boost::bind(&TestLocation::mVoidOther, location)));
         },
         "TestLocation::mVoidOther"},
        {"two members of one signature: the first",
         [&] {
             // mClick and mClickOther have the same type, so the signature cannot separate them.
             // The value of the member pointer has to decide.
             return EntryFor(
                 boost::function<void(ActiveObject&)>(boost::bind(&TestLocation::mClick, raw, _1)));
         },
         "TestLocation::mClick"},
        {"two members of one signature: the second",
         [&] {
             return EntryFor(boost::function<void(ActiveObject&)>(
                 boost::bind(&TestLocation::mClickOther, location, _1)));
         },
         "TestLocation::mClickOther"},
        {"one member under two names, bound fully",
         [&] {
             return EntryFor(
                 boost::function<void()>(boost::bind(&TestController::mUpdate, controller, 0.5f)));
         },
         "TestController::mUpdate"},
        {"one member under two names, at call",
         [&] {
             // The float is now a placeholder and not a stored value, which changes the type of
             // the bind, yet the same one of the two names is expected.
             return EntryFor(boost::function<void(float)>(
                 boost::bind(&TestController::mUpdate, controller, _1)));
         },
         "TestController::mUpdate"},
        {"one virtual slot, class B",
         [&] {
             // On common ABIs a pointer to a virtual member holds its slot and not an address, so
             // the pointers for B and G can be equal bit for bit. The class in the pointer's type
             // keeps the two entries apart.
             return EntryFor(
                 boost::function<void()>(boost::bind(&TestLocationB::MakeFlyingBat, &bLocation)));
         },
         "TestLocationB::makeanimbat"},
        {"one virtual slot, class G",
         [&] {
             return EntryFor(
                 boost::function<void()>(boost::bind(&TestLocationG::MakeFlyingBat, &gLocation)));
         },
         "TestLocationG::mMakeAnimBat"},
        {"free function at call",
         [&] {
             return EntryFor(boost::function<void(boost::shared_ptr<TransformTree>, CommandManager&)>(
                 boost::bind(&HammerAnim, _1, _2)));
         },
         "ItemsUseAnimations::mHammerAnim"},
        {"free function bound fully",
         [&] { return EntryFor(boost::function<void()>(boost::bind(&FreeValues, 1, 2.0f))); },
         "Free::mValues"},
        {"const reference member in a callback of its own signature",
         [&] {
             return EntryFor(boost::function<eUseResult(ActiveObject&, const boost::shared_ptr<Item>&)>(
                 boost::bind(&TestLocation::mUseConst, raw, _1, _2)));
         },
         "TestLocation::mUseConst"},
        {"const reference member in a callback registered for it",
         [&] {
             // The bind expression is the same as in the row before. Only the callback's signature
             // differs, with a non-const shared_ptr reference, and that alone selects another
             // entry, so the key must cover the signature as well as the function.
             return EntryFor(boost::function<eUseResult(ActiveObject&, boost::shared_ptr<Item>&)>(
                 boost::bind(&TestLocation::mUseConst, raw, _1, _2)));
         },
         "TestLocation::mUseConstAsUse"},
        // Callbacks that no entry matches.
        {"reference parameter bound with a value",
         [&] {
             // boost::bind stores its own copy of the ActiveObject, so the bound argument is a
             // value where the member takes a reference.
             return EntryFor(
                 boost::function<void()>(boost::bind(&TestLocation::mClick, raw, ActiveObject())));
         },
         "(none)"},
        {"int bound to a float parameter",
         [&] { return EntryFor(boost::function<void()>(boost::bind(&TestLocation::mFloat, raw, 1))); },
         "(none)"},
        {"int bound to a bool parameter",
         [&] { return EntryFor(boost::function<void()>(boost::bind(&TestLocation::mBool, raw, 1))); },
         "(none)"},
        {"bool member held by a void() callback",
         [&] {
             // boost::function<void()> accepts a target that returns bool and drops the result, so
             // this compiles and could be called, but it still has no entry.
             return EntryFor(boost::function<void()>(
                 boost::bind(&TestLocation::mText, raw, std::string("x"))));
         },
         "(none)"},
        {"member bound through the base class's member pointer",
         [&] {
             // The object is a TestLocationB, but the member pointer names the base class.
             // Matching follows the pointer's type and not the object's.
             return EntryFor(
                 boost::function<void()>(boost::bind(&TestLocation::MakeFlyingBat, &bLocation)));
         },
         "(none)"},
        {"bare free-function pointer",
         [&] {
             // Without boost::bind the stored target is the plain pointer. The HammerAnim row uses
             // the same signature through a bind and does match.
             return EntryFor(boost::function<void(boost::shared_ptr<TransformTree>, CommandManager&)>(
                 &MacheteAnim));
         },
         "(none)"},
        {"lambda", [&] { return EntryFor(boost::function<void()>([] {})); }, "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The left side is a std::string, so this compares text and not addresses. EXPECT lets the
        // remaining rows run after a mismatch.
        EXPECT_EQ(c.match(), c.expected);
    }
}

}  // namespace
}  // namespace BrioTest
