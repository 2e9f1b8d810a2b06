// The hidden-object sub-game: set-up from its scene file, entering and leaving, the tutorial,
// the list fed by picks, the custom cursor, completion, and its saved state. One game is
// played to completion by clicking its items.
#include "HintTestSupport.h"
#include "TakeUseTestSupport.h"

#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/scene/ObjectOwner.h"
#include "game/core/HOSubgame.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/ProfileOperations.h"

#include <boost/make_shared.hpp>

using namespace BrioTest;
using Brio::HOSubgame;

namespace {

// Builds the text of a scene file. The library has three templates, Element1Def to Element3Def,
// whatever elements are passed in, so a test can name an element that has no template or count
// more elements than are described.
std::string HoScene(const std::string& extraVariables, const std::string& elements)
{
    return "<scene><library><clip name=\"Element1Def\"/><clip name=\"Element2Def\"/>"
           "<clip name=\"Element3Def\"/></library>"
           "<root><clip name=\"Menu\"/><clip name=\"Items\"/><clip name=\"List\"/></root><variables>" +
           elements + extraVariables + "</variables></scene>";
}

// Three elements but two texts: both shells use HO_SHELL, so the list gets one line for two shells
// and one for the key.
const char* const kThreeElements =
    "<var name=\"ElementsCount\" value=\"3\"/>"
    "<var name=\"Element1Type\" value=\"shell\"/><var name=\"Element1Name\" value=\"HO_SHELL\"/>"
    "<var name=\"Element2Type\" value=\"shell\"/><var name=\"Element2Name\" value=\"HO_SHELL\"/>"
    "<var name=\"Element3Type\" value=\"key\"/><var name=\"Element3Name\" value=\"HO_KEY\"/>";

// Runs a sub-game against a test location whose log collects sounds, inventory changes and the
// finish callback in one order. Tests call ReadScene first, then Enter and Leave to move between
// the hidden-object view and room.
class HOSubgameTest : public CoreTest {
protected:
    // The scope is given the address of font, which is declared before it, so the font outlives
    // the scope that uses it.
    HOSubgameTest() : fontScope(&font)
    {
        location = TestTakeUse::Make();
        // A second, plain sub-view of the location, used as the place the player comes from and
        // goes back to. The pointer refers to an object kept by the location.
        room = &location->AddSubGame(Brio::Scene::Create());
        game.SetFinishCallback([this] { location->log.push_back("location finish"); });
        player->GetStatsCollector()->AttachGame(location.get());
    }

    // Writes the scene file and has the game set itself up from it. Room is made the current view
    // at the end, so every test that uses this starts outside the hidden-object view.
    void ReadScene(const std::string& extraVariables = "", const std::string& elements = kThreeElements)
    {
        const std::string path = folder.Write("SceneA_HO.xml", HoScene(extraVariables, elements));
        game.ReadElementList(path, location);
        ASSERT_TRUE(game.IsSetUp());
        location->SetCurrentSubGame(room);
    }

    // Does both halves of a view change by hand: the location switches first and the game is told
    // second, so its handler already finds the new view current.
    void Enter()
    {
        location->SetCurrentSubGame(&game.GetSubGame());
        game.OnSubGameChanged(&game.GetSubGame());
    }

    // The game is passed the view being entered, not the one being left; it can tell that it is
    // left because room is not its own sub-view.
    void Leave()
    {
        location->SetCurrentSubGame(room);
        game.OnSubGameChanged(room);
    }

    // The entries of the log that start with the prefix.
    GameLog Entries(const std::string& prefix) const
    {
        GameLog found;
        for (const std::string& entry : location->log) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // test for the prefix.
            if (entry.rfind(prefix, 0) == 0)
                found.push_back(entry);
        }
        return found;
    }

    // What the player sees now: the tutorial text and the message.
    GameLog Shown() const
    {
        // Empty texts are left out, so an empty result means that neither a tutorial nor a message
        // is on screen.
        GameLog shown;
        if (!location->TutorialText().empty())
            shown.push_back("tutorial " + location->TutorialText());
        if (!location->MessageText().empty())
            shown.push_back("message " + location->MessageText());
        return shown;
    }

    FixedFont font;
    ScopedHintFont fontScope;
    boost::shared_ptr<TestTakeUse> location;
    TestTakeUse::sSubGame* room = nullptr;
    HOSubgame game; // after the location: released first, as a location's member
};

TEST_F(HOSubgameTest, AGameIsPlayedToCompletionByClickingItsItems)
{
    ReadScene();
    const auto list = game.GetList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetName(), "HOSubGame");
    ASSERT_EQ(list->GetEntryCount(), 2);
    // Two shells share the text, hence 0 of 2 on one line. No strings are set in the fake
    // application, which then returns the id itself as the text.
    EXPECT_EQ(list->MakeShownText(list->GetEntry(0), 0), L"HO_SHELL 0/2");
    // Hints go by item and not by line: three items give three hints although the list has two
    // lines.
    EXPECT_EQ(location->GetHintCount(), 3);
    ASSERT_TRUE(game.GetTutorialItem());
    EXPECT_EQ(game.GetTutorialItem()->GetName(), "Element1");
    EXPECT_FALSE(game.IsRunning());

    Enter();
    EXPECT_TRUE(game.IsRunning());
    EXPECT_TRUE(list->IsActive());
    EXPECT_TRUE(list->IsShown()) << "the HUD's list panel is in place";
    EXPECT_FALSE(location->IsInventoryActive());
    EXPECT_EQ(Shown(), GameLog{"tutorial HO_TUT_LAUNCH"});

    // The player reads the tutorial through; the third step zooms onto the first item.
    GameLog steps;
    // CloseTutorial returns true as long as a further step follows, so the loop gathers the three
    // messages after the launch text and ends when the tutorial is used up. That also records the
    // tutorial as completed and lets go of its item.
    while (location->CloseTutorial())
        steps.push_back(location->MessageText());
    EXPECT_EQ(steps, (GameLog{"HO_TUT_LIST", "HO_TUT_FIND", "HO_TUT_FOUND"}));
    EXPECT_TRUE(Brio::IsGameCompleted("HOTutorial"));
    EXPECT_FALSE(game.GetTutorialItem());

    // Clicks on the three items, with frames in between.
    for (const char* name : {"Element3", "Element1", "Element2"}) {
        // The order differs from the file on purpose of the check: any item on the list may be
        // picked at any time, the key before the shells.
        const Brio::BaseObjectHandle item = Brio::BaseObject::FindByName(name);
        ASSERT_TRUE(item.IsValid()) << name;
        // An item is clicked through its hit widget, whose id is the item's own id plus a fixed
        // offset.
        location->ButtonPress(item.GetId() + Brio::kHitWidgetIdOffset, 0, 1);
        EXPECT_FALSE(location->GetHeldItem()) << name << " went to the list";
        // Ten frames of 0.05 give each pick half a second before the next click.
        for (int frame = 0; frame < 10; ++frame)
            location->UpdateTime(0.05f);
    }
    EXPECT_EQ(location->GetActionFlags()[1000], 1);
    for (int i = 0; i < location->GetHintCount(); ++i)
        EXPECT_TRUE(location->GetHint(i)->IsDone()) << i;

    int frames = 0;
    // The finish comes some time after the last pick, so frames are run until it is logged. The
    // limit of 2000 frames, 100 seconds of game time, ends the loop if it never comes.
    while (Entries("location finish").empty() && frames < 2000) {
        location->UpdateTime(0.05f);
        ++frames;
    }
    EXPECT_TRUE(game.IsFinished());
    EXPECT_TRUE(list->IsFinished());
    EXPECT_EQ(Entries("location finish").size(), 1u);
    EXPECT_EQ(Entries("sound SND_COMMON_HO_START").size(), 1u);
    EXPECT_EQ(list->GetRemaining(), 0);
    EXPECT_EQ(EntriesOf(app.log, "stats.OnHiddenList"), GameLog{"stats.OnHiddenListCompleted TestTakeUse"});

    // Once finished, leaving changes nothing more.
    location->log.clear();
    Leave();
    EXPECT_TRUE(location->log.empty());
    // Entering switched the inventory off, and a finished game no longer switches it back on when
    // left; an unfinished one does.
    EXPECT_FALSE(location->IsInventoryActive());
}

TEST_F(HOSubgameTest, EnteringTwiceDoesNothingAndTheStartIsHandledOnce)
{
    ReadScene("<var name=\"LocationStartHint\" value=\"HO_START\"/>");
    Enter();
    // A start hint in the scene file takes the place of the launch tutorial, and no tutorial item
    // is chosen.
    EXPECT_EQ(Shown(), GameLog{"tutorial HO_START"});
    EXPECT_FALSE(game.GetTutorialItem());
    const GameLog afterFirst = location->log;
    // A repeated notice of the same view must add nothing, which comparing the whole log with its
    // copy shows.
    game.OnSubGameChanged(&game.GetSubGame());
    EXPECT_EQ(location->log, afterFirst);

    Leave();
    EXPECT_TRUE(location->IsInventoryActive());
    // Takes the first hint off the screen, so that any text seen after the second entry could only
    // come from that entry.
    location->CloseOverlays();
    location->UpdateTime(1.0f);
    ASSERT_TRUE(Shown().empty());
    location->log.clear();
    Enter();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(location->log, (GameLog{"sound SND_COMMON_HO_FINISH", "inventory off"}));
}

TEST_F(HOSubgameTest, ACompletedTutorialShowsNothing)
{
    Brio::AddCompletedGame("HOTutorial");
    ReadScene();
    Enter();
    for (int step = 0; step < 4; ++step)
        game.ShowTutorialStep(step);
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(location->CloseTutorial());
}

TEST_F(HOSubgameTest, PicksElsewhereDoNotFeedTheList)
{
    ReadScene();
    Enter();
    // The list has been started by now, so the only thing that can keep it from taking the item is
    // that another view is current.
    Leave();
    auto* item = dynamic_cast<Brio::Item*>(Brio::BaseObject::FindByName("Element1").Get());
    ASSERT_TRUE(item);
    // Puts the item into the player's hand directly, without a click, so that CollectPickedItem is
    // tested alone.
    location->GetHeldItem() = boost::static_pointer_cast<Brio::Item>(item->GetSelf().lock());
    game.CollectPickedItem();
    EXPECT_TRUE(location->GetHeldItem()) << "not in the hidden-object sub-view";
    EXPECT_TRUE(game.GetList()->GetSizingItems().empty());
}

TEST_F(HOSubgameTest, AnElementWithoutItsDefinitionAddsALineButNoItem)
{
    // The count of 4 sets how many elements there are, described or not. The lines are HO_SHELL,
    // one empty text for elements 2 and 3, and HO_COIN, which makes three.
    ReadScene("", "<var name=\"ElementsCount\" value=\"4\"/>"
              "<var name=\"Element1Type\" value=\"shell\"/><var name=\"Element1Name\" value=\"HO_SHELL\"/>"
              "<var name=\"Element4Type\" value=\"coin\"/><var name=\"Element4Name\" value=\"HO_COIN\"/>");
    EXPECT_EQ(game.GetElements().size(), 4u);
    // Elements 2 and 3 have no name variables: their empty texts share one line.
    EXPECT_EQ(game.GetList()->GetEntryCount(), 3);
    EXPECT_EQ(location->GetHintCount(), 3) << "elements 1 to 3 have definitions";
    EXPECT_FALSE(Brio::BaseObject::FindByName("Element4").IsValid());
}

TEST_F(HOSubgameTest, WithoutASceneFileNothingIsSetUp)
{
    game.ReadElementList(folder.Path("missing.xml"), location);
    EXPECT_FALSE(game.IsSetUp());
    HOSubgame orphan;
    orphan.ReadElementList("", location);
    EXPECT_FALSE(orphan.IsSetUp());
    // Entering its own sub-view does not start a game that was never set up.
    orphan.OnSubGameChanged(&orphan.GetSubGame());
    EXPECT_FALSE(orphan.IsRunning());
}

TEST_F(HOSubgameTest, ACountBeyondWhatTheFileDescribesIsRefused)
{
    // Three templates and seven variables (the count and six names and types) describe at most
    // ten elements.
    const std::string elements = std::string(kThreeElements).substr(std::string(kThreeElements).find("/>") + 2);
    // The first variable, the count, was cut off above, so each file gets its own count back: 3
    // templates plus 7 variables make 10. The value 11 is the first one too many, and 2147483647
    // is the largest signed 32-bit number.
    for (const char* count : {"11", "2147483647"}) {
        SCOPED_TRACE(count);
        HOSubgame refused;
        const std::string path = folder.Write(
            "SceneHuge_HO.xml", HoScene("", std::string("<var name=\"ElementsCount\" value=\"") + count + "\"/>" + elements));
        refused.ReadElementList(path, location);
        EXPECT_FALSE(refused.IsSetUp());
        EXPECT_TRUE(refused.GetElements().empty());
        EXPECT_FALSE(refused.GetSubGame().scene->GetRoot()) << "the scene stays empty";
        // The location is shared by the games of this test, so a refused file must not leave hints
        // behind in it.
        EXPECT_EQ(location->GetHintCount(), 0);
    }
    HOSubgame atTheLimit;
    atTheLimit.ReadElementList(folder.Write("SceneTen_HO.xml",
                                            HoScene("", "<var name=\"ElementsCount\" value=\"10\"/>" + elements)),
                               location);
    EXPECT_TRUE(atTheLimit.IsSetUp());
    // Ten elements are made although only three are described; the limit bounds the count and does
    // not ask for a description of each.
    EXPECT_EQ(atTheLimit.GetElements().size(), 10u);
}

TEST_F(HOSubgameTest, TheCustomCursorShowsWhileNoPanelIsOpen)
{
    ReadScene("<var name=\"UseCustomCursor\" value=\"1\"/><var name=\"CustomCursorImage\" value=\"IMAGE_CURSOR\"/>");
    Enter();
    auto& hud = static_cast<RecordingHud&>(*location->GetHud());
    // Only the first row meets all three conditions: no menu, no notice, and custom cursors
    // switched on. Each other row breaks exactly one and must give cursor 0.
    const struct {
        bool menu;
        bool notice;
        bool customCursors;
        int cursor;
    } cases[] = {
        {false, false, true, 15},
        {true, false, true, 0},
        {false, true, true, 0},
        {false, false, false, 0},
    };
    for (const auto& c : cases) {
        hud.menuShown = c.menu;
        location->SetNoticeShown(c.notice);
        app.customCursors = c.customCursors;
        // The value -1 is neither result, so an UpdateCursor that sets nothing would fail the
        // check.
        app.cursor = -1;
        game.UpdateCursor();
        EXPECT_EQ(app.cursor, c.cursor);
    }
    Leave();
    app.cursor = -1;
    game.UpdateCursor();
    EXPECT_EQ(app.cursor, -1) << "only while the sub-view is current";
}

TEST_F(HOSubgameTest, TheStateComesBackWithTheListsFinishCallback)
{
    ReadScene();
    Enter();
    std::ostringstream out;
    {
        // The inner block destroys the archive before the text is taken from the stream, so that
        // everything it writes is in the bytes.
        boost::archive::binary_oarchive ar(out);
        game.SaveState(ar);
    }
    const std::string bytes = out.str();

    HOSubgame loaded;
    loaded.SetFinishCallback([this] { location->log.push_back("loaded finish"); });
    {
        Brio::StoredPtrLoadScope fixups;
        Brio::BoundedIArchive ar(bytes.data(), bytes.size());
        loaded.LoadState(ar);
        // The saved state does not contain the live location, so the loaded reference is replaced
        // by it here, while the fix-up scope is still open.
        Brio::ReplaceStoredSharedPtrs(loaded.GetLocation(), location);
    }
    EXPECT_EQ(loaded.GetLocation(), location);
    EXPECT_TRUE(loaded.IsSetUp());
    EXPECT_TRUE(loaded.IsRunning());
    ASSERT_EQ(loaded.GetElements().size(), 3u);
    EXPECT_EQ(loaded.GetElements()[2].type, "key");
    EXPECT_EQ(loaded.GetElements()[2].name, "Element3");
    EXPECT_EQ(loaded.GetElements()[2].textId, "HO_KEY");
    EXPECT_EQ(loaded.GetElements()[2].definition, "Element3Def");
    ASSERT_TRUE(loaded.GetList());
    EXPECT_EQ(loaded.GetList()->GetRemaining(), 3);

    // The list's finish callback was put back: completing the list finishes the sub-game.
    loaded.GetList()->CountFound("shell");
    loaded.GetList()->CountFound("shell");
    loaded.GetList()->CountFound("key");
    // Two shells and one key bring the remaining count from 3 to 0. The list then calls back into
    // the loaded game, which marks itself finished.
    EXPECT_TRUE(loaded.IsFinished());
}

TEST_F(HOSubgameTest, AStateThatCannotBePlayedIsRefused)
{
    // A state in the saved form with the given list, set-up flag and element count.
    const auto state = [](const boost::shared_ptr<Brio::HiddenObjectsList>& list, bool setUp, std::uint32_t count) {
        std::ostringstream out;
        {
            boost::archive::binary_oarchive ar(out);
            // Must follow the order in which LoadState reads: list, location, file name, item,
            // callback, six flags with the set-up flag first, the count, then four strings for
            // each element.
            ar << list << boost::weak_ptr<Brio::TakeUseHost>() << std::string("SceneA_HO.xml")
               << boost::shared_ptr<Brio::Item>();
            Brio::SaveBoostFunction(ar, boost::function<void()>());
            ar << setUp << false << false << false << false << true << count;
            // At most two elements are written whatever the count says, so a count of 1000 or
            // 4294967295 promises far more than the bytes hold, and the loop stays short.
            for (std::uint32_t k = 0; k < std::min(count, 2u); ++k)
                ar << std::string("shell") << std::string("Element1") << std::string("HO_SHELL")
                   << std::string("Element1Def");
        }
        return out.str();
    };
    const auto list = boost::make_shared<Brio::HiddenObjectsList>("HOSubGame");
    list->AddItem("HO_SHELL", "shell");
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"set up with its list", state(list, true, 2), true},
        {"not set up, no list", state(nullptr, false, 0), true},
        {"set up without a list", state(nullptr, true, 2), false},
        {"more elements than the bytes left", state(list, true, 1000), false},
        {"an element count near the largest", state(list, true, 0xffffffffu), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HOSubgame loaded;
        Brio::StoredPtrLoadScope fixups;
        Brio::BoundedIArchive ar(c.bytes.data(), c.bytes.size());
        if (c.loads) {
            loaded.LoadState(ar);
            // A state that is not set up may lack a list and loads with no elements; one that is
            // set up brings back its two.
            EXPECT_EQ(loaded.GetElements().size(), loaded.IsSetUp() ? 2u : 0u);
        } else {
            EXPECT_THROW(loaded.LoadState(ar), Brio::ArchiveLoadError);
            EXPECT_FALSE(ar.IsInStep()) << "refused by the archive";
        }
    }
}

} // namespace
