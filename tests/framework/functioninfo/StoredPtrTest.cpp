// Stored-pointer records: what each kind redirects, the passes over the list, and a location
// load whose callbacks end up bound to the live location.
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "TestClasses.h"
#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/StoredPtr.h"

namespace BrioTest {

using namespace Brio;

namespace {

using namespace boost::placeholders;

boost::shared_ptr<Thing> MakeThing(int id) {
    auto thing = boost::make_shared<Thing>();
    thing->id = id;
    return thing;
}

// The record list is global, so the fixture empties it around each test. The three objects are
// owned by the fixture and therefore outlive any redirect away from them.
class StoredPtrTest : public testing::Test {
protected:
    void SetUp() override { ClearStoredPtrs(); }
    // The test body's locals are already destroyed at this point, so leftover records hold
    // addresses of dead fields. Clearing must drop them without touching what they point to.
    void TearDown() override { ClearStoredPtrs(); }

    // The record type is named by the caller and the field type is deduced. The record gets only
    // the field's address, so the field must stay in place until a pass or a clear has removed the
    // record.
    template <class Record, class Field>
    void Register(Field& field) {
        RegisterStoredPtr(boost::make_shared<Record>(&field));
    }

    const boost::shared_ptr<Thing> mOld = MakeThing(1);
    const boost::shared_ptr<Thing> mNew = MakeThing(2);
    const boost::shared_ptr<Thing> mOther = MakeThing(3);
};

TEST_F(StoredPtrTest, EachKindRedirectsOnlyInItsOwnPassAndOnlyFromOld) {
    Thing* raw = mOld.get();
    boost::shared_ptr<Thing> shared = mOld;
    boost::weak_ptr<Thing> weak = mOld;
    // These records are called directly and never put in the list, so the test sees each one's own
    // answer and not the effect of a pass.
    sStoredPtr<Thing> rawRecord(&raw);
    sStoredSPtr<Thing> sharedRecord(&shared);
    sStoredWPtr<Thing> weakRecord(&weak);

    // The other pass.
    EXPECT_FALSE(rawRecord.ReplaceShared(mOld, mNew));
    // A raw address brings no owner with it, so the shared and weak kinds decline the raw pass
    // even though their fields refer to this very object.
    EXPECT_FALSE(sharedRecord.ReplaceRaw(mOld.get(), mNew.get()));
    EXPECT_FALSE(weakRecord.ReplaceRaw(mOld.get(), mNew.get()));
    // Another old object.
    EXPECT_FALSE(rawRecord.ReplaceRaw(mOther.get(), mNew.get()));
    EXPECT_FALSE(sharedRecord.ReplaceShared(mOther, mNew));
    EXPECT_FALSE(weakRecord.ReplaceShared(mOther, mNew));
    // Six refused calls must also have left the fields alone, which their false results do not
    // show by themselves.
    EXPECT_EQ(raw, mOld.get());
    EXPECT_EQ(shared, mOld);
    EXPECT_EQ(weak.lock(), mOld);

    // Two owners at this point, the fixture and the shared field; the raw and weak fields do not
    // count. Redirecting the shared field releases one, so the count goes from 2 to 1.
    const long oldOwners = mOld.use_count();
    EXPECT_TRUE(rawRecord.ReplaceRaw(mOld.get(), mNew.get()));
    EXPECT_TRUE(sharedRecord.ReplaceShared(mOld, mNew));
    EXPECT_TRUE(weakRecord.ReplaceShared(mOld, mNew));
    EXPECT_EQ(raw, mNew.get());
    EXPECT_EQ(shared, mNew);
    EXPECT_EQ(weak.lock(), mNew);
    EXPECT_EQ(mOld.use_count(), oldOwners - 1);
}

TEST_F(StoredPtrTest, AnExpiredWeakFieldMatchesOnlyANullOld) {
    // The temporary is the only owner and dies at the end of this statement, so the field is
    // expired from the start.
    boost::weak_ptr<Thing> weak = MakeThing(4);
    ASSERT_TRUE(weak.expired());
    sStoredWPtr<Thing> record(&weak);
    EXPECT_FALSE(record.ReplaceShared(mOld, mNew));
    EXPECT_TRUE(weak.expired());
    // An expired field compares as null, so a null old object matches it and the field receives
    // the new one.
    EXPECT_TRUE(record.ReplaceShared(boost::shared_ptr<void>(), mNew));
    EXPECT_EQ(weak.lock(), mNew);
}

TEST_F(StoredPtrTest, APassRedirectsEveryMatchOnceAndKeepsTheRestInOrder) {
    boost::shared_ptr<Thing> first = mOld;
    // Once the first record is removed this one slides into its position, where a loop that
    // advanced regardless would skip it.
    boost::shared_ptr<Thing> second = mOld;  // adjacent to the first
    boost::shared_ptr<Thing> unrelated = mOther;
    Thing* raw = mOld.get();
    boost::shared_ptr<Thing> last = mOld;
    Register<sStoredSPtr<Thing>>(first);
    Register<sStoredSPtr<Thing>>(second);
    Register<sStoredSPtr<Thing>>(unrelated);
    Register<sStoredPtr<Thing>>(raw);
    Register<sStoredSPtr<Thing>>(last);
    // Copies of the list's shared pointers, taken before the pass, so the survivors can be
    // recognised by identity after their positions change from 2 and 3 to 0 and 1.
    const auto unrelatedRecord = StoredPtrFixups()[2];
    const auto rawRecord = StoredPtrFixups()[3];

    ReplaceStoredSharedPtrs(mOld, mNew);
    EXPECT_EQ(first, mNew);
    EXPECT_EQ(second, mNew);
    EXPECT_EQ(last, mNew);
    EXPECT_EQ(unrelated, mOther);
    // The raw field points at the old object too, but it waits for the raw pass and its record
    // stays listed.
    EXPECT_EQ(raw, mOld.get());
    ASSERT_EQ(StoredPtrFixups().size(), 2u);
    EXPECT_EQ(StoredPtrFixups()[0], unrelatedRecord);
    EXPECT_EQ(StoredPtrFixups()[1], rawRecord);

    // The redirected fields have left the list: a pass from the new object finds none.
    ReplaceStoredSharedPtrs(mNew, mOther);
    // The field holds the new object, so it would have become mOther if its record were still
    // listed.
    EXPECT_EQ(first, mNew);

    ReplaceStoredRawPtrs(mOld.get(), mNew.get());
    EXPECT_EQ(raw, mNew.get());
    EXPECT_EQ(StoredPtrFixups().size(), 1u);
}

TEST_F(StoredPtrTest, ClearingDropsAndFreesTheRecordsAndLeavesTheFields) {
    boost::shared_ptr<Thing> field = mOld;
    Register<sStoredSPtr<Thing>>(field);
    // Watches the record without owning it, so its expiry shows that the list held the last
    // reference.
    const boost::weak_ptr<sStoredPtrBase> record = StoredPtrFixups()[0];
    ClearStoredPtrs();
    EXPECT_TRUE(StoredPtrFixups().empty());
    EXPECT_TRUE(record.expired());
    EXPECT_EQ(field, mOld);
}

TEST_F(StoredPtrTest, TheLocationPassGoesHudThenLocationSharedThenRawAndDropsTheRest) {
    const boost::shared_ptr<Thing> archivedHud = MakeThing(10);
    const boost::shared_ptr<Thing> liveHud = MakeThing(11);
    const boost::shared_ptr<Thing> archivedLocation = MakeThing(20);
    const boost::shared_ptr<Thing> liveLocation = MakeThing(21);
    boost::shared_ptr<Thing> hudField = archivedHud;
    boost::weak_ptr<Thing> hudWeakField = archivedHud;
    boost::shared_ptr<Thing> locationField = archivedLocation;
    boost::weak_ptr<Thing> locationWeakField = archivedLocation;
    Thing* locationRawField = archivedLocation.get();
    boost::shared_ptr<Thing> otherField = mOther;
    // Registered in the reverse of the order in which the passes run, with the unrelated field
    // first, so the result cannot come from list order.
    Register<sStoredSPtr<Thing>>(otherField);
    Register<sStoredPtr<Thing>>(locationRawField);
    Register<sStoredWPtr<Thing>>(locationWeakField);
    Register<sStoredSPtr<Thing>>(locationField);
    Register<sStoredWPtr<Thing>>(hudWeakField);
    Register<sStoredSPtr<Thing>>(hudField);

    RedirectStoredPtrs(archivedHud, liveHud, archivedLocation, liveLocation, archivedLocation.get(),
                       liveLocation.get());
    EXPECT_EQ(hudField, liveHud);
    EXPECT_EQ(hudWeakField.lock(), liveHud);
    EXPECT_EQ(locationField, liveLocation);
    EXPECT_EQ(locationWeakField.lock(), liveLocation);
    EXPECT_EQ(locationRawField, liveLocation.get());
    EXPECT_EQ(otherField, mOther);
    // The record of the unrelated field matched no pass and is dropped all the same.
    EXPECT_TRUE(StoredPtrFixups().empty());

    // The HUD's pass comes first: a field that both passes would take goes to the live HUD.
    hudField = archivedHud;
    Register<sStoredSPtr<Thing>>(hudField);
    // The same old object is given for the HUD and the location. Running the location's pass first
    // would leave liveLocation in the field.
    RedirectStoredPtrs(archivedHud, liveHud, archivedHud, liveLocation, nullptr, nullptr);
    EXPECT_EQ(hudField, liveHud);

    // A field moved to the live HUD is not moved again by the location's pass, even when the
    // location's old object were that HUD.
    hudField = archivedHud;
    Register<sStoredSPtr<Thing>>(hudField);
    // The HUD's pass makes the field equal to the location's old object, but it also removes the
    // record, so the location's pass has nothing left to find.
    RedirectStoredPtrs(archivedHud, liveHud, liveHud, liveLocation, nullptr, nullptr);
    EXPECT_EQ(hudField, liveHud);
}

TEST_F(StoredPtrTest, ALoadScopeClearsWhenItStartsAndWhenItEndsByAnException) {
    boost::shared_ptr<Thing> field = mOld;
    Register<sStoredSPtr<Thing>>(field);
    try {
        StoredPtrLoadScope scope;
        EXPECT_TRUE(StoredPtrFixups().empty());
        // The scope's constructor has just emptied the list, so it is filled again. The empty list
        // after the catch is then the work of the destructor during unwinding.
        Register<sStoredSPtr<Thing>>(field);
        throw std::runtime_error("load failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(StoredPtrFixups().empty());
}

TEST_F(StoredPtrTest, LoadersReadInPlaceAndRecordOnlyWhatWasRead) {
    OutArchive out;
    const boost::shared_ptr<Thing> shared = mOld;
    const boost::weak_ptr<Thing> weak = mOld;
    Thing* const raw = mOld.get();
    *out << shared << weak << raw;

    InArchive in(out.Bytes());
    boost::shared_ptr<Thing> sharedField;
    boost::weak_ptr<Thing> weakField;
    Thing* rawField = nullptr;
    // Reads follow the order of the writes: shared, weak, raw. The archive tracks the object by
    // address, so all three fields come back referring to one new object and not to three copies.
    LoadStoredSPtr<Thing>(*in, &sharedField);
    LoadStoredWPtr(*in, weakField);
    LoadStoredPtr(*in, rawField);
    ASSERT_EQ(StoredPtrFixups().size(), 3u);
    EXPECT_EQ(sharedField->id, 1);
    EXPECT_EQ(weakField.lock(), sharedField);
    EXPECT_EQ(rawField, sharedField.get());

    // Each record names its field: redirecting the loaded object reaches all three.
    RedirectStoredPtrs(nullptr, nullptr, sharedField, mNew, rawField, mNew.get());
    EXPECT_EQ(weakField.lock(), mNew);
    EXPECT_EQ(rawField, mNew.get());

    // A read that fails records nothing.
    InArchive empty("");
    boost::shared_ptr<Thing> never;
    // The redirect above has already emptied the list, so a record left behind by the failed read
    // would show up in the next check.
    EXPECT_THROW(LoadStoredSPtr(*empty, never), boost::archive::archive_exception);
    EXPECT_TRUE(StoredPtrFixups().empty());
}

// A location saved with its HUD and callbacks bound to both, as the game writes them, then
// loaded by a live location: after the pass every callback calls the live objects.
TEST_F(StoredPtrTest, CallbacksOfALoadedLocationCallTheLiveLocation) {
    OutArchive out;
    {
        // The saved objects live only in this block, so what the callbacks are bound to later has
        // to come from the archive.
        const auto saved = boost::make_shared<TestLocation>(7);
        const auto hud = boost::make_shared<Renderable>();
        hud->id = 9;
        const auto active = boost::make_shared<ActiveObject>();
        active->id = 5;
        const auto image = boost::make_shared<Renderable>();
        image->id = 6;
        TestLocation* const savedRaw = saved.get();
        *out << savedRaw << saved << hud;
        SaveFunctionByName(*out, boost::function<void()>(boost::bind(&TestLocation::mVoid, savedRaw)));
        SaveFunctionByName(*out, boost::function<void(ActiveObject&)>(
                                     boost::bind(&TestLocation::mClick, saved, _1)));
        SaveFunctionByName(*out, boost::function<void()>(boost::bind(
                                     &TestLocation::mRuby, saved, boost::weak_ptr<ActiveObject>(active),
                                     hud, image)));
    }

    // The live ids, 70 and 90, differ from the saved 7 and 9, so the log shows which object each
    // call reached.
    const auto live = boost::make_shared<TestLocation>(70);
    const auto liveHud = boost::make_shared<Renderable>();
    liveHud->id = 90;
    InArchive in(out.Bytes());
    // Must start before the callbacks are loaded, because its constructor clears the list and
    // would discard their records.
    StoredPtrLoadScope scope;
    TestLocation* archivedRaw = nullptr;
    boost::shared_ptr<TestLocation> archived;
    boost::shared_ptr<Renderable> archivedHud;
    *in >> archivedRaw >> archived >> archivedHud;
    boost::function<void()> onTimer;
    boost::function<void(ActiveObject&)> onClick;
    boost::function<void()> onFire;
    // Loaded in the order they were saved, each into a function of the signature it was saved
    // from.
    LoadFunctionByName(*in, onTimer);
    LoadFunctionByName(*in, onClick);
    LoadFunctionByName(*in, onFire);
    // One record for the raw location in onTimer, one for the shared location in onClick, and four
    // for onFire: location, weak active object, HUD and image. The three plain reads above add
    // none.
    EXPECT_EQ(StoredPtrFixups().size(), 6u);

    RedirectStoredPtrs(archivedHud, liveHud, archived, live, archivedRaw, live.get());
    EXPECT_TRUE(StoredPtrFixups().empty());
    onTimer();
    ActiveObject clicked;
    clicked.id = 3;
    onClick(clicked);
    onFire();
    // Each call ends in @70, the live location, and onFire sees HUD 90 in place of 9. The active
    // object 5 and image 6 matched no pass, so they remain the loaded ones.
    EXPECT_EQ(live->mLog, "mVoid()@70;mClick(#3)@70;mRuby(w*#5, *#90, *#6)@70;");
    EXPECT_EQ(archived->mLog, "");
}

}  // namespace
}  // namespace BrioTest
