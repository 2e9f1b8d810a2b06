// A take-and-use location through its save file: sub-views with objects and item slots, the
// inventory and the held item, running commands, a fader, a path walk and particles come
// back bound to the live screen; damaged files never crash and are kept.
#include "CoreTestSupport.h"
#include "HintTestSupport.h"
#include "SaveFileEdits.h"
#include "support/game/TestRoom.h"

#include "framework/functioninfo/StoredPtr.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/particles/ParticleSystemInfo.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/Path.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/LocationSave.h"
#include "game/core/TakeUseGamesBase.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemSlot.h"

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <stdexcept>

using namespace BrioTest;
using Brio::Item;
using Brio::LocationLoadResult;
using Brio::LocationSave;

namespace {

// Builds the one-line text that Dump uses for each object, so two rooms can be compared as
// strings. Active and visible are the unmarked cases: an object at 10,20 reads like
// "Coin#3@10,20", and " inactive" or " invisible" is added only when it applies.
std::string Describe(const Brio::BaseObject& object)
{
    std::ostringstream out;
    const Brio::BrioVector2 at = object.GetPosition();
    out << object.GetName() << "#" << object.GetId() << "@" << at.x << "," << at.y
        << (object.IsActive() ? "" : " inactive") << (object.IsVisible() ? "" : " invisible");
    // The pointer form of the cast gives null for anything that is not an Item, so other scene
    // objects keep just the common part of the text.
    if (const auto* item = dynamic_cast<const Item*>(&object)) {
        out << " " << item->GetType() << " state " << item->GetState() << (item->IsPicked() ? " picked" : "")
            << (item->GetContainer() ? " contained" : "");
    }
    return out.str();
}

// Fixture for a round trip through one save file: PlayedRoom makes a state worth saving, FreshRoom
// makes the room it is loaded into, and Dump turns either into text. A test passes when the dump
// after the load equals the dump of the played room, or that of a fresh room when the file was
// refused.
class TakeUseSaveTest : public CoreTest {
protected:
    // Everything a room draws on has to stand before the first FreshRoom call: the HUD spawner,
    // the combo properties, and the particle ids that PlayedRoom spawns from.
    TakeUseSaveTest()
    {
        Brio::SetMenuSpawner(std::make_shared<RoomHudSpawner>());
        app.properties = {{"COMBO_LENGTH", 2}, {"COMBO_DIVIDER", 3}, {"COMBO_POINTS", 10},
                          {"CORRECT_ACTION_POINTS", 50}};
        Brio::TNoxParticleSystemInfo info;
        info.nEmission = 30.0f;
        info.fLifetime = -1.0f;
        // The particle file is written first because the manifest below needs its path. Both
        // particle ids point to this one file.
        const std::string spark = folder.Write("spark.xml", Brio::WriteParticleSystemInfo(info));
        system->mResourceManager = resources;
        resources->ParseResourcesData("fx.xml", "<ResourceManifest><Resources id=\"Fx\">"
                                                "<Particle id=\"PARTICLE_SPARK\" path=\"" + spark + "\"/>"
                                                "<Particle id=\"PARTICLE_COMMON_ITEM_PICK_UP\" path=\"" + spark + "\"/>"
                                                "</Resources></ResourceManifest>");
        // The path comes from a static call that knows no room, so the file one room saves is the
        // file the next room in the test loads.
        path = Brio::GamesBase::GetLocationSavePath();
    }
    // The spawner is set through a free function and not through the fixture, so it has to be
    // taken back here or it would still be set after the test ends.
    ~TakeUseSaveTest() override { Brio::SetMenuSpawner(nullptr); }

    // Gives a newly built room that no save has touched, used both as the target of a load and as
    // the reference for a refused one. The scene maker captures the fixture, so a room must not
    // outlive its test.
    std::shared_ptr<TestRoom> FreshRoom()
    {
        auto room = std::make_shared<TestRoom>();
        room->makeScene = [this](const std::string& name, const std::string& clips) {
            return SceneFromText(folder, name + ".xml", TestRoom::SceneText(name, clips));
        };
        room->Update();
        room->Build();
        return room;
    }

    // The room in play: the coin on the cursor, a key in flight to the bar, the attic's start
    // hint shown, a walk on the chest's clip, particles, the glow running, commands bound to
    // the room and to the screen base, score, counters and flags changed.
    std::shared_ptr<TestRoom> PlayedRoom()
    {
        const auto room = FreshRoom();
        // The bar is off while the coin is picked and on again before the key is put into it. That
        // order is what leaves the coin in the hand and the key on its way to a place.
        room->GetInventory()->mSetActive(false);
        const boost::shared_ptr<Item> coin = boost::dynamic_pointer_cast<Item>(room->FindObject("Coin"));
        EXPECT_TRUE(room->PickItem(coin.get()));
        EXPECT_EQ(room->GetActionFlags()[10], 1) << "the pick rule heard the pick";
        room->GetHint(4)->SetDone(true);
        room->GetInventory()->mSetActive(true);
        boost::shared_ptr<Item> flying = room->MakeItem("Key", "Tool");
        EXPECT_TRUE(room->GetInventory()->PutItem(flying));
        // These fields are written straight into the sub-views. Dump prints them for both views,
        // so a value that is lost, or restored to the wrong view, shows up as a difference.
        room->attic.startHintShown = true;
        room->attic.LocationStartHint = "TXT_ATTIC";
        room->hall.HighlightPos = Brio::BrioVector2(12, 34);

        // The walk moves the chest 40 units in 4 seconds, 10 a second. Half a second passes before
        // the save, so the load has to resume it part of the way along.
        const auto walker = boost::make_shared<Brio::PathWalker>(room->hall.scene->GetClip("_root.Chest"));
        walker->AddLinePath(Brio::LinePath(4.0f, 40.0f, 0.0f));
        Brio::PathWalker::Start(walker, room->GetCommandManager(), 0.0f);
        room->sparks = room->SpawnParticles("PARTICLE_SPARK", 10.0f, 20.0f, true);
        // The timer starts before the half second below, so the save holds a reading that has
        // already moved on.
        room->StartTimer("Walk");
        room->UpdateTime(0.5f);
        room->hall.scene->GetContentAs<Brio::TFaderInf>("_root.Glow")->SetRunning(true);
        // The same room is bound once as its base class and once as TestRoom. The two commands
        // store different pointer types, and both must come back pointing to the live room.
        Brio::GamesBase* const screen = room.get();
        // Due after 5 seconds. It is added after the time step above, so the whole delay is still
        // to run at the save.
        room->AddCommand(boost::bind(&Brio::GamesBase::RunEnableImage, screen, std::string("_root.Lever"), false),
                         0.0f, 5.0f);
        room->AddCommand(boost::bind(&TestRoom::mLightLamp, room.get()), 0.0f, 2.0f);
        // The function that the pending command runs is also kept as a plain callback, so one
        // function is saved in two places.
        room->onLamp = boost::bind(&TestRoom::mLightLamp, room.get());
        // A count set by hand gives the later checks a known start: 3 from the file, 4 after the
        // callback, 5 after the command.
        room->lampLit = 3;
        room->ScoreCorrectAction();
        room->SetIdleCountdown(12.5f);
        room->SetItemUseAllowed(false);
        room->SetGlimmeringEnabled(false);
        room->SetFirstListName("Shelf");
        room->Hud().mode = 2;
        // The lever is moved away from where the scene put it. Dump prints the position of both
        // the object and its clip, so a load that restored only one of them would differ.
        room->FindObject("Lever")->SetPosition(Brio::BrioVector2(110, 90));
        return room;
    }

    // What the player would see of the room, and what its rules would act on.
    static std::string Dump(TestRoom& room)
    {
        // Holds names, numbers and states but no addresses, since addresses differ between two
        // rooms that are otherwise equal. A mismatch then shows as readable text in the test
        // output.
        std::ostringstream out;
        for (int view = 0; view < 2; ++view) {
            const Brio::TakeUseGamesBase::sSubGame& s = *room.SubView(view);
            out << "sub-view " << view << " " << s.LocationStartHint << "|" << s.MajorHintSnd << " @"
                << s.HighlightPos.x << "," << s.HighlightPos.y << " flags " << s.startHintShown
                << s.MajorHintHighlight << s.propertiesRead << s.mbMajorHintAutoShow << s.mbNoWalkSnd << "\n";
            for (const auto& object : s.objects) {
                // The reference form of the cast throws when an object is not an ActiveObject, so
                // a wrong class in this list fails the test at once and is not passed over.
                out << "  object " << Describe(*object)
                    << (dynamic_cast<Brio::ActiveObject&>(*object).GetClickHandler().empty() ? "" : " +click")
                    << "\n";
            }
            for (const auto& slot : s.itemSlots) {
                // An empty slot prints "-", which also keeps the null item from being followed.
                // The callback and the condition are only noted as present; the tests call the
                // callback itself.
                out << "  slot " << slot->GetName() << " holds " << (slot->GetItem() ? Describe(*slot->GetItem()) : "-")
                    << (slot->GetOnCorrectItemChanged().empty() ? "" : " +callback")
                    << (slot->GetCorrectCondition() ? " +correct" : "") << "\n";
            }
            // The container is listed apart from the object list above, so an object restored to
            // one of them and not the other changes the text.
            std::vector<boost::shared_ptr<Brio::BaseObject>> contained;
            s.container->GetObjects(contained);
            for (const auto& object : contained)
                out << "  contains " << Describe(*object) << "\n";
            // The lever, the chest and the glow are looked up in the scene of the first sub-view
            // only.
            if (view == 0) {
                for (const char* clip : {"_root.Lever", "_root.Chest"}) {
                    const Brio::BrioVector2 at = s.scene->GetClip(clip)->GetPosition();
                    out << "  " << clip << "@" << at.x << "," << at.y
                        << (s.scene->GetClip(clip)->IsVisible() ? "" : " hidden") << "\n";
                }
                // The null test lets a scene without this fader be printed too; it then reads as
                // stopped.
                const auto glow = s.scene->GetContentAs<Brio::TFaderInf>("_root.Glow");
                out << "  glow " << (glow && glow->IsRunning() ? "running" : "stopped") << "\n";
            }
        }
        const Brio::Inventory& bar = *room.GetInventory();
        out << "bar" << (bar.IsActive() ? "" : " off") << ":";
        for (int place = 0; place < Brio::Inventory::kPlaces; ++place) {
            for (const auto& item : bar.GetGroup(place).items)
                out << " [" << place << "] " << Describe(*item);
        }
        // An item still on its way is printed with its target place, apart from the items listed
        // by place.
        for (const auto& flight : bar.GetFlights())
            out << " flying to " << flight.place << " " << Describe(*flight.item);
        out << "\nheld " << (room.GetHeldItem() ? Describe(*room.GetHeldItem()) : "-") << "\n";
        // The scene is compared by address and printed as a word, so that the text can match
        // between two rooms whose scenes lie at different addresses.
        out << "current " << room.GetCurrentSubGameIndex() << ", scene "
            << (room.GetScene() == room.hall.scene.get() ? "hall" : "other") << ", idle " << room.GetIdleCountdown()
            << ", combo " << room.GetComboCounter() << " " << room.GetComboRules().divider << " "
            << room.GetComboRules().points << " " << room.GetComboRules().correctPoints << ", use "
            << room.IsItemUseAllowed() << ", glimmer " << room.IsGlimmeringEnabled() << "\n";
        for (int i = 0; i < room.GetHintCount(); ++i) {
            const Brio::HintPtr hint = room.GetHint(i);
            const Brio::Scene* scene = hint->GetSubGameScene();
            // The owner is compared with the room being dumped. A hint that came back tied to some
            // other screen adds words here that the saved text does not have.
            out << "hint " << hint->GetKind() << " #" << hint->GetIndex() << " count " << hint->GetCount()
                << (hint->IsDone() ? " done" : "") << " in "
                << (scene == room.hall.scene.get() ? "hall" : scene == room.attic.scene.get() ? "attic" : "-")
                << (hint->GetOwner().get() == &room ? "" : " (not the room's)") << "\n";
        }
        // The casts make each flag print as a number, even if its type is a character one.
        out << "flags 10-12 " << int(room.GetActionFlags()[10]) << int(room.GetActionFlags()[11])
            << int(room.GetActionFlags()[12]) << "\n";
        out << "commands " << room.GetPendingCommands().size() << ", walk " << room.GetTimer("Walk") << ", lamp "
            << room.lampLit << (room.onLamp.empty() ? "" : " +callback") << ", hud " << room.Hud().mode
            << ", sparks " << (!room.sparks ? "none" : room.sparks->IsManaged() ? "managed" : "alone")
            << (room.IsSceneReady() ? ", ready" : "") << "\n";
        return out.str();
    }

    // Initialized where it is declared, so it already exists when the constructor body hands it to
    // the system and parses the manifest into it.
    std::shared_ptr<Brio::ResourceManager> resources = std::make_shared<Brio::ResourceManager>();
    std::string path;
};

} // namespace

// The full round trip: save a played room, destroy it, load into another, compare the dumps, then
// call what was loaded to see that it acts on the new room. Matching text alone would not show
// where a callback points.
TEST_F(TakeUseSaveTest, ARoomInPlayComesBackBoundToTheLiveScreen)
{
    std::string saved;
    {
        // The inner scope ends the played room before the live one is built, leaving the file and
        // the dump as all that remains of it.
        const auto played = PlayedRoom();
        ASSERT_TRUE(played->SaveLocationState());
        saved = Dump(*played);
    }
    // Ids are looked up in a table outside any room. It must be empty here, or an object of the
    // played room could be found by its id while the live room is loading.
    for (int id = 0; id < Brio::kObjectTableSize; ++id)
        ASSERT_EQ(Brio::GetBaseObject(id), nullptr) << "the played room is gone";

    auto live = FreshRoom();
    // The address is taken before the load to show later that the HUD object itself stays. Its
    // saved mode is restored into it, as the dump shows.
    const Brio::TMenuIntereface* liveHud = live->GetHud().get();
    ASSERT_TRUE(live->LoadLocationState());
    EXPECT_EQ(live->statesLoaded, 1);
    EXPECT_EQ(Dump(*live), saved);
    EXPECT_EQ(live->GetHud().get(), liveHud);
    EXPECT_TRUE(Brio::StoredPtrFixups().empty());
    EXPECT_EQ(live->GetHeldItem()->GetOwner(), live.get());
    EXPECT_EQ(live->GetActionFlags()[20], 1) << "the done rule of the action keeps its flag set";
    EXPECT_EQ(live->GetActionFlags()[4095], 0) << "the location rule is never done";

    // Every callback read from the file calls the live room.
    live->pulls.clear();
    live->onLamp();
    EXPECT_EQ(live->lampLit, 4);
    {
        // The lever's handler and the slot's callback are called directly, as a click and a
        // correct item would. Both add to the pulls of the room they are bound to, so the list
        // below shows the target and the order.
        const auto lever = boost::dynamic_pointer_cast<Brio::ActiveObject>(live->FindObject("Lever"));
        lever->GetClickHandler()(*lever);
        const boost::shared_ptr<Brio::ItemSlot> lock = live->hall.itemSlots.at(0);
        boost::shared_ptr<Item> gem = lock->GetItem();
        lock->GetOnCorrectItemChanged()(*lock, gem, true);
    }
    EXPECT_EQ(live->pulls, (std::vector<std::string>{"Lever", "Lock got Gem"}));
    // 2.5 seconds pass the lamp command's 2, so the count goes from 4 to 5. With the half second
    // before the save the walk has lasted 3 of its 4 seconds, which puts the chest at 30 of 40.
    live->UpdateTime(2.5f);
    EXPECT_EQ(live->lampLit, 5) << "the command bound to the room";
    EXPECT_FLOAT_EQ(live->hall.scene->GetClip("_root.Chest")->GetPosition().x, 30.0f) << "the walk goes on";
    // This makes 5.5 seconds since the load, past the 5 that the lever command was given.
    live->UpdateTime(3.0f);
    EXPECT_FALSE(live->hall.scene->GetClip("_root.Lever")->IsVisible()) << "the command bound to the screen base";

    // The held item goes back into the loaded bar.
    {
        // A pointer of its own keeps the coin reachable after CancelDrag has emptied the hand. It
        // ends with this scope, before the live room is reset below.
        const boost::shared_ptr<Item> coin = live->GetHeldItem();
        // The room was saved with item use switched off and the load restored that, so it is
        // switched on before the drag is cancelled.
        live->SetItemUseAllowed(true);
        EXPECT_TRUE(live->CancelDrag());
        EXPECT_FALSE(live->GetHeldItem());
        EXPECT_EQ(coin->GetContainer(), boost::static_pointer_cast<Brio::ItemContainer>(live->GetInventory()));
    }

    // Saved again, the same state reads back once more.
    ASSERT_TRUE(live->SaveLocationState());
    const std::string again = Dump(*live);
    // The second room goes before the third is built, for the same reason as the first: its
    // objects must not share the id table with the new ones.
    live.reset();
    const auto third = FreshRoom();
    ASSERT_TRUE(third->LoadLocationState());
    EXPECT_EQ(Dump(*third), again);
}

TEST_F(TakeUseSaveTest, ALoadedRoomHoldsTheFirstHiddenObjectListOfItsSave)
{
    // The three cases are a list loaded where there was none, a list loaded over a different one,
    // and a save without a list, which must take away the one the live room has.
    const struct {
        const char* saved; // the first list of the saved room; empty: none
        const char* held;  // the first list the live room had before the load
    } cases[] = {{"Shelf", ""}, {"Shelf", "Drawer"}, {"", "Drawer"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.saved) + " over " + c.held);
        {
            const auto played = FreshRoom();
            if (*c.saved != '\0')
                played->MakeFirstList(c.saved);
            ASSERT_TRUE(played->SaveLocationState());
        }
        const auto live = FreshRoom();
        if (*c.held != '\0')
            live->MakeFirstList(c.held);
        ASSERT_TRUE(live->LoadLocationState());
        const boost::shared_ptr<Brio::HiddenObjectsList> first = live->GetFirstHiddenObjectsList();
        if (*c.saved == '\0') {
            EXPECT_FALSE(first);
            EXPECT_FALSE(live->HasHiddenObjectsList());
            continue;
        }
        ASSERT_TRUE(first);
        EXPECT_EQ(first->GetName(), c.saved);
        // Compares pointers, not names: the first list and the one found by name must be one
        // object, or items would be counted in a list the room does not treat as its first.
        EXPECT_EQ(first, live->FindHiddenObjectsList(c.saved)) << "the list the screen offers items to";
        // Asserted, not just expected, because the next line reads entry 0.
        ASSERT_EQ(first->GetEntryCount(), 1);
        EXPECT_EQ(first->GetEntry(0).type, std::string("HO_") + c.saved);
    }
}

// Lists in play keep their stopwatch through a save and a load into a freshly built room:
// the lists the load replaces end without a word, and the saved list, finished after the
// load, reports once the time it was really played. The same when a damaged file was then
// refused and the room's state put back.
TEST_F(TakeUseSaveTest, HiddenObjectListsKeepTheirTimeThroughALoad)
{
    const struct {
        const char* name;
        const char* damaged; // a name in the file changed, refused after the load; null: none
        bool firstUnlisted;  // the live room holds a first list it no longer lists (a cleared scene)
    } cases[] = {
        {"loaded", nullptr, false},
        {"a file damaged before its lists refused", "mLockChanged", false},
        {"a file damaged after its lists refused", "mLightLamp", false},
        {"loaded over a first list no longer listed", nullptr, true},
    };
    // A quarter second is exact in binary, so adding it up brings no rounding: 40 steps are
    // exactly 10 seconds.
    constexpr float kStep = 0.25f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            const auto played = FreshRoom();
            played->StartLists();
            // This puts the name mLightLamp into the file, which the third case needs in order to
            // have something to change.
            played->onLamp = boost::bind(&TestRoom::mLightLamp, played.get());
            // One find before the save leaves one entry open, so that after the load a single item
            // can finish the list.
            ASSERT_TRUE(played->GetFirstHiddenObjectsList()->CountFound("cup"));
            for (int step = 0; step < 40; ++step)
                played->UpdateTime(kStep);
            ASSERT_TRUE(played->SaveLocationState());
        }
        const auto live = FreshRoom();
        // The live room runs lists of its own with the same names. Their time must not mix with
        // the saved 10 seconds, and their end must not be reported.
        live->StartLists();
        if (c.firstUnlisted)
            live->UnregisterHiddenObjectsList(live->GetFirstHiddenObjectsList().get());
        player->GetStatsCollector()->AttachGame(live.get());
        // Cleared just before the load, so the log also catches a report made by the lists that
        // the load replaces.
        app.log.clear();
        testing::internal::CaptureStderr();
        ASSERT_TRUE(live->LoadLocationState());
        if (c.damaged != nullptr) {
            // The good file has been loaded by now, so the refused one meets a room already
            // holding the saved state. Resealing makes the envelope match the changed body, so it
            // is the body that gets refused.
            WriteWhole(path, Reseal(ReadWhole(path), [&c](std::string& a) { ReplaceText(a, c.damaged, "mUnknown"); }));
            EXPECT_FALSE(live->LoadLocationState());
            std::filesystem::remove(path + ".damaged");
        }
        testing::internal::GetCapturedStderr();
        // Saving the game saved the profile, which hands its collector to its own listeners.
        player->GetStatsCollector()->AddListener(app.stats);
        EXPECT_FLOAT_EQ(live->GetTimer("Shelf"), 10.0f);
        EXPECT_FLOAT_EQ(live->GetTimer("Drawer"), 10.0f);

        const boost::shared_ptr<Brio::HiddenObjectsList> shelf = live->GetFirstHiddenObjectsList();
        ASSERT_TRUE(shelf);
        ASSERT_TRUE(shelf->IsActive());
        EXPECT_EQ(shelf->GetRemaining(), 1);
        boost::shared_ptr<Item> key = live->MakeItem("ShelfKey", "key");
        ASSERT_TRUE(shelf->CollectItem(key));
        int steps = 0;
        // The list does not have to finish at the moment its last item is taken, so time is
        // stepped until it does. The steps are counted because they belong to the played time: 4
        // steps would make 11 seconds. The limit of 100 turns a list that never ends into a
        // failure and not a hang.
        while (!shelf->IsFinished() && steps < 100) {
            live->UpdateTime(kStep);
            ++steps;
        }
        ASSERT_TRUE(shelf->IsFinished());
        // Exactly one entry may match. A second one would mean that a replaced list had reported
        // as well.
        EXPECT_EQ(EntriesOf(app.log, "stats.OnHiddenList"), GameLog{"stats.OnHiddenListCompleted TestRoom"});
        EXPECT_FLOAT_EQ(StatsRecord(*live)->fHiddenListTime, 10.0f + kStep * static_cast<float>(steps));
        EXPECT_TRUE(live->FindHiddenObjectsList("Drawer")->IsActive());
        EXPECT_FLOAT_EQ(live->GetTimer("Drawer"), 10.0f + kStep * static_cast<float>(steps));
    }
}

TEST_F(TakeUseSaveTest, TheSharedScreenIsOneForTheScreensLife)
{
    const auto room = FreshRoom();
    // Only a weak pointer is kept; the shared one returned by the call is gone at the end of this
    // line. The lock below works only if the screen itself holds on to its shared pointer.
    const boost::weak_ptr<Brio::GamesBase> weak = room->GetSharedScreen();
    EXPECT_EQ(weak.lock().get(), room.get()) << "still valid once the caller's copy is gone";
    EXPECT_EQ(room->GetSharedScreen(), weak.lock());
    // The base part lies at the start of the room, so an untyped pointer made from either type is
    // the same address.
    EXPECT_EQ(static_cast<void*>(room.get()), static_cast<void*>(static_cast<Brio::GamesBase*>(room.get())));
}

TEST_F(TakeUseSaveTest, ARoomSavedWithoutACurrentSubViewLoadsInTheFirst)
{
    {
        const auto played = FreshRoom();
        played->SetCurrentSubGame(nullptr);
        ASSERT_EQ(played->GetCurrentSubViewIndex(), -1);
        ASSERT_TRUE(played->SaveLocationState());
    }
    const auto live = FreshRoom();
    // The live room starts in the attic, so finding it in the hall afterwards can only be the work
    // of the load.
    live->SetCurrentSubGame(&live->attic);
    ASSERT_TRUE(live->LoadLocationState());
    EXPECT_EQ(live->GetCurrentSubGame(), &live->hall);
    EXPECT_EQ(live->GetScene(), live->hall.scene.get());
}

TEST_F(TakeUseSaveTest, DamagedFilesNeverCrashAreKeptAndTheRoomStartsAfresh)
{
    std::string good;
    {
        const auto played = PlayedRoom();
        ASSERT_TRUE(played->SaveLocationState());
        good = ReadWhole(path);
    }
    // The reference room is a temporary and is destroyed at the end of this line, before any case
    // builds its own.
    const std::string fresh = Dump(*FreshRoom());

    struct Case {
        std::string name;
        std::string bytes;
    };
    std::vector<Case> cases;
    // Stops at 15, since 16/16 would be the whole good file. Multiplying before dividing keeps the
    // cut in place: 1600 bytes at 3/16 give 300, while dividing 3 by 16 first would give 0.
    for (int sixteenth = 1; sixteenth < 16; ++sixteenth)
        cases.push_back({"cut at " + std::to_string(sixteenth) + "/16", good.substr(0, good.size() * sixteenth / 16)});
    // Cut inside the body with the envelope made to match: the body's own readers meet the end.
    const std::string archive = good.substr(LocationSave::kEnvelopeSize);
    for (int sixteenth = 1; sixteenth < 16; ++sixteenth) {
        cases.push_back({"body cut at " + std::to_string(sixteenth) + "/16",
                         LocationSave::Seal(archive.substr(0, archive.size() * sixteenth / 16))});
    }
    // In these three cases the new name is as long as the old one, 12 characters, so the bytes
    // after it stay where they were and only the name is wrong.
    cases.push_back({"an unknown class", Reseal(good, [](std::string& a) { ReplaceText(a, "ActiveObject", "ActiveObjecu"); })});
    cases.push_back({"an unknown callback name",
                     Reseal(good, [](std::string& a) { ReplaceText(a, "mLockChanged", "mLockChangex"); })});
    cases.push_back({"a known class that is no scene object",
                     Reseal(good, [](std::string& a) { ReplaceText(a, "ActiveObject", "Brio::TFader"); })});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWhole(path, c.bytes);
        const auto live = FreshRoom();
        testing::internal::CaptureStderr();
        // Calls the reader itself and not LoadLocationState, to get the status and the message
        // behind a refusal.
        const LocationLoadResult result = LocationSave::ReadFile(*live, path);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(result.status, LocationLoadResult::Refused) << result.message;
        EXPECT_EQ(ReadWhole(path + ".damaged"), c.bytes) << "kept whole";
        EXPECT_TRUE(Brio::StoredPtrFixups().empty());
        EXPECT_EQ(Dump(*live), fresh);
        // Removed after each case, so the check for a kept copy cannot be met by one from the case
        // before.
        std::filesystem::remove(path + ".damaged");
    }
}

TEST_F(TakeUseSaveTest, FlippedBytesInsideTheBodyAreReadOrRefusedNeverCrash)
{
    std::string archive;
    {
        const auto played = PlayedRoom();
        archive = SaveToBytes(*played);
    }
    const std::string fresh = Dump(*FreshRoom());
    // Every byte after Boost's header, sealed again so that the body's readers see it.
    const std::size_t step = std::max<std::size_t>(1, archive.size() / 192);
    // The step is the archive's size divided by 192, which spreads the tried bytes evenly: 19200
    // bytes give a step of 100. The lower limit of 1 matters for a body under 192 bytes, where a
    // step of 0 would never end this loop.
    for (std::size_t at = 40; at < archive.size(); at += step) {
        // One mask flips the lowest bit and the other flips all eight, a near miss and a far one:
        // 0x41 becomes 0x40, then 0xBE.
        for (const unsigned char mask : {0x01, 0xFF}) {
            std::string bytes = archive;
            bytes[at] = static_cast<char>(bytes[at] ^ mask);
            const auto live = FreshRoom();
            testing::internal::CaptureStderr();
            const LocationLoadResult result = LocationSave::ReadBytes(*live, LocationSave::Seal(bytes));
            testing::internal::GetCapturedStderr();
            ASSERT_TRUE(Brio::StoredPtrFixups().empty()) << at;
            // Both outcomes are accepted, because a changed byte may still be a readable value.
            // Only a refusal makes a promise about the room, namely that it looks fresh again.
            if (result.status == LocationLoadResult::Refused) {
                ASSERT_EQ(Dump(*live), fresh) << "byte " << at << " ^ " << int(mask) << ": " << result.message;
            }
        }
    }
}

TEST_F(TakeUseSaveTest, ARoomThatCannotKeepItsStateIsBuiltAgain)
{
    std::string file;
    {
        const auto played = PlayedRoom();
        ASSERT_TRUE(played->SaveLocationState());
        file = Reseal(ReadWhole(path), [](std::string& a) { ReplaceText(a, "mLockChanged", "mLockChangex"); });
    }
    const std::string fresh = Dump(*FreshRoom());
    WriteWhole(path, file);
    const auto live = FreshRoom();
    // With saving made to fail, the room has no copy of its state to return to when the file is
    // refused. The one restart checked below shows that it is built anew instead.
    live->failSave = true;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(live->LoadLocationState());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(live->restarts, 1);
    EXPECT_EQ(Dump(*live), fresh);
    EXPECT_EQ(ReadWhole(path + ".damaged"), file);
}

// A message on screen at the save shows again after the load, where it stood in its time, and
// its saved hide command ends it; a tutorial or a message with something to run when it goes is
// not brought back, and its hide command is not taken for the shown message's.
TEST_F(TakeUseSaveTest, AMessageShownAtTheSaveShowsAgainAfterTheLoad)
{
    FixedFont font;
    // Declared after the font it points to, so it is destroyed first and the font outlives its
    // use.
    ScopedHintFont fontScope(&font);
    struct Case {
        const char* what;
        std::function<void(Brio::GamesBase&)> show;
        bool shownAgain;
    };
    // Each case runs its own way of showing a message on the room to be saved. The last one also
    // hides it and lets a second pass, so nothing is left on screen at the save.
    const Case cases[] = {
        {"plain message", [](Brio::GamesBase& s) { s.ShowMessage("ITEM_TEXT", 8, 0.2f); }, true},
        {"message until clicked", [](Brio::GamesBase& s) { s.ShowMessage("ITEM_TEXT", -1, 0.2f); }, true},
        {"message with a close callback",
         [](Brio::GamesBase& s) { s.ShowMessageWithCallback("ITEM_TEXT", 8, 0.2f, [] {}); }, false},
        {"tutorial",
         [](Brio::GamesBase& s) { s.ShowTutorialMessage("ITEM_TEXT", boost::function<void()>(), false); }, false},
        {"message already hidden",
         [](Brio::GamesBase& s) {
             s.ShowMessage("ITEM_TEXT", 8, 0.2f);
             s.HideMessage();
             s.UpdateTime(1.0f);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Kept outside the scope because the saved room is gone by the time the loaded one is
        // compared with them.
        double elapsed = 0.0;
        double endTime = 0.0;
        {
            const auto room = FreshRoom();
            c.show(*room);
            room->UpdateTime(2.5f);
            elapsed = room->GetMessageHint().GetElapsed();
            endTime = room->GetMessageHint().GetEndTime();
            ASSERT_TRUE(room->SaveLocationState());
        }
        const auto room = FreshRoom();
        TestRoom& live = *room;
        ASSERT_TRUE(live.LoadLocationState());
        EXPECT_EQ(live.IsMessageVisible(), c.shownAgain);
        if (!c.shownAgain)
            continue;
        EXPECT_EQ(live.GetMessageHint().GetTextId(), "ITEM_TEXT");
        // The time already shown may differ slightly after the load, but the time left must match,
        // since the hide has to come at the same moment as before.
        EXPECT_NEAR(live.GetMessageHint().GetElapsed(), elapsed, 0.01);
        EXPECT_DOUBLE_EQ(live.GetMessageHint().GetEndTime() - live.GetMessageHint().GetElapsed(), endTime - elapsed)
            << "the time it had left";
        // Another message replaces it and cancels its hide command, which would end the new one.
        live.ShowMessage("OTHER_TEXT", 20, 0.2f);
        // Ten seconds are more than the first message had left of its 8 and fewer than the 20 of
        // the new one, so only a leftover hide command could have ended it.
        live.UpdateTime(10.0f);
        EXPECT_TRUE(live.IsMessageVisible()) << "the replaced message's hide command still ran";
        EXPECT_EQ(live.GetMessageHint().GetTextId(), "OTHER_TEXT");
    }

    // Shown again, it ends with its saved hide command, at its time.
    {
        const auto room = FreshRoom();
        room->ShowMessage("ITEM_TEXT", 8, 0.2f);
        room->UpdateTime(2.0f);
        ASSERT_TRUE(room->SaveLocationState());
    }
    const auto room = FreshRoom();
    TestRoom& live = *room;
    ASSERT_TRUE(live.LoadLocationState());
    // Saved at 2 of 8 seconds, the message has 6 left. It must still stand at 5.9; the next steps
    // pass 6 and add another 0.3 seconds before it must be gone.
    live.UpdateTime(5.9f);
    EXPECT_TRUE(live.IsMessageVisible());
    live.UpdateTime(0.2f);
    live.UpdateTime(0.3f);
    EXPECT_FALSE(live.IsMessageVisible());
}
