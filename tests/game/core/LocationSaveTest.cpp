// The ".locsave" of the current profile: what the screen's part of it brings back, and that a
// save that fails never costs the player the previous one.
#include "CoreTestSupport.h"

#include "framework/functioninfo/StoredPtr.h"
#include "game/core/ProfileOperations.h"
#include "framework/widgets/WidgetManager.h"

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include <filesystem>
#include <stdexcept>

using namespace BrioTest;
using Brio::GamesBase;

namespace {

// Saves a test screen to the current profile's ".locsave" file, loads it into another screen, and
// compares the restored state, the raw bytes and the files left on disk. The usual path is
// SaveLocationState on one screen, a check or change of the file, then LoadLocationState on a
// fresh one. State outside the screens, such as the current profile and the queue of trophy
// notices, outlives a screen, so a test that relies on it sets or clears it itself. ClosingScreen
// adds a close callback, to show that a bound operation survives the trip as well.
class LocationSaveTest : public CoreTest {
protected:
    void WriteSaveFile(const std::string& bytes) const
    {
        WriteWhole(GamesBase::GetLocationSavePath(), bytes);
    }
};

} // namespace

namespace BrioTest {

// Sets the screen's close callback as a location would: a registered operation.
class ClosingScreen : public TestScreen {
public:
    const char* GetClassName() const override { return "ClosingScreen"; }
    void HideDoorOnClose()
    {
        // The cast makes bind store a GamesBase pointer; without it the functor would hold a
        // ClosingScreen pointer and be a different type.
        mOnClose = boost::bind(&GamesBase::RunEnableImage, static_cast<GamesBase*>(this), std::string("_root.Door"),
                               false);
    }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        // The class writes no state of its own, so the close callback has to travel with the base
        // part.
        ar & boost::serialization::base_object<TestScreen>(*this);
    }
};

} // namespace BrioTest

// Boost writes this string when it saves the object through a base pointer and uses it to find the
// class on loading, so renaming it makes existing archives of the class unreadable.
BOOST_CLASS_EXPORT_GUID(BrioTest::ClosingScreen, "ClosingScreen")

TEST_F(LocationSaveTest, TheSaveLivesInThePerUserFolderUnderTheProfilesName)
{
    const std::string before = std::filesystem::current_path().string();
    TestScreen screen;
    ASSERT_TRUE(screen.SaveLocationState());
    EXPECT_EQ(GamesBase::GetLocationSavePath(), folder.Path() + "/" + player->GetPath() + ".locsave");
    const std::string bytes = ReadSaveFile();
    EXPECT_NE(bytes.find("serialization::archive"), std::string::npos) << "a Boost archive with its header";
    EXPECT_NE(bytes.find("TestScreen"), std::string::npos);
    EXPECT_TRUE(screen.LoadLocationState());
    EXPECT_EQ(std::filesystem::current_path().string(), before) << "absolute paths, the current folder stays";

    Brio::SetCurrentPlayerProfile(nullptr);
    EXPECT_FALSE(screen.SaveLocationState());
    EXPECT_FALSE(screen.LoadLocationState());
}

TEST_F(LocationSaveTest, TheScreensPartComesBack)
{
    app.properties = {{"OBSERVABLE_REVEALED", 5}, {"CHILD_TRACE_REVEALED", 9}};
    const auto list = boost::make_shared<RecordingList>("Shelf", app.log);
    {
        ClosingScreen screen;
        screen.ShowScene(MakeScene());
        screen.OnSceneReady(false);
        screen.StartTimer("Shelf");
        screen.UpdateTime(1.5f);
        screen.RegisterHiddenObjectsList(list);
        screen.HideDoorOnClose();
        screen.SetPaused(true);
        Brio::PushTrophyNotice(L"Keen Eye", 4);
        // The list is written a second time, next to the screen's own registration of it, so that
        // the load can show whether both references still meet in one object.
        screen.saveExtra = [&list](boost::archive::binary_oarchive& ar) { ar << list; };
        ASSERT_TRUE(screen.SaveLocationState());
    }
    GamesBase::TrophyNotices().clear();

    // With the properties gone, the 5 and 9 expected below can come only from the file.
    app.properties.clear();
    ClosingScreen live;
    live.ShowScene(MakeScene());
    boost::shared_ptr<RecordingList> loadedList;
    live.loadExtra = [&loadedList](Brio::BoundedIArchive& ar) { ar >> loadedList; };
    ASSERT_TRUE(live.LoadLocationState());
    ASSERT_TRUE(live.loaded);
    EXPECT_EQ(GamesBase::GetCurrent(), &live);
    EXPECT_TRUE(live.IsSceneReady());
    EXPECT_TRUE(live.IsPaused());
    EXPECT_EQ(live.ObservablePoints(), 5);
    EXPECT_EQ(live.TracePoints(), 9);
    EXPECT_FLOAT_EQ(live.GetTimer("Shelf"), 1.5f);
    ASSERT_TRUE(loadedList);
    // Pointer equality, not equal contents: the archive tracks shared objects, so the list must
    // not come back as two copies.
    EXPECT_EQ(live.FindHiddenObjectsList("Shelf"), loadedList);
    ASSERT_EQ(GamesBase::TrophyNotices().size(), 1u);
    EXPECT_EQ(GamesBase::TrophyNotices()[0]->name, L"Keen Eye");
    EXPECT_FLOAT_EQ(GamesBase::TrophyNotices()[0]->delay, 1.0f);

    // The close callback came back bound to the live screen.
    Brio::WidgetManager manager(nullptr);
    manager.AddWidget(&live);
    // Removal from the manager is what runs the close callback.
    manager.RemoveWidget(&live);
    EXPECT_FALSE(live.OwnedScene()->GetClip("_root.Door")->IsVisible());
}

TEST_F(LocationSaveTest, ASaveThatFailsHalfWayLeavesThePreviousOne)
{
    TestScreen screen;
    ASSERT_TRUE(screen.SaveLocationState());
    const std::string previous = ReadSaveFile();

    // The extra timer makes this state differ from the saved one, so an overwritten file would
    // show.
    screen.StartTimer("Later");
    screen.saveExtra = [](boost::archive::binary_oarchive& ar) {
        ar << std::string("half of the state");
        throw std::runtime_error("no room left");
    };
    EXPECT_FALSE(screen.SaveLocationState());
    EXPECT_EQ(ReadSaveFile(), previous);

    // The file cannot be written.
    screen.saveExtra = nullptr;
    // A directory under the temporary name keeps a file of that name from being opened.
    std::filesystem::create_directory(GamesBase::GetLocationSavePath() + ".tmp");
    EXPECT_FALSE(screen.SaveLocationState());
    EXPECT_EQ(ReadSaveFile(), previous);
    std::filesystem::remove(GamesBase::GetLocationSavePath() + ".tmp");

    EXPECT_TRUE(screen.SaveLocationState());
    EXPECT_NE(ReadSaveFile(), previous);
    EXPECT_FALSE(std::filesystem::exists(GamesBase::GetLocationSavePath() + ".tmp"));
}

TEST_F(LocationSaveTest, AFileThatDoesNotReadIsReportedAndKeptAside)
{
    {
        TestScreen screen;
        screen.StartTimer("T");
        screen.AddCommand([] {}, 0.0f, 5.0f);
        ASSERT_TRUE(screen.SaveLocationState());
    }
    const std::string whole = ReadSaveFile();
    const std::string path = GamesBase::GetLocationSavePath();
    // Cut in the envelope, in the archive's header and in the class tag.
    const std::size_t inTag = whole.find("TestScreen") + 4;
    for (const std::size_t length : {std::size_t{0}, std::size_t{10}, std::size_t{30}, inTag}) {
        SCOPED_TRACE(length);
        WriteSaveFile(whole.substr(0, length));
        TestScreen live;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(live.LoadLocationState());
        EXPECT_NE(testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
        // Length 0 counts as damaged too: an empty file is refused like a cut one.
        EXPECT_TRUE(ReadSaveFile().empty());
        EXPECT_EQ(ReadWhole(path + ".damaged"), whole.substr(0, length));
        EXPECT_TRUE(Brio::StoredPtrFixups().empty());
        // Removed so that the next length is compared with its own copy.
        std::filesystem::remove(path + ".damaged");
    }

    // A save of another class is not this screen's: nothing is read.
    {
        OtherScreen other;
        ASSERT_TRUE(other.SaveLocationState());
    }
    TestScreen live;
    // True here means only that nothing failed; whether state was read shows in the loaded flag.
    EXPECT_TRUE(live.LoadLocationState());
    EXPECT_FALSE(live.loaded);
}
