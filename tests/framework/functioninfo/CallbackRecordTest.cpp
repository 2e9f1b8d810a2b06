// Callback records: the form and code each binding gets, round trips of every member shape,
// the bytes of bound values, and what a load refuses.
#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "TestClasses.h"
#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/FunctionInfoEntries.h"
#include "framework/functioninfo/StoredPtr.h"

namespace BrioTest {

using namespace Brio;

namespace {

using namespace boost::placeholders;
using nsFunctionInfo::FunctionTraits;

// Saves boost::bind callbacks through SaveFunctionByName into an in-memory archive, loads them
// back with LoadFunctionByName, and compares bytes, fix-ups and logged calls. A record is an
// absent flag byte, a length-prefixed name, a form code, a bound size, then the object and bound
// values. The templated helpers run one binding through save, load, call and re-save, while the
// load tests mostly write records by hand to reach states that a save does not produce. Fix-ups
// collect in one process-wide list read through StoredPtrFixups, so tests that count them depend
// on ClearStoredPtrs having emptied it beforehand.
constexpr std::int32_t kSentinel = 0x12345678;

// Saves a callback, then the owner of its object, so that a raw object read back is adopted
// by a shared pointer and freed.
template <class Sig>
std::string SaveRecord(const boost::function<Sig>& callback,
                       const boost::shared_ptr<TestLocation>& owner, bool* result = nullptr) {
    OutArchive out;
    // The callback goes out before its owner, and Loaded reads in the same order. Swapping one
    // side alone would put the reads out of step with the bytes.
    const bool saved = SaveFunctionByName(*out, callback);
    if (result != nullptr) {
        *result = saved;
    }
    // With no owner the bytes end with the record itself, which the broken-record test relies on
    // when it cuts the text by counting back from the end.
    if (owner) {
        *out << owner;
    }
    return out.Bytes();
}

// A load that keeps its archive open, as a game load does until it ends: objects bound only
// through weak pointers live as long as the archive.
class Loaded {
public:
    // The result of LoadFunctionByName is not kept here, so callers check that the callback is no
    // longer empty before they go on to use it.
    template <class Sig>
    Loaded(const std::string& bytes, boost::function<Sig>& callback) : mIn(bytes) {
        // For a raw binding this creates the object, and the read of mOwner after it resolves to
        // the same tracked object and takes ownership. That is how callers can read the log of the
        // object that the loaded callback works on.
        LoadFunctionByName(*mIn, callback);
        *mIn >> mOwner;
    }
    // Declared before mOwner because the constructor body reads both from it. Members are
    // destroyed in reverse order, so the archive outlives mOwner.
    InArchive mIn;
    boost::shared_ptr<TestLocation> mOwner;
};

// The number of fix-ups that one bound value of type V adds on load: none for plain values and
// strings, one for a raw, shared or weak pointer. The type decides it, so a null pointer value
// counts too.
template <class V>
constexpr std::size_t kRecordedValue = 0;
template <class T>
constexpr std::size_t kRecordedValue<T*> = 1;
template <class T>
constexpr std::size_t kRecordedValue<boost::shared_ptr<T>> = 1;
template <class T>
constexpr std::size_t kRecordedValue<boost::weak_ptr<T>> = 1;

// A member bound with every argument, on a raw (code 4) and a shared (code 5) object: the
// header, one fix-up per object or pointer read, the call reaching the loaded object with the
// same values, and the same bytes when the loaded callback is saved again.
template <class R, class F, class... V>
void ExpectBoundRoundTrips(const char* name, F member, std::int32_t valuesSize, V... values) {
    // R has to be given by the caller, while F and V are deduced. V is deduced by value, which
    // drops const and lets a const shared_ptr argument match its kRecordedValue specialization.
    SCOPED_TRACE(name);
    // The same expectations run for both object forms, and only the code and the object's share of
    // the bound size differ.
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared object" : "raw object");
        // The id 7 is archived with the object and printed in its log, so the loaded copy can log
        // exactly what the live one does.
        const auto live = boost::make_shared<TestLocation>(7);
        boost::function<R()> callback;
        if (shared) {
            // Binding the shared pointer and binding live.get() give two different binder types,
            // and each must be recognized and given its own code.
            callback = boost::bind(member, live, values...);
        } else {
            callback = boost::bind(member, live.get(), values...);
        }
        bool saved = false;
        const std::string bytes = SaveRecord(callback, live, &saved);
        EXPECT_TRUE(saved);
        const RecordHeader header = ReadRecordHeader(bytes);
        EXPECT_FALSE(header.absent);
        EXPECT_EQ(header.name, name);
        EXPECT_EQ(header.code, shared ? 5 : 4);
        // The object counts 8 when shared and 4 when raw, and the values come on top. For mBoolInt
        // with valuesSize 5 this gives 9 raw and 13 shared.
        EXPECT_EQ(header.boundSize, (shared ? 8 : 4) + valuesSize);

        // Empties the shared list so that the count below covers this load alone.
        ClearStoredPtrs();
        boost::function<R()> loaded;
        Loaded load(bytes, loaded);
        ASSERT_FALSE(loaded.empty());
        // One fix-up for the object plus one for each pointer among the values. mRuby binds three
        // pointers, so it expects 1 + 3 = 4, while mInt expects 1.
        EXPECT_EQ(StoredPtrFixups().size(), 1 + (0 + ... + kRecordedValue<V>));
        // The records refer to pointers held inside the loaded callback, so they are dropped
        // before that callback goes out of scope.
        ClearStoredPtrs();

        // The original writes to live and the loaded one to the archived copy, so equal logs mean
        // the same member ran with the same values on two separate objects.
        callback();
        loaded();
        EXPECT_EQ(load.mOwner->mLog, live->mLog);
        // Saved after both calls have filled the logs, so the bytes can only match if the log is
        // not part of what the object archives.
        EXPECT_EQ(SaveRecord(loaded, load.mOwner), bytes);
    }
}

// A member bound with its arguments left to the call: code 2 (raw) or 3 (shared).
template <class Sig, class F>
void ExpectAtCallRoundTrips(const char* name, F member) {
    SCOPED_TRACE(name);
    // The placeholder count is taken from the member's own parameter list, so one helper can bind
    // members of any of the arities tested below.
    const auto placeholders = std::make_index_sequence<FunctionTraits<F>::kArity>();
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared object" : "raw object");
        const auto live = boost::make_shared<TestLocation>(7);
        boost::function<Sig> callback;
        if (shared) {
            callback = BindPlaceholders(member, live, placeholders);
        } else {
            callback = BindPlaceholders(member, live.get(), placeholders);
        }
        const std::string bytes = SaveRecord(callback, live);
        const RecordHeader header = ReadRecordHeader(bytes);
        EXPECT_EQ(header.name, name);
        EXPECT_EQ(header.code, shared ? 3 : 2);
        // Nothing but the object is bound in this form, so the size is its share alone, however
        // many parameters the member has.
        EXPECT_EQ(header.boundSize, shared ? 8 : 4);

        ClearStoredPtrs();
        boost::function<Sig> loaded;
        Loaded load(bytes, loaded);
        ASSERT_FALSE(loaded.empty());
        // Pointer parameters add no fix-ups here, because they arrive with the call and are not in
        // the record. mRuby gives 1, against 4 when its arguments are bound.
        EXPECT_EQ(StoredPtrFixups().size(), 1u);
        ClearStoredPtrs();

        // Both callbacks get the same default arguments, so the two logs can differ only through
        // the member reached or the object it ran on.
        CallWithDefaults(callback);
        CallWithDefaults(loaded);
        EXPECT_EQ(load.mOwner->mLog, live->mLog);
        EXPECT_EQ(SaveRecord(loaded, load.mOwner), bytes);
    }
}

TEST(CallbackRecord, EveryMemberShapeRoundTripsWithEveryArgumentBound) {
    // The objects get ids of their own so that a log can tell them apart. For mRuby, first and
    // second have the same type, and swapping them would not be caught by the compiler.
    const auto active = boost::make_shared<ActiveObject>();
    active->id = 3;
    const auto first = boost::make_shared<Renderable>();
    first->id = 4;
    const auto second = boost::make_shared<Renderable>();
    second->id = 5;
    const auto waver = boost::make_shared<Waver>();
    waver->id = 6;
    const auto scene = boost::make_shared<Scene>();
    scene->id = 8;
    // Held as weak pointers so that the binder stores a weak_ptr, the parameter's own type.
    // Passing the shared pointer would bind another type, and entries are matched by exact binder
    // type.
    const boost::weak_ptr<ActiveObject> weakActive = active;
    const boost::weak_ptr<Scene> weakScene = scene;

    // The size argument is the sum of fixed shares: 4 for an int, float or raw pointer, 1 for a
    // bool, 8 for a shared or weak pointer and 28 for a string. mFaderScene takes a string, a weak
    // pointer, a float and a bool: 28 + 8 + 4 + 1 = 41.
    ExpectBoundRoundTrips<void>("TestLocation::mVoid", &TestLocation::mVoid, 0);
    ExpectBoundRoundTrips<eUseResult>("TestLocation::mUseNone", &TestLocation::mUseNone, 0);
    ExpectBoundRoundTrips<void>("TestLocation::mInt", &TestLocation::mInt, 4, -123456);
    ExpectBoundRoundTrips<void>("TestLocation::mFloat", &TestLocation::mFloat, 4, 0.5f);
    ExpectBoundRoundTrips<void>("TestLocation::mBool", &TestLocation::mBool, 1, true);
    ExpectBoundRoundTrips<void>("TestLocation::mBoolInt", &TestLocation::mBoolInt, 5, false, 7);
    ExpectBoundRoundTrips<void>("TestLocation::mIntInt", &TestLocation::mIntInt, 8, 3, -4);
    ExpectBoundRoundTrips<void>("TestLocation::mIntBool", &TestLocation::mIntBool, 5, 9, true);
    ExpectBoundRoundTrips<void>("TestLocation::mFloatFloat", &TestLocation::mFloatFloat, 8,
                                -100.0f, 250.0f);
    ExpectBoundRoundTrips<void>("TestLocation::mRuby", &TestLocation::mRuby, 24, weakActive, first,
                                second);
    ExpectBoundRoundTrips<void>("TestLocation::mWaver", &TestLocation::mWaver, 8, waver);
    // The text is wrapped in std::string because a bare literal would be bound as a const char*,
    // which is a different binder type.
    ExpectBoundRoundTrips<bool>("TestLocation::mText", &TestLocation::mText, 28,
                                std::string("fire"));
    // An empty string still counts 28, the same as "fire" above: the share belongs to the type and
    // does not follow the text length.
    ExpectBoundRoundTrips<bool>("TestLocation::mText", &TestLocation::mText, 28, std::string());
    ExpectBoundRoundTrips<bool>("TestLocation::mTextBool", &TestLocation::mTextBool, 29,
                                std::string("image"), true);
    ExpectBoundRoundTrips<bool>("TestLocation::mTextScene", &TestLocation::mTextScene, 37,
                                std::string("image"), weakScene, false);
    ExpectBoundRoundTrips<boost::shared_ptr<Fader>>("TestLocation::mFader", &TestLocation::mFader,
                                                    33, std::string("fader"), 1.5f, true);
    ExpectBoundRoundTrips<boost::shared_ptr<Fader>>("TestLocation::mFaderScene",
                                                    &TestLocation::mFaderScene, 41,
                                                    std::string("fader"), weakScene, 2.0f, false);
    ExpectBoundRoundTrips<void>("TestLocation::mTextBoolBool", &TestLocation::mTextBoolBool, 30,
                                std::string("fader"), true, false);
    // The cast makes V a Scene* instead of nullptr_t. A null pointer value is accepted and still
    // adds a fix-up, so two are expected here; only a null object makes a callback unsavable.
    ExpectBoundRoundTrips<void>("TestLocation::mArrow", &TestLocation::mArrow, 33,
                                std::string("arrow"), true, static_cast<Scene*>(nullptr));
}

TEST(CallbackRecord, EveryMemberShapeRoundTripsWithTheArgumentsLeftToTheCall) {
    // The signature must be spelled out because it is part of what selects the entry, as the
    // mUseConst cases below show.
    ExpectAtCallRoundTrips<void(int)>("TestLocation::mInt", &TestLocation::mInt);
    ExpectAtCallRoundTrips<void(float)>("TestLocation::mFloat", &TestLocation::mFloat);
    ExpectAtCallRoundTrips<void(bool)>("TestLocation::mBool", &TestLocation::mBool);
    ExpectAtCallRoundTrips<void(bool, int)>("TestLocation::mBoolInt", &TestLocation::mBoolInt);
    ExpectAtCallRoundTrips<void(int, int)>("TestLocation::mIntInt", &TestLocation::mIntInt);
    ExpectAtCallRoundTrips<void(int, bool)>("TestLocation::mIntBool", &TestLocation::mIntBool);
    ExpectAtCallRoundTrips<void(float, float)>("TestLocation::mFloatFloat",
                                               &TestLocation::mFloatFloat);
    // Members that take a reference parameter appear in this form alone, since a bound value for
    // such a parameter has no matching entry.
    ExpectAtCallRoundTrips<void(ActiveObject&)>("TestLocation::mClick", &TestLocation::mClick);
    ExpectAtCallRoundTrips<void(ActiveObject&, bool)>("TestLocation::mClickBool",
                                                      &TestLocation::mClickBool);
    ExpectAtCallRoundTrips<void(ActiveObject&, int, bool)>("TestLocation::mClickIntBool",
                                                           &TestLocation::mClickIntBool);
    ExpectAtCallRoundTrips<eUseResult(ActiveObject&, boost::shared_ptr<Item>&)>(
        "TestLocation::mUse", &TestLocation::mUse);
    ExpectAtCallRoundTrips<eUseResult(ActiveObject&, const boost::shared_ptr<Item>&)>(
        "TestLocation::mUseConst", &TestLocation::mUseConst);
    // The same member as in the case before it, but held in a callback that passes a non-const
    // shared_ptr reference. The callback's signature takes part in the match, so this pairing has
    // its own name and must come back under it.
    ExpectAtCallRoundTrips<eUseResult(ActiveObject&, boost::shared_ptr<Item>&)>(
        "TestLocation::mUseConstAsUse", &TestLocation::mUseConst);
    ExpectAtCallRoundTrips<eUseResult(boost::shared_ptr<Item>&)>("TestLocation::mUseItem",
                                                                 &TestLocation::mUseItem);
    ExpectAtCallRoundTrips<void(ItemSlot&, boost::shared_ptr<Item>&, bool)>("TestLocation::mSlot",
                                                                          &TestLocation::mSlot);
    ExpectAtCallRoundTrips<bool(boost::shared_ptr<Item>&, int, int)>("TestLocation::mTile",
                                                                   &TestLocation::mTile);
    ExpectAtCallRoundTrips<void(boost::weak_ptr<ActiveObject>, boost::shared_ptr<Renderable>,
                                boost::shared_ptr<Renderable>)>("TestLocation::mRuby",
                                                                &TestLocation::mRuby);
    ExpectAtCallRoundTrips<void(boost::shared_ptr<Waver>)>("TestLocation::mWaver",
                                                           &TestLocation::mWaver);
    ExpectAtCallRoundTrips<bool(std::string, boost::weak_ptr<Scene>, bool)>(
        "TestLocation::mTextScene", &TestLocation::mTextScene);
    ExpectAtCallRoundTrips<boost::shared_ptr<Fader>(std::string, boost::weak_ptr<Scene>, float, bool)>(
        "TestLocation::mFaderScene", &TestLocation::mFaderScene);
    // The Scene pointer is supplied by the call, so unlike the bound case it is neither counted in
    // the size nor recorded.
    ExpectAtCallRoundTrips<void(std::string, bool, Scene*)>("TestLocation::mArrow",
                                                            &TestLocation::mArrow);
}

TEST(CallbackRecord, ABaseClassMemberRegisteredUnderTheDerivedClassReachesItsBasePart) {
    const auto game = boost::make_shared<TestGame>();
    game->mId = 1;
    game->mHelperId = 4;
    // The cast changes the member pointer's type, and with it the binder's type, from the base
    // class form to the one the entry is registered for. Without it the save finds no entry, as
    // the end of this test shows.
    const boost::function<bool()> callback = boost::bind(
        static_cast<GameFireParticle>(&SceneHelper::mFireParticle), game, std::string("sparks"));
    OutArchive out;
    ASSERT_TRUE(SaveFunctionByName(*out, callback));
    *out << game;
    const RecordHeader header = ReadRecordHeader(out.Bytes());
    EXPECT_EQ(header.name, "TestGame::mFireParticle");
    EXPECT_EQ(header.code, 5);
    // 8 for the shared object plus 28 for the string.
    EXPECT_EQ(header.boundSize, 36);

    InArchive in(out.Bytes());
    boost::function<bool()> loaded;
    ASSERT_TRUE(LoadFunctionByName(*in, loaded));
    ASSERT_EQ(StoredPtrFixups().size(), 1u);
    // The fix-up must be typed on the derived class. A record for a SceneHelper pointer would fail
    // this cast, and so the test.
    const auto* record = dynamic_cast<sStoredSPtr<TestGame>*>(StoredPtrFixups()[0].get());
    ASSERT_NE(record, nullptr);
    // Read from the same archive, so tracking yields the very object the loaded callback is bound
    // to. The redirect needs that pointer to know what it is replacing.
    boost::shared_ptr<TestGame> archived;
    *in >> archived;
    const auto liveGame = boost::make_shared<TestGame>();
    // Differs from the archived 4, so the log shows which object was reached: "sparks@40;" can
    // only come from the live game.
    liveGame->mHelperId = 40;
    // Only the TestGame pair is given. The other pairs are null, and the record has no pointers of
    // their kind.
    RedirectStoredPtrs(nullptr, nullptr, archived, liveGame, nullptr, nullptr);
    EXPECT_TRUE(loaded());
    EXPECT_EQ(liveGame->mHelperLog, "sparks@40;");

    // Bound through the base class's own member pointer it is another binder: no entry.
    ResetUnmatchedCallbackCount();
    // The failed match prints a message, which is captured here to keep the test output quiet.
    testing::internal::CaptureStdout();
    OutArchive unmatched;
    // The save still returns true although no entry matches, because an absent record is written
    // in place of the callback. The counter is what reveals the loss.
    EXPECT_TRUE(SaveFunctionByName(
        *unmatched, boost::function<bool()>(boost::bind(&SceneHelper::mFireParticle, game,
                                                        std::string("sparks")))));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(GetUnmatchedCallbackCount(), 1u);
}

TEST(CallbackRecord, OneMemberUnderTwoNamesIsSavedUnderTheFirst) {
    const auto controller = boost::make_shared<TestController>();
    OutArchive out;
    // mUpdate and mUpdate2 name the same member with the same signature, so the binder alone
    // cannot tell them apart and the save has to settle on one.
    boost::function<void(float)> update = boost::bind(&TestController::mUpdate, controller, _1);
    ASSERT_TRUE(SaveFunctionByName(*out, update));
    EXPECT_EQ(ReadRecordHeader(out.Bytes()).name, "TestController::mUpdate");

    // A record under the second name loads the same member.
    OutArchive second;
    // SaveRecordHeader starts at the name, so hand-written records must put the flag byte in front
    // themselves. Zero means that a callback follows.
    const unsigned char present = 0;
    *second << present;
    // Code 3 with size 8 is the shared-object form with its arguments left to the call, which
    // matches the controller pointer written next.
    nsFunctionInfo::SaveRecordHeader(*second, "TestController::mUpdate2", 3, 8);
    *second << controller;
    InArchive in(second.Bytes());
    boost::function<void(float)> loaded;
    ASSERT_TRUE(LoadFunctionByName(*in, loaded));
    ClearStoredPtrs();
    OutArchive again;
    ASSERT_TRUE(SaveFunctionByName(*again, loaded));
    // Saving again goes back to the first name: the loaded callback does not remember the name it
    // was read under.
    EXPECT_EQ(ReadRecordHeader(again.Bytes()).name, "TestController::mUpdate");
}

TEST(CallbackRecord, BoundValuesFollowTheObjectInParameterOrder) {
    TestLocation location;
    TestLocation* const live = &location;
    // A fresh archive holding just the pointer gives the object bytes expected inside each record.
    // It works because every case also starts a fresh archive, so class and object ids begin from
    // the same values.
    OutArchive objectOnly;
    *objectOnly << live;
    const std::string object = objectOnly.Bytes();
    struct Case {
        const char* label;
        boost::function<void()> callback;
        std::string name;
        // Includes the 4 for the raw object and is not the length of the bytes that follow. Both
        // text cases say 4 + 28 + 1 + 1 = 34, while their values take 6 and 8 bytes.
        std::int32_t boundSize;
        std::string values;
    };
    // Values are little-endian and unpadded: false then 7 is 00 07 00 00 00, and -100.0f,
    // 0xc2c80000, is 00 00 c8 c2. Strings are a 4-byte length and then the characters. Literals
    // with zero bytes need an explicit length, or std::string would stop at the first zero, and
    // the "ab" literal is split so that the hex escape before it cannot swallow its letters.
    const Case cases[] = {
        {"bool then int", boost::bind(&TestLocation::mBoolInt, live, false, 7),
         "TestLocation::mBoolInt", 9, std::string("\x00\x07\x00\x00\x00", 5)},
        {"negative int", boost::bind(&TestLocation::mInt, live, -2), "TestLocation::mInt", 8,
         "\xfe\xff\xff\xff"},
        {"float", boost::bind(&TestLocation::mFloat, live, -100.0f), "TestLocation::mFloat", 8,
         std::string("\x00\x00\xc8\xc2", 4)},
        {"bool", boost::bind(&TestLocation::mBool, live, true), "TestLocation::mBool", 5, "\x01"},
        {"two floats", boost::bind(&TestLocation::mFloatFloat, live, 1.0f, -2.0f),
         "TestLocation::mFloatFloat", 12, std::string("\x00\x00\x80\x3f\x00\x00\x00\xc0", 8)},
        {"empty text", boost::bind(&TestLocation::mTextBoolBool, live, std::string(), false, true),
         "TestLocation::mTextBoolBool", 34, std::string("\x00\x00\x00\x00\x00\x01", 6)},
        {"text then bools",
         boost::bind(&TestLocation::mTextBoolBool, live, std::string("ab"), true, false),
         "TestLocation::mTextBoolBool", 34, std::string("\x02\x00\x00\x00" "ab\x01\x00", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OutArchive out;
        ASSERT_TRUE(SaveFunctionByName(*out, c.callback));
        // The expected record is built by hand instead of through SaveRecordHeader, so a change to
        // the header layout fails here and cannot pass by altering both sides.
        std::string expected(1, '\0');
        const auto length = static_cast<std::uint32_t>(c.name.size());
        expected.append(reinterpret_cast<const char*>(&length), 4);
        expected += c.name;
        // Form code 4, as every case binds a raw object and all of its arguments.
        expected.append("\x04\x00\x00\x00", 4);
        expected.append(reinterpret_cast<const char*>(&c.boundSize), 4);
        expected += object + c.values;
        EXPECT_EQ(out.Bytes(), expected);
    }
}

TEST(CallbackRecord, FreeFunctionsRoundTrip) {
    gFreeLog.clear();
    ClearStoredPtrs();
    {
        SCOPED_TRACE("arguments at call: code 0, size 0, nothing after");
        using Animation = boost::function<void(boost::shared_ptr<TransformTree>, CommandManager&)>;
        // The function is registered under a name unlike its C++ name, and the record must carry
        // the registered one.
        const Animation callback = boost::bind(&MacheteAnim, _1, _2);
        OutArchive out;
        ASSERT_TRUE(SaveFunctionByName(*out, callback));
        const std::string name = "ItemsUseAnimations::mMacheteAnim";
        // 0x20 is 32, the length of the name. The eight zero bytes at the end are code 0 and size
        // 0, so the whole record is 1 + 4 + 32 + 8 = 45 bytes.
        EXPECT_EQ(out.Bytes(), std::string(1, '\0') + std::string("\x20\x00\x00\x00", 4) + name +
                                   std::string(8, '\0'));
        InArchive in(out.Bytes());
        Animation loaded;
        ASSERT_TRUE(LoadFunctionByName(*in, loaded));
        // A free function has no object to redirect, so nothing is recorded.
        EXPECT_TRUE(StoredPtrFixups().empty());
        CommandManager commands;
        loaded(nullptr, commands);
        EXPECT_EQ(gFreeLog, "machete;");
    }
    {
        SCOPED_TRACE("every argument bound: code 1");
        const boost::function<void()> callback = boost::bind(&FreeValues, 3, 2.5f);
        OutArchive out;
        ASSERT_TRUE(SaveFunctionByName(*out, callback));
        const RecordHeader header = ReadRecordHeader(out.Bytes());
        EXPECT_EQ(header.code, 1);
        // 4 for the int and 4 for the float, with no object share.
        EXPECT_EQ(header.boundSize, 8);
        InArchive in(out.Bytes());
        boost::function<void()> loaded;
        ASSERT_TRUE(LoadFunctionByName(*in, loaded));
        // The log is global and still holds the entry from the block above.
        gFreeLog.clear();
        loaded();
        EXPECT_EQ(gFreeLog, "free(3, 2.5);");
        OutArchive again;
        ASSERT_TRUE(SaveFunctionByName(*again, loaded));
        EXPECT_EQ(again.Bytes(), out.Bytes());
    }
}

TEST(CallbackRecord, TheObjectOfSomeClassesIsReadWithoutAFixUp) {
    const auto transform = boost::make_shared<PlainTransform>();
    OutArchive out;
    const boost::function<void(float, float)> atCall =
        boost::bind(&PlainTransform::mSetPosition, transform, _1, _2);
    const boost::function<void()> bound =
        boost::bind(&PlainTransform::mSetPosition, transform.get(), -100.0f, 250.0f);
    // The shared form is saved first, so on load loadedAtCall owns the object before the raw
    // pointer in loadedBound is resolved to it. Both records share one archive, so the object is
    // stored once.
    ASSERT_TRUE(SaveFunctionByName(*out, atCall));
    ASSERT_TRUE(SaveFunctionByName(*out, bound));

    ClearStoredPtrs();
    InArchive in(out.Bytes());
    boost::function<void(float, float)> loadedAtCall;
    boost::function<void()> loadedBound;
    ASSERT_TRUE(LoadFunctionByName(*in, loadedAtCall));
    ASSERT_TRUE(LoadFunctionByName(*in, loadedBound));
    // Both forms are covered, shared and raw. For a TestLocation the same two records would have
    // left two fix-ups.
    EXPECT_TRUE(StoredPtrFixups().empty());
    loadedBound();
    loadedAtCall(1.0f, 2.0f);
    // With no fix-up, the loaded callbacks stay on the archived copy, so neither call may show up
    // in the live object's log.
    EXPECT_EQ(transform->mLog, "");
}

TEST(CallbackRecord, AllBoundValuesOfPointerTypeAreRecordedAfterTheObject) {
    const auto live = boost::make_shared<TestLocation>(7);
    const auto active = boost::make_shared<ActiveObject>();
    const boost::weak_ptr<ActiveObject> weakActive = active;
    const auto image = boost::make_shared<Renderable>();
    // The same image is bound twice on purpose. The binder keeps two separate copies of the
    // pointer, and each needs a fix-up of its own.
    const boost::function<void()> callback =
        boost::bind(&TestLocation::mRuby, live, weakActive, image, image);
    const std::string bytes = SaveRecord(callback, live);

    ClearStoredPtrs();
    boost::function<void()> loaded;
    Loaded load(bytes, loaded);
    const auto& records = StoredPtrFixups();
    // One for the object, then the values in parameter order. The casts below check that order and
    // that weak, shared and object pointers get matching record types.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_NE(dynamic_cast<sStoredSPtr<TestLocation>*>(records[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<sStoredWPtr<ActiveObject>*>(records[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<sStoredSPtr<Renderable>*>(records[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<sStoredSPtr<Renderable>*>(records[3].get()), nullptr);
    ClearStoredPtrs();
}

TEST(CallbackRecord, ARawPointerValueIsReadInPlaceAndRecorded) {
    const auto live = boost::make_shared<TestLocation>(7);
    const auto scene = boost::make_shared<Scene>();
    scene->id = 8;
    const boost::function<void()> callback =
        boost::bind(&TestLocation::mArrow, live, std::string("arrow"), true, scene.get());
    OutArchive out;
    ASSERT_TRUE(SaveFunctionByName(*out, callback));
    *out << live << scene;

    ClearStoredPtrs();
    InArchive in(out.Bytes());
    boost::function<void()> loaded;
    ASSERT_TRUE(LoadFunctionByName(*in, loaded));
    // The record holds the scene by raw pointer, so both objects are read again through shared
    // pointers, in the order written, to give them owners.
    boost::shared_ptr<TestLocation> owner;
    boost::shared_ptr<Scene> archivedScene;
    *in >> owner >> archivedScene;
    const auto& records = StoredPtrFixups();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_NE(dynamic_cast<sStoredSPtr<TestLocation>*>(records[0].get()), nullptr);
    // A raw pointer value gets sStoredPtr, unlike the shared and weak kinds, and this is the kind
    // that ReplaceStoredRawPtrs changes below.
    EXPECT_NE(dynamic_cast<sStoredPtr<Scene>*>(records[1].get()), nullptr);
    loaded();
    EXPECT_EQ(owner->mLog, "mArrow('arrow', true, *#8)@7;");

    Scene liveScene;
    liveScene.id = 80;
    // Swaps the scene inside the already loaded callback. The next call prints *#80 where it
    // printed *#8, which shows that the record refers to the callback's own copy of the pointer.
    ReplaceStoredRawPtrs(archivedScene.get(), &liveScene);
    loaded();
    EXPECT_EQ(owner->mLog, "mArrow('arrow', true, *#8)@7;mArrow('arrow', true, *#80)@7;");
    ClearStoredPtrs();
}

// --- saving what is not there -------------------------------------------------------------

TEST(CallbackRecordSave, AnEmptyCallbackIsTheAbsentByteAlone) {
    testing::internal::CaptureStdout();
    OutArchive out;
    EXPECT_TRUE(SaveFunctionByName(*out, boost::function<void()>()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // A single byte with no name, code or size after it. Unlike the failures in the next test, an
    // empty callback prints nothing.
    EXPECT_EQ(out.Bytes(), "\x01");
}

TEST(CallbackRecordSave, ACallbackThatCannotBeRebuiltIsReportedCountedAndWrittenAbsent) {
    TestLocation location;
    TestLocation* const noObject = nullptr;
    const auto noSharedObject = boost::shared_ptr<TestLocation>();
    const char* const unmatched = "Saving boost::function failed - There is no function info\n";
    // The first three callbacks match no entry: an int is stored where the entry expects a float,
    // an object is bound for a reference parameter, and a lambda has no binder. The last two do
    // match, so their message can give the name, but there is no object to write.
    const struct {
        const char* label;
        boost::function<void()> callback;
        std::string message;
    } cases[] = {
        {"an int bound for a float", boost::bind(&TestLocation::mFloat, &location, 1), unmatched},
        {"a reference parameter bound",
         boost::bind(&TestLocation::mClick, &location, ActiveObject()), unmatched},
        {"no binder", [] {}, unmatched},
        {"a null raw object", boost::bind(&TestLocation::mVoid, noObject),
         "Saving boost::function failed - 'TestLocation::mVoid' is bound to no object\n"},
        {"an empty shared object", boost::bind(&TestLocation::mInt, noSharedObject, 3),
         "Saving boost::function failed - 'TestLocation::mInt' is bound to no object\n"},
    };
    ResetUnmatchedCallbackCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        testing::internal::CaptureStdout();
        OutArchive out;
        // True although the callback is lost: the one absent byte is a complete record, so
        // whatever is saved next still loads in step.
        EXPECT_TRUE(SaveFunctionByName(*out, c.callback));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(out.Bytes(), "\x01");
    }
    {
        SCOPED_TRACE("arguments at call on a null object");
        testing::internal::CaptureStdout();
        OutArchive out;
        // The object is checked for null in the at-call form too, where it is the only thing that
        // would be written.
        const boost::function<void(ActiveObject&)> click =
            boost::bind(&TestLocation::mClick, noObject, _1);
        EXPECT_TRUE(SaveFunctionByName(*out, click));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.Bytes(), "\x01");
    }
    // The five table cases and the at-call one. Bindings to no object are counted together with
    // those that have no entry.
    EXPECT_EQ(GetUnmatchedCallbackCount(), 6u);
    ResetUnmatchedCallbackCount();
    EXPECT_EQ(GetUnmatchedCallbackCount(), 0u);
}

TEST(CallbackRecordSave, AReferenceMemberEntryRefusesAnAllBoundCallbackWithTheIntZero) {
    const auto* entry = FindFunctionInfoByName("TestLocation::mClick");
    ASSERT_NE(entry, nullptr);
    TestLocation location;
    boost::function<void()> callback = boost::bind(&TestLocation::mVoid, &location);
    // The entry is called directly with a wrapper for void(), because a save by name would not
    // pick a reference-taking entry for such a callback.
    nsFunctionInfo::FunWrapperFor<void()> wrapper(&callback);
    OutArchive out;
    try {
        // FAIL is reached only if nothing is thrown. The refusal is a plain int, so a handler for
        // std::exception would miss it.
        entry->SaveFunction(*out, wrapper);
        FAIL() << "not refused";
    } catch (int refusal) {
        EXPECT_EQ(refusal, 0);
    }
    // The refusal comes before the first byte, so the archive is left as it was.
    EXPECT_EQ(out.Bytes(), "");
}

// --- loading ------------------------------------------------------------------------------

// A record header written by hand, followed by the sentinel.
std::string Record(const std::string& name, std::int32_t code, std::int32_t boundSize) {
    OutArchive out;
    const unsigned char present = 0;
    *out << present;
    // No object or values follow the header, so these records suit just the cases that are refused
    // on the header alone.
    nsFunctionInfo::SaveRecordHeader(*out, name, code, boundSize);
    *out << kSentinel;
    return out.Bytes();
}

// The archive's next read fails, naming what put it out of step.
void ExpectOutOfStep(BoundedIArchive& ar, const std::string& cause) {
    // Being out of step is a lasting state of the archive. A caller that ignores the false result
    // is stopped at its next read instead of taking leftover bytes as data.
    EXPECT_FALSE(ar.IsInStep());
    std::int32_t next = 0;
    try {
        ar >> next;
        ADD_FAILURE() << "read on after a refused record";
    } catch (const ArchiveLoadError& error) {
        // The cause is looked for in the text because running out of bytes would throw as well,
        // and that must not pass for the refusal.
        EXPECT_NE(std::string(error.what()).find(cause), std::string::npos) << error.what();
    }
    // Still refused after the failed read above, so that error did not reset the state.
    EXPECT_THROW(ar.CheckInStep(), ArchiveLoadError);
}

// Loads bytes into a callback of signature Sig that holds something else; expects false, the
// callback unchanged and the archive out of step.
template <class Sig>
void LoadRefused(const std::string& bytes, const std::string& name) {
    using R = typename boost::function<Sig>::result_type;
    // Takes any arguments so that it fits each signature tested. Its closure type is unique, so
    // comparing target_type afterwards shows whether the callback was replaced.
    const auto preset = [](auto&&...) -> R { return R(); };
    boost::function<Sig> callback = preset;
    InArchive in(bytes);
    EXPECT_FALSE(LoadFunctionByName(*in, callback));
    EXPECT_TRUE(callback.target_type() == typeid(preset));
    // A refused record must leave no fix-up behind. The caller has to empty the list first for
    // this to hold.
    EXPECT_TRUE(StoredPtrFixups().empty());
    ExpectOutOfStep(*in, name);
}

TEST(CallbackRecordLoad, ARecordThatDoesNotFitItsCallbackReturnsFalseAndStopsTheLoad) {
    using Animation = void(boost::shared_ptr<TransformTree>, CommandManager&);
    struct Case {
        const char* label;
        const char* name;
        std::int32_t code;
        std::int32_t size;
        // An instance of LoadRefused for the signature that the record is read into, which lets
        // one table mix callbacks of different types.
        std::function<void(const std::string&, const std::string&)> load;
    };
    // Most rows break one thing at a time. At call, code 2 goes with size 4 and code 3 with size
    // 8, so 2 with 8 fails on the pairing alone. The mText row has the right code and size, 4 + 28
    // = 32, and fails because mText returns bool. Free functions do have their size checked:
    // mValues is saved with 8, so 44 is refused.
    const Case cases[] = {
        {"at call, code 2 with size 8", "TestLocation::mInt", 2, 8, LoadRefused<void(int)>},
        {"at call, code 3 with size 4", "TestLocation::mInt", 3, 4, LoadRefused<void(int)>},
        {"at call, code 3 with size 12", "TestLocation::mInt", 3, 12, LoadRefused<void(int)>},
        {"at call, an all-bound code", "TestLocation::mInt", 4, 8, LoadRefused<void(int)>},
        {"all bound, an at-call code", "TestLocation::mInt", 2, 4, LoadRefused<void()>},
        {"no parameters, code 2", "TestLocation::mVoid", 2, 4, LoadRefused<void()>},
        {"no parameters, code 3", "TestLocation::mVoid", 3, 8, LoadRefused<void()>},
        {"free function, code 0 with size 4", "ItemsUseAnimations::mMacheteAnim", 0, 4,
         LoadRefused<Animation>},
        {"free function, code 1 with another size", "Free::mValues", 1, 44, LoadRefused<void()>},
        {"free function, code 0 for an all-bound callback", "Free::mValues", 0, 0,
         LoadRefused<void()>},
        {"another signature", "TestLocation::mBool", 2, 4, LoadRefused<void(float)>},
        {"a use handler read as void()", "TestLocation::mUse", 2, 4, LoadRefused<void()>},
        {"a bool member read as void()", "TestLocation::mText", 4, 32, LoadRefused<void()>},
        // All-bound records of members with a reference parameter, which no save writes.
        {"click handler as void()", "TestLocation::mClick", 4, 4, LoadRefused<void()>},
        {"use handler as eUseResult()", "TestLocation::mUse", 4, 4, LoadRefused<eUseResult()>},
        {"item-slot handler as void()", "TestLocation::mSlot", 5, 8, LoadRefused<void()>},
        {"use animation as void()", "ItemsUseAnimations::mHammerAnim", 1, 44,
         LoadRefused<void()>},
    };
    ClearStoredPtrs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testing::internal::CaptureStdout();
        c.load(Record(c.name, c.code, c.size), c.name);
        // A misfit is silent on stdout, unlike an unknown name. The cause shows up in the error of
        // the next read.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}

TEST(CallbackRecordLoad, AnUnknownNameIsReportedReturnsFalseAndStopsTheLoad) {
    // The second name holds control and non-ASCII bytes. They must be reported as hex escapes, so
    // 0x07 becomes \x07 in the message, while printable characters such as "[2J" stay as they are.
    const struct {
        const char* name;
        const char* said;  // as the name is quoted
    } cases[] = {
        {"TestLocation::mRenamed", "TestLocation::mRenamed"},
        {"TestLocation::\x1b[2J\a\xff", "TestLocation::\\x1b[2J\\x07\\xff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        const auto live = boost::make_shared<TestLocation>(7);
        // Bound to another member of a live object, so the call at the end shows that the callback
        // survived the failed load.
        boost::function<void()> callback = boost::bind(&TestLocation::mVoidOther, live);
        const std::string bytes = Record(c.name, 4, 4);
        InArchive in(bytes);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(LoadFunctionByName(*in, callback));
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("Loading boost::function failed - Can't find function info named '") + c.said + "'\n");
        // The later error must quote the name in the same escaped form as the printed message.
        ExpectOutOfStep(*in, std::string("the callback record of \"") + c.said + "\"");
        callback();
        EXPECT_EQ(live->mLog, "mVoidOther()@7;");
    }
}

TEST(CallbackRecordLoad, AnAllBoundRecordAcceptsAnyBoundSize) {
    const auto live = boost::make_shared<TestLocation>(7);
    // 8 is what a save writes for mInt on a raw object, 4 + 4. The other two are wrong and still
    // load, in contrast to the at-call forms, whose size is checked.
    for (const std::int32_t size : {0, 8, 99}) {
        SCOPED_TRACE(size);
        OutArchive out;
        const unsigned char present = 0;
        *out << present;
        nsFunctionInfo::SaveRecordHeader(*out, "TestLocation::mInt", 4, size);
        TestLocation* const raw = live.get();
        *out << raw;
        const std::int32_t value = 42;
        *out << value << live << kSentinel;

        boost::function<void()> loaded;
        InArchive in(out.Bytes());
        ASSERT_TRUE(LoadFunctionByName(*in, loaded));
        boost::shared_ptr<TestLocation> owner;
        std::int32_t next = 0;
        *in >> owner >> next;
        // Reading the sentinel intact shows that the reader advanced by the object and value
        // actually read and not by the size field.
        EXPECT_EQ(next, kSentinel);
        loaded();
        EXPECT_EQ(owner->mLog, "mInt(42)@7;");
        ClearStoredPtrs();
    }
}

TEST(CallbackRecordLoad, AnyNonZeroAbsentFlagEmptiesTheCallback) {
    TestLocation location;
    // A save writes 1, but the load tests for non-zero. 2 and 255 guard against a comparison with
    // 1.
    for (const unsigned char flag : {1, 2, 255}) {
        // Cast to int because an unsigned char would be printed as a character.
        SCOPED_TRACE(static_cast<int>(flag));
        OutArchive out;
        *out << flag << kSentinel;
        // Starts out bound, so that the empty result below is the work of the load.
        boost::function<void()> callback = boost::bind(&TestLocation::mVoid, &location);
        InArchive in(out.Bytes());
        testing::internal::CaptureStdout();
        EXPECT_TRUE(LoadFunctionByName(*in, callback));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_TRUE(callback.empty());
        std::int32_t next = 0;
        *in >> next;
        // The flag is the whole record: the value right after it must be read next.
        EXPECT_EQ(next, kSentinel);
    }
}

TEST(CallbackRecordLoad, ARecordOfANullObjectIsReadWholeAndRefused) {
    ClearStoredPtrs();
    const auto scene = boost::make_shared<Scene>();
    TestLocation* const noObject = nullptr;
    OutArchive out;
    const unsigned char present = 0;
    // Code 4 of a member whose values include a pointer, then code 3.
    *out << present;
    // 37 is the raw object's 4 plus 28, 1 and 4 for the string, bool and scene pointer. The header
    // fits its callback, so the null object is the sole reason for refusal.
    nsFunctionInfo::SaveRecordHeader(*out, "TestLocation::mArrow", 4, 37);
    *out << noObject;
    nsFunctionInfo::SaveRecordString(*out, "arrow");
    const bool flag = true;
    Scene* const scenePointer = scene.get();
    *out << flag << scenePointer;
    *out << present;
    nsFunctionInfo::SaveRecordHeader(*out, "TestLocation::mClick", 3, 8);
    *out << boost::shared_ptr<TestLocation>() << kSentinel;
    // The scene read by pointer is owned by the shared pointer read after it.
    *out << scene;

    TestLocation location;
    boost::function<void()> arrow = boost::bind(&TestLocation::mVoid, &location);
    boost::function<void(ActiveObject&)> click = boost::bind(&TestLocation::mClickOther, &location, _1);
    InArchive in(out.Bytes());
    // False here does not mean out of step. The values after the null object are still consumed,
    // so the second record begins where the reader expects it.
    EXPECT_FALSE(LoadFunctionByName(*in, arrow));
    EXPECT_FALSE(LoadFunctionByName(*in, click));
    // The opposite of a record whose form does not fit: the position is known, so the load may go
    // on.
    EXPECT_TRUE(in->IsInStep());
    // The scene pointer was read as a value, but since the callback was discarded its fix-up must
    // not remain.
    EXPECT_TRUE(StoredPtrFixups().empty());
    std::int32_t next = 0;
    boost::shared_ptr<Scene> owner;
    *in >> next >> owner;
    EXPECT_EQ(next, kSentinel);
    arrow();
    ActiveObject active;
    click(active);
    // Both callbacks still call what they were bound to before the load, on the local object with
    // id 0.
    EXPECT_EQ(location.mLog, "mVoid()@0;mClickOther(#0)@0;");
}

TEST(CallbackRecordLoad, ABrokenRecordLeavesTheCallbackAndTheFixUpsAsTheyWere) {
    const auto live = boost::make_shared<TestLocation>(7);
    const boost::function<bool()> saved =
        boost::bind(&TestLocation::mTextBool, live, std::string("image"), true);
    // No owner is passed, so the last bytes are the text and the bool, which the text cut below
    // depends on.
    const std::string bytes = SaveRecord(saved, nullptr);
    // Flag, name length, 23 characters of name, then code and size: 1 + 4 + 23 + 8 = 36.
    const std::size_t objectStart = 1 + 4 + std::string("TestLocation::mTextBool").size() + 8;

    TestLocation location(3);
    const auto keep = boost::make_shared<TestLocation>(1);
    ClearStoredPtrs();
    // A fix-up that was there before the loads. A count of 1 afterwards shows that a failed load
    // removes its own records and leaves earlier ones alone.
    RegisterStoredPtr(boost::make_shared<sStoredSPtr<TestLocation>>(
        const_cast<boost::shared_ptr<TestLocation>*>(&keep)));

    // The object is a shared pointer: its class's tracking byte and version, then the pointer's
    // class id, the tracking byte and version of TestLocation, the object id and the object.
    const std::size_t classId = objectStart + 5;
    struct Case {
        const char* label;
        std::string bytes;
    };
    std::vector<Case> cases;
    // Each length ends inside the field it names. The name length is at bytes 1 to 4, so 3 splits
    // it; the code is at 28 to 31, so 30 splits it. The object id starts 7 bytes after the class
    // id, past 2 for that id and 5 for tracking and version, so 9 lands inside it. Dropping 3
    // bytes from the end removes the bool and the last two letters of "image".
    for (const auto& [label, length] :
         std::vector<std::pair<const char*, std::size_t>>{{"name length", 3},
                                                         {"name", 20},
                                                         {"form code", 30},
                                                         {"shared pointer class", objectStart + 1},
                                                         {"class id", classId + 1},
                                                         {"object id", classId + 9},
                                                         {"text value", bytes.size() - 3}}) {
        cases.push_back({label, bytes.substr(0, length)});
    }
    cases.push_back({"negative class id", bytes});
    // The class id is a 16-bit little-endian value, so fe ff reads as -2.
    cases.back().bytes[classId] = '\xfe';
    cases.back().bytes[classId + 1] = '\xff';
    cases.push_back({"class id beyond the known ones", bytes});
    // Only the low byte changes, giving an id of 7, far above the few classes this record
    // introduces.
    cases.back().bytes[classId] = '\x07';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A bare literal is enough here because this callback is called but not saved.
        boost::function<bool()> callback = boost::bind(&TestLocation::mText, &location, "kept");
        InArchive in(c.bytes);
        EXPECT_THROW(LoadFunctionByName(*in, callback), boost::archive::archive_exception);
        // Some cuts come after the object has been read, so its fix-up must be withdrawn when the
        // exception leaves the load.
        EXPECT_EQ(StoredPtrFixups().size(), 1u);
        EXPECT_TRUE(callback());
        EXPECT_EQ(location.mLog, "mText('kept')@3;");
        location.mLog.clear();
        // An exception also leaves the archive out of step, so catching it does not allow the load
        // to continue.
        EXPECT_THROW(in->CheckInStep(), ArchiveLoadError);
    }
    {
        // The raw object is made, then the scene value is a second location: refused before
        // Boost casts it, and both objects are freed with the archive (the leak check sees it).
        SCOPED_TRACE("a pointer value naming an object of another class");
        OutArchive out;
        const unsigned char present = 0;
        *out << present;
        // The header is valid for mArrow, so the load gets as far as the scene value before it
        // fails.
        nsFunctionInfo::SaveRecordHeader(*out, "TestLocation::mArrow", 4, 37);
        TestLocation object(1);
        TestLocation notAScene(2);
        TestLocation* const objectPointer = &object;
        TestLocation* const notAScenePointer = &notAScene;
        const bool flag = true;
        *out << objectPointer;
        nsFunctionInfo::SaveRecordString(*out, "arrow");
        *out << flag << notAScenePointer;
        boost::function<void()> callback = boost::bind(&TestLocation::mVoid, &location);
        {
            // Scoped so that the archive, and the objects it made, are gone before the callback is
            // called below.
            InArchive in(out.Bytes());
            try {
                LoadFunctionByName(*in, callback);
                ADD_FAILURE() << "loaded";
            } catch (const ArchiveLoadError& error) {
                EXPECT_NE(std::string(error.what()).find("for a pointer of another class"), std::string::npos)
                    << error.what();
            }
            // The object was read before the failure, yet only the fix-up registered at the start
            // remains.
            EXPECT_EQ(StoredPtrFixups().size(), 1u);
        }
        callback();
        EXPECT_EQ(location.mLog, "mVoid()@3;");
        location.mLog.clear();
    }
    {
        SCOPED_TRACE("text length beyond the archive");
        OutArchive out;
        const unsigned char present = 0;
        *out << present;
        nsFunctionInfo::SaveRecordHeader(*out, "TestLocation::mText", 4, 32);
        // A null object does not end the reading of a record, so the length after it is still
        // reached.
        TestLocation* const none = nullptr;
        // Almost 4 GiB, with no characters behind it. The length has to be checked against what
        // the archive still holds.
        const std::uint32_t hugeLength = 0xfffffff0u;
        *out << none << hugeLength;
        boost::function<bool()> loaded;
        InArchive in(out.Bytes());
        EXPECT_THROW(LoadFunctionByName(*in, loaded), ArchiveLoadError);
        EXPECT_TRUE(loaded.empty());
    }
    // The remaining fix-up points at the local keep, so it must be dropped before this test
    // returns.
    ClearStoredPtrs();
}

}  // namespace
}  // namespace BrioTest
