// The trophy room on the demo data, in the game's application with the real widget manager and
// screen stack: where the list opens for the trophy earned since the last visit, the slider and
// the wheel, the page button, the room's pictures and glow for earned trophies only, Escape,
// and a room opened before any player exists.
#include "ScreensTestSupport.h"

#include "framework/profiles/PlayerProfile.h"
#include "framework/resources/ResourceGroup.h"
#include "framework/scene/ActiveObject.h"
#include "framework/widgets/ButtonEx.h"
#include "game/app/GameApp.h"
#include "game/core/ProfileOperations.h"
#include "game/screens/TrophyRoom.h"
#include "game/trophies/TrophyBase.h"
#include "game/trophies/TrophyTable.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

using namespace BrioTest;
using Brio::TTrophyRoom;

namespace {

// The game's application without its start-up screens: the test pushes what it needs.
class RoomGameApp : public Brio::GameApp {
public:
    RoomGameApp()
    {
        mUseBackRenderTarget = false;
        mCmdLineParsed = true;
    }
    // Naming the base's version steps over GameApp::Init(), so whatever GameApp sets up there is
    // absent in these tests.
    void Init() override { BrioAppBase::Init(); }
};

class TrophyRoomTest : public ScreensTest {
protected:
    TrophyRoomTest()
    {
        // The application made by the base fixture is released before the room's own is built. The
        // manager pointer is borrowed from the new game and is good only as long as game lives.
        app.reset();
        game = std::make_unique<RoomGameApp>();
        game->Init();
        manager = game->GetWidgetManager().get();
        // The screen the room is opened over, as the menu or a location is.
        game->PushScreen(below, false);
    }
    ~TrophyRoomTest() override
    {
        // The order matters: the screens are shut down while the application still exists, then it
        // is destroyed. Clearing the current player last keeps a profile from leaking into the
        // next test, and the test without a player asserts that there is none.
        game->Shutdown();
        game.reset();
        Brio::SetCurrentPlayerProfile(nullptr);
    }

    // The current player, with the game's nineteen trophies (ids 0 to 18 in list order).
    std::shared_ptr<Brio::PlayerProfile> Player()
    {
        MakeProfiles({L"Ann"});
        EXPECT_TRUE(Brio::SelectPlayerProfile(L"Ann"));
        const std::shared_ptr<Brio::PlayerProfile> player = Brio::GetCurrentPlayerProfile();
        // The profile must be the selected one before a room is opened, because Trophy() reads the
        // current player and not the pointer returned here.
        Brio::TrophyTable(player);
        EXPECT_EQ(player->mTrophies.size(), 19u);
        return player;
    }
    Brio::TrophyBase& Trophy(int index)
    {
        // The index is also the id, since the table fills the list in id order. A bad index or an
        // object of another class throws, so a wrong setup ends the test instead of going on with
        // a null.
        return dynamic_cast<Brio::TrophyBase&>(*Brio::GetCurrentPlayerProfile()->mTrophies.at(index));
    }

    // A new room pushed over the screen below, run until it is built and on top.
    TTrophyRoom& Open()
    {
        room = std::make_shared<TTrophyRoom>(game.get());
        game->PushScreen(room, false);
        // Building needs both frames and finished loading, so each pass runs three frames and then
        // waits for the loader. After ten passes the loop gives up and the expectations below
        // report it, so a room that never builds cannot hang the test.
        for (int i = 0; i < 10 && !(room->IsBuilt() && game->GetTopScreen() == room.get()); ++i) {
            Run(0.05f);
            Brio::WaitForLoaderIdle();
        }
        EXPECT_TRUE(room->IsBuilt());
        EXPECT_EQ(game->GetTopScreen(), room.get());
        // Sounds made while opening are dropped, so Plays() counts from the moment the room is on
        // top. The next Open() replaces room, so a reference returned earlier should not be kept
        // past it.
        sound->log.clear();
        return *room;
    }
    void Run(float seconds)
    {
        // Adding a half rounds to the nearest frame: 0.05 seconds is 3.0 frames, 3.5 after the
        // addition, cut to 3. Without it a product just under 3 would run only two.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i)
            game->Update(1.0f / 60.0f);
    }
    void Wheel(float notches) { manager->MouseWheel(notches); }
    double SliderValue() const { return room->GetSlider()->GetScaledValue(); }
    Brio::BrioVector2 RoomClip(const std::string& path) const { return ClipAt(*room->GetRoomPage().scene, path); }

    std::unique_ptr<RoomGameApp> game;
    std::shared_ptr<Brio::Widget> below = std::make_shared<Brio::Widget>();
    std::shared_ptr<TTrophyRoom> room;
};

TEST(TrophyRoomLayout, ThePlacesTableNamesEveryTrophyOnce)
{
    std::vector<int> ids;
    for (const TTrophyRoom::sPlace* place = TTrophyRoom::kPlaces; place->id != -1; ++place) {
        ids.push_back(place->id);
        EXPECT_EQ(TTrophyRoom::FindPlace(place->id), place);
    }
    // The table ends at the entry with id -1 and may list its places in any order, so the ids are
    // sorted before they are compared with 0 to 18. A duplicate or a gap makes the two lists
    // differ.
    std::sort(ids.begin(), ids.end());
    std::vector<int> all(19);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(ids, all);
    EXPECT_EQ(TTrophyRoom::FindPlace(19), nullptr);
    // The end mark carries the id -1 itself, so the search has to stop before it and not return it
    // as a place.
    EXPECT_EQ(TTrophyRoom::FindPlace(-1), nullptr);
    EXPECT_STREQ(TTrophyRoom::FindPlace(9)->base, "Crys");
    EXPECT_STREQ(TTrophyRoom::FindPlace(11)->base, "Wheel");
}

TEST_F(TrophyRoomTest, TheListOpensScrolledToTheTrophyEarnedSinceTheLastVisit)
{
    const std::shared_ptr<Brio::PlayerProfile> player = Player();
    // The offsets follow rows of 150: from index 1 on the list moves to 135 - 150 * (index - 1),
    // so index 9 gives 135 - 1200 = -1065. Index 0 stays at the top, and index 18 would give -2415
    // but is held at the end of the list, -2295.
    const struct {
        int newest;  // the list index of the trophy earned last, -1 for none
        int offset;
    } cases[] = {
        {-1, 135}, {0, 135}, {1, 135}, {2, -15}, {9, -1065}, {17, -2265}, {18, -2295},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newest);
        player->miLastEarnedTrophy = c.newest >= 0 ? Trophy(c.newest).GetID() : -1;
        TTrophyRoom& shown = Open();
        EXPECT_EQ(shown.GetPage(), TTrophyRoom::kListPage);
        EXPECT_EQ(shown.GetCurrentSubGame(), &shown.GetListPage());
        EXPECT_EQ(shown.GetNewestIndex(), c.newest);
        EXPECT_EQ(shown.GetListOffset(), c.offset);
        EXPECT_DOUBLE_EQ(SliderValue(), c.newest < 0 ? 0.0 : TTrophyRoom::NewestFraction(c.newest) * 100.0);
        EXPECT_EQ(player->miLastEarnedTrophy, -1) << "the room takes the newest trophy";
        // Closing takes effect in a later frame. The frames run here take the room off the stack,
        // so the next case opens its own room over the same screen.
        shown.Close();
        Run(0.05f);
        EXPECT_EQ(game->GetTopScreen(), below.get());
    }
    EXPECT_EQ(TTrophyRoom::ListOffset(1.0), -2295);
    EXPECT_DOUBLE_EQ(TTrophyRoom::NewestFraction(18), 1.0);
}

TEST_F(TrophyRoomTest, ASecondOpeningStartsAtTheTopUnlessAnotherTrophyWasEarned)
{
    const std::shared_ptr<Brio::PlayerProfile> player = Player();
    Trophy(12).Succeed();
    ASSERT_EQ(player->miLastEarnedTrophy, 12);
    // Index 12 lies eleven rows below index 1: 135 - 11 * 150 = -1515. This opening also uses up
    // the newest trophy, which is why the second one starts at 135.
    EXPECT_EQ(Open().GetListOffset(), -1515);
    room->Close();
    Run(0.05f);
    EXPECT_EQ(Open().GetListOffset(), 135);
    EXPECT_DOUBLE_EQ(SliderValue(), 0.0);
}

TEST_F(TrophyRoomTest, TheWheelMovesTheSliderAThirdOfAUnitANotchAndStopsAtBothEnds)
{
    const std::shared_ptr<Brio::PlayerProfile> player = Player();
    Open();
    Wheel(1.0f);
    EXPECT_DOUBLE_EQ(SliderValue(), 0.0) << "already at the top";
    EXPECT_EQ(room->GetListOffset(), 135);
    // A notch is 0.3 on the slider's scale of 0 to 100, and a negative notch scrolls down. The
    // list travels 135 + 2295 = 2430 in all, so a value of 3.0 moves it 72.9, cut to 72. Likewise
    // 1.8 gives 43.74, cut to 43.
    Wheel(-10.0f);
    EXPECT_NEAR(SliderValue(), 3.0, 1e-9);
    EXPECT_EQ(room->GetListOffset(), 135 - 72);
    Wheel(4.0f);
    EXPECT_NEAR(SliderValue(), 1.8, 1e-9);
    EXPECT_EQ(room->GetListOffset(), 135 - 43);
    room->Close();
    Run(0.05f);

    player->miLastEarnedTrophy = Trophy(18).GetID();
    Open();
    EXPECT_DOUBLE_EQ(SliderValue(), 100.0);
    Wheel(-1.0f);
    EXPECT_DOUBLE_EQ(SliderValue(), 100.0) << "already at the bottom";
    EXPECT_EQ(room->GetListOffset(), -2295);
    // Two notches up from the end leave 99.4, and 99.4 percent of 2430 is 2415.42, cut to 2415.
    Wheel(2.0f);
    EXPECT_NEAR(SliderValue(), 99.4, 1e-9);
    EXPECT_EQ(room->GetListOffset(), 135 - 2415);
}

TEST_F(TrophyRoomTest, ThePageButtonTurnsToTheRoomAndBackKeepingTheScroll)
{
    const std::shared_ptr<Brio::PlayerProfile> player = Player();
    player->miLastEarnedTrophy = Trophy(9).GetID();
    Open();
    // Five notches take the list off the place where trophy 9 opened it. A page turn that worked
    // the scroll out again from the newest trophy would therefore show up in the comparison below.
    Wheel(-5.0f);
    const int offset = room->GetListOffset();
    const double value = SliderValue();
    EXPECT_TRUE(room->GetSlider()->IsVisible());

    ClickClip(*room->GetListPage().scene, "_root.ShowButton");
    EXPECT_EQ(room->GetPage(), TTrophyRoom::kRoomPage);
    EXPECT_EQ(room->GetCurrentSubGame(), &room->GetRoomPage());
    EXPECT_FALSE(room->GetSlider()->IsVisible());
    EXPECT_EQ(Plays("SND_COMMON_CHANGE_VIEW"), 1);

    // Each page has a ShowButton in its own scene, so the click has to go to the scene of the page
    // now shown.
    ClickClip(*room->GetRoomPage().scene, "_root.ShowButton");
    EXPECT_EQ(room->GetPage(), TTrophyRoom::kListPage);
    EXPECT_EQ(room->GetCurrentSubGame(), &room->GetListPage());
    EXPECT_TRUE(room->GetSlider()->IsVisible());
    EXPECT_EQ(room->GetListOffset(), offset);
    EXPECT_DOUBLE_EQ(SliderValue(), value);
    EXPECT_EQ(Plays("SND_COMMON_CHANGE_VIEW"), 2);
}

TEST_F(TrophyRoomTest, TheRoomShowsAndLightsOnlyTheEarnedTrophies)
{
    Player();
    for (const int id : {3, 11, 16})
        Trophy(id).Succeed();
    // A failed trophy must stay as hidden as one not yet earned, so id 5 is missing from the
    // earned ids below.
    Trophy(5).Fail();
    Open();
    ClickClip(*room->GetListPage().scene, "_root.ShowButton");
    ASSERT_EQ(room->GetPage(), TTrophyRoom::kRoomPage);

    const Brio::Scene& scene = *room->GetRoomPage().scene;
    for (const TTrophyRoom::sPlace* place = TTrophyRoom::kPlaces; place->id != -1; ++place) {
        SCOPED_TRACE(place->base);
        const bool earned = place->id == 3 || place->id == 11 || place->id == 16;
        const Brio::ClipPtr picture = scene.GetClip(std::string("_root.") + place->base);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->IsVisible(), earned);
        const boost::shared_ptr<Brio::ActiveObject> object = room->GetPlaceObject(place->id);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->IsActive(), earned);
        // The object sits on its picture even when the trophy is not earned; only its being active
        // and the picture's visibility depend on that.
        EXPECT_EQ(object->GetPosition(), RoomClip(std::string("_root.") + place->base));
    }

    // The mouse over an earned trophy lights it; over another place nothing follows it.
    const Brio::ClipPtr glow = scene.GetClip("_root.glow");
    ASSERT_TRUE(glow);
    EXPECT_FALSE(glow->IsVisible());
    const Brio::BrioVector2 trap = RoomClip("_root.Trap");
    MoveTo(static_cast<int>(trap.x), static_cast<int>(trap.y));
    EXPECT_TRUE(glow->IsVisible());
    EXPECT_EQ(glow->GetPosition(), trap);
    const Brio::BrioVector2 fish = RoomClip("_root.Fish");
    MoveTo(static_cast<int>(fish.x), static_cast<int>(fish.y));
    EXPECT_FALSE(glow->IsVisible());
    // Leaving an earned trophy only hides the glow. Its position stays at the last lit place until
    // another earned trophy moves it.
    EXPECT_EQ(glow->GetPosition(), trap);
    const Brio::BrioVector2 wheel = RoomClip("_root.Wheel");
    MoveTo(static_cast<int>(wheel.x), static_cast<int>(wheel.y));
    EXPECT_TRUE(glow->IsVisible());
    EXPECT_EQ(glow->GetPosition(), wheel);
}

TEST_F(TrophyRoomTest, EscapeClosesTheRoomWithTheClickSoundAndPutsTheCursorBack)
{
    Player();
    // A cursor other than the room's own 0 is set first, so that putting it back can be told from
    // leaving it alone.
    game->SetCursor(2);
    Open();
    EXPECT_EQ(game->GetCursor(), 0);
    manager->KeyDown(Brio::TGameBaseWidget::kEscapeKey);
    EXPECT_EQ(Plays("SND_COMMON_MENUCLICK"), 1);
    // A second Escape before it has gone closes nothing more.
    manager->KeyDown(Brio::TGameBaseWidget::kEscapeKey);
    EXPECT_EQ(Plays("SND_COMMON_MENUCLICK"), 1);
    Run(0.05f);
    EXPECT_EQ(game->GetScreens().size(), 1u);
    EXPECT_EQ(game->GetTopScreen(), below.get());
    EXPECT_EQ(game->GetCursor(), 2);
}

TEST_F(TrophyRoomTest, TheCloseButtonClosesTheRoomFromEitherPage)
{
    Player();
    for (const bool roomPage : {false, true}) {
        SCOPED_TRACE(roomPage ? "room" : "list");
        Open();
        if (roomPage)
            ClickClip(*room->GetListPage().scene, "_root.ShowButton");
        // Open() clears the sound log on each pass, so one click sound is expected both times and
        // not a running total.
        ClickClip(roomPage ? *room->GetRoomPage().scene : *room->GetListPage().scene, "_root.ExitButton");
        EXPECT_EQ(Plays("SND_COMMON_MENUCLICK"), 1);
        Run(0.05f);
        EXPECT_EQ(game->GetTopScreen(), below.get());
    }
}

TEST_F(TrophyRoomTest, ARoomOpenedBeforeAnyPlayerExistsShowsNoTrophyAndDrawsItsEmptyList)
{
    ASSERT_FALSE(Brio::GetCurrentPlayerProfile());
    Open();
    EXPECT_EQ(room->GetListOffset(), 135);
    EXPECT_EQ(room->GetNewestIndex(), -1);
    for (const TTrophyRoom::sPlace* place = TTrophyRoom::kPlaces; place->id != -1; ++place) {
        // The place objects exist without a player too, only inactive, so code that looks one up
        // by id still gets an object.
        ASSERT_TRUE(room->GetPlaceObject(place->id)) << place->base;
        EXPECT_FALSE(room->GetPlaceObject(place->id)->IsActive()) << place->base;
        EXPECT_FALSE(room->GetRoomPage().scene->GetClip(std::string("_root.") + place->base)->IsVisible());
    }
    // The list page draws nobody's rows.
    game->DrawFrame();
    // The second frame is drawn after scrolling, so the empty list is drawn at two different
    // offsets.
    Wheel(-3.0f);
    game->DrawFrame();
    EXPECT_EQ(room->GetPage(), TTrophyRoom::kListPage);
}

} // namespace
