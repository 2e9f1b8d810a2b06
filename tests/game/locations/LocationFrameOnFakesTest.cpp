// The location frame on a small location of two sub-scenes with the game core's recording
// fakes: the entry and build timeline, the draw of the held item, the close, the saved fields,
// and the hand-overs to minigames, cutscenes and the next location.

#include "framework/functioninfo/BoundedIArchive.h"

#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/graphics/Graphics.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Scene.h"
#include "game/core/CoreTestSupport.h"
#include "game/core/LocationSave.h"
#include "game/core/ProfileOperations.h"
#include "game/cutscenes/Cutscene.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/locations/common/LocationFrame.h"
#include "game/minigames/labyrinth/Labirynth.h"
#include "framework/widgets/WidgetManager.h"

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using BrioTest::CoreTest;
using BrioTest::EntriesOf;
using BrioTest::FindInLog;
using BrioTest::GameLog;
using testing::ElementsAre;

namespace {

// The fixture's constructor sets this and FrameRoom::BuildScene reads it when the queued build
// runs. It is a global because a room can be made by its default constructor, with no way to be
// handed a folder.
std::string gSceneFolder;

// A minigame screen that logs its life.
class LoggedMinigame : public Brio::GamesBase {
public:
    LoggedMinigame() : GamesBase(Brio::GetGameApp()) {}
    // The hand-over test expects this name in the app's log when the screen is pushed.
    const char* GetClassName() const override { return "LoggedMinigame"; }
    // The game solved, as a minigame tells its location.
    void Win() { SendResult(Brio::sMinigameResult::FINISHED); }
};

} // namespace

namespace BrioTest {

// Draws nothing; notes what "_root.Picked" of its scene holds while the scene draws.
class PickedProbe : public Brio::TRenderable {
public:
    Brio::TClipContent* Clone() const override { return nullptr; }
    // The clip is looked up anew at each draw, since its content changes around the draw. A
    // missing scene, a missing clip and an empty clip all add a null entry, so seen grows by one
    // for each draw.
    void Draw(Brio::Graphics&, const Brio::BrioTransform2D&) override
    {
        const Brio::ClipPtr picked = scene ? scene->GetClip("_root.Picked") : Brio::ClipPtr();
        seen.push_back(picked ? picked->GetContent().get() : nullptr);
    }

    // The archive needs this to save the probe as content of a scene. Neither the scene pointer
    // nor the notes are written.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<Brio::TRenderable>(*this);
    }

    // Not owned. BuildScene points it at the camp's scene, so it is valid only as long as that
    // scene is.
    Brio::Scene* scene = nullptr;
    // The pointers are kept for comparing identity and are not followed.
    std::vector<const Brio::TClipContent*> seen;
};

// A camp and a cave, a kept hint, two flags, two counters (one that a clear keeps) and a
// stored callback.
class FrameRoom : public Brio::LocationFrame {
public:
    // Boost makes an object through its default constructor when it loads one by pointer, and
    // make_shared in Enter uses it too.
    FrameRoom() : FrameRoom(Brio::GetGameApp()) {}
    // The sub-scene list has an empty place at position 1, so the cave stands at position 2. The
    // fields are then registered in the order they take in the save; moving a line changes the
    // format.
    explicit FrameRoom(Brio::IGameApp* app) : LocationFrame(app)
    {
        SetUpSubGames({&camp, nullptr, &cave}, {});
        // The second argument is the value a clear puts back, and matches the member's
        // initializer.
        SavedField(torches, 2);
        SavedField(doorOpen);
        SavedField(keptHint);
        SavedField(onWake);
        // A kept field survives ClearScene but goes back to its start value, 1, when a failed load
        // restarts the room.
        KeptField(relics, 1);
    }
    // The name is written into the save and compared on load, which is how a save of
    // OtherFrameRoom is told from one of this class.
    const char* GetClassName() const override { return "FrameRoom"; }
    // Zero is a real fade time, so a negative value is what stands for "use the base class's
    // time".
    float GetFadeTime() override { return fade >= 0.0f ? fade : LocationFrame::GetFadeTime(); }
    // Runs from the command queue, one tick after entry. Each sub-scene is loaded before its HUD
    // is placed in it, and the camp is named as the one to start in before the build is finished.
    void BuildScene() override
    {
        ++builds;
        BeginBuild();
        // The camp brings a properties file and the cave none. The fake app logs the file, which
        // the first test looks for.
        LoadSubScene(camp, {"properties\\localized\\Camp.xml"}, gSceneFolder + "/Camp.xml");
        PlaceHud(camp);
        LoadSubScene(cave, {}, gSceneFolder + "/Cave.xml");
        PlaceHud(cave);
        // The probe needs the scene that LoadSubScene has just put into the camp, so this cannot
        // move above that call.
        probe->scene = camp.scene.get();
        camp.scene->ReplaceClipContent("_root.Probe", probe, "Probe", false);
        // The hint is held both by the base class's hint list and by this saved field. Dump checks
        // that after a load the two are still one object.
        keptHint = AddPickHint(10, &camp, "Key", 1, nullptr);
        SceneReady(&camp);
        FinishBuild("T1");
    }
    void mWake() { ++wakes; }
    void mSolved() { solvedSeen.push_back(GetGameApp() ? "solved" : "?"); }
    // Given to LaunchMinigame as the exit callback, it runs when the minigame leaves the widget
    // manager.
    void mMinigameExit() { ReturnFromMinigame(); }
    void mGoOn() { HandOver(handOver); }

    using LocationFrame::ChangeSubScene;
    using LocationFrame::CheckItemWarning;
    using LocationFrame::ItemWarning;
    using LocationFrame::MoveClip;
    using LocationFrame::SceneText;
    using LocationFrame::SetScriptSubGame;
    using LocationFrame::HandOver;
    using LocationFrame::LaunchMinigame;
    using LocationFrame::WhenWon;
    using LocationFrame::mEntry;
    using LocationFrame::sHandOver;
    using LocationFrame::ShowCutscene;

    sSubGame camp;
    sSubGame cave;
    int torches = 2;
    bool doorOpen = false;
    int relics = 1;
    Brio::HintPtr keptHint;
    boost::function<void()> onWake;
    // Negative means not set; see GetFadeTime.
    float fade = -1.0f;
    // Counts builds, so tests can tell a queued build from one that has run and notice a second
    // one.
    int builds = 0;
    int wakes = 0;
    std::vector<std::string> solvedSeen;
    // LaunchMinigame fills this slot at the first launch and takes the same minigame from it at
    // later ones.
    std::shared_ptr<Brio::GamesBase> minigame;
    sHandOver handOver;
    boost::shared_ptr<PickedProbe> probe = boost::make_shared<PickedProbe>();

    // Only the base part is named here. The room's own fields reach the save through the
    // SavedField and KeptField registrations.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<Brio::LocationFrame>(*this);
    }
};

// Another location class, for saves of another class.
class OtherFrameRoom : public FrameRoom {
public:
    // It shares the fields, layout and save path of FrameRoom, so the class name is the one thing
    // that can make its save differ in kind.
    const char* GetClassName() const override { return "OtherFrameRoom"; }
    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<FrameRoom>(*this);
    }
};

} // namespace BrioTest

// The export macros specialize Boost templates and therefore stand at global scope, outside both
// namespaces. The implement lines register the classes for the archive types whose headers are
// included above them.
BOOST_CLASS_EXPORT_KEY2(BrioTest::PickedProbe, "PickedProbe")
BOOST_CLASS_EXPORT_KEY2(BrioTest::FrameRoom, "FrameRoom")
BOOST_CLASS_EXPORT_KEY2(BrioTest::OtherFrameRoom, "OtherFrameRoom")
BOOST_CLASS_EXPORT_IMPLEMENT(BrioTest::PickedProbe)
BOOST_CLASS_EXPORT_IMPLEMENT(BrioTest::FrameRoom)
BOOST_CLASS_EXPORT_IMPLEMENT(BrioTest::OtherFrameRoom)

namespace {

using BrioTest::FrameRoom;
using BrioTest::PickedProbe;

// A callback is saved by its member's name, so mWake must be listed here for onWake and for a
// queued mWake command to be written and found again on load.
const Brio::nsFunctionInfo::FunctionInfoTable gFrameRoomFunctions("FrameRoom", {
    {"mWake", &FrameRoom::mWake},
});

// %WARN% stands for the room's own text of the variable "Warn".
const char* const kRoomScene = R"(<?xml version="1.0"?>
<scene>
  <variables>
    <var name="Warn" value="%WARN%"/>
  </variables>
  <root>
    <clip name="Menu"/>
    <clip name="Inventory"/>
    <clip name="Items"/>
    <clip name="Probe"/>
    <clip name="Picked"/>
    <clip name="Above"/>
  </root>
</scene>
)";

// Gives each sub-scene the same clips but its own warning text, so a test can tell which scene a
// text came from. The marker is 6 characters long and occurs once in the template.
std::string RoomScene(const std::string& warning)
{
    std::string text = kRoomScene;
    text.replace(text.find("%WARN%"), 6, warning);
    return text;
}

// Owns the widget manager and the room in it. A test enters a room, then ticks it by hand: the
// first tick builds, the second reads or writes the save.
class LocationFrameTest : public CoreTest {
protected:
    LocationFrameTest()
    {
        // The folder name and both scene files must be in place before the first tick, when
        // BuildScene loads them.
        gSceneFolder = folder.Path();
        folder.Write("Camp.xml", RoomScene("CAMP_WARN"));
        folder.Write("Cave.xml", RoomScene("CAVE_WARN"));
    }
    ~LocationFrameTest() override
    {
        // The manager was given a bare pointer, so the room has to leave it before it is
        // destroyed. A test may have removed it already, and then GetManager is null.
        if (room && room->GetManager())
            manager.RemoveWidget(room.get());
        // The maker is static and would carry over into later tests; an empty one restores the
        // game's own.
        Brio::LocationFrame::SetLabyrinthMaker({});
    }

    // Adding the room to the manager is its entry and only queues the build, so the caller still
    // has to tick. The fixture keeps the room as a FrameRoom, while the caller gets the exact
    // type.
    template <class T = FrameRoom>
    std::shared_ptr<T> Enter()
    {
        auto made = std::make_shared<T>();
        room = made;
        manager.AddWidget(room.get());
        return made;
    }
    // One tick of the room's update.
    void Tick(float dt = 0.0f) { room->UpdateTime(dt); }
    std::string SavePath() const { return Brio::GamesBase::GetLocationSavePath(); }

    Brio::WidgetManager manager{nullptr};
    std::shared_ptr<FrameRoom> room;
};

// The state a save must carry, as text.
std::string Dump(FrameRoom& room)
{
    std::ostringstream out;
    out << "torches " << room.torches << " door " << room.doorOpen << " relics " << room.relics << " wake "
        << (room.onWake.empty() ? "-" : "set") << " current " << room.GetCurrentSubGameIndex() << " hint "
        << (room.keptHint && room.GetHintCount() > 0 && room.keptHint == room.GetHint(0) ? "kept" : "lost")
        << " count " << (room.keptHint ? room.keptHint->GetCount() : -1) << " commands "
        << room.GetPendingCommands().size();
    return out.str();
}

TEST_F(LocationFrameTest, TheBuildRunsOneTickAfterTheEntryThenTheSaveIsReadAndWritten)
{
    auto entered = Enter();
    EXPECT_EQ(entered->builds, 0) << "queued, not run";
    EXPECT_EQ(entered->GetFont(), nullptr) << "no font resource in the fakes";
    Tick();
    EXPECT_EQ(entered->builds, 1);
    EXPECT_EQ(entered->GetCurrentSubGame(), &entered->camp);
    EXPECT_TRUE(entered->IsLoadPending()) << "asked for the next update";
    EXPECT_TRUE(entered->IsSavePending());
    EXPECT_TRUE(entered->IsSceneReady());
    EXPECT_NE(FindInLog(app.log, "app.LoadProperties properties\\localized\\Camp.xml"), -1);
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
    Tick();
    EXPECT_FALSE(entered->IsLoadPending());
    EXPECT_FALSE(entered->IsSavePending());
    EXPECT_TRUE(std::filesystem::exists(SavePath())) << "the save of the fresh location";
    Tick(10.0f);
    EXPECT_EQ(entered->builds, 1) << "built once";
    // Each sub-scene shows its own objects.
    const auto content = [](const Brio::TakeUseGamesBase::sSubGame& s, const char* clip) {
        // The cast to a plain address lets contents of different classes be compared by identity.
        return static_cast<const void*>(s.scene->GetClip(clip)->GetContent().get());
    };
    EXPECT_EQ(content(entered->camp, "_root.Items"), entered->camp.container.get());
    EXPECT_EQ(content(entered->cave, "_root.Items"), entered->cave.container.get());
    EXPECT_EQ(content(entered->cave, "_root.Inventory"), entered->GetInventory().get());
}

TEST_F(LocationFrameTest, TheHeldItemIsInThePickedClipDuringTheDrawOnly)
{
    auto entered = Enter();
    Tick();
    Brio::Graphics g;
    entered->Draw(g);
    auto key = boost::make_shared<Brio::Item>();
    entered->GetHeldItem() = key;
    entered->Draw(g);
    // The first draw had no held item and the second had the key, hence one null and then the
    // key's address.
    EXPECT_THAT(entered->probe->seen, ElementsAre(nullptr, key.get()));
    EXPECT_FALSE(entered->camp.scene->GetClip("_root.Picked")->GetContent()) << "emptied after the draw";
    entered->GetHeldItem().reset();

    // Without a current sub-scene nothing is drawn.
    entered->SetCurrentSubGame(nullptr);
    // The probe belongs to the camp's scene, so an unchanged count of two shows that scene was not
    // drawn.
    entered->Draw(g);
    EXPECT_EQ(entered->probe->seen.size(), 2u);
}

TEST_F(LocationFrameTest, CloseLeavesTheStackOnTheNextTickUnsolved)
{
    auto entered = Enter();
    Tick();
    app.log.clear();
    entered->Close();
    EXPECT_EQ(FindInLog(app.log, "app.PopScreenDeferred"), -1);
    Tick();
    EXPECT_THAT(EntriesOf(app.log, "app."), ElementsAre("app.PopScreenDeferred"));
    // Leaving by Close marks the location unsolved and does not count as a finished play.
    EXPECT_TRUE(StatsRecord(*entered)->bUnsolved);
    EXPECT_EQ(StatsRecord(*entered)->iPlays, 0);
}

TEST_F(LocationFrameTest, TheFirstEntryCutsceneDependsOnTheProfileBool)
{
    const struct {
        const char* what;
        bool profile;
        bool flagSet;
        bool cutscene;
    } cases[] = {
        {"bool unset", true, false, true},
        {"bool set", true, true, false},
        {"no profile", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Brio::SetCurrentPlayerProfile(c.profile ? player : nullptr);
        // The same player serves several rows, so the flag is written each time, also when it is
        // false.
        if (c.profile)
            player->SetBool("CutsceneT_completed", c.flagSet);
        app.log.clear();
        app.pushedScreens.clear();
        auto made = std::make_shared<FrameRoom>();
        // The entry data must be set before AddWidget, since entering the manager is what reads
        // it. That is why this test does not use Enter.
        made->mEntry.firstCutsceneFlag = "CutsceneT_completed";
        made->mEntry.firstCutsceneScript = "properties\\Cutscenes\\CutsceneT.xml";
        room = made;
        manager.AddWidget(room.get());
        Tick();
        // With a cutscene the build takes three ticks: one pushes the cutscene, the next runs the
        // start and the third the build. Without one, the first tick already builds.
        if (c.cutscene) {
            ASSERT_EQ(app.pushedScreens.size(), 1u);
            EXPECT_TRUE(std::dynamic_pointer_cast<Brio::Cutscene>(app.pushedScreens[0]));
            EXPECT_EQ(made->builds, 0) << "the cutscene member queues the start";
            Tick();
            EXPECT_EQ(made->builds, 0) << "the start queues the build";
            Tick();
        } else {
            EXPECT_TRUE(EntriesOf(app.log, "app.PushScreen").empty());
        }
        EXPECT_EQ(made->builds, 1);
        // The flag ends up set in both profile rows, so the cutscene is not shown again on a later
        // entry.
        if (c.profile) {
            EXPECT_TRUE(player->GetBool("CutsceneT_completed", false));
        }
        manager.RemoveWidget(room.get());
        room.reset();
    }
}

TEST_F(LocationFrameTest, TheOwnFieldsRoundTripInTheirOrder)
{
    std::string saved;
    {
        auto played = Enter();
        // One tick builds the room and the next does the pending load and save. Values set before
        // the second tick could be overwritten by a load.
        Tick();
        Tick();
        // Each value differs from its start (2, false, 1 and a count of 1), so a field that was
        // skipped or read out of order shows in the dump.
        played->torches = 7;
        played->doorOpen = true;
        played->relics = 4;
        played->keptHint->SetCount(0);
        // The callback holds a bare pointer to this room. Loading must turn it to the new room,
        // which the call of live->onWake checks.
        played->onWake = boost::bind(&FrameRoom::mWake, played.get());
        played->GoToSubGame(&played->cave);
        ASSERT_TRUE(played->SaveLocationState());
        saved = Dump(*played);
        manager.RemoveWidget(room.get());
        room.reset();
    }
    auto live = Enter();
    Tick();
    // After one tick the room is built but the save is not yet read, so this is the start state;
    // the next tick brings the saved one.
    EXPECT_EQ(Dump(*live), "torches 2 door 0 relics 1 wake - current 0 hint kept count 1 commands 0") << "fresh";
    Tick();
    EXPECT_EQ(Dump(*live), saved);
    live->onWake();
    EXPECT_EQ(live->wakes, 1) << "the stored callback calls the live room";

    // A save of another class is not read, and the next save overwrites it.
    manager.RemoveWidget(room.get());
    room.reset();
    // The save path does not depend on the class, so this room finds the FrameRoom file left by
    // the part above.
    auto other = Enter<BrioTest::OtherFrameRoom>();
    Tick();
    Tick();
    // The file held 7; the start value of 2 shows that none of it was taken over.
    EXPECT_EQ(other->torches, 2);
    std::ifstream file(SavePath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("OtherFrameRoom"), std::string::npos);
}

TEST_F(LocationFrameTest, AClearKeepsTheKeptFieldsAndARestartAfterAFailedLoadStartsThemAfresh)
{
    auto entered = Enter();
    Tick();
    Tick();
    entered->torches = 7;
    entered->relics = 4;
    entered->ClearScene();
    EXPECT_EQ(entered->torches, 2);
    EXPECT_EQ(entered->relics, 4) << "kept";

    // A load that fails part-way may leave the refused file's values in the kept fields.
    entered->torches = 7;
    entered->RestartAfterFailedLoad();
    // The restart builds at once, without a tick: one build from the entry and one from this call.
    EXPECT_EQ(entered->builds, 2);
    EXPECT_EQ(entered->torches, 2);
    EXPECT_EQ(entered->relics, 1);
}

TEST_F(LocationFrameTest, ADamagedSaveGivesAFreshLocationAndIsKeptAside)
{
    {
        auto played = Enter();
        Tick();
        Tick();
        played->torches = 5;
        ASSERT_TRUE(played->SaveLocationState());
        manager.RemoveWidget(room.get());
        room.reset();
    }
    {
        // Opening for both reading and writing keeps the content; opening for writing alone would
        // truncate the file. The last three bytes are then replaced and the length stays the same.
        std::fstream file(SavePath(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(-3, std::ios::end);
        file.write("XYZ", 3);
    }
    auto live = Enter();
    Tick();
    Tick();
    EXPECT_EQ(live->torches, 2);
    // The damage is noticed without a second build, as the room had nothing of the refused file in
    // it to undo.
    EXPECT_EQ(live->builds, 1);
    EXPECT_TRUE(std::filesystem::exists(SavePath() + ".damaged")) << "the player's file is kept";
    EXPECT_TRUE(std::filesystem::exists(SavePath())) << "the fresh location saved anew";
}

TEST_F(LocationFrameTest, APendingAmbientCommandRunsAgainAfterAContinue)
{
    {
        auto played = Enter();
        Tick();
        Tick();
        // The command is due after 5 seconds and 1 has passed when the room is saved, so 4 should
        // remain.
        played->AddCommand(boost::bind(&FrameRoom::mWake, played.get()), 0.0f, 5.0f);
        Tick(1.0f);
        ASSERT_TRUE(played->SaveLocationState());
        manager.RemoveWidget(room.get());
        room.reset();
    }
    auto live = Enter();
    Tick();
    Tick();
    EXPECT_EQ(live->wakes, 0);
    EXPECT_EQ(live->GetPendingCommands().size(), 1u);
    // 3.9 seconds fall just short of the 4 that remain, and 0.2 more make 4.1. Had the delay
    // started over at 5, the command would still be waiting.
    Tick(3.9f);
    Tick(0.2f);
    EXPECT_EQ(live->wakes, 1) << "the ambient command was carried by the save";
}

TEST_F(LocationFrameTest, AMinigameIsMadeOnceAndPushedAfterTheFadeTime)
{
    auto entered = Enter();
    Tick();
    Tick();
    int made = 0;
    // Counts its calls, to show that the second launch takes the minigame from the slot and does
    // not make another.
    const auto make = [&made]() -> std::shared_ptr<Brio::GamesBase> {
        ++made;
        return std::make_shared<LoggedMinigame>();
    };
    const auto exit = boost::bind(&FrameRoom::mMinigameExit, entered.get());
    int won = 0;
    const auto result = FrameRoom::WhenWon([&won] { ++won; });
    app.log.clear();
    ASSERT_TRUE(entered->LaunchMinigame(entered->minigame, make, result, exit));
    // The refusal lasts only until the push has happened; after the tick below the same launch is
    // accepted again.
    EXPECT_FALSE(entered->LaunchMinigame(entered->minigame, make, result, exit)) << "its push is pending";
    EXPECT_TRUE(app.pushedScreens.empty());
    Tick();
    ASSERT_EQ(app.pushedScreens.size(), 1u);
    EXPECT_EQ(app.pushedScreens[0], entered->minigame);
    ASSERT_TRUE(entered->LaunchMinigame(entered->minigame, make, result, exit));
    Tick();
    ASSERT_EQ(app.pushedScreens.size(), 2u);
    EXPECT_EQ(app.pushedScreens[1], app.pushedScreens[0]) << "the same minigame again";
    EXPECT_EQ(made, 1);
    static_cast<LoggedMinigame&>(*entered->minigame).Win();
    EXPECT_EQ(won, 1) << "the result callback given at the first launch";
}

TEST_F(LocationFrameTest, TheMinigameExitKeepsTheInventoryInactiveUntilTheHudSwitchedBack)
{
    auto entered = Enter();
    Tick();
    Tick();
    std::vector<std::string> order;
    auto minigame = std::make_shared<LoggedMinigame>();
    // Hands out a minigame the test already holds, so the test can add it to the manager and
    // remove it itself.
    const auto make = [minigame]() -> std::shared_ptr<Brio::GamesBase> { return minigame; };
    const auto exit = [&] {
        order.push_back("exit");
        entered->mMinigameExit();
    };
    const auto result = [&](const Brio::sMinigameResult&) { order.push_back("result"); };
    ASSERT_TRUE(entered->LaunchMinigame(entered->minigame, make, result, exit));
    Tick();
    // Solved: the result member runs while the minigame is still there.
    manager.AddWidget(minigame.get());
    minigame->Win();
    const auto hud = boost::dynamic_pointer_cast<BrioTest::RecordingHud>(entered->GetHud());
    ASSERT_TRUE(hud);
    // The fake HUD now holds back the end of its panel change in pendingPanelChange, which lets
    // the test look at the state in between.
    hud->holdPanelChange = true;
    app.log.clear();
    // Removal from the manager is what calls the exit callback, after the result that Win has
    // already sent.
    manager.RemoveWidget(minigame.get());
    EXPECT_THAT(order, ElementsAre("result", "exit"));
    EXPECT_FALSE(entered->GetInventory()->IsActive());
    EXPECT_THAT(EntriesOf(app.log, "hud.SetPanelMode"), ElementsAre("hud.SetPanelMode 2"));
    EXPECT_NE(FindInLog(app.log, "hud.ChangePanelMode 0"), -1);
    ASSERT_TRUE(hud->pendingPanelChange);
    // Finishing the panel change by hand runs the step that makes the inventory active again.
    hud->pendingPanelChange();
    EXPECT_TRUE(entered->GetInventory()->IsActive());
}

TEST_F(LocationFrameTest, HandOversPushTheNextLocationRemoveThisOneAndReportItSolved)
{
    const struct {
        const char* what;
        bool afterCutscene;
        bool labyrinth;
        float fade;      // the location's fade time
        // With a fade of 0.5 and one early tick, 0.25 seconds pass without a push; the full tick
        // afterwards brings the total to 0.75, past the fade.
        int ticksBefore; // ticks that pass before the stack operations
        std::vector<std::string> expected;
    } cases[] = {
        {"from play", false, false, 0.5f, 1,
         {"app.MakeLocation NextRoom", "app.PushScreenDeferred FrameRoom", "app.RemoveScreenDeferred FrameRoom"}},
        {"after a cutscene", true, false, 0.5f, 0,
         {"app.MakeLocation NextRoom", "app.RemoveScreenDeferred GamesBase", "app.PushScreenDeferred FrameRoom",
          "app.RemoveScreenDeferred FrameRoom"}},
        {"through a labyrinth", false, true, 0.0f, 0,
         {"app.MakeLocation NextRoom", "app.PushScreenDeferred LoggedMinigame",
          "app.RemoveScreenDeferred FrameRoom"}},
    };
    std::shared_ptr<Brio::Widget> nextGiven;
    // The replacement maker remembers the next location, since with a labyrinth it is the
    // labyrinth that gets pushed and the location is only handed to it.
    Brio::LocationFrame::SetLabyrinthMaker(
        [&nextGiven](Brio::IGameApp*, const std::string&, std::shared_ptr<Brio::Widget> next) {
            nextGiven = next;
            return std::make_shared<LoggedMinigame>();
        });
    // Listed, with a screen, means the successor can be entered. The screen is itself a FrameRoom,
    // so the expected log names FrameRoom both for the push of the next location and for the
    // removal of this one.
    app.makeLocation = [](const std::string&) {
        Brio::sLocationMade made;
        made.listed = true;
        made.screen = std::make_shared<FrameRoom>();
        return made;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto entered = std::make_shared<FrameRoom>();
        room = entered;
        manager.AddWidget(room.get());
        Tick();
        Tick();
        entered->fade = c.fade;
        // The cutscene has to be up before the hand-over, which then removes it first; the log is
        // cleared afterwards so that its own push is not counted.
        if (c.afterCutscene)
            entered->ShowCutscene("properties\\Cutscenes\\CutsceneT.xml", {});
        app.log.clear();
        FrameRoom::sHandOver handOver;
        handOver.nextClass = "NextRoom";
        handOver.afterCutscene = c.afterCutscene;
        handOver.throughLabyrinth = c.labyrinth;
        ASSERT_TRUE(entered->HandOver(handOver));
        EXPECT_FALSE(entered->HandOver(handOver)) << "a second departure is ignored";
        for (int i = 0; i < c.ticksBefore; ++i) {
            Tick(c.fade / 2);
            EXPECT_EQ(FindInLog(app.log, "app.PushScreenDeferred"), -1);
        }
        Tick(c.fade);
        GameLog stack;
        // Keeps only the stack operations and the making of the location, as HUD and other entries
        // may lie between them. The prefixes match the deferred forms too.
        for (const std::string& entry : app.log)
            if (entry.rfind("app.MakeLocation", 0) == 0 || entry.rfind("app.PushScreen", 0) == 0 ||
                entry.rfind("app.RemoveScreen", 0) == 0 || entry.rfind("app.PopScreen", 0) == 0)
                stack.push_back(entry);
        EXPECT_EQ(stack, c.expected);
        EXPECT_FALSE(StatsRecord(*entered)->bUnsolved);
        EXPECT_EQ(StatsRecord(*entered)->iPlays, 1) << "reported solved";
        if (c.afterCutscene) {
            EXPECT_EQ(entered->builds, 1);
            EXPECT_EQ(entered->GetCurrentSubGame(), nullptr);
        }
        if (c.labyrinth) {
            EXPECT_TRUE(nextGiven) << "the labyrinth holds the next location";
        }
        // Each row enters a new room in the same manager, so the old one must leave it first.
        manager.RemoveWidget(room.get());
        room.reset();
    }
}

TEST_F(LocationFrameTest, ALabyrinthHandOverMakesTheGamesLabyrinthOnTheLevelGiven)
{
    const auto next = std::make_shared<FrameRoom>();
    for (const std::string& level : {std::string(), std::string("properties\\MinigameInstances\\Labirynth\\2.bin")}) {
        SCOPED_TRACE(level);
        // Calls the maker directly, without a hand-over. An empty level stands for the labyrinth's
        // default one.
        const std::shared_ptr<Brio::Widget> made = Brio::LocationFrame::GetLabyrinthMaker()(&app, level, next);
        const auto* labyrinth = dynamic_cast<const Brio::TLabirynth*>(made.get());
        ASSERT_NE(labyrinth, nullptr);
        EXPECT_EQ(labyrinth->GetLevelPath(), level.empty() ? Brio::TLabirynth::kDefaultLevel : level);
    }
    // A test's maker stands in until an empty one puts the game's back.
    Brio::LocationFrame::SetLabyrinthMaker(
        [](Brio::IGameApp*, const std::string&, std::shared_ptr<Brio::Widget>) { return std::make_shared<LoggedMinigame>(); });
    EXPECT_NE(dynamic_cast<LoggedMinigame*>(Brio::LocationFrame::GetLabyrinthMaker()(&app, "", next).get()), nullptr);
    Brio::LocationFrame::SetLabyrinthMaker({});
    EXPECT_NE(dynamic_cast<Brio::TLabirynth*>(Brio::LocationFrame::GetLabyrinthMaker()(&app, "", next).get()), nullptr);
}

TEST_F(LocationFrameTest, ASuccessorNotInTheBuildClosesToTheMenuAndKeepsTheSave)
{
    auto entered = Enter();
    Tick();
    Tick();
    entered->torches = 9;
    FrameRoom::sHandOver handOver;
    handOver.nextClass = "TLocationB";
    // The save is written before the departure, so the 9 set above is on disk although the
    // location is never finished.
    handOver.saveFirst = true;
    app.log.clear();
    testing::internal::CaptureStderr();
    // The hand-over still counts as accepted; the missing successor only changes where it leads.
    ASSERT_TRUE(entered->HandOver(handOver));
    Tick();
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_THAT(told, testing::HasSubstr("TLocationB is not part of this build yet"));
    EXPECT_THAT(EntriesOf(app.log, "app."), ElementsAre("app.MakeLocation TLocationB", "app.PopScreenDeferred"));
    EXPECT_TRUE(StatsRecord(*entered)->bUnsolved);
    // The save written first holds the location's state.
    manager.RemoveWidget(room.get());
    room.reset();
    auto again = Enter();
    Tick();
    Tick();
    EXPECT_EQ(again->torches, 9);
}

TEST_F(LocationFrameTest, ASubSceneChangeRecordsThePlaceAndSwitches)
{
    auto entered = Enter();
    Tick();
    Tick();
    entered->ChangeSubScene(entered->cave, "T2");
    EXPECT_EQ(entered->GetCurrentSubGame(), &entered->cave);
    EXPECT_EQ(entered->GetScene(), entered->cave.scene.get());
}

// The script's kit: texts come from the sub-scene given, else the script's, else the current
// one; a warning answers only the item it names (or types), and only where its variable holds a
// text when asked so.
TEST_F(LocationFrameTest, TheKitReadsTextsFromTheScriptsSubSceneAndWarnsForTheItemNamed)
{
    auto entered = Enter();
    Tick();
    Tick();
    ASSERT_EQ(entered->GetCurrentSubGame(), &entered->camp);
    EXPECT_EQ(entered->SceneText("Warn"), "CAMP_WARN");
    EXPECT_EQ(entered->SceneText("Warn", &entered->cave), "CAVE_WARN");
    EXPECT_EQ(entered->SceneText("Missing"), "");
    // From here on the script's sub-scene is the cave while the current one stays the camp, so the
    // source of each text can be told apart.
    entered->SetScriptSubGame(&entered->cave);
    EXPECT_EQ(entered->SceneText("Warn"), "CAVE_WARN") << "the script's sub-scene over the current one";
    EXPECT_EQ(entered->SceneText("Warn", &entered->camp), "CAMP_WARN");
    auto machete = boost::make_shared<Brio::Item>();
    machete->SetName("Machete");
    machete->SetType("Blade");
    using Brio::LocationFrame;
    // The item has the name Machete and the type Blade, so a value that fits one way must fail the
    // other. By name, a missing text does not stop the warning; only WARN_ONLY_WITH_TEXT also asks
    // for a text.
    const struct {
        boost::shared_ptr<Brio::Item> item;
        const char* value;
        const char* variable;
        int how;
        bool warns;
    } kCases[] = {
        {machete, "Machete", "Warn", LocationFrame::WARN_BY_NAME, true},
        {machete, "Blade", "Warn", LocationFrame::WARN_BY_NAME, false},
        {machete, "Blade", "Warn", LocationFrame::WARN_BY_TYPE, true},
        {machete, "Machete", "Warn", LocationFrame::WARN_BY_TYPE, false},
        {nullptr, "Machete", "Warn", LocationFrame::WARN_BY_NAME, false},
        {machete, "Machete", "Missing", LocationFrame::WARN_BY_NAME, true},
        {machete, "Machete", "Missing", LocationFrame::WARN_ONLY_WITH_TEXT, false},
        {machete, "Machete", "Warn", LocationFrame::WARN_ONLY_WITH_TEXT, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.value) + " " + c.variable + " " + std::to_string(c.how) +
                     (c.item ? "" : " no item"));
        // A warning reports the use as wrong. Otherwise it stays unhandled, so that a caller can
        // go on to other answers.
        EXPECT_EQ(entered->ItemWarning(c.item, c.value, c.variable, c.how),
                  c.warns ? Brio::USE_WRONG : Brio::USE_NOT_HANDLED);
        EXPECT_EQ(entered->CheckItemWarning(c.item, c.value, c.variable, c.how), c.warns);
    }
}

// A slide of a clip the sub-scene lacks queues nothing (a move of a detached transform would do
// nothing on screen and still be saved); a clip that is there slides.
TEST_F(LocationFrameTest, TheKitSlidesOnlyAClipTheSubSceneHas)
{
    auto entered = Enter();
    Tick();
    Tick();
    // The queue need not be empty at this point, so the test compares with its length before the
    // move.
    const std::size_t before = entered->GetCommandManager().GetCommands().size();
    entered->MoveClip("_root.Nowhere", 10.0f, 0.0f, 1.0f);
    EXPECT_EQ(entered->GetCommandManager().GetCommands().size(), before);
    // Slides the clip by 10 along x over one second, in the cave, although the camp is the current
    // sub-scene.
    entered->MoveClip("_root.Above", 10.0f, 0.0f, 1.0f, 0.0f, &entered->cave);
    EXPECT_EQ(entered->GetCommandManager().GetCommands().size(), before + 1);
    const float start = entered->cave.scene->GetTransform("_root.Above")->GetPosition().x;
    // Four half-second ticks make two seconds, twice the length of the slide, so the check also
    // shows that the clip stops at its end and does not run past it.
    for (int i = 0; i < 4; ++i)
        Tick(0.5f);
    EXPECT_FLOAT_EQ(entered->cave.scene->GetTransform("_root.Above")->GetPosition().x, start + 10.0f);
    EXPECT_FLOAT_EQ(entered->camp.scene->GetTransform("_root.Above")->GetPosition().x, 0.0f) << "the other room";
}

} // namespace
