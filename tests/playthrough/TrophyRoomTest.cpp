// The trophy room in the real game on the demo data: a player with the game's trophies earns
// one by clearing a hidden-object list in a test location, then the main menu's Trophies button
// opens the room on its list scrolled to that trophy; the wheel scrolls it, the page button
// shows the room with the trophy's picture and its close brings back a rebuilt menu.
#include "support/game/Gallery.h"
#include "support/game/PlayDriver.h"
#include "support/game/PlayHelpers.h"
#include "support/game/TestLocation.h"

#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/ObjectDesc.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/ButtonEx.h"
#include "game/app/GameApp.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/HintEffects.h"
#include "game/core/ProfileOperations.h"
#include "game/core/TakeUseGamesBase.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/TrophyRoom.h"
#include "game/trophies/TrophyBase.h"
#include "game/trophies/TrophyTable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

using BrioTest::Aim;
using BrioTest::CountDistinct;
using BrioTest::PlayDriver;
using Brio::TTrophyRoom;

namespace {

// The trophy a hidden-object list cleared in under a minute earns, and its place in the list.
constexpr int kHunterTrophy = 12;

// A location with one hidden object to find: its list reports the time it took when the object
// is found, as every hidden-object list of the game does.
class ShoreLocation : public Brio::TakeUseGamesBase {
public:
    explicit ShoreLocation(std::string scenePath) : TakeUseGamesBase(Brio::GetGameApp()), mScenePath(std::move(scenePath))
    {
    }
    const char* GetClassName() const override { return "ShoreLocation"; }
    void OnBecameTop() override
    {
        TakeUseGamesBase::OnBecameTop();
        if (mBuilt)
            return;
        mBuilt = true;
        mShore.scene->LoadFile(mScenePath);
        SetCurrentSubGame(&mShore);
        OnSceneReady(false);
        Brio::sHoItemDesc pebble;
        pebble.mName = "Pebble";
        pebble.mType = "HO_PEBBLE";
        pebble.mSceneImage = pebble.mIcon = pebble.mTexture = "IMAGE_HAND_CURSOR";
        MakeHiddenObjectItem(pebble, "", "Shore", "HO_PEBBLE");
        if (GetFirstHiddenObjectsList())
            GetFirstHiddenObjectsList()->Activate();
    }
    void UpdateTime(float dt) override
    {
        TakeUseGamesBase::UpdateTime(dt);
        GetInventory()->UpdateFlights(dt);
    }
    void Draw(Brio::Graphics& g) override
    {
        if (GetScene())
            GetScene()->Draw(g);
        DrawOverlays(g);
    }

private:
    std::string mScenePath;
    sSubGame mShore;
    bool mBuilt = false;
};

class TrophyRoom : public ::testing::Test {
protected:
    explicit TrophyRoom(BrioTest::PlayOptions options = BrioTest::PlayOptions()) : game(std::move(options)) {}
    ~TrophyRoom() override
    {
        Brio::Hint::SetFont(nullptr);
        if (game.IsRunning())
            Brio::SetCurrentPlayerProfile(nullptr);
    }

    // The settled main menu, with a player made through its create-profile frame, holding the
    // game's trophies.
    void StartWithPlayer()
    {
        game.Start();
        game.FastForwardToScreen("TMenuScreen");
        game.FastForwardUntil([&] {
            auto* menu = dynamic_cast<Brio::TMenuScreen*>(game.TopScreen());
            return menu && menu->IsCreateFrameOpen();
        }, "the create-profile frame", 3.0f);
        game.TypeText("Mira");
        game.PressKey(platform::keys::Enter);
        player = Brio::GetCurrentPlayerProfile();
        ASSERT_TRUE(player);
        ASSERT_EQ(player->m_Name, L"Mira");
        if (player->mTrophies.empty())
            Brio::TrophyTable(player);
        ASSERT_EQ(player->mTrophies.size(), 19u);
        game.FastForward(3.0f);
    }

    // The trophy earned the way a player earns it: a hidden-object list cleared in a location.
    void EarnHunterTrophy()
    {
        const std::string scene = folder.Write("Shore.xml", R"(<?xml version="1.0"?>
<scene><root><clip name="Pebble" transx="400" transy="360"/></root></scene>
)");
        auto shore = std::make_shared<ShoreLocation>(scene);
        game.PushScreen(shore);
        game.WaitForScreen("ShoreLocation");
        // The shore fades in from black.
        game.Run(0.5f);
        game.Click("Pebble");
        const auto* hunter = dynamic_cast<const Brio::TrophyBase*>(player->mTrophies[kHunterTrophy].get());
        ASSERT_NE(hunter, nullptr);
        game.WaitUntil([&] { return hunter->bFinished; }, "the list taking the pebble", 3.0f);
        EXPECT_EQ(player->miLastEarnedTrophy, kHunterTrophy);
        // The location is left (test only).
        game.App().RemoveScreenDeferred(shore.get());
        game.WaitForScreen("TMenuScreen", 1.0f);
    }

    TTrophyRoom& Room()
    {
        auto* room = dynamic_cast<TTrophyRoom*>(game.TopScreen());
        if (!room)
            throw BrioTest::PlayFailure("the trophy room is not on top");
        return *room;
    }
    void WaitForRoom()
    {
        game.WaitUntil([&] {
            auto* room = dynamic_cast<TTrophyRoom*>(game.TopScreen());
            return room && room->IsBuilt() && !room->IsOverlayFading();
        }, "the trophy room built, out of the black", 2.0f);
    }

    BrioTest::TempFolder folder;
    PlayDriver game;
    std::shared_ptr<Brio::PlayerProfile> player;
};

TEST_F(TrophyRoom, TheMenuOpensItsListAtTheNewTrophyThenTheRoomShowsItAndTheCloseReturnsToTheMenu)
{
    StartWithPlayer();
    EarnHunterTrophy();
    Brio::ButtonEx* oldPlay = dynamic_cast<Brio::TMenuScreen&>(*game.TopScreen()).GetPlayButton();

    game.Click("_root.Bar.button4");
    WaitForRoom();
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TTrophyRoom"}));
    EXPECT_EQ(Room().GetPage(), TTrophyRoom::kListPage);
    EXPECT_EQ(Room().GetNewestIndex(), kHunterTrophy);
    EXPECT_EQ(Room().GetListOffset(), 135 - 150 * (kHunterTrophy - 1));
    EXPECT_EQ(player->miLastEarnedTrophy, -1);

    BrioTest::AddToGallery(game, "TrophyRoomList");
    // The wheel scrolls the list: towards the top, then back down.
    const int list = game.GetFrameCount();
    game.Wheel(Aim::At(512.0f, 400.0f), 20);
    // Twenty notches move the slider 6 of its 100: 145.8 pixels.
    EXPECT_NEAR(Room().GetListOffset(), 135 - 1650 + 146, 1);
    game.Wheel(Aim::At(512.0f, 400.0f), -20);
    EXPECT_NEAR(Room().GetListOffset(), 135 - 1650, 1);
    EXPECT_GE(CountDistinct(game.ChecksumsSince(list)), 2u) << "the rows move";

    // The room, with the earned trophy's picture in its place, and back.
    const std::uint64_t listFrame = game.GetFrameChecksums().back();
    game.Click("_root.ShowButton");
    EXPECT_EQ(Room().GetPage(), TTrophyRoom::kRoomPage);
    game.Step();
    EXPECT_NE(game.GetFrameChecksums().back(), listFrame);
    Brio::Scene& room = *Room().GetRoomPage().scene;
    EXPECT_TRUE(room.GetClip("_root.Hunter1")->IsVisible());
    EXPECT_FALSE(room.GetClip("_root.Hunter2")->IsVisible());
    game.Hover("Hunter1C");
    EXPECT_TRUE(room.GetClip("_root.glow")->IsVisible());
    BrioTest::AddToGallery(game, "TrophyRoom");
    game.Click("_root.ShowButton");
    EXPECT_EQ(Room().GetPage(), TTrophyRoom::kListPage);

    game.Click("_root.ExitButton");
    game.WaitForScreen("TMenuScreen", 1.0f);
    game.Step();
    EXPECT_NE(dynamic_cast<Brio::TMenuScreen&>(*game.TopScreen()).GetPlayButton(), oldPlay) << "rebuilt";
    EXPECT_EQ(game.ScreenNames(), std::vector<std::string>{"TMenuScreen"});
    EXPECT_TRUE(game.GetMessages().empty()) << game.GetMessages().front();

    // Opened again, the list starts at the top.
    game.Run(2.0f);
    game.Click("_root.Bar.button4");
    WaitForRoom();
    EXPECT_EQ(Room().GetListOffset(), 135);
    game.PressKey(platform::keys::Escape);
    game.WaitForScreen("TMenuScreen", 1.0f);
}

// A player written the way tools/makeprofile writes one, who holds no trophies.
class TrophyRoomOfAWrittenPlayer : public TrophyRoom {
protected:
    TrophyRoomOfAWrittenPlayer() : TrophyRoom(WrittenPlayer()) {}
    static BrioTest::PlayOptions WrittenPlayer()
    {
        BrioTest::PlayOptions options;
        options.profile = Brio::ProfileSeed();
        options.profile->location = "TLocationA";
        return options;
    }
};

TEST_F(TrophyRoomOfAWrittenPlayer, TheMenuGivesThePlayerTheGamesTrophiesWhoThenEarnsOneAndSeesItInTheRoom)
{
    game.Start();
    game.FastForwardToScreen("TMenuScreen");
    game.FastForwardUntil([] { return Brio::GetCurrentPlayerProfile() != nullptr; }, "the written player chosen", 3.0f);
    player = Brio::GetCurrentPlayerProfile();
    ASSERT_EQ(player->mTrophies.size(), 19u);
    for (int id = 0; id < 19; ++id) {
        const auto* trophy = dynamic_cast<const Brio::TrophyBase*>(player->mTrophies[std::size_t(id)].get());
        ASSERT_NE(trophy, nullptr);
        EXPECT_EQ(trophy->iID, id);
    }
    game.FastForward(3.0f);
    EarnHunterTrophy();
    game.Click("_root.Bar.button4");
    WaitForRoom();
    EXPECT_EQ(Room().GetNewestIndex(), kHunterTrophy);
}

TEST_F(TrophyRoom, TheDemoScenesHoldEveryPlaceAndBothButtons)
{
    StartWithPlayer();
    game.Click("_root.Bar.button4");
    WaitForRoom();
    TTrophyRoom& room = Room();
    for (const TTrophyRoom::sPlace* place = TTrophyRoom::kPlaces; place->id != -1; ++place) {
        EXPECT_TRUE(room.GetRoomPage().scene->GetClip(std::string("_root.") + place->base)) << place->base;
        EXPECT_TRUE(room.GetPlaceObject(place->id)) << place->base;
    }
    for (Brio::Scene* scene : {room.GetRoomPage().scene.get(), room.GetListPage().scene.get()}) {
        for (const char* clip : {"_root.ExitButton", "_root.ShowButton"})
            EXPECT_TRUE(scene->GetClip(clip)) << clip;
    }
    EXPECT_TRUE(room.GetRoomPage().scene->GetClip("_root.glow"));
    ASSERT_TRUE(room.GetSlider());
    EXPECT_NE(room.GetSlider()->mThumbImage, nullptr);
    EXPECT_NE(room.GetCloseButton()->mNormalImage, nullptr);
    EXPECT_NE(room.GetCloseButton()->mOverImage, nullptr);
    EXPECT_NE(room.GetCloseButton()->mDownImage, nullptr);
    EXPECT_TRUE(game.GetMessages().empty()) << game.GetMessages().front();
}

TEST_F(TrophyRoom, TheHudsTrophiesButtonOpensTheRoomOverTheLocationWhichIsNotBusyOnceItCloses)
{
    StartWithPlayer();
    auto location = std::make_shared<BrioTest::TestLocation>();
    game.PushScreen(location);
    game.WaitForScreen("TestLocation");
    game.Run(0.5f);
    Brio::TMenuWidget& hud = location->Hud();
    ASSERT_EQ(hud.GetBusyCount(), 0);

    game.Click("_root.Reset");
    EXPECT_EQ(hud.GetBusyCount(), 1);
    WaitForRoom();
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TestLocation", "TTrophyRoom"}));
    EXPECT_EQ(Room().GetPage(), TTrophyRoom::kListPage);
    EXPECT_EQ(Room().GetListOffset(), TTrophyRoom::kListTop) << "no trophy earned";
    EXPECT_TRUE(hud.IsBusy()) << "the location stands still under the room";
    // The room's own HUD is built with its buttons out of reach, for its questions only.
    const auto* roomHud = dynamic_cast<const Brio::TMenuWidget*>(Room().GetHud().get());
    ASSERT_NE(roomHud, nullptr);
    EXPECT_TRUE(roomHud->IsYesNoOnly());
    EXPECT_TRUE(roomHud->AreButtonsDisabled());

    game.Click("_root.ShowButton");
    EXPECT_EQ(Room().GetPage(), TTrophyRoom::kRoomPage);
    game.Click("_root.ExitButton");
    game.WaitForScreen("TestLocation", 1.0f);
    game.Step();
    EXPECT_EQ(hud.GetBusyCount(), 0);
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TestLocation"}));
    const std::vector<std::string>& messages = game.GetMessages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "TTrophyRoom is not part of this build yet"), 0);
}

} // namespace
