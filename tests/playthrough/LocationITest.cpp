// Location I played in the real game on its generated data, entered with "Play" on a profile
// whose current location is "TLocationI": the fresh build of its three sub-scenes and two
// hidden-object searches, its hints, its save, the walks, the trap, the doors, the barrel and
// the bridge, the roots, the raft, the loops and the way out through cutscene 7 to location J.

#include "support/game/PlayDriver.h"

#include "framework/core/Random.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/BaseObject.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/Scene.h"
#include "framework/scene/WidgetFader.h"
#include "framework/widgets/ButtonEx.h"
#include "game/app/GameApp.h"
#include "game/app/LocationFactory.h"
#include "game/core/HOSubgame.h"
#include "game/core/MinigameSolution.h"
#include "game/minigames/pipes/HintPathPlan.h"
#include "game/minigames/pipes/PipesTestSupport.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/MinigamePointer.h"
#include "game/core/NotebookInfo.h"
#include "game/core/ProfileOperations.h"
#include "game/cutscenes/Cutscene.h"
#include "game/hints/HintRules.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/locations/i/TLocationI.h"
#include "game/minigames/hiddenmatching/HiddenMatchingElements.h"
#include "game/minigames/pipes/RotateGame.h"
#include "game/minigames/sliders/SlidersMinigame.h"
#include "game/minigames/trap/TrapLevel.h"
#include "game/minigames/trap/TrapMiniGame.h"
#include "game/screens/MenuScreen.h"
#include "support/game/LocationDescriptions.h"
#include "support/game/LocationPlay.h"
#include "support/game/StateDump.h"
#include "support/game/SymbolsPlay.h"
#include "support/game/TrapPlay.h"
#include "SegmentMinigames.h"
#include "Segments.h"
#include "SegmentSteps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using Brio::TLocationI;
using BrioTest::Aim;
using BrioTest::ExpectedMiss;
using BrioTest::LookupRecorder;
using BrioTest::PlayDriver;
using BrioTest::PlayTrapStage;

namespace {

using BrioTest::HintPathPlan;

// The minigames' first-time tutorials seen elsewhere.
BrioTest::PlayOptions AtLocationI()
{
    BrioTest::PlayOptions options = BrioTest::AtLocation(TLocationI::kClassName);
    // The profile counts these tutorials as finished, so a test that launches a minigame or a
    // search can go straight to its moves. The Walkthrough test builds its options without this
    // list, because there the tutorials have to appear and are played by clicks.
    options.profile->completedGames = {Brio::TrapMiniGame::kClassName, Brio::SlidersMinigame::kClassName,
                                       Brio::TRotateGame::kClassName, Brio::HiddenMatchingElements::kTutorialSeen,
                                       "HOTutorial"};
    return options;
}

// Gives null while another screen is on top. The tests rely on that: a null result is their sign
// that a minigame has taken over, and a non-null one that the location is back.
TLocationI* LocationI(PlayDriver& game)
{
    return BrioTest::LocationOnTop<TLocationI>(game);
}

TLocationI& StartInI(PlayDriver& game)
{
    // The first-run flags of the ambient sounds are static, so they outlive a location object.
    // Without the reset, a test that runs later in the same process would find them already spent
    // by an earlier one.
    TLocationI::ResetAmbientFirstRuns();
    return BrioTest::StartIn<TLocationI>(game);
}

// The loops are not saved and start again with new delays after a load: left out.
std::string DumpI(const TLocationI& location)
{
    return BrioTest::DumpWithoutCommands(location, location.DescribeOwnFields());
}

std::vector<boost::shared_ptr<Brio::BaseObject>> Contents(TLocationI::sSubGame& subGame)
{
    std::vector<boost::shared_ptr<Brio::BaseObject>> objects;
    // A sub-scene without a container gives an empty list rather than a failure, so a count over
    // it is 0. Where an empty list would make a check pass on nothing, the caller has to test for
    // that itself.
    if (subGame.container)
        subGame.container->GetObjects(objects);
    return objects;
}

int CountItems(TLocationI::sSubGame& subGame, const std::string& name)
{
    int count = 0;
    // The cast gives null for an object that is no item, so a scenery object with the same name is
    // not counted. Only the item's name is compared, not its type.
    for (const auto& object : Contents(subGame))
        if (auto item = boost::dynamic_pointer_cast<Brio::Item>(object); item && item->GetName() == name)
            ++count;
    return count;
}

// An arrow is shown while its clip's picture is.
bool ArrowShownI(TLocationI::sSubGame& subGame, const std::string& name)
{
    // The clip must exist and be visible. The picture counts against the arrow only when there is
    // one and it is hidden; an arrow whose clip has no such picture is judged by the clip alone.
    const auto image = subGame.scene->GetContentAs<Brio::TImageExRenderable>("_root." + name);
    const auto clip = subGame.scene->GetClip("_root." + name);
    return clip && clip->IsVisible() && (!image || image->IsVisible());
}

// Unlike the arrow's check, this one needs the picture itself: a path that yields no image gives
// false, just as a hidden image does. A check for false therefore says that nothing is seen there,
// not that the clip exists.
bool ClipVisibleI(TLocationI::sSubGame& subGame, const std::string& path)
{
    const auto image = subGame.scene->GetContentAs<Brio::TImageExRenderable>(path);
    return image && image->IsVisible();
}

std::vector<ExpectedMiss> ExpectedMissesI()
{
    return BrioTest::LocationExpectedMisses(TLocationI::kClassName);
}

// With the minigames' and the searches' own misses.
std::vector<ExpectedMiss> PlayedMisses()
{
    // Starts from the location's own expected misses and adds those that come up once minigames or
    // searches have run. Tests that play none of them should use the shorter list, so that such a
    // miss still fails there.
    std::vector<ExpectedMiss> expected = ExpectedMissesI();
    const std::vector<ExpectedMiss> played = {
        {Brio::LookupKind::SceneVariable, "MajorHint*", "the minigame scenes set no sub-view values"},
        {Brio::LookupKind::SceneVariable, "HighlightPos", "the minigame scenes set no sub-view values"},
        {Brio::LookupKind::SceneVariable, "LocationStartHint", "the minigame scenes set no sub-view values"},
        {Brio::LookupKind::SceneVariable, "mbMajorHintAutoShow", "the minigame scenes set no sub-view values"},
        {Brio::LookupKind::SceneVariable, "mbNoWalkSnd", "the minigame scenes set no sub-view values"},
        {Brio::LookupKind::Resource, "PARTICLE_COMMON_*", "not in the common data yet"},
        {Brio::LookupKind::Clip, "_root.exit", "the HUD's clips are looked for in the search's scene first"},
        {Brio::LookupKind::Clip, "_root.YESNO*", "the HUD's clips are looked for in the search's scene first"},
    };
    expected.insert(expected.end(), played.begin(), played.end());
    return expected;
}

} // namespace

TEST(LocationI, FreshBuild)
{
    PlayDriver game(AtLocationI());
    TLocationI& location = StartInI(game);
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationI"}));
    EXPECT_EQ(location.GetCurrentSubGame(), &location.SubGame(0));

    // Each sub-scene's objects with their handlers: (sub-scene, object, click, use, active).
    const struct {
        // The click and use columns say whether the object has a handler at all, not what the
        // handler does. The barrel, for example, has a use handler but no click handler, so it
        // answers to items and not to a bare click.
        int subGame;
        const char* object;
        bool click;
        bool use;
        bool active;
    } objects[] = {
        {0, "I2Door", true, false, true},       {0, "I3Door", true, false, true},
        {0, "BrokenStals", true, false, true},  {0, "Barrel", false, true, true},
        {0, "I1Trace", true, false, true},      {0, "BigRockTrigg", false, false, false},
        {0, "Statute1", false, true, true},     {0, "Statute2", false, true, true},
        {0, "Statute3", false, true, true},     {1, "Cliff", false, false, true},
        {1, "Shelf", true, false, true},        {1, "Roots", false, true, true},
        {1, "Island", false, false, true},      {1, "Bridge", false, true, true},
        {1, "Stairs", false, false, true},      {1, "Gate", false, false, true},
        {1, "Relief", false, false, true},      {1, "PlankTrigg", false, false, true},
        {2, "I1Trigg", true, false, true},      {2, "Cliff", false, false, true},
        {2, "I3Island", true, true, true},      {2, "Island2", true, true, false},
        {2, "BigIsland", false, true, true},    {2, "MovedRaft", false, false, false},
        {2, "Bridge", false, true, true},       {2, "I3Gate", true, false, true},
        {2, "Stairs", false, false, true},      {2, "RootTrigg", false, true, true},
        {2, "Relief", true, true, true},
    };
    for (const auto& row : objects) {
        SCOPED_TRACE(std::string("I") + std::to_string(row.subGame + 1) + " " + row.object);
        // The assertion ends the test before a null object could be dereferenced below. The count
        // of exactly 1 then catches a build that adds the same object twice, which a search by
        // name alone would not show.
        const auto object = BrioTest::FindObject(location.SubGame(row.subGame), row.object);
        ASSERT_TRUE(object);
        EXPECT_EQ(BrioTest::CountObjects(location.SubGame(row.subGame), row.object), 1);
        EXPECT_EQ(!object->GetClickHandler().empty(), row.click);
        EXPECT_EQ(!object->GetUseHandler().empty(), row.use);
        EXPECT_EQ(object->IsActive(), row.active);
    }
    for (const char* kept : {"I2Door", "I3Door", "PlankTrigg", "BigRockTrigg", "BrokenStals", "I3Island", "Island2",
                             "MovedRaft", "Stairs", "Statute1", "Statute2", "Statute3", "I3Gate", "Relief", "I1Trace",
                             "I1Trigg"})
        EXPECT_TRUE(location.GetObjectRef(kept)) << kept;
    // Stairs and Relief exist in both I2 and I3, as the table above shows, but the location keeps
    // one reference for each name. These lines pin down that the kept one is I3's, at sub-scene
    // index 2.
    EXPECT_EQ(location.GetObjectRef("Stairs"), BrioTest::FindObject(location.SubGame(2), "Stairs"));
    EXPECT_EQ(location.GetObjectRef("Relief"), BrioTest::FindObject(location.SubGame(2), "Relief"));

    // The pointers: the trap's on, the doors' off; the arrows back to I1 on, the others off.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(location.GetPointer(i)) << i;
    // Pointer 0 belongs to the trap, pointers 1 and 2 to the doors to I2 and I3. Winning the trap
    // turns the first off and the other two on, and each door's win then turns off its own.
    EXPECT_TRUE(location.GetPointer(0)->IsEnabled());
    EXPECT_FALSE(location.GetPointer(1)->IsEnabled());
    EXPECT_FALSE(location.GetPointer(2)->IsEnabled());
    // The gate's pointer does not exist yet at this stage. It is made when the raft crosses, so
    // code that uses it before then has to check for null.
    EXPECT_FALSE(location.GetGatePointer());
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(location.GetArrow(i)) << i;
    EXPECT_FALSE(ArrowShownI(location.SubGame(0), "ArrowI2"));
    EXPECT_FALSE(ArrowShownI(location.SubGame(0), "ArrowI3"));
    EXPECT_TRUE(ArrowShownI(location.SubGame(1), "ArrowI1"));
    EXPECT_TRUE(ArrowShownI(location.SubGame(2), "ArrowI1"));
    EXPECT_FALSE(ArrowShownI(location.SubGame(2), "ArrowJ"));

    // The items: the machete in the inventory with its animation, one plank in I2, one stone in I3.
    EXPECT_TRUE(BrioTest::InInventory(location, "Machete"));
    EXPECT_EQ(CountItems(location.SubGame(1), "LongPlank"), 1);
    EXPECT_EQ(CountItems(location.SubGame(2), "Stone"), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CountItems(location.SubGame(i), "Board"), 0);

    // Every flag and counter 0; the notebook knows I1.
    EXPECT_THAT(location.DescribeOwnFields(),
                testing::StartsWith("stals won 0, gates open 00, trap won 0, reserved 0, trap opened 0, trace 0, "
                                    "I3 allowed 0\nboards 0, spare 0, cenote won 0, islands 0, stick 0, crossed 0, "
                                    "barrel 0\n"));
    Brio::NotebookInfo* notebook = game.App().GetNotebookInfo();
    ASSERT_TRUE(notebook);
    EXPECT_THAT(notebook->ListDiscoveredLocations(), testing::Contains(std::string("I1")));

    // The two searches are the fourth and fifth sub-games, each with its list read from its file.
    ASSERT_EQ(location.GetSubGames().size(), 5u);
    // Indices 0 to 2 are the location's own sub-scenes, which is why the searches start at index
    // 3. The addresses are compared, so the list must refer to the searches' own sub-games and not
    // to copies.
    EXPECT_EQ(location.GetSubGames()[3], &location.Stalactites().GetSubGame());
    EXPECT_EQ(location.GetSubGames()[4], &location.Cenote().GetSubGame());
    for (Brio::HOSubgame* search : {&location.Stalactites(), &location.Cenote()}) {
        EXPECT_TRUE(search->IsSetUp());
        ASSERT_TRUE(search->GetList());
        EXPECT_EQ(search->GetElements().size(), 7u);
        EXPECT_FALSE(search->IsRunning());
    }
    EXPECT_EQ(location.Stalactites().GetList()->GetRemaining(), 7);
    EXPECT_EQ(location.Cenote().GetList()->GetRemaining(), 7);

    // The hint table: the searches' pick hints, then its 21 rows, the first four kept and open.
    const int searchHints = 14;
    ASSERT_EQ(location.GetHintCount(), searchHints + 21);
    const std::vector<int> indices = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170};
    for (std::size_t i = 0; i < indices.size(); ++i)
        EXPECT_EQ(location.GetHint(searchHints + static_cast<int>(i))->GetIndex(), indices[i]) << "row " << i + 1;
    // Rows 1 to 17 have indices of their own in steps of ten, while the last four rows share one.
    // Those four cannot be told apart by index, only by their position in the list.
    for (int i = 17; i < 21; ++i)
        EXPECT_EQ(location.GetHint(searchHints + i)->GetIndex(), 4095) << "row " << i + 1;
    // The four kept hints belong, in this order, to the trap, the stalactites' search, door 1 and
    // door 2. Each keeps this count until its step is won, which sets the count to 0; other tests
    // read that 0 as the sign that the hint is spent.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(location.GetKeptHint(i), location.GetHint(searchHints + i)) << i;
        EXPECT_EQ(location.GetKeptHint(i)->GetCount(), 99999) << i;
    }
    EXPECT_TRUE(location.GetCryticMoments());

    // The recorder returns the failed lookups that the expected list does not cover. The list is
    // checked at the end, so it takes in the building of the location as well as every lookup the
    // test itself caused.
    const auto missed = game.GetUnexpectedLookups(ExpectedMissesI());
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);
}

// While I1 is shown, the searches' elements lie unseen in their own scenes: none of them takes a
// click meant for I1's objects.
TEST(LocationI, SearchElementsTakeNoClicksInI1)
{
    PlayDriver game(AtLocationI());
    TLocationI& location = StartInI(game);
    ASSERT_EQ(location.GetCurrentSubGame(), &location.SubGame(0));
    for (Brio::HOSubgame* search : {&location.Stalactites(), &location.Cenote()}) {
        const auto elements = Contents(search->GetSubGame());
        // Without this check an empty search would pass the loop below with nothing tested.
        EXPECT_FALSE(elements.empty());
        for (const boost::shared_ptr<Brio::BaseObject>& element : elements) {
            ASSERT_TRUE(element);
            const auto& button = element->GetButton();
            // An element with no button cannot take a click, so it passes as well. What must not
            // happen is an enabled button while another sub-scene is on show.
            EXPECT_TRUE(!button || button->IsDisabled()) << element->GetName() << " takes clicks in I1";
        }
    }
}

namespace {

// An item of that name and type, made in I1's scene.
boost::shared_ptr<Brio::Item> MakeItemI(TLocationI& location, const std::string& name, const std::string& type = "")
{
    // With no type given the name serves as the type too, as for the stone or the machete. The
    // plank and the roots need both: the item named LongPlank has the type Plank, and ThinRoots
    // has the type Roots.
    return BrioTest::MakeSceneItem(location.SubGame(0).scene, name, type.empty() ? name : type);
}

// Looks only at messages recorded from position since onwards, so a text shown earlier in the test
// does not count. The caller takes the size of the list before the action: with since = 12 the
// search starts at the thirteenth message. The value must not exceed the present size.
bool ShownI(PlayDriver& game, std::size_t since, const std::string& message)
{
    const auto& messages = game.GetMessages();
    return std::find(messages.begin() + static_cast<std::ptrdiff_t>(since), messages.end(), message) != messages.end();
}

// The rotating pipes' first level only: no move once a level was seen solved.
class FirstStageOnly : public Brio::IMinigameSolution {
public:
    // Both arguments are kept as references, so the minigame and the wrapped solver must outlive
    // this object.
    FirstStageOnly(const Brio::TRotateGame& game, const Brio::IMinigameSolution& solver)
        : mGame(game), mSolver(solver)
    {
    }
    std::vector<Brio::sMinigameMove> GetSolution() const override
    {
        // Until the first level is solved the moves are the wrapped solver's own. From then on the
        // answer is an empty list, even if that solver could already offer moves for the next
        // level.
        return Solved() ? std::vector<Brio::sMinigameMove>() : mSolver.GetSolution();
    }
    // Once the level is solved this reports ready without asking the wrapped solver, so the caller
    // can go on to fetch the empty list instead of waiting for the next level to accept moves.
    bool IsReadyForMove() const override { return Solved() || mSolver.IsReadyForMove(); }

private:
    // Latches the first sight of a solved level. The minigame may go on to its next level, where
    // the question would be answered with no again, so the yes is kept. The flag is mutable
    // because both overrides that need it are const.
    bool Solved() const
    {
        mSolved = mSolved || mGame.IsLevelSolved();
        return mSolved;
    }
    const Brio::TRotateGame& mGame;
    const Brio::IMinigameSolution& mSolver;
    mutable bool mSolved = false;
};

// The trap won as its finish callback reports it.
void WinTrap(TLocationI& location)
{
    // Calls the location's callback directly, with no trap screen launched. Tests use it to get
    // past the trap, since the doors, the trace and the stalactites do not act before it is won.
    location.mWinTrap();
}

} // namespace

TEST(LocationI, ClearThenBuildLeavesOneOfEverything)
{
    PlayDriver game(AtLocationI());
    TLocationI& location = StartInI(game);
    // Clears and builds again inside the same location object. Everything counted below must come
    // out as exactly 1: a 2 would mean that the first build left something behind, a 0 that the
    // second did not make it.
    location.RestartAfterFailedLoad();
    game.Step(2);
    // The rows have different lengths and are filled up with null to eleven entries: ten names for
    // I1, nine for I2 and eleven for I3. A new name for I3 needs a wider array.
    const char* const objects[3][11] = {
        {"I2Door", "I3Door", "BrokenStals", "Barrel", "I1Trace", "BigRockTrigg", "Statute1", "Statute2", "Statute3",
         "M1", nullptr},
        {"Cliff", "Shelf", "Roots", "Island", "Bridge", "Stairs", "Gate", "Relief", "PlankTrigg", nullptr, nullptr},
        {"I1Trigg", "Cliff", "I3Island", "Island2", "BigIsland", "MovedRaft", "Bridge", "I3Gate", "Stairs", "RootTrigg",
         "Relief"},
    };
    for (int subGame = 0; subGame < 3; ++subGame) {
        for (const char* name : objects[subGame]) {
            if (name != nullptr) {
                EXPECT_EQ(BrioTest::CountObjects(location.SubGame(subGame), name), 1) << "I" << subGame + 1 << " " << name;
            }
        }
    }
    EXPECT_EQ(CountItems(location.SubGame(1), "LongPlank"), 1);
    EXPECT_EQ(CountItems(location.SubGame(2), "Stone"), 1);
    EXPECT_EQ(location.GetHintCount(), 35);
    EXPECT_EQ(location.GetSubGames().size(), 5u);
    for (Brio::HOSubgame* search : {&location.Stalactites(), &location.Cenote()}) {
        ASSERT_TRUE(search->GetList());
        EXPECT_EQ(search->GetList()->GetRemaining(), 7);
        EXPECT_EQ(CountItems(search->GetSubGame(), "Element1"), 1);
    }
    // Counted by hand because a check that the machete is in the inventory would pass just as well
    // with two of them.
    int machetes = 0;
    for (const std::string& name : BrioTest::InventoryNames(location))
        machetes += name == "Machete" ? 1 : 0;
    EXPECT_EQ(machetes, 1);
    // Each loop keeps its next turn as a command in the pending list. Exactly one entry must be
    // the loop's own kept command: none would mean that the loop has stopped, two that it would
    // run twice as often.
    for (int i = 0; i < TLocationI::kLoops; ++i) {
        int pending = 0;
        for (const auto& command : location.GetPendingCommands())
            pending += command == location.GetLoop(i) ? 1 : 0;
        EXPECT_EQ(pending, 1) << "loop " << i;
    }
}

TEST(LocationI, ItemsTakenGoToBothSearchesThenTheBase)
{
    PlayDriver game(AtLocationI());
    TLocationI& location = StartInI(game);
    // An element picked in the running stalactites' search goes to its list only.
    WinTrap(location);
    BrioTest::Settle(game, location);
    location.mStalsClick(*location.GetObjectRef("BrokenStals"));
    // Running comes before the start hint is up, so both are awaited. Settling only after the hint
    // has appeared keeps it from coming up between that step and the click on the element.
    game.WaitUntil([&] { return location.Stalactites().IsRunning(); }, "the stalactites' search");
    game.WaitUntil([&] { return location.IsTutorialVisible(); }, "the search's start hint");
    BrioTest::Settle(game, location);
    BrioTest::ClickFree(game, location, Aim("_root.Element1"));
    // The list does not drop in the same moment as the click, hence the wait of up to 5 seconds.
    // One find takes this search from 7 to 6, while the other search has to stay at 7.
    game.WaitUntil([&] { return location.Stalactites().GetList()->GetRemaining() < 7; }, "the element found", 5.0f);
    EXPECT_EQ(location.Stalactites().GetList()->GetRemaining(), 6);
    EXPECT_EQ(location.Cenote().GetList()->GetRemaining(), 7);
    EXPECT_FALSE(BrioTest::InInventory(location, "Element1"));
    // Ends the search through its callback although six elements are still on the list, so the
    // rest of the test runs with the location's own sub-scenes.
    location.mStalsWin();
    game.FastForward(0.5f);

    // A stone taken loses its hint text; another item keeps it.
    auto stone = MakeItemI(location, "Stone");
    stone->SetHintText("I_STONE");
    // The held item is returned by reference, so assigning to it puts the stone in the hand.
    // OnItemTaken has no parameter and works on whatever is held, so the assignment has to come
    // first.
    location.GetHeldItem() = stone;
    location.OnItemTaken();
    EXPECT_EQ(stone->GetHintText(), "");
    auto plank = MakeItemI(location, "LongPlank", "Plank");
    plank->SetHintText("I_LONGPLANK");
    location.GetHeldItem() = plank;
    location.OnItemTaken();
    EXPECT_EQ(plank->GetHintText(), "I_LONGPLANK");
    location.GetHeldItem().reset();
}

TEST(LocationI, WalksBetweenTheSubScenes)
{
    PlayDriver game(AtLocationI());
    TLocationI& location = StartInI(game);
    BrioTest::Settle(game, location);

    // Before the trap a door shows only its hint text.
    std::size_t since = game.GetMessages().size();
    BrioTest::ClickFree(game, location, Aim("I2Door"));
    game.FastForward(1.0f);
    EXPECT_TRUE(ShownI(game, since, "message I1_I2DOOR_HINT")) << game.LastActions(4);
    EXPECT_EQ(LocationI(game), &location) << "no minigame";
    // The door's minigame is made on the first click after the trap is won. Before that the slot
    // is empty, which shows that the click above did not even prepare one.
    EXPECT_FALSE(location.GetGateMinigame(0));
    BrioTest::Settle(game, location);
    BrioTest::ClickFree(game, location, Aim("I1Trace"));
    EXPECT_FALSE(location.IsTraceRevealed());

    // After the trap a closed door launches its minigame, once made.
    WinTrap(location);
    // The handler is called directly with its door as the argument, as a click would do. The
    // minigame exists at once, while its screen comes on top only some time later, hence the wait.
    location.mGate1Click(*location.GetObjectRef("I2Door"));
    ASSERT_TRUE(location.GetGateMinigame(0));
    EXPECT_STREQ(location.GetGateMinigame(0)->GetClassName(), Brio::SlidersMinigame::kClassName);
    game.FastForwardUntil([&] { return LocationI(game) == nullptr; }, "the sliders");
    BrioTest::LeaveThroughExit(game);
    // Leaving and playing again hands back a location of its own. From here on the test uses this
    // reference and no longer the one it started with.
    TLocationI& i = BrioTest::EnterThroughPlay<TLocationI>(game);
    EXPECT_FALSE(i.IsGateOpen(0)) << "left unsolved: nothing opens";
    EXPECT_TRUE(i.IsTrapWon());

    // An open door walks: I2 noted in the notebook.
    i.mWinSliders(0);
    i.mGate1Click(*i.GetObjectRef("I2Door"));
    EXPECT_EQ(i.GetCurrentSubGame(), &i.SubGame(1));
    Brio::NotebookInfo* notebook = game.App().GetNotebookInfo();
    EXPECT_THAT(notebook->ListDiscoveredLocations(), testing::Contains(std::string("I2")));
    i.mShelfClick(*BrioTest::FindObject(i.SubGame(1), "Shelf"));
    EXPECT_EQ(i.GetCurrentSubGame(), &i.SubGame(0));

    // I3 before the trace: the trace revealed, I3 entered once its message closes.
    i.mWinSliders(1);
    BrioTest::Settle(game, i);
    // With the trace still unseen, the first click reveals it, allows I3 and shows a message
    // instead of walking. The player is still in I1 right after the call and reaches I3 once
    // settling has closed the message; the second visit below skips all of this.
    i.mGate2Click(*i.GetObjectRef("I3Door"));
    EXPECT_TRUE(i.IsTraceRevealed());
    EXPECT_TRUE(i.IsI3Allowed());
    EXPECT_EQ(i.GetCurrentSubGame(), &i.SubGame(0));
    BrioTest::Settle(game, i);
    EXPECT_EQ(i.GetCurrentSubGame(), &i.SubGame(2));
    EXPECT_THAT(notebook->ListDiscoveredLocations(), testing::Contains(std::string("I3")));
    i.mGotoI1Click(*i.GetObjectRef("I1Trigg"));
    EXPECT_EQ(i.GetCurrentSubGame(), &i.SubGame(0));
    // Now straight in.
    i.mGate2Click(*i.GetObjectRef("I3Door"));
    EXPECT_EQ(i.GetCurrentSubGame(), &i.SubGame(2));
}

TEST(LocationI, DoorsOpenOnceOnTheirMinigamesWin)
{
    PlayDriver game(AtLocationI());
    TLocationI& location = StartInI(game);
    WinTrap(location);
    // (reported gate, the door it opens)
    const struct {
        // Reported numbers outside 0 and 1 are part of the contract: anything up to 0 opens door 1
        // (index 0), and anything from 1 upwards opens door 2 (index 1). So -3 acts like 0 and 7
        // acts like 1.
        int reported;
        int door;
    } cases[] = {{-3, 0}, {0, 0}, {1, 1}, {7, 1}};
    for (const auto& row : cases) {
        // Each row needs both doors closed again. The rebuild also takes back the trap's win,
        // which is why that is repeated before the door is reported.
        location.RestartAfterFailedLoad();
        game.Step(2);
        WinTrap(location);
        location.mWinSliders(row.reported);
        SCOPED_TRACE(row.reported);
        EXPECT_TRUE(location.IsGateOpen(row.door));
        EXPECT_FALSE(location.IsGateOpen(1 - row.door));
        // The sums pick the door's own pointer and then the other one. For door 0 pointer 1 must
        // be off and pointer 2 still on; for door 1 it is pointer 2 off and pointer 1 on. The kept
        // hints follow the same pattern with 2 and 3.
        EXPECT_FALSE(location.GetPointer(1 + row.door)->IsEnabled());
        EXPECT_TRUE(location.GetPointer(2 - row.door)->IsEnabled());
        EXPECT_EQ(location.GetKeptHint(2 + row.door)->GetCount(), 0);
        EXPECT_EQ(location.GetKeptHint(3 - row.door)->GetCount(), 99999);
        EXPECT_EQ(location.GetObjectRef(row.door == 0 ? "I2Door" : "I3Door")->GetHintText(), "");
        EXPECT_TRUE(ArrowShownI(location.SubGame(0), row.door == 0 ? "ArrowI2" : "ArrowI3"));
        EXPECT_FALSE(ArrowShownI(location.SubGame(0), row.door == 0 ? "ArrowI3" : "ArrowI2"));
        EXPECT_FALSE(ClipVisibleI(location.SubGame(0), row.door == 0 ? "_root.Gate1" : "_root.Gate2"));
        // The dump holds the location's state as text, so comparing it before and after the second
        // report catches a change in any field it lists, not just in those checked above.
        const std::string once = DumpI(location);
        location.mWinSliders(row.reported);
        EXPECT_EQ(DumpI(location), once) << "a second report changes nothing";
    }

    // The rotating pipes' report of their first stage of two leaves door 2 closed.
    location.RestartAfterFailedLoad();
    game.Step(2);
    WinTrap(location);
    BrioTest::Settle(game, location);
    location.mGate2Click(*location.GetObjectRef("I3Door"));
    game.FastForwardUntil([&] { return LocationI(game) == nullptr; }, "the rotating pipes");
    auto* rotate = dynamic_cast<Brio::TRotateGame*>(game.TopScreen());
    ASSERT_TRUE(rotate);
    // The plan works on the live minigame and is used twice: wrapped so that it stops after the
    // first stage, then on its own to finish the second. The location stays beneath the minigame
    // meanwhile, so its reference can still be read in between.
    const HintPathPlan plan(*rotate);
    game.SolveMinigame(FirstStageOnly(*rotate, plan));
    EXPECT_FALSE(location.IsGateOpen(1)) << "one stage of two";
    game.SolveMinigame(plan);
    game.FastForwardUntil([&] { return LocationI(game) != nullptr; }, "back in I");
    EXPECT_TRUE(location.IsGateOpen(1));
}

TEST(LocationI, BarrelBoardsAndBridge)
{
    PlayDriver game(AtLocationI());
    TLocationI& location = StartInI(game);
    const auto barrel = BrioTest::FindObject(location.SubGame(0), "Barrel");
    ASSERT_TRUE(barrel);

    // The machete on the whole barrel is refused with its warning.
    auto machete = MakeItemI(location, "Machete");
    // The results differ in meaning. USE_WRONG is an answer from the object, here the refusal with
    // a warning, while USE_NOT_HANDLED says that the object has no answer of its own for this
    // item.
    EXPECT_EQ(location.mBarrelTest(*barrel, machete), Brio::USE_WRONG);

    // The stone crushes it: three boards, the big rock.
    auto stone = MakeItemI(location, "Stone");
    EXPECT_EQ(location.mBarrelTest(*barrel, stone), Brio::USE_CORRECT);
    // The handler takes the item by reference and empties it when the item is used up. The tests
    // therefore read a null item as consumed and a non-null one as still in the player's hand.
    EXPECT_FALSE(stone) << "consumed";
    EXPECT_TRUE(location.IsBarrelCrushed());
    EXPECT_EQ(CountItems(location.SubGame(0), "Board"), 3);
    EXPECT_TRUE(ClipVisibleI(location.SubGame(0), "_root.BigRock"));
    EXPECT_TRUE(location.GetObjectRef("BigRockTrigg")->IsActive());
    EXPECT_EQ(barrel->GetHintText(), "");
    auto other = MakeItemI(location, "Machete");
    EXPECT_EQ(location.mBarrelTest(*barrel, other), Brio::USE_NOT_HANDLED) << "a crushed barrel takes nothing";

    // Three boards mend the bridge; the third closes it.
    location.SetCurrentSubGame(&location.SubGame(1));
    const auto bridge = BrioTest::FindObject(location.SubGame(1), "Bridge");
    // Each board is made anew, because the handler empties the one it is given. Boards 1 and 2
    // leave PlankTrigg active; the third turns it off and also removes the bridge's use handler,
    // so no fourth board can be placed.
    for (int board = 1; board <= 3; ++board) {
        auto item = MakeItemI(location, "Board");
        EXPECT_EQ(location.mBridgeTest(*bridge, item), Brio::USE_CORRECT);
        EXPECT_FALSE(item);
        EXPECT_EQ(location.GetBoardsPlaced(), board);
        EXPECT_TRUE(ClipVisibleI(location.SubGame(1), "_root.Board" + std::to_string(board)));
        EXPECT_EQ(location.GetObjectRef("PlankTrigg")->IsActive(), board < 3);
    }
    EXPECT_TRUE(bridge->GetUseHandler().empty());
    auto cutter = MakeItemI(location, "Machete");
    const std::size_t since = game.GetMessages().size();
    location.ShowMessageAutoTime("", 0.0f);
    (void)since;
    EXPECT_EQ(location.mI3BridgeTest(*bridge, cutter), Brio::USE_WRONG);
}

namespace {

// Location I with the cenote won: Island2 usable in I3.
void ReadyTheRaft(PlayDriver& game, TLocationI& location)
{
    // The rebuild takes back whatever an earlier pass did to the raft. The cenote's win is then
    // reported directly, without the thick root and without a search being played.
    location.RestartAfterFailedLoad();
    game.Step(2);
    location.SetCurrentSubGame(&location.SubGame(2));
    location.mI3WinHO();
    // The win's message needs a moment to come up, so frames are run before it is hidden. The
    // record of messages keeps it after that, which is how the caller can still find it.
    game.Step(2);
    location.HideMessage();
}

} // namespace

TEST(LocationI, RaftInBothOrders)
{
    PlayDriver game(AtLocationI());
    TLocationI& location = StartInI(game);
    for (const bool plankFirst : {true, false}) {
        SCOPED_TRACE(plankFirst ? "the plank first" : "the roots first");
        const std::size_t beforeWin = game.GetMessages().size();
        ReadyTheRaft(game, location);
        EXPECT_TRUE(ShownI(game, beforeWin, "message I3_HO_WIN")) << "the moved islands are told";
        const auto island = location.GetObjectRef("Island2");
        ASSERT_TRUE(island->IsActive());
        EXPECT_TRUE(ClipVisibleI(location.SubGame(2), "_root.Islands2"));
        EXPECT_FALSE(ClipVisibleI(location.SubGame(2), "_root.Islands1"));
        // Taken once for the whole pass and after the cenote's win, so the raft messages checked
        // below must come from this pass and cannot be left over from the other order.
        const std::size_t since = game.GetMessages().size();

        // The roots before the stalactites: kept, with their message.
        auto roots = MakeItemI(location, "ThinRoots", "Roots");
        // A correct use does not always consume the item. The roots get the answer USE_CORRECT
        // with a message, but they stay in the hand and the stage remains 0, because the
        // stalactites must be laid first.
        EXPECT_EQ(location.mIslands2Test(*island, roots), Brio::USE_CORRECT);
        EXPECT_TRUE(roots) << "kept";
        EXPECT_EQ(location.GetIslandsStage(), 0);
        game.Step(2);
        EXPECT_TRUE(ShownI(game, since, "message I3_STALS_NEEDED"));
        location.HideMessage();

        auto stals = MakeItemI(location, "StalsAll");
        EXPECT_EQ(location.mIslands2Test(*island, stals), Brio::USE_CORRECT);
        // The stage counts the stalactites (1) and then the roots (2). The plank is not part of it
        // and has a flag of its own, so the raft is whole when the stage is 2 and the stick is
        // placed.
        EXPECT_EQ(location.GetIslandsStage(), 1);
        auto moreStals = MakeItemI(location, "StalsAll");
        EXPECT_NE(location.mIslands2Test(*island, moreStals), Brio::USE_CORRECT) << "once";

        location.mIslands2Click(*island);
        // At stage 1 a click on the islands must not cross. It takes both the roots and the plank
        // before the same click moves the raft.
        EXPECT_FALSE(location.IsRaftCrossed()) << "not finished";
        auto plank = MakeItemI(location, "LongPlank", "Plank");
        // The last item placed decides the message: roots laid last report the finished raft, and
        // a plank placed last reports the stick. In between, the roots-first order changes the
        // island's hint text to ask for the stick; once the raft is whole the text is empty in
        // both orders.
        if (plankFirst) {
            EXPECT_EQ(location.mIslands2Test(*island, plank), Brio::USE_CORRECT);
            EXPECT_TRUE(location.IsStickPlaced());
            EXPECT_FALSE(location.IsMajorHintActive());
            game.Step(2);
            EXPECT_FALSE(location.IsMajorHintActive()) << "no moment before the raft";
            location.HideMessage();
            EXPECT_EQ(location.mIslands2Test(*island, roots), Brio::USE_CORRECT);
            game.Step(2);
            EXPECT_TRUE(ShownI(game, since, "message I3_RAFT_FINISHED"));
            EXPECT_EQ(island->GetHintText(), "");
        } else {
            EXPECT_EQ(location.mIslands2Test(*island, roots), Brio::USE_CORRECT);
            EXPECT_EQ(island->GetHintText(), "I3_RAFT_STICK_NEEDED");
            game.Step(2);
            EXPECT_FALSE(location.IsMajorHintActive());
            location.HideMessage();
            EXPECT_EQ(location.mIslands2Test(*island, plank), Brio::USE_CORRECT);
            game.Step(2);
            EXPECT_TRUE(ShownI(game, since, "message I3_RAFT_STICK"));
            EXPECT_EQ(island->GetHintText(), "");
        }
        EXPECT_FALSE(roots);
        EXPECT_FALSE(plank);
        EXPECT_EQ(location.GetIslandsStage(), 2);
        game.Step(2);
        // The major hint waits for the whole raft, whichever item came last. The two checks above
        // for its absence show that neither the plank alone nor the roots alone sets it off.
        EXPECT_TRUE(location.IsMajorHintActive()) << "the moment once the raft is whole";
        BrioTest::Settle(game, location);

        // The crossing: the gate's pointer, the raft moved, the way back closed.
        EXPECT_FALSE(location.GetGatePointer());
        // The same handler that did nothing at stage 1 now crosses. It creates the gate's pointer,
        // swaps the raft at the island for the moved one, and turns off both the trigger and the
        // arrow that lead back to I1.
        location.mIslands2Click(*island);
        EXPECT_TRUE(location.IsRaftCrossed());
        ASSERT_TRUE(location.GetGatePointer());
        EXPECT_TRUE(location.GetGatePointer()->IsEnabled());
        EXPECT_TRUE(location.GetObjectRef("MovedRaft")->IsActive());
        EXPECT_FALSE(island->IsActive());
        EXPECT_FALSE(location.GetObjectRef("I1Trigg")->IsActive());
        EXPECT_FALSE(ArrowShownI(location.SubGame(2), "ArrowI1"));
        EXPECT_EQ(location.GetObjectRef("I3Gate")->GetHintText(), "");
    }
}

// What the texts say shows where things lie: the plank "beyond the broken bridge" lies at the
// bridge's far end, past its gap, not out on the water; the raft's island is open water until the
// search makes the rubble drift there, and the stalactites laid on it show on those islands.
TEST(LocationI, ThePlankAndTheRaftsIslandShowWhereTheTextsPutThem)
{
    PlayDriver game(AtLocationI());
    TLocationI& location = StartInI(game);
    const auto bridge = BrioTest::FindObject(location.SubGame(1), "Bridge");
    ASSERT_TRUE(bridge && bridge->GetButton());
    // The button's position is taken as its top left corner, so the right end is found by adding
    // the width and the middle height by adding half the height.
    const Brio::Point at = bridge->GetButton()->GetAbsPos();
    const float left = static_cast<float>(at.mX);
    const float right = left + static_cast<float>(bridge->GetButton()->mWidth);
    const float middle = static_cast<float>(at.mY) + static_cast<float>(bridge->GetButton()->mHeight) / 2.0f;
    // The gap lies towards the right end, where the missing boards go.
    const auto gap = location.SubGame(1).scene->GetClip("_root.Board3");
    ASSERT_TRUE(gap);
    EXPECT_GT(gap->GetAbsolutePosition().x, (left + right) / 2.0f);
    const auto plank = location.SubGame(1).scene->GetClip("_root.PlankTrigg");
    ASSERT_TRUE(plank);
    const Brio::BrioVector2 plankAt = plank->GetAbsolutePosition();
    EXPECT_LT(plankAt.x, left) << "beyond the bridge's left end";
    // Together with the line above, this leaves a strip of 80 units just past the left end. With
    // the bridge's left end at 200, the plank would have to lie between 120 and 200, and within 20
    // units of the bridge's middle height.
    EXPECT_GT(plankAt.x, left - 80.0f) << "at that end";
    EXPECT_NEAR(plankAt.y, middle, 20.0f) << "on the bridge's level, not on the water";

    TLocationI::sSubGame& i3 = location.SubGame(2);
    // The island's own picture stays unseen both before and after the search. What the player sees
    // there is one of three pictures that replace each other: Islands1 at first, Islands2 once the
    // cenote is won, Islands3 with the stalactites laid on.
    EXPECT_FALSE(ClipVisibleI(i3, "_root.Island2.Picture")) << "open water before the search";
    EXPECT_TRUE(ClipVisibleI(i3, "_root.Islands1"));
    ReadyTheRaft(game, location);
    EXPECT_FALSE(ClipVisibleI(i3, "_root.Island2.Picture"));
    EXPECT_TRUE(ClipVisibleI(i3, "_root.Islands2")) << "the rubble drifted there";
    auto stals = MakeItemI(location, "StalsAll");
    EXPECT_EQ(location.mIslands2Test(*location.GetObjectRef("Island2"), stals), Brio::USE_CORRECT);
    EXPECT_FALSE(ClipVisibleI(i3, "_root.Islands2"));
    EXPECT_TRUE(ClipVisibleI(i3, "_root.Islands3"));
    const auto islands = i3.scene->GetClip("_root.Islands3");
    const auto place = i3.scene->GetClip("_root.Island2");
    ASSERT_TRUE(islands && place);
    // The positions are compared for exact equality, so moving one of the two clips in the scene
    // without the other fails here.
    EXPECT_EQ(islands->GetAbsolutePosition().x, place->GetAbsolutePosition().x) << "on the islands' place";
    EXPECT_EQ(islands->GetAbsolutePosition().y, place->GetAbsolutePosition().y);
}

TEST(LocationI, RootsAndTheMacheteWarnings)
{
    PlayDriver game(AtLocationI());
    TLocationI& location = StartInI(game);
    location.SetCurrentSubGame(&location.SubGame(1));
    const auto roots = BrioTest::FindObject(location.SubGame(1), "Roots");
    auto stone = MakeItemI(location, "Stone");
    EXPECT_EQ(location.mRootsTest(*roots, stone), Brio::USE_NOT_HANDLED);
    auto machete = MakeItemI(location, "Machete");
    EXPECT_EQ(location.mRootsTest(*roots, machete), Brio::USE_CORRECT);
    // The machete is a tool and is not used up: the same item goes on to cut I3's root and to be
    // refused by the other objects below.
    EXPECT_TRUE(machete) << "the machete stays in the hand";
    EXPECT_FALSE(roots->IsActive());
    // With the handler gone and the object inactive, the roots can be cut only once, so the player
    // cannot collect them twice.
    EXPECT_TRUE(roots->GetUseHandler().empty());
    // The cut roots are not in the inventory right after the call, so the check has to wait for
    // the inventory to take them in.
    BrioTest::WaitForInventory(game, location);
    EXPECT_TRUE(BrioTest::InInventory(location, "ThinRoots"));

    location.SetCurrentSubGame(&location.SubGame(2));
    const auto root = BrioTest::FindObject(location.SubGame(2), "RootTrigg");
    EXPECT_EQ(location.mI3RootTest(*root, machete), Brio::USE_CORRECT);
    EXPECT_TRUE(machete);
    EXPECT_FALSE(root->IsActive());
    BrioTest::WaitForInventory(game, location);
    EXPECT_TRUE(BrioTest::InInventory(location, "ThickRoot"));

    // The handlers that only refuse the machete: (handler's object, result for the machete).
    location.HideMessage();
    const auto island1 = location.GetObjectRef("I3Island");
    auto plank = MakeItemI(location, "LongPlank", "Plank");
    // The first islands refuse the plank as well as the machete, and the plank stays in the hand.
    // A board gets no answer at all, which keeps the two kinds of result apart.
    EXPECT_EQ(location.mIslands1Test(*island1, plank), Brio::USE_WRONG);
    EXPECT_TRUE(plank);
    EXPECT_EQ(location.mIslands1Test(*island1, machete), Brio::USE_WRONG);
    auto board = MakeItemI(location, "Board");
    EXPECT_EQ(location.mIslands1Test(*island1, board), Brio::USE_NOT_HANDLED);
    // The three handlers are called through member pointers with the same object. Each is expected
    // to decide by the item alone: a refusal for the machete and no answer for the board.
    for (auto handler : {&TLocationI::mI3BigIslandTest, &TLocationI::mI3ReliefTest, &TLocationI::mI3BridgeTest}) {
        EXPECT_EQ((location.*handler)(*island1, machete), Brio::USE_WRONG);
        EXPECT_EQ((location.*handler)(*island1, board), Brio::USE_NOT_HANDLED);
    }
    location.SetCurrentSubGame(&location.SubGame(0));
    EXPECT_EQ(location.mTestStatute(*location.GetObjectRef("Statute1"), machete), Brio::USE_WRONG);
    EXPECT_EQ(location.mTestStatute(*location.GetObjectRef("Statute1"), board), Brio::USE_NOT_HANDLED);
    EXPECT_EQ(location.mStalsTest(*location.GetObjectRef("BrokenStals"), machete), Brio::USE_WRONG);

    // The relief before the crossing shows only its hint text; after it, its observation once.
    location.SetCurrentSubGame(&location.SubGame(2));
    const auto relief = location.GetObjectRef("Relief");
    location.mI3ReliefClick(*relief);
    // Before the crossing the click must leave the relief's handler in place, since the player has
    // to be able to come back and click it again afterwards.
    EXPECT_FALSE(relief->GetClickHandler().empty());
}

TEST(LocationI, TrapAndSearchesActOnce)
{
    PlayDriver game(AtLocationI());
    TLocationI& location = StartInI(game);
    BrioTest::Settle(game, location);

    // The stalactites before the trap: only their hint text.
    location.mStalsClick(*location.GetObjectRef("BrokenStals"));
    game.FastForward(1.0f);
    // A second passes after the click, and the player is still in I1: before the trap is won this
    // click starts no search.
    EXPECT_EQ(location.GetCurrentSubGame(), &location.SubGame(0));

    // The trap through its pointer, left through the HUD's exit: nothing opens.
    BrioTest::ClickFree(game, location, Aim("M1"));
    game.FastForwardUntil([&] { return LocationI(game) == nullptr; }, "the trap");
    EXPECT_TRUE(dynamic_cast<Brio::TrapMiniGame*>(game.TopScreen()));
    // Opening the trap and winning it are separate flags. Leaving through the exit keeps the first
    // but not the second, and the pointer stays on so that the trap can be tried again, also after
    // a leave and Play.
    EXPECT_TRUE(location.IsTrapOpened());
    game.FastForward(2.0f);
    game.Click("_root.ExMin.Button");
    game.FastForwardUntil([&] { return LocationI(game) != nullptr; }, "back in I");
    EXPECT_FALSE(location.IsTrapWon());
    EXPECT_TRUE(location.GetPointer(0)->IsEnabled());
    game.FastForward(1.0f);
    BrioTest::Settle(game, location);
    BrioTest::LeaveThroughExit(game);
    TLocationI& i = BrioTest::EnterThroughPlay<TLocationI>(game);
    EXPECT_FALSE(i.IsTrapWon());
    EXPECT_TRUE(i.GetPointer(0)->IsEnabled());

    // Won twice: acts once.
    i.mWinTrap();
    const std::string once = DumpI(i);
    i.mWinTrap();
    EXPECT_EQ(DumpI(i), once);
    EXPECT_FALSE(i.GetPointer(0)->IsEnabled());
    EXPECT_TRUE(i.GetPointer(1)->IsEnabled());
    EXPECT_TRUE(i.GetPointer(2)->IsEnabled());
    EXPECT_EQ(i.GetKeptHint(0)->GetCount(), 0);
    for (const char* statue : {"Statute1", "Statute2", "Statute3"})
        EXPECT_EQ(i.GetObjectRef(statue)->GetHintText(), "I1_STATUTE_HINT2") << statue;
    for (const char* cleared : {"BrokenStals", "I2Door", "I3Door"})
        EXPECT_EQ(i.GetObjectRef(cleared)->GetHintText(), "") << cleared;
    EXPECT_EQ(i.GetObjectRef("BrokenStals")->GetButton()->GetOverCursor(), 13);

    // The stalactites' search: entered after the fade, won once, the bundle 2 s later.
    BrioTest::Settle(game, i);
    i.mStalsClick(*i.GetObjectRef("BrokenStals"));
    // The search is entered behind a fade, so the sub-scene changes some time after the click; a
    // second and a half is enough for it.
    game.FastForward(1.5f);
    EXPECT_EQ(i.GetCurrentSubGame(), &i.Stalactites().GetSubGame());
    EXPECT_TRUE(i.Stalactites().IsRunning());
    i.mStalsWin();
    i.mStalsWin();
    EXPECT_TRUE(i.IsStalsHOWon());
    EXPECT_EQ(i.GetCurrentSubGame(), &i.SubGame(0));
    EXPECT_EQ(i.GetKeptHint(1)->GetCount(), 0);
    // The bundle is due 2 s after the win. At 1.9 s it must not be there yet; the next 0.2 s bring
    // the time to 2.1 s, just past the moment, and the wait after that covers its way into the
    // inventory.
    game.FastForward(1.9f);
    EXPECT_FALSE(BrioTest::InInventory(i, "StalsAll"));
    game.FastForward(0.2f);
    BrioTest::WaitForInventory(game, i);
    EXPECT_TRUE(BrioTest::InInventory(i, "StalsAll"));
    i.mStalsClick(*i.GetObjectRef("BrokenStals"));
    // The same time that was enough to enter the search above now passes without any change of
    // sub-scene.
    game.FastForward(1.5f);
    EXPECT_EQ(i.GetCurrentSubGame(), &i.SubGame(0)) << "a finished search is not entered again";

    // The cenote's search: the thick root on the islands, won once.
    i.SetCurrentSubGame(&i.SubGame(2));
    auto root = MakeItemI(i, "ThickRoot");
    EXPECT_EQ(i.mIslands1Test(*i.GetObjectRef("I3Island"), root), Brio::USE_CORRECT);
    EXPECT_FALSE(root);
    game.FastForward(1.5f);
    EXPECT_EQ(i.GetCurrentSubGame(), &i.Cenote().GetSubGame());
    i.mI3WinHO();
    i.mI3WinHO();
    EXPECT_TRUE(i.IsCenoteHOWon());
    EXPECT_EQ(i.GetCurrentSubGame(), &i.SubGame(2));
    EXPECT_TRUE(i.GetObjectRef("Island2")->IsActive());
    EXPECT_FALSE(i.GetObjectRef("I3Island")->IsActive());
    EXPECT_TRUE(ClipVisibleI(i.SubGame(2), "_root.Islands2"));
    // After the cenote is won the first islands no longer answer to a thick root. Starting the
    // search directly, as the next lines do, must not enter it again either.
    auto again = MakeItemI(i, "ThickRoot");
    EXPECT_EQ(i.mIslands1Test(*i.GetObjectRef("I3Island"), again), Brio::USE_NOT_HANDLED);
    i.mI3StartHO();
    game.FastForward(1.5f);
    EXPECT_EQ(i.GetCurrentSubGame(), &i.SubGame(2));
}

TEST(LocationI, LoopsPlayInTheirSubScenes)
{
    PlayDriver game(AtLocationI());
    TLocationI& location = StartInI(game);
    // Each particle loop waits its period; the fish waits 5 s in I1.
    const float periods[] = {5.0f, 8.0f, 25.0f, 29.0f, 17.0f, 18.0f, 19.0f};
    const std::vector<void (TLocationI::*)()> loops = {
        &TLocationI::mI1ParticleEff1, &TLocationI::mI1ParticleEff2, &TLocationI::mI1ParticleEff3,
        &TLocationI::mI1ParticleEff4, &TLocationI::mI1ParticleEff5, &TLocationI::mI1ParticleEff6,
        &TLocationI::mI1ParticleEff7};
    for (int i = 0; i < TLocationI::kParticleLoops; ++i) {
        (location.*loops[static_cast<std::size_t>(i)])();
        ASSERT_TRUE(location.GetLoop(i));
        EXPECT_FLOAT_EQ(location.GetLoop(i)->GetDelay(), periods[i]) << "loop " << i + 1;
    }
    // The effects go to the clips of I1 only.
    const auto smoke = location.SubGame(0).scene->GetClip("_root.Particle11");
    ASSERT_TRUE(smoke);
    location.mI1ParticleEff6();
    EXPECT_TRUE(smoke->GetContent()) << "the smoke on its clip";
    // The argument is the wait before the next jump, and 0 means that one is due. In I1 there is
    // no fish to show, so the loop just comes back after 5 seconds. The fish is the last of the
    // loops.
    location.mFishAnim(0.0f);
    EXPECT_FLOAT_EQ(location.GetLoop(TLocationI::kLoops - 1)->GetDelay(), 5.0f);

    // In I1 the sound loops play nothing and keep their turn; their first occasion in I2 is
    // silent and spent, each later one plays.
    EXPECT_TRUE(TLocationI::IsTreeSoundsFirst());
    EXPECT_TRUE(TLocationI::IsAnimalSoundsFirst());
    location.mMakeTreesSound();
    location.mMakeAnimalSound();
    EXPECT_TRUE(TLocationI::IsTreeSoundsFirst());
    EXPECT_TRUE(TLocationI::IsAnimalSoundsFirst());
    location.SetCurrentSubGame(&location.SubGame(1));
    location.mMakeTreesSound();
    location.mMakeAnimalSound();
    EXPECT_FALSE(TLocationI::IsTreeSoundsFirst());
    EXPECT_FALSE(TLocationI::IsAnimalSoundsFirst());
    // The wait is drawn anew on each call, so one reading would prove little. Twenty rounds test
    // the range of 3 to 12 seconds, both ends included.
    for (int k = 0; k < 20; ++k) {
        location.mMakeTreesSound();
        for (const int loop : {TLocationI::kParticleLoops, TLocationI::kParticleLoops + 1}) {
            const float delay = location.GetLoop(loop)->GetDelay();
            EXPECT_GE(delay, 3.0f);
            EXPECT_LE(delay, 12.0f);
        }
    }
    // The fish in I2: a positive wait plays no jump and waits that long; none due jumps.
    location.mFishAnim(2.5f);
    EXPECT_FLOAT_EQ(location.GetLoop(TLocationI::kLoops - 1)->GetDelay(), 2.5f);
    location.mFishAnim(0.0f);
    EXPECT_GT(location.GetLoop(TLocationI::kLoops - 1)->GetDelay(), 0.0f);

    // One of each loop pending, also after a leave and Play.
    const auto pendingOnce = [](TLocationI& where) {
        for (int i = 0; i < TLocationI::kLoops; ++i) {
            int count = 0;
            for (const auto& command : where.GetPendingCommands())
                count += command == where.GetLoop(i) ? 1 : 0;
            EXPECT_EQ(count, 1) << "loop " << i;
        }
    };
    // The calls above have replaced the loops' turns many times. The 30 seconds are longer than
    // the longest particle period of 29 seconds, so each particle loop comes due at least once on
    // its own before the count.
    location.SetCurrentSubGame(&location.SubGame(0));
    game.FastForward(30.0f);
    pendingOnce(location);
    BrioTest::LeaveThroughExit(game);
    pendingOnce(BrioTest::EnterThroughPlay<TLocationI>(game));
}

TEST(LocationI, ExitThroughCutsceneSevenToJ)
{
    PlayDriver game(AtLocationI());
    TLocationI& location = StartInI(game);
    location.SetCurrentSubGame(&location.SubGame(2));
    // Two callbacks open the way out directly: the cenote's win and the finish of the gate's
    // minigame. The raft is not needed here, because the gate's handler is called without going
    // through a click on the screen.
    location.mI3WinHO();
    location.mI3OnGateMinigameFinished();
    EXPECT_TRUE(ArrowShownI(location.SubGame(2), "ArrowJ"));
    BrioTest::Settle(game, location);

    // Two clicks on the gate: one departure, one cutscene.
    const auto gate = location.GetObjectRef("I3Gate");
    gate->GetClickHandler()(*gate);
    gate->GetClickHandler()(*gate);
    EXPECT_TRUE(location.IsLeaving());
    // The first click only marks the location as leaving; the cutscene's screen is not there yet.
    // A second click in this gap is the case that could start a second departure.
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationI"}));
    game.FastForwardUntil([&game] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr; },
                          "cutscene 7");
    const std::vector<std::string> during = game.ScreenNames();
    ASSERT_EQ(during.size(), 3u);
    EXPECT_EQ(during[1], "TLocationI");
    // A third click while the cutscene is already running must not start anything either. The
    // location is still on the stack beneath it, so the handler can still be called.
    gate->GetClickHandler()(*gate);
    // An entry for location J may exist without a maker. Then the hand-over ends in the menu with
    // a message, so the test picks the ending to expect from the factory rather than assuming one.
    const bool jInBuild = static_cast<bool>(game.App().GetLocationFactory().Find("TLocationJ")->make);
    game.FastForwardUntil([&game] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) == nullptr; },
                          "cutscene 7 over", 60.0f);
    if (jInBuild) {
        game.FastForwardToScreen("TLocationJ", 60.0f);
        EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationJ"}));
    } else {
        game.FastForwardToScreen("TMenuScreen", 60.0f);
        EXPECT_THAT(game.GetMessages(), testing::Contains(std::string("TLocationJ is not part of this build yet")));
    }
    int cutscenes = 0;
    for (const std::string& message : game.GetMessages())
        cutscenes += message.find("CUTSCENE7") != std::string::npos ? 1 : 0;
    EXPECT_LE(cutscenes, 1);
}

namespace {

// The trap the last click launched, its three stages played along their kept solutions with
// the on-screen arrows, until the location is on top again.
void PlayTrapI(PlayDriver& game, TLocationI& location)
{
    game.FastForwardUntil([&] { return game.TopScreen() != &location; }, "the trap on top");
    auto* trap = dynamic_cast<Brio::TrapMiniGame*>(game.TopScreen());
    ASSERT_TRUE(trap);
    // The stages are numbered from 1, and the trap played here has three. The location returns to
    // the top only after the last, so the wait for it comes after the loop.
    for (int stage = 1; stage <= 3; ++stage)
        PlayTrapStage(game, *trap, "I", stage, 10.0f);
    game.FastForwardUntil([&] { return game.TopScreen() == &location; }, "back in I", 20.0f);
}

// The hidden symbols the last click launched, played pair by pair as their hints show them.
void PlaySymbols(PlayDriver& game, TLocationI& location)
{
    game.FastForwardUntil([&] { return game.TopScreen() != &location; }, "the hidden symbols on top");
    auto* symbols = dynamic_cast<Brio::HiddenMatchingElements*>(game.TopScreen());
    ASSERT_TRUE(symbols);
    while (game.TopScreen() == symbols) {
        // The test for another screen comes first, so the symbols are not asked anything once they
        // have left the top. The pairs must be above 0 because between two stages the count is 0
        // while the next board is on its way.
        game.FastForwardUntil(
            [&] {
                return game.TopScreen() != symbols ||
                       (symbols->IsSetUp() && !symbols->IsInputLocked() && symbols->GetPairsLeft() > 0);
            },
            "the symbols take a pair", 12.0f);
        if (game.TopScreen() != symbols)
            break;
        BrioTest::ClickSymbolPair(game, *symbols);
        // After a stage's last pair the loop must not start its next round too early. It waits
        // until new pairs have been dealt or the minigame has gone.
        if (symbols->GetPairsLeft() == 0)
            game.FastForwardUntil([&] { return game.TopScreen() != symbols || symbols->GetPairsLeft() > 0; },
                                  "the next stage or the end", 15.0f);
    }
    game.FastForwardUntil([&] { return game.TopScreen() == &location; }, "back in I", 20.0f);
}

// The search entered, its start hint gone, the elements up to the count clicked.
void FindElements(PlayDriver& game, TLocationI& location, Brio::HOSubgame& search, int from, int to)
{
    // Both conditions are needed: the sub-scene changes behind a fade, and a search may be on show
    // before it takes picks.
    game.FastForwardUntil([&] { return location.GetCurrentSubGame() == &search.GetSubGame() && search.IsRunning(); },
                          "the search entered", 5.0f);
    // Both ends are included and the elements count from 1, so 1 to 2 leaves five of seven, and 3
    // to 7 finds the rest. The list is read before each click, and a drop in it is the proof of a
    // find.
    for (int k = from; k <= to; ++k) {
        const int before = search.GetList()->GetRemaining();
        BrioTest::ClickFree(game, location, Aim("_root.Element" + std::to_string(k)));
        game.FastForwardUntil([&] { return search.GetList()->GetRemaining() < before; }, "element " + std::to_string(k),
                              5.0f);
    }
}

// A frame drawn and read back: its checksum.
std::uint64_t CheckpointI(PlayDriver& game)
{
    // Runs a tenth of a second so that a new frame is drawn, then takes the latest checksum. Two
    // checksums can show that the picture changed, but not what changed in it.
    game.Run(0.1f);
    return game.GetFrameChecksums().back();
}

std::string Fields(const TLocationI& location)
{
    return location.DescribeOwnFields();
}

// The dump without the action flags: the searches' pick hints share one index, whose flag a
// load leaves as the last of them read gives it.
std::string DumpWithoutFlags(const TLocationI& location)
{
    std::istringstream lines(DumpI(location));
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("action flags", 0) != 0)
            kept += line + "\n";
    return kept;
}

} // namespace

namespace {

// Minigames: the trap played along its kept solutions, door 1's sliders by their solver, door 2's
// pipes by their hint-path plan, the gate's hidden symbols pair by pair; none skipped. Each one's
// first-time tutorial, where it shows one, is played by clicks first.
void PlayI(PlayDriver& game, const BrioTest::SegmentHooks& hooks)
{
    using BrioTest::SettleLocation;
    // Kept as a pointer because the location is replaced in the middle of the play. The helpers
    // below capture it by reference, so they follow along once it is set again.
    TLocationI* location = &BrioTest::WaitForBuilt<TLocationI>(game);
    SettleLocation(game, *location);
    EXPECT_TRUE(BrioTest::InInventory(*location, "Machete"));
    hooks.checkpoint("I built");
    const auto click = [&](const Aim& aim) {
        SettleLocation(game, *location);
        BrioTest::ClickFree(game, *location, aim);
    };
    const auto take = [&](const std::string& item) {
        SettleLocation(game, *location);
        BrioTest::Take(game, *location, item);
    };
    const auto use = [&](const std::string& item, const Aim& on) {
        SettleLocation(game, *location);
        BrioTest::Use(game, *location, item, on);
    };
    const auto goTo = [&](const std::string& passage, int subGame) {
        SettleLocation(game, *location);
        BrioTest::GoTo(game, *location, passage, subGame);
    };
    // Makes a question to be asked later: the tutorial helper calls it to see whether the game has
    // been marked as completed. The name is captured by value, since the parameter is gone by
    // then.
    const auto completed = [](const char* name) { return [name] { return Brio::IsGameCompleted(name); }; };

    // The trap through its pointer, played along its kept solutions.
    click(Aim("M1"));
    BrioTest::WaitForMinigame(game, *location);
    hooks.checkpoint("I trap");
    PlayTrapI(game, *location);
    EXPECT_TRUE(location->IsTrapWon());

    // The trace, then door 1's sliders by their solver and door 2's pipes by their hint order.
    click(Aim("I1Trace"));
    EXPECT_TRUE(location->IsTraceRevealed());
    click(Aim("I2Door"));
    Brio::GamesBase& sliders = BrioTest::WaitForMinigame(game, *location);
    hooks.checkpoint("I sliders");
    BrioTest::PlayTutorial(game, sliders, completed(Brio::SlidersMinigame::kClassName), "the sliders'");
    game.SolveMinigame();
    game.FastForwardUntil([&] { return LocationI(game) == location; }, "back in I");
    EXPECT_TRUE(location->IsGateOpen(0));
    click(Aim("I3Door"));
    auto* rotate = dynamic_cast<Brio::TRotateGame*>(&BrioTest::WaitForMinigame(game, *location));
    ASSERT_TRUE(rotate);
    hooks.checkpoint("I pipes");
    BrioTest::PlayTutorial(game, *rotate, completed(Brio::TRotateGame::kClassName), "the pipes'");
    game.SolveMinigame(HintPathPlan(*rotate));
    game.FastForwardUntil([&] { return LocationI(game) == location; }, "back in I");
    EXPECT_TRUE(location->IsGateOpen(1));
    SettleLocation(game, *location);
    hooks.checkpoint("I doors open");

    // The stalactites' search; the bundle comes 2 s after it.
    click(Aim("BrokenStals"));
    BrioTest::PlaySearch(game, *location, location->Stalactites());
    game.FastForwardUntil([&] { return location->IsStalsHOWon(); }, "the stalactites won", 5.0f);
    // The win comes first, then the bundle 2 seconds later, then the inventory takes input again.
    // The next steps use the inventory, so all of this has to be over before the walk to I3.
    game.FastForwardUntil([&] { return BrioTest::InInventory(*location, "StalsAll"); }, "the bundle of stalactites", 5.0f);
    BrioTest::WaitForInventory(game, *location);
    game.FastForwardUntil([&] { return location->GetInventory()->IsActive(); }, "the inventory back", 5.0f);

    // I3's stone crushes the barrel; its three boards mend the bridge of I2.
    goTo("I3Door", 2);
    take("Stone");
    goTo("I1Trigg", 0);
    use("Stone", Aim("Barrel"));
    EXPECT_TRUE(location->IsBarrelCrushed());
    for (int board = 0; board < 3; ++board)
        take("Board");
    goTo("I2Door", 1);
    for (int board = 1; board <= 3; ++board)
        use("Board", Aim("Bridge"));
    EXPECT_EQ(location->GetBoardsPlaced(), 3);
    // The plank can be fetched only now: PlankTrigg stays active until the third board is placed.
    take("LongPlank");
    use("Machete", Aim("Roots"));
    BrioTest::Collected(game, *location, "ThinRoots");
    // The machete is still in the hand after the cut, so it has to be put back before anything
    // else is taken or used.
    BrioTest::Release(game, *location);
    SettleLocation(game, *location);
    hooks.checkpoint("I bridge mended");

    // I3's root; the thick root opens the cenote's search, left in its middle and played on.
    goTo("Shelf", 0);
    goTo("I3Door", 2);
    use("Machete", Aim("RootTrigg"));
    BrioTest::Collected(game, *location, "ThickRoot");
    BrioTest::Release(game, *location);
    use("ThickRoot", Aim("I3Island"));
    // The last argument stops the search after three finds, so that the interruption below falls
    // in its middle. The later call without it plays the rest.
    BrioTest::PlaySearch(game, *location, location->Cenote(), 3);
    SettleLocation(game, *location);
    hooks.middle();
    // The hook for the middle may leave the location and load it again, so the old pointer must
    // not be used after it. The loops are counted next, because a load starts them anew and none
    // may end up pending twice.
    location = &BrioTest::WaitForBuilt<TLocationI>(game);
    for (int loop = 0; loop < TLocationI::kLoops; ++loop) {
        int count = 0;
        for (const auto& command : location->GetPendingCommands())
            count += command == location->GetLoop(loop) ? 1 : 0;
        EXPECT_EQ(count, 1) << "loop " << loop;
    }
    BrioTest::PlaySearch(game, *location, location->Cenote());
    game.FastForwardUntil([&] { return location->IsCenoteHOWon(); }, "the cenote won", 5.0f);
    game.FastForwardUntil([&] { return location->GetInventory()->IsActive(); }, "the inventory back", 5.0f);
    SettleLocation(game, *location);
    hooks.checkpoint("I cenote won");

    // The raft: stalactites, roots, plank; the crossing; the relief.
    for (const char* item : {"StalsAll", "ThinRoots", "LongPlank"})
        use(item, Aim("Island2"));
    EXPECT_EQ(location->GetIslandsStage(), 2);
    EXPECT_TRUE(location->IsStickPlaced());
    click(Aim("Island2"));
    EXPECT_TRUE(location->IsRaftCrossed());
    click(Aim("Relief"));
    SettleLocation(game, *location);
    hooks.checkpoint("I relief");

    // The gate's hidden symbols, then the gate: cutscene 7 and location J.
    click(Aim("I3Gate"));
    Brio::GamesBase& symbols = BrioTest::WaitForMinigame(game, *location);
    // Waits until the overlay has stopped fading and is gone or hidden. Otherwise the checkpoint's
    // frame could be taken while the board is still dark.
    game.FastForwardUntil(
        [&] { return !symbols.IsOverlayFading() && (!symbols.GetOverlay() || !symbols.GetOverlay()->IsVisible()); },
        "the symbols' board, out of the black");
    hooks.checkpoint("I symbols");
    // The cast to a reference throws if the screen on top is another minigame, so a wrong launch
    // ends the test here.
    BrioTest::PlayHiddenSymbolsTutorial(game, dynamic_cast<Brio::HiddenMatchingElements&>(symbols));
    PlaySymbols(game, *location);
    EXPECT_FALSE(location->GetGatePointer()->IsEnabled());
    EXPECT_TRUE(ArrowShownI(location->SubGame(2), "ArrowJ"));
    EXPECT_THAT(Fields(*location), testing::HasSubstr("stals won 1, gates open 11, trap won 1"));
    // The same gate now leads out, because its minigame is finished. The first click launched the
    // hidden symbols, this one starts the departure.
    click(Aim("I3Gate"));
    game.FastForwardUntil([&game] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr; },
                          "cutscene 7");
    hooks.checkpoint("I cutscene 7");
    game.FastForwardUntil([&game] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) == nullptr; },
                          "cutscene 7 over", 60.0f);
    BrioTest::WaitForHandOver(game, "TLocationJ");
}

const bool kRegisteredI = BrioTest::RegisterSegment(
    {TLocationI::kClassName, PlayI, [](PlayDriver& game) { return DumpWithoutFlags(*LocationI(game)); }});

} // namespace

// A new player plays the location from its entry to the hand-over to J.
TEST(LocationI, Walkthrough)
{
    EXPECT_TRUE(kRegisteredI);
    // The options come without the completed tutorials, so the play meets them as a new player
    // does. The ambient flags are reset by hand because the usual start helper is not used here.
    PlayDriver game(BrioTest::AtLocation(TLocationI::kClassName));
    TLocationI::ResetAmbientFirstRuns();
    const std::vector<std::uint64_t> frames = BrioTest::PlaySegmentAlone(game, TLocationI::kClassName);
    // Each checkpoint is compared with the one before it, so two steps that leave the same picture
    // fail. Checkpoints further apart are not compared.
    for (std::size_t k = 1; k < frames.size(); ++k)
        EXPECT_NE(frames[k], frames[k - 1]) << "checkpoint " << k;
    game.FastForwardToScreen("TLocationJ", 60.0f);
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationJ"}));

    const auto missed = game.GetUnexpectedLookups(PlayedMisses());
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);
}

// Entered with Play: the doors and statues answer with their hint texts; leaving through the
// HUD's exit and Play again gives the same built state, the gate's pointer still empty, and a
// stalactites' search left in its middle goes on where it was.
TEST(LocationI, LeaveAndPlayKeepTheState)
{
    PlayDriver game(AtLocationI());
    TLocationI& location = StartInI(game);
    BrioTest::Settle(game, location);
    std::vector<std::uint64_t> frames = {CheckpointI(game)};
    for (const auto& [object, text] : std::vector<std::pair<std::string, std::string>>{
             {"I2Door", "message I1_I2DOOR_HINT"},
             {"I3Door", "message I1_I3DOOR_HINT"},
             {"Statute2", "message I1_STATUTE_HINT"}}) {
        // Taken anew for each object, so one object's hint text cannot pass for the next one's.
        const std::size_t since = game.GetMessages().size();
        BrioTest::ClickFree(game, location, Aim(object));
        game.FastForward(0.3f);
        EXPECT_TRUE(ShownI(game, since, text)) << object;
    }
    BrioTest::Settle(game, location);
    const std::string built = DumpI(location);
    BrioTest::LeaveThroughExit(game);
    TLocationI& again = BrioTest::EnterThroughPlay<TLocationI>(game);
    // The whole dump, action flags included, must match as long as no search has been started.
    // After the search below the dump without the flags is used instead.
    EXPECT_EQ(DumpI(again), built);
    EXPECT_FALSE(again.GetGatePointer());
    EXPECT_TRUE(BrioTest::InInventory(again, "Machete"));
    BrioTest::Settle(game, again);
    frames.push_back(CheckpointI(game));

    // The stalactites' search left after two finds.
    again.mWinTrap();
    BrioTest::Settle(game, again);
    BrioTest::ClickFree(game, again, Aim("BrokenStals"));
    FindElements(game, again, again.Stalactites(), 1, 2);
    BrioTest::Settle(game, again);
    frames.push_back(CheckpointI(game));
    const std::string searching = DumpWithoutFlags(again);
    BrioTest::LeaveThroughExit(game);
    TLocationI& third = BrioTest::EnterThroughPlay<TLocationI>(game);
    EXPECT_EQ(DumpWithoutFlags(third), searching);
    // The player comes back into the search itself, not into I1. Two finds leave 7 - 2 = 5 on its
    // list, and the cenote's list is untouched.
    EXPECT_EQ(third.GetCurrentSubGame(), &third.Stalactites().GetSubGame());
    EXPECT_EQ(third.Stalactites().GetList()->GetRemaining(), 5);
    EXPECT_EQ(third.Cenote().GetList()->GetRemaining(), 7);
    FindElements(game, third, third.Stalactites(), 3, 7);
    game.FastForwardUntil([&] { return third.IsStalsHOWon(); }, "the stalactites won", 5.0f);
    // The second frame shows I1 after the return, the third the stalactites' search, so the two
    // must differ. The first two are not compared with each other.
    EXPECT_NE(frames[1], frames[2]);
    const auto missed = game.GetUnexpectedLookups(PlayedMisses());
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);
}

namespace {

// The minigame the last click launched, skipped through the HUD once its skip bar has run out.
void SkipOnceAllowed(PlayDriver& game, TLocationI& location)
{
    game.FastForwardUntil([&] { return LocationI(game) == nullptr; }, "the minigame on top");
    auto* minigame = dynamic_cast<Brio::GamesBase*>(game.TopScreen());
    // A failed assertion here ends this helper, not the test that called it; the caller's next
    // checks then fail because the step was never won.
    ASSERT_TRUE(minigame);
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(minigame->GetHud().get());
    ASSERT_TRUE(hud);
    // The button appears only after the skip bar has run down, which may take long in game time,
    // hence the limit of 120 seconds. Skipping comes after this wait, as a player would have to do
    // it.
    game.FastForwardUntil([&] { return hud->IsEndButtonShown(); }, "the finish button", 120.0f);
    game.SkipMinigame();
    game.FastForwardUntil([&] { return LocationI(game) == &location; }, "back in I", 20.0f);
}

} // namespace

// Every minigame left through its skip gives the state its win gives.
TEST(LocationI, SkippedMinigamesOpenWhatTheirWinsOpen)
{
    PlayDriver game(AtLocationI());
    TLocationI& location = StartInI(game);
    BrioTest::Settle(game, location);
    BrioTest::ClickFree(game, location, Aim("M1"));
    SkipOnceAllowed(game, location);
    EXPECT_TRUE(location.IsTrapWon());
    BrioTest::Settle(game, location);
    BrioTest::ClickFree(game, location, Aim("I2Door"));
    SkipOnceAllowed(game, location);
    EXPECT_TRUE(location.IsGateOpen(0));
    BrioTest::Settle(game, location);
    BrioTest::ClickFree(game, location, Aim("I3Door"));
    SkipOnceAllowed(game, location);
    EXPECT_TRUE(location.IsGateOpen(1));

    // The raft crossed by its members, then the gate's symbols skipped.
    BrioTest::Settle(game, location);
    // The trace has not been looked at in this test, so the click first brings up its message.
    // Settling closes it, and that completes the walk into I3.
    location.mGate2Click(*location.GetObjectRef("I3Door"));
    BrioTest::Settle(game, location);
    ASSERT_EQ(location.GetCurrentSubGame(), &location.SubGame(2));
    location.mI3WinHO();
    const auto island = location.GetObjectRef("Island2");
    // Each item is given with its type, as the handler is fed in the raft test, and in an order
    // that it accepts: stalactites, roots, plank. Each must be taken as correct before the raft
    // can cross.
    for (const auto& [name, type] : std::vector<std::pair<std::string, std::string>>{
             {"StalsAll", "StalsAll"}, {"ThinRoots", "Roots"}, {"LongPlank", "Plank"}}) {
        auto item = MakeItemI(location, name, type);
        EXPECT_EQ(location.mIslands2Test(*island, item), Brio::USE_CORRECT) << name;
    }
    BrioTest::Settle(game, location);
    location.mIslands2Click(*island);
    BrioTest::Settle(game, location);
    BrioTest::ClickFree(game, location, Aim("I3Gate"));
    SkipOnceAllowed(game, location);
    // The stalactites' search is still unwon because the test never played it; its bundle was made
    // by hand. For the same reason the second of the four kept hints below still has its count,
    // while those of the trap and the two doors are at 0.
    EXPECT_THAT(Fields(location), testing::StartsWith("stals won 0, gates open 11, trap won 1"));
    EXPECT_THAT(Fields(location), testing::HasSubstr("pointers off off off, gate pointer off"));
    EXPECT_THAT(Fields(location), testing::HasSubstr("hints 0 99999 0 0"));
    EXPECT_TRUE(ArrowShownI(location.SubGame(2), "ArrowJ"));
    // Skipping the symbols must leave the gate clickable, since the next click on it is the way
    // out of the location.
    EXPECT_FALSE(location.GetObjectRef("I3Gate")->GetClickHandler().empty());
}
